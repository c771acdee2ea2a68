/*
 * Edits one camera's settings in a five-page dialog and hands the result back only after Ok. Open
 * builds a fresh model, ShowForm paints its values and control states onto the widgets, and
 * ReadForm carries the widgets back; handlers that change the form's model put their step between
 * a ReadForm and a ShowForm. The extra function, alarm and FTP dialogs bypass the form and write
 * into the model's settings record. No model exists before the first Open, so reading, showing,
 * checking and storing must come after it. An absent hook hides its button or falls back to a
 * default.
 */
#include "ui/cameraeditor/tnewwebcamdlg.h"

#include <utility>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "alarms/schedules/schedulefiles.h"
#include "engine/cameraeditor/editornumbers.h"
#include "engine/capture/capturedevices.h"
#include "ui/cameraeditor/editorwidgets.h"
#include "ui/cameraeditor/tadvancedcam.h"
#include "ui/cameraeditor/tdlgeinstell.h"
#include "ui/cameraeditor/textraedit.h"
#include "ui/cameraeditor/tpercamftpdlg.h"
#include "ui/modalrun.h"

namespace vdl::ui {

using namespace cameraeditor;
namespace eng = vdl::engine;

namespace {

// Both helpers convert as UTF-8, which is what Qt assumes for a std::string, so model strings must
// be UTF-8 for the Finnish letters to survive the trip.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// The motion labels of the two spins; "Ei-liike -tunnistus" names the no-motion periods.
constexpr const char* kPostMotion = "sekuntia liikkeen loputtua";
constexpr const char* kPreMotion = "sekuntia ennen liikkeen alkua";
constexpr const char* kPostNoMotion = "sekuntia ei-liikkeen loputtua";
constexpr const char* kPreNoMotion = "sekuntia ennen ei-liikkeen alkua";

}  // namespace

// Builds every widget once, since ShowForm and ReadForm touch all pages without null checks. The
// hooks parameter is moved from in the initializer list, so the body has to read hooks_ instead.
Tnewwebcamdlg::Tnewwebcamdlg(Prompter& prompter, CameraEditorHooks hooks, QWidget* parent)
    : QDialog(parent), prompter_(prompter), hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("newwebcamdlg"));
    setWindowTitle(QString::fromUtf8(eng::kNewCameraCaption));
    // With this dialog as parent, Qt deletes both sub-dialogs along with it. It also makes their
    // widgets turn up in findChildren, which OKBtnClick has to filter out.
    advancedcam_ = new Tadvancedcam(this);
    percamftpdlg_ = new Tpercamftpdlg(prompter_, this);

    auto* top = new QVBoxLayout(this);
    pages_ = new QTabWidget;
    pages_->setObjectName(QStringLiteral("PageControl1"));
    pages_->addTab(BuildDetailsPage(), QStringLiteral("Kameran yksityiskohdat"));
    pages_->addTab(BuildRecordingPage(), QStringLiteral("Talletus ja kopiointi"));
    pages_->addTab(BuildSchedulePage(), QStringLiteral("Aikataulut ja Partio"));
    pages_->addTab(BuildOptionsPage(), QStringLiteral("Lisävalinnat"));
    // The page pointer is kept because ShowForm hides this tab by looking up its index; a fixed
    // number would break when tabs are reordered.
    presetpage_ = BuildPresetPage();
    pages_->addTab(presetpage_, QStringLiteral("Esiasetukset"));
    top->addWidget(pages_);

    auto* row = new QHBoxLayout;
    auto* ok = NamedButton("OKBtn", QStringLiteral("Ok"));
    ok->setDefault(true);
    auto* Button1 = NamedButton("Button1", QStringLiteral("Extrafunktiot"));
    Button2_ = NamedButton("Button2", QStringLiteral("Hälytykset..."));
    auto* Button5 = NamedButton("Button5", QStringLiteral("FTP.."));
    auto* cancel = NamedButton("CancelBtn", QStringLiteral("Peru"));
    for (auto* b : {ok, Button1, Button2_, Button5, cancel}) row->addWidget(b);
    top->addLayout(row);
    // Decided once here, as hooks_ is not replaced after construction. An empty std::function
    // converts to false and hides the button.
    Button2_->setVisible(static_cast<bool>(hooks_.alarms));
    // Ok goes through OKBtnClick and not straight to accept, so that a refused form keeps the
    // dialog open.
    connect(ok, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2_, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

Tnewwebcamdlg::~Tnewwebcamdlg() = default;

// Creates the widgets first and places them afterwards, so the layout below can be reordered
// without touching their setup. Nothing is loaded here; the values come with ShowForm.
QWidget* Tnewwebcamdlg::BuildDetailsPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    Edit2_ = NamedLine("Edit2", 127);
    Edit4_ = NamedLine("Edit4", 255);
    Edit10_ = NamedLine("Edit10", 255);
    Edit11_ = NamedLine("Edit11", 127);
    ComboBox1_ = NamedCombo("ComboBox1", false);
    Button3_ = NamedButton("Button3", QStringLiteral("Määritä..."));
    channellabel_ = NamedLabel("channellabel", QStringLiteral("Kameran kanava"));
    ComboBox3_ = NamedCombo("ComboBox3", false);
    portlabel_ = NamedLabel("portlabel", QStringLiteral("Video Port"));
    Iport_ = NamedLine("Iport", 11);
    ctport_ = NamedLine("ctport", 11);
    RadioButton6_ = NamedRadio("RadioButton6", QStringLiteral("Täysi liike"));
    RadioButton5_ = NamedRadio("RadioButton5", QStringLiteral("Pikakuva"));
    Edit1_ = NamedLine("Edit1", 20);
    sizelabel_ = NamedLabel("sizelabel", QStringLiteral("Kuvan koko"));
    sbox_ = NamedCombo("sbox", false);
    // The form stores the selected index, not the text, so the order of these items is part of the
    // data contract with the model. The quality list below works the same way.
    for (const char* item : eng::kSizeItems) sbox_->addItem(QString::fromUtf8(item));
    qualitylabel_ = NamedLabel("qualitylabel", QStringLiteral("Kuvan laatu"));
    qbox_ = NamedCombo("qbox", false);
    for (const char* item : eng::kQualityItems) qbox_->addItem(QString::fromUtf8(item));
    flipbox_ = NamedCheck("flipbox", QStringLiteral("Käännä ymp."));
    CheckBox2_ = NamedCheck("CheckBox2", QStringLiteral("Käytä oikeuksien tark.:"));
    Edit7_ = NamedLine("Edit7", 127);
    Edit5_ = NamedLine("Edit5", 255);
    // Password mode masks only what is drawn; text() still returns the typed characters, which is
    // what ReadForm stores.
    Edit5_->setEchoMode(QLineEdit::Password);
    Button7_ = NamedButton("Button7", QStringLiteral("VFW ajuri..."));

    // r is the current grid row, and the last widget of a row advances it with r++. For example,
    // Edit11_ and Button7_ both land in row 3, and the type row that follows is row 4. A widget
    // added after the r++ would slip into the next row.
    int r = 0;
    grid->addWidget(new QLabel(QStringLiteral("Kameran nimi")), r, 0);
    grid->addWidget(Edit2_, r++, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Kuvaus")), r, 0);
    grid->addWidget(Edit4_, r++, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Sijainti")), r, 0);
    grid->addWidget(Edit10_, r++, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Kameran osoite")), r, 0);
    grid->addWidget(Edit11_, r, 1, 1, 2);
    grid->addWidget(Button7_, r++, 3);
    grid->addWidget(new QLabel(QStringLiteral("Kameran tyyppi")), r, 0);
    grid->addWidget(ComboBox1_, r, 1, 1, 2);
    grid->addWidget(Button3_, r++, 3);
    grid->addWidget(channellabel_, r, 0);
    grid->addWidget(ComboBox3_, r++, 1);
    grid->addWidget(portlabel_, r, 0);
    grid->addWidget(Iport_, r, 1);
    grid->addWidget(new QLabel(QStringLiteral("Ctrl Port")), r, 2);
    grid->addWidget(ctport_, r++, 3);
    grid->addWidget(RadioButton6_, r, 1);
    grid->addWidget(RadioButton5_, r++, 2);
    grid->addWidget(new QLabel(QStringLiteral("Aikaväli :")), r, 0);
    grid->addWidget(Edit1_, r, 1);
    grid->addWidget(new QLabel(QStringLiteral("sekuntia")), r++, 2);
    grid->addWidget(sizelabel_, r, 0);
    grid->addWidget(sbox_, r, 1);
    grid->addWidget(qualitylabel_, r, 2);
    grid->addWidget(qbox_, r++, 3);
    grid->addWidget(flipbox_, r++, 1);
    grid->addWidget(CheckBox2_, r++, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Käyttäjän ID :")), r, 0);
    grid->addWidget(Edit7_, r++, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Salasana :")), r, 0);
    grid->addWidget(Edit5_, r++, 1, 1, 3);
    // r now points at the first unused row. Giving it the stretch lets it absorb spare height, so
    // the fields stay packed at the top.
    grid->setRowStretch(r, 1);

    // "activated" is the operator's choice only; filling the list does not run the step.
    connect(ComboBox1_, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    connect(Button3_, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button7_, &QPushButton::clicked, this, [this] { Button7Click(); });
    return page;
}

// Lays out the recording choices, the folder, the mask and tripwire tools, the alarm times and the
// disk limit. Array position ties a mode button to its number in the form: 0 to 3 in the order of
// names.
QWidget* Tnewwebcamdlg::BuildRecordingPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    const char* names[] = {"RadioButton1", "RadioButton2", "RadioButton4", "RadioButton9"};
    const char* texts[] = {"Talleta joka ruutu", "Vain seuranta", "Liiketunnistus",
                           "Ei-liike -tunnistus"};
    // Qt refuses to uncheck the checked button of an exclusive group, so with exclusivity on,
    // ShowForm could not clear the buttons for record_mode -1. Auto-exclusivity is switched off on
    // each button as well.
    recordgroup_ = new QButtonGroup(this);
    recordgroup_->setExclusive(false);  // "none selected" is a state the record can hold
    int r = 0;
    for (std::size_t i = 0; i < recordmodes_.size(); ++i) {
        recordmodes_[i] = NamedRadio(names[i], QString::fromUtf8(texts[i]));
        recordmodes_[i]->setAutoExclusive(false);
        // The group id equals the array index and therefore the record_mode value; the click
        // handler and both form directions depend on that.
        recordgroup_->addButton(recordmodes_[i], static_cast<int>(i));
        grid->addWidget(recordmodes_[i], r++, 0, 1, 2);
    }
    // Restores the one-choice behaviour by hand. If mode 0 is on and 2 is clicked, the loop clears
    // 0 and leaves only 2. Clicking a button that is already on would toggle it off, and the loop
    // turns it on again, so a click cannot lead to the empty state. idClicked comes from clicks
    // only, so setChecked here and in ShowForm does not re-enter the handler.
    connect(recordgroup_, &QButtonGroup::idClicked, this, [this](int id) {
        for (std::size_t i = 0; i < recordmodes_.size(); ++i)
            recordmodes_[i]->setChecked(static_cast<int>(i) == id);
        // Ids 2 and 3 are the motion and no-motion modes, whose spins need different wording. The
        // other two modes leave the labels as they are.
        if (id == 2) RadioButton4Click();
        if (id == 3) RadioButton9Click();
    });
    Edit3_ = NamedLine("Edit3", 255);
    auto* Button6 = NamedButton("Button6", QStringLiteral("Selaa..."));
    grid->addWidget(new QLabel(QStringLiteral("Datakansion polku")), r, 0);
    grid->addWidget(Edit3_, r, 1);
    grid->addWidget(Button6, r++, 2);
    maskcheck_ = NamedCheck("maskcheck", QStringLiteral("Käytä maskia"));
    Button4_ = NamedButton("Button4", QStringLiteral("Muokkaa maskia"));
    Button10a_ = NamedButton("Button10a", QStringLiteral("Muokkaa ansalankoja"));
    grid->addWidget(maskcheck_, r, 0);
    grid->addWidget(Button4_, r, 1);
    grid->addWidget(Button10a_, r++, 2);
    // Visibility follows the hook and is fixed here, while ShowForm decides on each display
    // whether the button is enabled.
    Button4_->setVisible(static_cast<bool>(hooks_.mask));
    Button10a_->setVisible(static_cast<bool>(hooks_.tripwires));
    SpinEdit4_ = NamedSpin("SpinEdit4", 0, eng::kPostAlarmMax);
    postlabel_ = NamedLabel("postlabel", QString::fromUtf8(kPostMotion));
    SpinEdit7_ = NamedSpin("SpinEdit7", 0, eng::kPreAlarmMax);
    prelabel_ = NamedLabel("prelabel", QString::fromUtf8(kPreMotion));
    grid->addWidget(new QLabel(QStringLiteral("Talleta")), r, 0);
    grid->addWidget(SpinEdit4_, r, 1);
    grid->addWidget(postlabel_, r++, 2);
    grid->addWidget(new QLabel(QStringLiteral("Talleta")), r, 0);
    grid->addWidget(SpinEdit7_, r, 1);
    grid->addWidget(prelabel_, r++, 2);
    cb_GenMotionOnTripwire1_ = NamedCheck("cb_GenMotionOnTripwire1", QStringLiteral("Ansalangan liiketunnistus"));
    cb_CountTripwireEvents1_ = NamedCheck("cb_CountTripwireEvents1", QStringLiteral("Laske ansalankojen ohitukset"));
    grid->addWidget(cb_GenMotionOnTripwire1_, r++, 0, 1, 3);
    grid->addWidget(cb_CountTripwireEvents1_, r++, 0, 1, 3);
    RadioButton3_ = NamedRadio("RadioButton3", QStringLiteral("Ei rajaa"));
    RadioButton7_ = NamedRadio("RadioButton7", QStringLiteral("Poista vanhat tiedostot, kun"));
    RadioButton8_ = NamedRadio("RadioButton8", QStringLiteral("Poista vanhat tiedostot, kun"));
    // A group of their own makes these three exclusive among themselves and independent of the
    // recording modes on the same page.
    auto* disk = new QButtonGroup(this);
    for (auto* b : {RadioButton3_, RadioButton7_, RadioButton8_}) disk->addButton(b);
    // Two of the limit buttons carry the same caption; the spin and unit label beside each finish
    // the sentence, megabytes used for the first and days passed for the second.
    SpinEdit1_ = NamedSpin("SpinEdit1", eng::kDiskMbMin, eng::kDiskMbMax);
    SpinEdit5_ = NamedSpin("SpinEdit5", eng::kDiskDaysMin, eng::kDiskDaysMax);
    grid->addWidget(RadioButton3_, r++, 0);
    grid->addWidget(RadioButton7_, r, 0);
    grid->addWidget(SpinEdit1_, r, 1);
    grid->addWidget(new QLabel(QStringLiteral("MT käytetty")), r++, 2);
    grid->addWidget(RadioButton8_, r, 0);
    grid->addWidget(SpinEdit5_, r, 1);
    grid->addWidget(new QLabel(QStringLiteral("päivää kulunut")), r++, 2);
    SpinEdit3_ = NamedSpin("SpinEdit3", 0, eng::kFramePauseMax);
    grid->addWidget(new QLabel(QStringLiteral("CPU kiihdytys")), r, 0);
    grid->addWidget(SpinEdit3_, r, 1);
    grid->addWidget(new QLabel(QStringLiteral("ms")), r++, 2);
    grid->setRowStretch(r, 1);
    connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    connect(Button4_, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button10a_, &QPushButton::clicked, this, [this] { Button10aClick(); });
    return page;
}

// Both schedule boxes are editable, so a title that is not in the list can still be shown and
// kept.
QWidget* Tnewwebcamdlg::BuildSchedulePage() {
    auto* page = new QWidget;
    auto* box = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    CheckBox3_ = NamedCheck("CheckBox3", QStringLiteral("Seuraa kameraa aikataulun mukaan"));
    ComboBox2_ = NamedCombo("ComboBox2", true);
    // lineEdit() is null for a combo that is not editable, so this call relies on the true passed
    // to NamedCombo just above.
    ComboBox2_->lineEdit()->setMaxLength(255);
    CheckBox4_ = NamedCheck("CheckBox4", QStringLiteral("Kamerapartiointi aikataulun mukaan"));
    ComboBox5_ = NamedCombo("ComboBox5", true);
    ComboBox5_->lineEdit()->setMaxLength(127);
    form->addRow(CheckBox3_, ComboBox2_);
    form->addRow(CheckBox4_, ComboBox5_);
    box->addLayout(form);
    // The patrol fields sit in one group box so that ShowForm can hide them together for camera
    // types without patrol.
    vartio_ = new QGroupBox(QStringLiteral("Vartio"));
    vartio_->setObjectName(QStringLiteral("vartio"));
    auto* grid = new QGridLayout(vartio_);
    pinterval_ = NamedSpin("pinterval", eng::kPatrolIntervalMin, eng::kPatrolIntervalMax);
    ComboBox4_ = NamedCombo("ComboBox4", false);
    // ReadForm takes index 0 as seconds and anything else as minutes, so the seconds item must
    // stay first.
    for (const char* item : eng::kPatrolUnitItems) ComboBox4_->addItem(QString::fromUtf8(item));
    SpinEdit2_ = NamedSpin("SpinEdit2", eng::kPatrolPresetsMin, eng::kPatrolPresetsMax);
    disablereconpatrol_ = NamedCheck("disablereconpatrol", QStringLiteral("Passivoi talletus liikkeessä"));
    SpinEdit6_ = NamedSpin("SpinEdit6", 0, eng::kPatrolMoveDelayMax);
    popbox_ = NamedCheck("popbox", QStringLiteral("Keskeytä partiointi kunnes liike loppuu"));
    rpbox_ = NamedCheck("rpbox", QStringLiteral("Satunnaispartiointi"));
    int r = 0;
    grid->addWidget(new QLabel(QStringLiteral("Aikaväli")), r, 0);
    grid->addWidget(pinterval_, r, 1);
    grid->addWidget(ComboBox4_, r++, 2);
    grid->addWidget(new QLabel(QStringLiteral("Esiasetusten lukum.")), r, 0);
    grid->addWidget(SpinEdit2_, r++, 1);
    grid->addWidget(disablereconpatrol_, r++, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Viive jolla kamera saa liikkua (sekunneissa)")), r, 0);
    grid->addWidget(SpinEdit6_, r++, 1);
    grid->addWidget(popbox_, r++, 0, 1, 3);
    grid->addWidget(rpbox_, r++, 0, 1, 3);
    box->addWidget(vartio_);
    box->addStretch();
    return page;
}

QWidget* Tnewwebcamdlg::BuildOptionsPage() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    usepadmd_ = NamedCheck("usepadmd", QStringLiteral("Käytä TCP-porttia liiketunnistukseen"));
    padport_ = NamedSpin("padport", 0, eng::kMaxPort);
    mstart_ = NamedLine("mstart", 127);
    mstop_ = NamedLine("mstop", 127);
    monnomotion_ = NamedCheck("monnomotion", QStringLiteral("Seuranta kun ei liikettä"));
    psi_ = NamedSpin("psi", 0, eng::kMaxPort);
    form->addRow(usepadmd_);
    form->addRow(QStringLiteral("Paikallinen porttinumero"), padport_);
    form->addRow(QStringLiteral("Liike alkanut -viesti"), mstart_);
    form->addRow(QStringLiteral("Liike loppunut -viesti"), mstop_);
    form->addRow(monnomotion_);
    form->addRow(QStringLiteral("Aikaväli (s)"), psi_);
    return page;
}

// Lays the sixteen preset names out as two blocks of eight rows, each block taking a label column
// and a field column. Index 9 gives the number 10, object name p10, row 1, with its label in
// column 2 and its field in column 3.
QWidget* Tnewwebcamdlg::BuildPresetPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    for (std::size_t i = 0; i < p_.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        // The joined name is a temporary that dies at the end of this statement, so the pointer is
        // valid only during the call.
        p_[i] = NamedLine(("p" + n).c_str(), 31);
        const int row = static_cast<int>(i % 8), col = static_cast<int>(i / 8) * 2;
        grid->addWidget(new QLabel(Q(n)), row, col);
        grid->addWidget(p_[i], row, col + 1);
    }
    return page;
}

// Reads the schedule titles anew at each opening, so schedules made since the last one appear.
// Clearing first stops a reused dialog from piling up duplicates. It has to run before ShowForm,
// which searches these lists for the stored titles.
void Tnewwebcamdlg::FillScheduleLists() {
    ComboBox2_->clear();
    ComboBox5_->clear();
    for (const auto& t : vdl::alarms::ListSchedules(hooks_.program_folder, vdl::alarms::kCameraScheduleMask).titles)
        ComboBox2_->addItem(Q(t));
    for (const auto& t : vdl::alarms::ListSchedules(hooks_.program_folder, vdl::alarms::kPatrolScheduleMask).titles)
        ComboBox5_->addItem(Q(t));
}

// Prepares the reused dialog for another record. The lists are filled before ShowForm because
// selecting an index in an empty combo has no effect.
void Tnewwebcamdlg::Open(const eng::twebcamsettings& settings, bool is_new) {
    pages_->setCurrentIndex(0);
    // Replacing the model drops all state of the previous edit and destroys the old object, so a
    // reference obtained earlier from Model() must not be kept across Open. Without their hooks,
    // the base folder is an empty string and the models pointer is null.
    model_ = std::make_unique<eng::CameraEditorModel>(
        hooks_.program_folder, hooks_.base_folder ? hooks_.base_folder() : std::string(),
        hooks_.models ? hooks_.models() : nullptr);
    std::vector<std::string> errors;
    // Errors are collected and shown one after another, but they do not stop the opening; the form
    // appears with what the model holds.
    model_->Open(settings, is_new, &errors);
    for (const auto& e : errors) prompter_.ShowMessage(e, MessageKind::Error);
    ComboBox1_->clear();
    for (const auto& name : model_->ModelNames()) ComboBox1_->addItem(Q(name));
    FillScheduleLists();
    setWindowTitle(Q(model_->Caption()));
    ShowForm();
}

// Overwrites every widget from two sources: the form gives the values, the type controls say what
// is enabled or visible. Text typed since the last ReadForm is lost, so a handler must call
// ReadForm before it ends up here.
void Tnewwebcamdlg::ShowForm() {
    const eng::CameraEditorForm& f = model_->Form();
    const eng::TypeControls& c = model_->Controls();
    Edit2_->setText(Q(f.Edit2));
    Edit4_->setText(Q(f.Edit4));
    Edit10_->setText(Q(f.Edit10));
    Edit11_->setText(Q(f.Edit11));
    ComboBox1_->setCurrentIndex(f.ComboBox1);
    Button3_->setEnabled(c.define_enabled);
    // The channels depend on the camera type, so the list is rebuilt each time. An index beyond
    // the list selects nothing: with 4 channels, 3 stays 3 but 5 becomes -1, and with no channels
    // even 0 becomes -1. ReadForm then carries that -1 back to the form.
    ComboBox3_->clear();
    for (const auto& ch : c.channels) ComboBox3_->addItem(Q(ch));
    ComboBox3_->setCurrentIndex(f.ComboBox3 < ComboBox3_->count() ? f.ComboBox3 : -1);
    ComboBox3_->setEnabled(c.channel_enabled);
    channellabel_->setEnabled(c.channel_enabled);
    Iport_->setText(Q(f.Iport));
    ctport_->setText(Q(f.ctport));
    // The label is hidden together with its field. Being visible and being enabled are separate
    // states, so the port can be shown yet locked.
    portlabel_->setVisible(c.port_visible);
    Iport_->setVisible(c.port_visible);
    Iport_->setEnabled(c.port_enabled);
    Edit11_->setEnabled(c.address_enabled);
    RadioButton6_->setChecked(f.RadioButton6);
    RadioButton5_->setChecked(!f.RadioButton6);
    RadioButton6_->setEnabled(c.motion_enabled);
    RadioButton5_->setEnabled(c.snapshot_enabled);
    Button7_->setVisible(c.capture_buttons_visible);
    Edit1_->setText(Q(f.Edit1));
    sbox_->setCurrentIndex(f.sbox);
    sbox_->setEnabled(c.size_enabled);
    sizelabel_->setEnabled(c.size_enabled);
    qbox_->setCurrentIndex(f.qbox);
    qbox_->setEnabled(c.quality_enabled);
    qualitylabel_->setEnabled(c.quality_enabled);
    flipbox_->setChecked(f.flipbox);
    CheckBox2_->setChecked(f.CheckBox2);
    Edit7_->setText(Q(f.Edit7));
    Edit5_->setText(Q(f.Edit5));

    // A record_mode of -1 matches no index and leaves all four off.
    for (std::size_t i = 0; i < recordmodes_.size(); ++i)
        recordmodes_[i]->setChecked(static_cast<int>(i) == f.record_mode);
    Edit3_->setText(Q(f.Edit3));
    maskcheck_->setChecked(f.maskcheck);
    // The mask and tripwire editors work on the current camera; a camera being created is
    // not it, so they stay shut until it exists.
    Button4_->setEnabled(!model_->IsNew());
    Button10a_->setEnabled(!model_->IsNew());
    // A spin box pulls a value outside its limits to the nearest one, so the next ReadForm returns
    // the clamped number and not the one loaded.
    SpinEdit4_->setValue(f.SpinEdit4);
    SpinEdit7_->setValue(f.SpinEdit7);
    cb_GenMotionOnTripwire1_->setChecked(f.cb_GenMotionOnTripwire1);
    cb_CountTripwireEvents1_->setChecked(f.cb_CountTripwireEvents1);
    // Setting all three matters because an exclusive group ignores setChecked(false) on its
    // checked button. Going from no limit to days, the first call does nothing, and it is the
    // third that turns RadioButton8_ on and thereby RadioButton3_ off.
    RadioButton3_->setChecked(f.disk_limit == eng::DiskLimitChoice::kNone);
    RadioButton7_->setChecked(f.disk_limit == eng::DiskLimitChoice::kMegabytes);
    RadioButton8_->setChecked(f.disk_limit == eng::DiskLimitChoice::kDays);
    SpinEdit1_->setValue(f.SpinEdit1);
    SpinEdit5_->setValue(f.SpinEdit5);
    SpinEdit3_->setValue(f.SpinEdit3);

    CheckBox3_->setChecked(f.CheckBox3);
    // findText gives -1 for a title that is not listed, which clears the selection. The text must
    // be set second, because changing the index also rewrites the edit field; in this order an
    // unlisted title still shows. ComboBox5_ below follows the same pattern.
    ComboBox2_->setCurrentIndex(ComboBox2_->findText(Q(f.ComboBox2)));
    ComboBox2_->setEditText(Q(f.ComboBox2));
    CheckBox4_->setChecked(f.CheckBox4);
    ComboBox5_->setCurrentIndex(ComboBox5_->findText(Q(f.ComboBox5)));
    ComboBox5_->setEditText(Q(f.ComboBox5));
    pinterval_->setValue(f.pinterval);
    // The enum value doubles as the list index, so the enum and the item list must keep the same
    // order.
    ComboBox4_->setCurrentIndex(static_cast<int>(f.ComboBox4));
    SpinEdit2_->setValue(f.SpinEdit2);
    disablereconpatrol_->setChecked(f.disablereconpatrol);
    SpinEdit6_->setValue(f.SpinEdit6);
    popbox_->setChecked(f.popbox);
    rpbox_->setChecked(f.rpbox);
    // Hidden patrol fields and preset names are still filled here and read back by ReadForm, so
    // hiding them does not wipe what the record held.
    vartio_->setVisible(c.patrol);
    for (QWidget* w : std::initializer_list<QWidget*>{pinterval_, ComboBox4_, SpinEdit2_, disablereconpatrol_})
        w->setEnabled(c.patrol);
    pages_->setTabVisible(pages_->indexOf(presetpage_), c.patrol);

    usepadmd_->setChecked(f.usepadmd);
    padport_->setValue(f.padport);
    mstart_->setText(Q(f.mstart));
    mstop_->setText(Q(f.mstop));
    monnomotion_->setChecked(f.monnomotion);
    psi_->setValue(f.psi);
    for (std::size_t i = 0; i < p_.size(); ++i) p_[i]->setText(Q(f.p[i]));
}

// Copies the widgets into the model's own form, reached by reference, so the change takes effect
// at once. It validates nothing; that is left to the model's Check. Enabled and visible states are
// not read back, as they flow only from model to widgets.
void Tnewwebcamdlg::ReadForm() {
    eng::CameraEditorForm& f = model_->Form();
    f.Edit2 = S(Edit2_->text());
    f.Edit4 = S(Edit4_->text());
    f.Edit10 = S(Edit10_->text());
    f.Edit11 = S(Edit11_->text());
    f.ComboBox1 = ComboBox1_->currentIndex();
    f.ComboBox3 = ComboBox3_->currentIndex();
    f.Iport = S(Iport_->text());
    f.ctport = S(ctport_->text());
    f.RadioButton6 = RadioButton6_->isChecked();
    f.Edit1 = S(Edit1_->text());
    f.sbox = sbox_->currentIndex();
    f.qbox = qbox_->currentIndex();
    f.flipbox = flipbox_->isChecked();
    f.CheckBox2 = CheckBox2_->isChecked();
    f.Edit7 = S(Edit7_->text());
    f.Edit5 = S(Edit5_->text());
    // Starts from "none selected" so that a form with all four buttons off keeps that state.
    f.record_mode = -1;
    for (std::size_t i = 0; i < recordmodes_.size(); ++i)
        if (recordmodes_[i]->isChecked()) f.record_mode = static_cast<int>(i);
    f.Edit3 = S(Edit3_->text());
    f.maskcheck = maskcheck_->isChecked();
    f.SpinEdit4 = SpinEdit4_->value();
    f.SpinEdit7 = SpinEdit7_->value();
    f.cb_GenMotionOnTripwire1 = cb_GenMotionOnTripwire1_->isChecked();
    f.cb_CountTripwireEvents1 = cb_CountTripwireEvents1_->isChecked();
    // RadioButton3_ is not consulted: no limit is simply what remains when neither of the other
    // two is on.
    f.disk_limit = RadioButton7_->isChecked()   ? eng::DiskLimitChoice::kMegabytes
                   : RadioButton8_->isChecked() ? eng::DiskLimitChoice::kDays
                                                : eng::DiskLimitChoice::kNone;
    f.SpinEdit1 = SpinEdit1_->value();
    f.SpinEdit5 = SpinEdit5_->value();
    f.SpinEdit3 = SpinEdit3_->value();
    f.CheckBox3 = CheckBox3_->isChecked();
    // For an editable combo, currentText is the content of the edit field, so a typed title counts
    // as much as a picked one.
    f.ComboBox2 = S(ComboBox2_->currentText());
    f.CheckBox4 = CheckBox4_->isChecked();
    f.ComboBox5 = S(ComboBox5_->currentText());
    f.pinterval = pinterval_->value();
    f.ComboBox4 = ComboBox4_->currentIndex() == 0 ? eng::PatrolUnit::kSeconds : eng::PatrolUnit::kMinutes;
    f.SpinEdit2 = SpinEdit2_->value();
    f.disablereconpatrol = disablereconpatrol_->isChecked();
    f.SpinEdit6 = SpinEdit6_->value();
    f.popbox = popbox_->isChecked();
    f.rpbox = rpbox_->isChecked();
    f.usepadmd = usepadmd_->isChecked();
    f.padport = padport_->value();
    f.mstart = S(mstart_->text());
    f.mstop = S(mstop_->text());
    f.monnomotion = monnomotion_->isChecked();
    f.psi = psi_->value();
    for (std::size_t i = 0; i < p_.size(); ++i) f.p[i] = S(p_[i]->text());
}

// Runs on every showing, which puts the cursor back on the camera name although the dialog is
// reused and may have been closed with focus elsewhere.
void Tnewwebcamdlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Edit2_->setFocus();
}

// Tries to close the dialog with Ok. The widgets are read before the check, and the form is shown
// again before the messages, so the operator sees what the check changed while reading them.
bool Tnewwebcamdlg::OKBtnClick() {
    ReadForm();
    const auto refusals = model_->Check();
    ShowForm();  // the checks may tick "Käytä oikeuksien tark.:" and fill the size lists
    // Every refusal gets its own message, and each moves the focus, so it ends on the last refused
    // field. The window test matters for names such as ComboBox1 and SpinEdit1, which the FTP
    // dialog uses too.
    for (const auto& r : refusals) {
        prompter_.ShowMessage(r.message, MessageKind::Warning);
        // The sub-dialogs reuse control names; only this window's own control takes focus.
        for (QWidget* w : findChildren<QWidget*>(Q(r.field)))
            if (w->window() == this) w->setFocus();
    }
    // A single refusal is enough to keep the dialog open.
    if (!refusals.empty()) return false;
    accept();
    return true;
}

// Reads the widgets once more, which works after closing because the dialog and its widgets live
// on. Messages from the model are only shown; the record is returned regardless.
eng::twebcamsettings Tnewwebcamdlg::Store() {
    ReadForm();
    for (const auto& m : model_->Store()) prompter_.ShowMessage(m, MessageKind::Warning);
    return model_->Result();
}

// The caller's record is assigned in one place, after acceptance, so changes the sub-dialogs made
// to the model are dropped along with the rest on cancel.
bool Tnewwebcamdlg::EditCamera(eng::twebcamsettings& settings, bool is_new) {
    Open(settings, is_new);
    if (!RunModalAccepted(*this)) return false;
    settings = Store();
    return true;
}

// ReadForm hands the model the newly picked type and saves the text typed so far; the model then
// adapts, and ShowForm displays the values and states that result.
void Tnewwebcamdlg::ComboBox1Change() {
    ReadForm();
    model_->ComboBox1Change();
    ShowForm();
}

// The dialog is created at the first click and reused afterwards. Extra functions are numbered
// from 1 and the array from 0, so function 16 travels in entries[15]. Nothing is written back on
// cancel.
void Tnewwebcamdlg::Button1Click() {
    if (!extraedit_) extraedit_ = new Textraedit(this);
    ExtraFunctions entries;
    auto& s = model_->Settings();
    for (int n = 1; n <= 16; ++n) entries[static_cast<std::size_t>(n - 1)] = s.ExtraFunction(n);
    if (!extraedit_->Edit(entries)) return;
    for (int n = 1; n <= 16; ++n) s.SetExtraFunction(n, entries[static_cast<std::size_t>(n - 1)]);
}

// Works on local copies of the alarm record and the global flag. Both are stored only when the
// hook returns true, so a cancelled alarm dialog cannot leave one changed without the other.
void Tnewwebcamdlg::Button2Click() {
    if (!hooks_.alarms) return;
    auto& s = model_->Settings();
    auto rec = vdl::alarms::talarmsettingsrec::FromBytes(s.AlarmSettings());
    bool use_global = s.UseGlobalAlarmSettings();
    if (!hooks_.alarms(rec, use_global)) return;
    s.SetAlarmSettings(rec.Bytes());
    s.SetUseGlobalAlarmSettings(use_global);
}

// ReadForm comes first because the closing ShowForm would otherwise discard typed text. The
// control states are recalculated however the address dialog was closed.
void Tnewwebcamdlg::Button3Click() {
    ReadForm();
    advancedcam_->EditUrls(model_->Settings());
    model_->UpdateTypeControls();
    ShowForm();
}

// Repeats the conditions behind the button's visible and enabled states, since this public method
// can be called without the button. The tripwire handler does the same.
void Tnewwebcamdlg::Button4Click() {
    if (hooks_.mask && !model_->IsNew()) hooks_.mask();
}

void Tnewwebcamdlg::Button10aClick() {
    if (hooks_.tripwires && !model_->IsNew()) hooks_.tripwires();
}

// The result can be ignored: the FTP dialog stores its own values on Ok, and this window shows
// none of them.
void Tnewwebcamdlg::Button5Click() { percamftpdlg_->EditFtp(model_->Settings()); }

// The choice only fills the field and reaches the model at the next ReadForm. Cancelling gives no
// folder and leaves the text alone.
void Tnewwebcamdlg::Button6Click() {
    const auto folder = prompter_.ChooseFolder("Datakansion polku", S(Edit3_->text()));
    if (folder) Edit3_->setText(Q(*folder));
}

// Picks a capture driver and fills in both address and port from it. The hook, when set, replaces
// the system's device list.
void Tnewwebcamdlg::Button7Click() {
    const std::vector<std::string> drivers =
        hooks_.capture_devices ? hooks_.capture_devices() : eng::capture::CaptureDeviceNames();
    // Port text that cannot be parsed counts as 0, so the list still gets a starting entry.
    const int current = eng::ParseIntegerText(S(Iport_->text())).value_or(0);
    TDlgEinstell dialog(drivers, current, this);
    const auto chosen = dialog.Choose();
    // Tests whether a choice was made, not its value, so the first entry with number 0 is a valid
    // pick.
    if (!chosen) return;
    Edit11_->setText(Q(dialog.EntryText(*chosen)));
    Iport_->setText(QString::number(*chosen));
    // The port goes to the record at once as well as to the field, so the two agree before the
    // next ReadForm.
    model_->Settings().SetVideoPort(*chosen);
}

// Changes only the wording beside the two spins; their values stay. RadioButton9Click is its
// counterpart for no-motion recording.
void Tnewwebcamdlg::RadioButton4Click() {
    postlabel_->setText(QString::fromUtf8(kPostMotion));
    prelabel_->setText(QString::fromUtf8(kPreMotion));
}

void Tnewwebcamdlg::RadioButton9Click() {
    postlabel_->setText(QString::fromUtf8(kPostNoMotion));
    prelabel_->setText(QString::fromUtf8(kPreNoMotion));
}

}  // namespace vdl::ui
