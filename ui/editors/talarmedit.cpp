/*
 * Builds the alarm dialog in code and moves its data through an intermediate form: from record to
 * form to widgets on opening, and from widgets to form to record after Ok. Filling, checking,
 * clearing and copying are functions of vdl::alarms that work on that form, while the dialog reads
 * and writes the widgets. FromForm and ToForm are the two ends of this path, and the clear and
 * copy buttons run through both. The window can be opened repeatedly in camera or global mode, so
 * Open sets values, caption and visibility afresh each time.
 */
#include "ui/editors/talarmedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/editors/editorfilters.h"
#include "ui/modalrun.h"

namespace vdl::ui {

namespace {

using vdl::alarms::AlarmEditForm;
using vdl::alarms::RateUnit;

// The object name is more than a label: Field finds a widget by it, so renaming one can keep the
// focus from reaching a refused field.
template <typename W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QCheckBox* Check(const char* name, const char* text) {
    return Named(new QCheckBox(QString::fromUtf8(text)), name);
}

// The range also binds values set by code: a record value outside it shows as the nearest bound,
// and that bound is what ToForm reads back.
QSpinBox* Spin(const char* name, int low, int high) {
    auto* s = Named(new QSpinBox, name);
    s->setRange(low, high);
    return s;
}

// A line whose text may not grow past its record field: nothing is cut silently.
QLineEdit* Line(const char* name, int capacity) {
    auto* e = Named(new QLineEdit, name);
    e->setMaxLength(capacity);
    return e;
}

// Gives UTF-8, which FromForm's fromStdString turns back without loss.
std::string Text(const QLineEdit* e) { return e->text().toStdString(); }

}  // namespace

// Only builds the widgets and their connections; the values come with Open. Widgets made without a
// parent get one when their layout takes them in, so the dialog frees them and findChild can reach
// them.
Talarmedit::Talarmedit(Prompter& prompter, vdl::alarms::AlarmSound& sound,
                       std::function<vdl::alarms::talarmsettingsrec()> global_in_force,
                       QWidget* parent)
    : QDialog(parent),
      prompter_(prompter),
      sound_(sound),
      global_in_force_(std::move(global_in_force)) {
    setObjectName(QStringLiteral("alarmedit"));
    setWindowTitle(QStringLiteral("Hälytykset"));
    auto* top = new QVBoxLayout(this);

    globalgroup_ = Named(new QGroupBox(QStringLiteral("Yleiset tai yksityiset hälytysasetukset")),
                         "GroupBox4");
    auto* gl = new QHBoxLayout(globalgroup_);
    useglobal_ = Check("useglobal", "Käytä Yleisiä hälytysasetuksia");
    Button4_ = Named(new QPushButton(QStringLiteral("Kopioi yleiset asetukset nykyiseen kameraan")),
                     "Button4");
    gl->addWidget(useglobal_);
    gl->addWidget(Button4_);
    top->addWidget(globalgroup_);

    filtergroup_ = Named(new QGroupBox(QStringLiteral("Hälytysten suodatus")), "GroupBox3");
    auto* fl = new QFormLayout(filtergroup_);
    alarmonmot_ = Check("alarmonmot", "Tee hälytys liikkeestä");
    alarmonlost_ = Check("alarmonlost", "Tee hälytys yhteyden katketessa");
    filter_ = Check("filter", "Suodata yksittäiset liiketapahtumat");
    filtersecs_ = Spin("filtersecs", vdl::alarms::kFilterMin, vdl::alarms::kFilterMax);
    maxalmrate_ = Spin("maxalmrate", vdl::alarms::kRateMin, vdl::alarms::kRateMax);
    ComboBox1_ = Named(new QComboBox, "ComboBox1");
    // The positions carry meaning: FromForm casts the rate unit to an index, and ToForm takes
    // index 1 as seconds. Reordering the items would change the stored unit.
    ComboBox1_->addItems({QStringLiteral("Minuuttia"), QStringLiteral("Sekuntia")});
    fl->addRow(alarmonmot_);
    fl->addRow(alarmonlost_);
    // The check box takes the label's place in the row, so the switch stands beside the value it
    // governs.
    fl->addRow(filter_, filtersecs_);
    auto* rate = new QHBoxLayout;
    rate->addWidget(maxalmrate_);
    rate->addWidget(ComboBox1_);
    fl->addRow(QStringLiteral("Enintään yksi hälytys /"), rate);
    top->addWidget(filtergroup_);

    localgroup_ = Named(new QGroupBox(QStringLiteral("Paikalliset hälytystoiminnot")), "GroupBox1");
    auto* ll = new QFormLayout(localgroup_);
    logalarm_ = Check("logalarm", "Kirjaa hälytys lokiin");
    playsound_ = Check("playsound", "Soita äänitiedosto");
    selectcam_ = Check("selectcam", "Valitse hälyttävä kamera");
    homepage_ = Check("homepage", "Avaa kameran kotisivu");
    wavname_ = Line("wavname", 123);
    auto* b1 = Named(new QPushButton(QStringLiteral("Selaa...")), "Button1");
    auto* play = Named(new QToolButton, "SpeedButton1");
    play->setText(QStringLiteral("▶"));
    auto* wav = new QHBoxLayout;
    wav->addWidget(wavname_);
    wav->addWidget(b1);
    wav->addWidget(play);
    ll->addRow(logalarm_);
    ll->addRow(playsound_, wav);
    ll->addRow(selectcam_);
    ll->addRow(homepage_);
    top->addWidget(localgroup_);

    remotegroup_ = Named(new QGroupBox(QStringLiteral("Etähälytyksen muistutus")), "GroupBox2");
    auto* rl = new QFormLayout(remotegroup_);
    sendmail_ = Check("sendmail", "Lähetä sähköposti");
    attachpic_ = Check("attachpic", "Liitä kuvat");
    callhttp_ = Check("callhttp", "Tee HTTP-pyyntö");
    runprog_ = Check("runprog", "Aja ohjelma");
    emailaddr_ = Line("emailaddr", 255);
    subjedit_ = Line("subjedit", 255);
    httpreq_ = Line("httpreq", 255);
    progname_ = Line("progname", 255);
    emailnum_ = Spin("emailnum", vdl::alarms::kMailCountMin, vdl::alarms::kMailCountMax);
    emaildelay_ = Spin("emaildelay", vdl::alarms::kMailDelayMin, vdl::alarms::kMailDelayMax);
    auto* b3 = Named(new QPushButton(QStringLiteral("Selaa...")), "Button3");
    auto* prog = new QHBoxLayout;
    prog->addWidget(progname_);
    prog->addWidget(b3);
    rl->addRow(sendmail_, emailaddr_);
    rl->addRow(QStringLiteral("Aihe:"), subjedit_);
    rl->addRow(attachpic_);
    rl->addRow(QStringLiteral("Kuvia:"), emailnum_);
    rl->addRow(QStringLiteral("Tauko (ms):"), emaildelay_);
    rl->addRow(callhttp_, httpreq_);
    rl->addRow(runprog_, prog);
    top->addWidget(remotegroup_);

    auto* b2 = Named(new QPushButton(QStringLiteral("Tyhjennä")), "Button2");
    auto* buttons = new QDialogButtonBox;
    auto* ok = Named(buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole), "OK1Btn");
    auto* cancel =
        Named(buttons->addButton(QStringLiteral("Peru"), QDialogButtonBox::RejectRole), "CancelBtn");
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(b2);
    bottom->addWidget(buttons);
    top->addLayout(bottom);

    // The button box's own accepted signal is not connected, so Ok closes the dialog only through
    // OK1BtnClick, which can refuse. Cancel needs no check and rejects directly.
    connect(ok, &QPushButton::clicked, this, [this] { OK1BtnClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // toggled fires for changes made by code as well as by the operator, so the groups follow the
    // box in both cases.
    connect(useglobal_, &QCheckBox::toggled, this, [this] { useglobalClick(); });
    connect(b1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(b2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(b3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4_, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(play, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
}

// Sets every field of the form except useglobal. Clearing and copying therefore leave that box as
// the operator has it, and Open has to set it separately.
void Talarmedit::FromForm(const AlarmEditForm& f) {
    const std::pair<QCheckBox*, bool> checks[] = {
        {logalarm_, f.logalarm},   {playsound_, f.playsound}, {selectcam_, f.selectcam},
        {homepage_, f.homepage},   {sendmail_, f.sendmail},   {attachpic_, f.attachpic},
        {callhttp_, f.callhttp},   {runprog_, f.runprog},     {filter_, f.filter},
        {alarmonmot_, f.alarmonmot}, {alarmonlost_, f.alarmonlost}};
    for (const auto& [box, on] : checks) box->setChecked(on);
    wavname_->setText(QString::fromStdString(f.wavname));
    emailaddr_->setText(QString::fromStdString(f.emailaddr));
    subjedit_->setText(QString::fromStdString(f.subjedit));
    httpreq_->setText(QString::fromStdString(f.httpreq));
    progname_->setText(QString::fromStdString(f.progname));
    emailnum_->setValue(f.emailnum);
    emaildelay_->setValue(f.emaildelay);
    filtersecs_->setValue(f.filtersecs);
    maxalmrate_->setValue(f.maxalmrate);
    ComboBox1_->setCurrentIndex(static_cast<int>(f.ComboBox1));
}

// Disabled and hidden widgets are read like the others, so entries in greyed groups still reach
// the form and are not lost while the global settings are chosen.
AlarmEditForm Talarmedit::ToForm() const {
    AlarmEditForm f;
    f.useglobal = useglobal_->isChecked();
    f.logalarm = logalarm_->isChecked();
    f.playsound = playsound_->isChecked();
    f.selectcam = selectcam_->isChecked();
    f.homepage = homepage_->isChecked();
    f.sendmail = sendmail_->isChecked();
    f.attachpic = attachpic_->isChecked();
    f.callhttp = callhttp_->isChecked();
    f.runprog = runprog_->isChecked();
    f.filter = filter_->isChecked();
    f.alarmonmot = alarmonmot_->isChecked();
    f.alarmonlost = alarmonlost_->isChecked();
    f.wavname = Text(wavname_);
    f.emailaddr = Text(emailaddr_);
    f.subjedit = Text(subjedit_);
    f.httpreq = Text(httpreq_);
    f.progname = Text(progname_);
    f.emailnum = emailnum_->value();
    f.emaildelay = emaildelay_->value();
    f.filtersecs = filtersecs_->value();
    f.maxalmrate = maxalmrate_->value();
    // Anything but index 1 counts as minutes, including the -1 of a box with no selection.
    f.ComboBox1 = ComboBox1_->currentIndex() == 1 ? RateUnit::Seconds : RateUnit::Minutes;
    return f;
}

void Talarmedit::Open(const vdl::alarms::talarmsettingsrec& rec, bool use_global, bool global) {
    // Global mode passes false whatever the caller gave: the box that switches to the global
    // settings is hidden there, so a set one would leave the groups greyed with no way to enable
    // them.
    const AlarmEditForm form = vdl::alarms::FillAlarmForm(rec, global ? false : use_global);
    FromForm(form);
    if (global) {
        setWindowTitle(QString::fromUtf8(vdl::alarms::kGlobalAlarmCaption));
        globalgroup_->hide();
    } else {
        setWindowTitle(QString::fromUtf8(vdl::alarms::kCameraAlarmCaption));
        // Needed because the same window may have been opened in global mode before, which hid the
        // group.
        globalgroup_->show();
    }
    // setChecked only signals a change, so the groups follow the box here in either case.
    useglobal_->setChecked(form.useglobal);
    // Runs a second time when the line above did change the box; it only sets states from the box,
    // so repeating it changes nothing.
    useglobalClick();
}

bool Talarmedit::EditAlarmSettings(vdl::alarms::talarmsettingsrec& rec, bool& use_global,
                                   bool global) {
    Open(rec, use_global, global);
    // On a cancel the caller's record and flag are left untouched, since nothing is written to
    // them before Store.
    if (!RunModalAccepted(*this)) return false;
    Store(rec, use_global);
    return true;
}

void Talarmedit::Store(vdl::alarms::talarmsettingsrec& rec, bool& use_global) const {
    vdl::alarms::StoreAlarmForm(ToForm(), rec);
    use_global = useglobal_->isChecked();
}

// Searches the whole widget tree below the dialog, nested groups included; null when no widget has
// the name.
QWidget* Talarmedit::Field(const std::string& name) const {
    return findChild<QWidget*>(QString::fromStdString(name));
}

// Returns whether the dialog was accepted. A refused form shows its message and puts the focus on
// the field at fault, and the dialog stays open with everything that was typed.
bool Talarmedit::OK1BtnClick() {
    if (const auto refusal = vdl::alarms::CheckAlarmForm(ToForm())) {
        prompter_.ShowMessage(refusal->message, MessageKind::Warning);
        // A refusal whose field names no widget still shows its message, only without moving the
        // focus.
        if (QWidget* w = Field(refusal->field)) w->setFocus();
        return false;
    }
    accept();
    return true;
}

// With the box checked, own is false: the three groups grey out and the copy button disappears.
// Unchecked, they are enabled and the button returns. In global mode the button stays unseen even
// when set visible, because the group around it is hidden.
void Talarmedit::useglobalClick() {
    const bool own = !useglobal_->isChecked();
    for (QGroupBox* g : {localgroup_, remotegroup_, filtergroup_}) g->setEnabled(own);
    Button4_->setVisible(own);
}

void Talarmedit::Button1Click() {
    // The current text is handed to the chooser, and without a chosen file the line keeps it.
    if (auto file = prompter_.ChooseOpenFile(
            {"Valitse äänitiedosto", "", Text(wavname_), kWaveFilter}))
        wavname_->setText(QString::fromStdString(*file));
}

// Changes only the widgets. Starting from ToForm keeps whatever ClearAlarmChecks does not touch,
// and the record is not written before Ok.
void Talarmedit::Button2Click() {
    AlarmEditForm f = ToForm();
    vdl::alarms::ClearAlarmChecks(f);
    FromForm(f);
}

void Talarmedit::Button3Click() {
    if (auto file = prompter_.ChooseOpenFile(
            {"Valitse ohjelma", "", Text(progname_), kProgramFilter}))
        progname_->setText(QString::fromStdString(*file));
}

void Talarmedit::Button4Click() {
    AlarmEditForm f = ToForm();
    // The global record is fetched at the click, so a window made earlier still copies the
    // settings now in force. The copy lands in the widgets, where it can be edited further or
    // dropped with a cancel.
    vdl::alarms::CopyGlobalIntoForm(global_in_force_(), f);
    FromForm(f);
}

// Plays the name as it stands in the line, so a file can be tried before Ok stores it.
void Talarmedit::SpeedButton1Click() { sound_.Play(Text(wavname_)); }

}  // namespace vdl::ui
