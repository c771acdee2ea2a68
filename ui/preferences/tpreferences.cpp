/*
 * Builds the preferences dialog's tab pages in code and moves values between their controls and a
 * PreferencesSession. Execute lends the session for one modal run: Fill copies its values into the
 * controls, the click handlers act while the dialog is open, and OKBtnClick reads the controls
 * back and confirms. Handlers that use session_ test it for null, since Execute clears it when the
 * run ends. While filling_ is set, changes come from Fill and must not be taken for the
 * operator's.
 */
#include "ui/preferences/tpreferences.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/settings/helpermessages.h"
#include "platform/datetime.h"
#include "ui/preferences/captionpreview.h"
#include "ui/preferences/preferencescommand.h"
#include "ui/modalrun.h"

namespace vdl::ui {

namespace {

// Both directions go through UTF-8, so Finnish letters survive the round trip between the records
// and the controls.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

template <class W>
W* Named(W* w, const char* name) {
    // The object name is more than a label: OKBtnClick finds the control of a refused field by it,
    // so a renamed control no longer gets the focus.
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QCheckBox* Box(QWidget* parent, const char* name, const char* caption) {
    return Named(new QCheckBox(QString::fromUtf8(caption), parent), name);
}

QSpinBox* Spin(QWidget* parent, const char* name, int low, int high) {
    auto* s = Named(new QSpinBox(parent), name);
    // QSpinBox forces a value into its range without a word. An AVI rate of 0 in a 1..50 box shows
    // as 1, and that 1 is what TakeControls reads back at "Ok".
    s->setRange(low, high);
    return s;
}

QLineEdit* Edit(QWidget* parent, const char* name, bool masked = false) {
    auto* e = Named(new QLineEdit(parent), name);
    // Masking affects the display only; text() still returns the plain password.
    if (masked) e->setEchoMode(QLineEdit::Password);
    return e;
}

QRadioButton* Radio(QWidget* parent, const char* name, const char* caption) {
    return Named(new QRadioButton(QString::fromUtf8(caption), parent), name);
}

// Spin boxes without a range of their own: the check at "Ok" names a value out of bounds.
constexpr int kOpenRange = 999999;

}  // namespace

TPreferences::TPreferences(Prompter& prompter, QWidget* parent)
    : QDialog(parent), prompter_(prompter) {
    setObjectName(QStringLiteral("TPreferences"));
    setWindowTitle(QStringLiteral("Asetukset"));
    pages_ = Named(new QTabWidget(this), "PageControl1");
    // The tabs are numbered from 0 in the order they are added, and Fill's page argument selects
    // by that number: 3 opens the backup page. A tab inserted in between shifts the numbers
    // callers pass. Each builder makes its page without a parent, and addTab takes it over. The
    // builders also set the control members, so they must run before the connections below use
    // them.
    pages_->addTab(GeneralPage(), QStringLiteral("Asetukset"));
    pages_->addTab(SecurityPage(), QStringLiteral("Tietoturva"));
    pages_->addTab(CaptionsPage(), QStringLiteral("Kuvatekstit"));
    pages_->addTab(BackupPage(), QStringLiteral("Autom. varmuuskopiointi ja arkistointi"));
    pages_->addTab(RemotePage(), QStringLiteral("Etäyhteys"));
    pages_->addTab(FailoverPage(), QStringLiteral("Online/Standby -tila"));
    pages_->addTab(PerformancePage(), QStringLiteral("Suorituskyky"));
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = Named(buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole),
                     "OKBtn");
    auto* cancel = Named(
        buttons->addButton(QStringLiteral("Peru"), QDialogButtonBox::RejectRole), "CancelBtn");
    // "Ok" is not wired to accept() directly, because OKBtnClick has to be able to keep the dialog
    // open when a field is refused.
    connect(ok, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_, 1);
    layout->addWidget(buttons);

    // A click on a box that acts only at the next start marks the restart; filling does not.
    for (QCheckBox* b : {CheckBox1_, useadminpw_, useuserpw_, anyact_, allowptz_})
        connect(b, &QCheckBox::toggled, this, [this] {
            // toggled fires for setChecked too, so without the filling_ test opening the dialog
            // would count as a change. Toggling a box back again does not take the mark away.
            if (!filling_ && session_) session_->MarkRestartNeeded();
        });
    // Kept apart from the loop above, since ticking this box has an action of its own: the session
    // may ask about copying the settings. Without the filling_ test that question would come up
    // each time the dialog opens with the box ticked.
    connect(regkeycb_, &QCheckBox::toggled, this, [this](bool on) {
        if (!filling_ && session_) session_->regkeycbClick(on);
    });
}

// Like the other page builders, makes the controls and keeps them in members, without any values;
// Fill supplies those for each run.
QWidget* TPreferences::GeneralPage() {
    auto* page = new QWidget;
    auto* f = new QFormLayout(page);
    CheckBox1_ = Box(page, "CheckBox1", "Näytä ikoni järjestelmäpalkissa");
    f->addRow(CheckBox1_);
    f->addRow(QStringLiteral("Lähtevän sähköpostin palvelin"), Edit1_ = Edit(page, "Edit1"));
    auto* Label4 = Named(new QLabel(QStringLiteral("Lähettäjän osoite"), page), "Label4");
    f->addRow(Label4, Edit2_ = Edit(page, "Edit2"));
    f->addRow(QStringLiteral("SMTP käyttäjänimi"), Edit4_ = Edit(page, "Edit4"));
    f->addRow(QStringLiteral("SMTP salasana"), Edit6_ = Edit(page, "Edit6", true));
    f->addRow(QStringLiteral("Liiketunnistuksen minimi valoisuus (1..255)"),
              SpinEdit3_ = Spin(page, "SpinEdit3", 1, 255));
    f->addRow(new QLabel(QStringLiteral("Ohjelman käynnistyksen jälkeen"), page));
    f->addRow(startallchk_ = Box(page, "startallchk", "Käynnistä kaikki kamerat"));
    f->addRow(alarmchk_ = Box(page, "alarmchk", "Pakota hälytykset päälle"));
    f->addRow(timerchk_ = Box(page, "timerchk", "Pakota ajastimen käyttö päälle"));
    SpinEdit2_ = Spin(page, "SpinEdit2", 1, 50);
    SpinEdit2_->setSuffix(QStringLiteral(" Ruutua sekunnissa"));
    f->addRow(QStringLiteral("AVI Ruudunpäivitysnopeus"), SpinEdit2_);
    f->addRow(CheckBox7_ = Box(page, "CheckBox7", "Autom. tarkista onko uutta versiota saatavilla"));
    f->addRow(joycheck_ = Box(page, "joycheck", "Käytä joystickia PTZ-toiminnoille"));
    f->addRow(regkeycb_ = Box(page, "regkeycb", "Käytä HKEY_LOCAL_MACHINE -avainta"));
    // The wide range lets a wrong number through to the session's check. A typed 300 stays 300 and
    // is refused with a message, where a 0..255 box would not let it be entered.
    f->addRow(QStringLiteral("Ruutuja ei-liikkeen tunnistamiseen"),
              nmf_ = Spin(page, "nmf", -kOpenRange, kOpenRange));
    f->addRow(QStringLiteral("Monikam. näyttörivit"), mcrows_ = Spin(page, "mcrows", 1, 10));
    f->addRow(QStringLiteral("Sarakkeet"), mccols_ = Spin(page, "mccols", 1, 10));
    monothumbs_ = Box(page, "monothumbs", "Käytä mustavalkoisia pikkukuvia");
    // Hidden, yet still filled and read back, so the stored setting passes through an "Ok"
    // unchanged.
    monothumbs_->setVisible(false);
    return page;
}

QWidget* TPreferences::SecurityPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->addWidget(useadminpw_ = Box(page, "useadminpw",
                                   "Pääkäyttäjän salasana vaaditaan muutosten tekemiseen"));
    v->addWidget(useuserpw_ =
                     Box(page, "useuserpw", "Käyttäjäsalasana vaaditaan ohjelman ajamiseen"));
    v->addWidget(anyact_ = Box(page, "anyact",
                               "Salasana vaaditaan komennoille (aloita,lopeta,poistu, jne)"));
    v->addWidget(allowptz_ = Box(page, "allowptz", "Pan/Tilt/Zoom sallittu ilman salasanaa"));
    auto* b1 = Named(new QPushButton(QStringLiteral("Aseta pääkäyttäjän salasana"), page), "Button1");
    auto* b2 = Named(new QPushButton(QStringLiteral("Aseta käyttäjän salasana"), page), "Button2");
    // The passwords have no edit controls here. The session changes them in its values directly,
    // which is why TakeControls must leave both alone.
    connect(b1, &QPushButton::clicked, this, [this] {
        if (session_) session_->Button1Click();
    });
    connect(b2, &QPushButton::clicked, this, [this] {
        if (session_) session_->Button2Click();
    });
    v->addWidget(b1);
    v->addWidget(b2);
    v->addStretch(1);
    return page;
}

QWidget* TPreferences::CaptionsPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* kind = new QHBoxLayout;
    NoCaption_ = Radio(page, "RadioButton1", "Ei tekstiä");
    OwnCaption_ = Radio(page, "RadioButton2", "Valinnainen teksti:");
    // Radio buttons with the same parent exclude each other by default. This page holds four
    // independent choices, so each set needs its own group; without them, picking a position would
    // clear the caption kind.
    auto* kinds = new QButtonGroup(page);
    kinds->addButton(NoCaption_);
    kinds->addButton(OwnCaption_);
    kind->addWidget(NoCaption_);
    kind->addWidget(OwnCaption_);
    kind->addWidget(Edit3_ = Edit(page, "Edit3"), 1);
    v->addLayout(kind);
    // One connection covers both buttons: the group turns this one off when the other is picked,
    // and toggled fires either way.
    connect(OwnCaption_, &QRadioButton::toggled, this, [this] { CaptionKindChanged(); });
    // Keeps the session's template in step with the typing, so that an insert button appends its
    // tag to what is in the edit at that moment and not to the text loaded at the start.
    connect(Edit3_, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (session_) session_->captions.SetTemplate(S(t));
    });

    insert_buttons_ = new QWidget(page);
    auto* row = new QHBoxLayout(insert_buttons_);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("Lisää kenttä >"), insert_buttons_));
    const std::pair<const char*, const char*> tags[] = {
        {"Lyhyt pvm", "SHORTDATE"}, {"Pitkä pvm", "LONGDATE"},   {"Lyhyt aika", "SHORTTIME"},
        {"Pitkä aika", "LONGTIME"}, {"Kameran nimi", "CAMNAME"},
    };
    int n = 1;
    for (const auto& [caption, tag] : tags) {
        auto* b = new QToolButton(insert_buttons_);
        b->setObjectName(QStringLiteral("SpeedButton%1").arg(n++));
        b->setText(QString::fromUtf8(caption));
        // The init-capture is needed because a structured binding cannot be captured by name
        // before C++20. It copies a pointer to a string literal, which outlives the local array.
        connect(b, &QToolButton::clicked, this, [this, tag = tag] {
            if (!session_) return;
            session_->InsertCaptionTag(tag);
            // Shows the extended template. With "Piha " in the edit, the camera name button leaves
            // "Piha <CAMNAME> ". setText fires textChanged, which hands the same text to the
            // session once more.
            Edit3_->setText(Q(session_->captions.Template()));
        });
        row->addWidget(b);
    }
    row->addStretch(1);
    v->addWidget(insert_buttons_);

    auto* font = Named(new QPushButton(QStringLiteral("Valitse fontti"), page), "Button3");
    connect(font, &QPushButton::clicked, this, [this] { Button3Click(); });
    auto* back = Named(new QPushButton(QStringLiteral("Valitse taustaväri"), page), "BitBtn1");
    connect(back, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    swatch_ = Named(new QLabel(page), "Shape1");
    // The same size as the pixmap that ShowSwatch draws, so the colour fills the label.
    swatch_->setFixedSize(15, 15);
    auto* looks = new QHBoxLayout;
    looks->addWidget(font);
    looks->addWidget(back);
    looks->addWidget(swatch_);
    Transparent_ = Radio(page, "RadioButton5", "Transparent");
    Coloured_ = Radio(page, "RadioButton6", "Väri");
    auto* backs = new QButtonGroup(page);
    backs->addButton(Transparent_);
    backs->addButton(Coloured_);
    looks->addWidget(Transparent_);
    looks->addWidget(Coloured_);
    looks->addStretch(1);
    v->addLayout(looks);

    auto* place = new QHBoxLayout;
    Top_ = Radio(page, "RadioButton7", "Ylä");
    Bottom_ = Radio(page, "RadioButton8", "Alaosa");
    auto* vert = new QButtonGroup(page);
    vert->addButton(Top_);
    vert->addButton(Bottom_);
    Left_ = Radio(page, "RadioButton9", "Vasen");
    Right_ = Radio(page, "RadioButton10", "Oikea");
    Centre_ = Radio(page, "RadioButton11", "Keskitä");
    auto* hor = new QButtonGroup(page);
    for (QRadioButton* r : {Left_, Right_, Centre_}) hor->addButton(r);
    for (QRadioButton* r : {Top_, Bottom_, Left_, Right_, Centre_}) place->addWidget(r);
    place->addStretch(1);
    v->addLayout(place);
    v->addWidget(lastpicchk_ = Box(page, "CheckBox3", "Kirjoita kuvateksti kuvalle LASTPIC.JPG"));

    auto* preview = Named(new QPushButton(QStringLiteral("Esikatsele"), page), "BitBtn2");
    connect(preview, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    v->addWidget(preview);
    v->addWidget(new QLabel(QStringLiteral("Näyte"), page));
    sample_ = Named(new QLabel(page), "Image1");
    // BitBtn2Click draws the preview at this fixed size, so changing it here is enough to change
    // the sample.
    sample_->setFixedSize(420, 60);
    v->addWidget(sample_);
    v->addStretch(1);
    return page;
}

QWidget* TPreferences::BackupPage() {
    auto* page = new QWidget;
    auto* f = new QFormLayout(page);
    f->addRow(CheckBox9_ = Box(page, "CheckBox9", "Suorita automaattinen varmuuskopiointi"));
    f->addRow(CheckBox6_ =
                  Box(page, "CheckBox6", "Arkistoi tallenteet ennen tuhoamista saadaksesi tilaa"));
    auto* folder = new QHBoxLayout;
    folder->addWidget(Edit5_ = Edit(page, "Edit5"), 1);
    auto* choose = Named(new QPushButton(QStringLiteral("Valitse..."), page), "Button5");
    connect(choose, &QPushButton::clicked, this, [this] { Button5Click(); });
    folder->addWidget(choose);
    f->addRow(QStringLiteral("Varmuuskopioinnin kansio :"), folder);
    f->addRow(CheckBox4_ = Box(page, "CheckBox4", "Luo alihakemisto"));
    f->addRow(CheckBox5_ = Box(page, "CheckBox5", "Luo lokitiedosto (backuplog.txt)"));
    CheckBox17_ = Box(page, "CheckBox17", "Kirjoita olemassaolevien tiedostojen päälle");
    // Hidden like monothumbs: the value still travels through Fill and TakeControls and is not
    // lost.
    CheckBox17_->setVisible(false);
    auto* periods = new QHBoxLayout;
    RadioButton3_ = Radio(page, "RadioButton3", "Päivittäinen");
    RadioButton4_ = Radio(page, "RadioButton4", "Viikottainen");
    RadioButton12_ = Radio(page, "RadioButton12", "Kuukausittainen");
    auto* group = new QButtonGroup(page);
    // The order matches the period numbers 1, 2 and 3 that Fill and TakeControls translate by
    // hand; a further period needs a change in all three places.
    for (QRadioButton* r : {RadioButton3_, RadioButton4_, RadioButton12_}) {
        group->addButton(r);
        periods->addWidget(r);
    }
    f->addRow(periods);
    DateTimePicker1_ = Named(new QTimeEdit(page), "DateTimePicker1");
    DateTimePicker1_->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    f->addRow(QStringLiteral("Aika"), DateTimePicker1_);
    ComboBox3_ = Named(new QComboBox(page), "ComboBox3");
    // The list index itself is the stored weekday, counted from 0 for Sunday: Tiistai is 2.
    // Sorting the names or starting with Monday would move every stored backup day.
    for (const char* day : {"Sunnuntai", "Maanantai", "Tiistai", "Keskiviikko", "Torstai",
                            "Perjantai", "Lauantai"})
        ComboBox3_->addItem(QString::fromUtf8(day));
    f->addRow(QStringLiteral("Päivä"), ComboBox3_);
    // Stays free text all the way into the values, so a bad day is refused at "Ok" and not while
    // typing.
    f->addRow(QStringLiteral("Date"), sEdit2_ = Edit(page, "sEdit2"));
    return page;
}

QWidget* TPreferences::RemotePage() {
    auto* page = new QWidget;
    auto* f = new QFormLayout(page);
    f->addRow(allowrac_ = Box(page, "allowrac", "Salli etäyhteys"));
    f->addRow(QStringLiteral("Etäyhteyden portti"), racpn_ = Spin(page, "racpn", -kOpenRange, kOpenRange));
    f->addRow(QStringLiteral("Järjestelmän nimi"), racsn_ = Edit(page, "racsn"));
    f->addRow(QStringLiteral("Kuvaus"), racdesc_ = Edit(page, "racdesc"));
    f->addRow(QStringLiteral("Etäyhteyden salasana"), rap_ = Edit(page, "rap", true));
    f->addRow(QStringLiteral("iOS (iPhone/iPad) portti"),
              iosport_ = Spin(page, "iosport", -kOpenRange, kOpenRange));
    f->addRow(new QLabel(QStringLiteral("0 = ei käytössä, oletus 80"), page));
    return page;
}

QWidget* TPreferences::FailoverPage() {
    auto* page = new QWidget;
    auto* f = new QFormLayout(page);
    // Adjacent literals join, so these five pieces make three labels; the commas alone decide
    // where a label ends.
    for (const char* line :
         {"Online/Standby -tilassa on kaksi järjestelmää: yksi päällä, toinen valmiustilassa",
          "Online -järjestelmä toimii normaalisti. Varajärjestelmä tarkkailee Online -järjestelmää "
          "ja korvaa sen",
          "vikatilanteessa. Käynnistyessään siitä tulee Online -järjestelmä, ja se käynnistää "
          "kaikki kamerat."})
        f->addRow(new QLabel(QString::fromUtf8(line), page));
    f->addRow(CBuseonlinestanby_ = Box(page, "CBuseonlinestanby", "Käytä Online / Standby -tilaa"));
    f->addRow(QStringLiteral("Kumppanin järjestelmäosoite"),
              ospartneraddr_ = Edit(page, "ospartneraddr"));
    f->addRow(QStringLiteral("Ping Port"), ospingport_ = Edit(page, "ospingport"));
    // The leading underscore belongs to the object name only, so a lookup by name has to include
    // it.
    f->addRow(QStringLiteral("Lähetä sähköposti vikatilanteesta:"),
              failoveremail_ = Edit(page, "_failoveremail"));
    f->addRow(new QLabel(QStringLiteral("( Jos osoitekenttä on tyhjä, sähköpostia ei lähetetä)"), page));
    return page;
}

QWidget* TPreferences::PerformancePage() {
    auto* page = new QWidget;
    auto* f = new QFormLayout(page);
    SpinEdit1_ = Spin(page, "SpinEdit1", 0, 60000);
    SpinEdit1_->setSuffix(QStringLiteral(" millisekuntia ruutujen välillä"));
    f->addRow(QStringLiteral("Yleinen CPU kiihdytys"), SpinEdit1_);
    f->addRow(CheckBox2_ = Box(page, "CheckBox2", "CPU:n Autom. säätely"));
    auto* slider = new QHBoxLayout;
    MMSlider1_ = Named(new QSlider(Qt::Horizontal, page), "MMSlider1");
    // The slider holds a position and not a percentage. The target is 90 minus it, so 0..50 covers
    // 90 down to 40, and position 46 means 44.
    MMSlider1_->setRange(0, 50);
    slider->addWidget(new QLabel(QStringLiteral("-"), page));
    slider->addWidget(MMSlider1_, 1);
    slider->addWidget(new QLabel(QStringLiteral("+"), page));
    f->addRow(QStringLiteral("Tavoite CPU käyttö"), slider);
    f->addRow(QStringLiteral("Ohita monikameranäytöllä"),
              SpinEdit4_ = Spin(page, "SpinEdit4", -kOpenRange, kOpenRange));
    f->addRow(new QLabel(
        QStringLiteral("Ruudut hypätään yli (esim. 2 = joka 3. näytetään)"), page));
    f->addRow(CheckBox8_ = Box(page, "CheckBox8", "Ohita ruutuja nykyisessä kamerassa"));
    return page;
}

// Loads the session into the controls and remembers its address, so the session must outlive the
// run. Controls are set in one pass with filling_ on, which makes a dialog used again show the new
// session's values.
void TPreferences::Fill(PreferencesSession& session, int page) {
    session_ = &session;
    // Set before the first control changes, because setChecked and setText fire the handlers just
    // as the operator's clicks do.
    filling_ = true;
    const PreferencesValues& v = session.values;
    regkeycb_->setChecked(v.machine_root);
    CheckBox1_->setChecked(v.tray_icon);
    Edit1_->setText(Q(v.smtp_server));
    Edit2_->setText(Q(v.mail_from));
    Edit4_->setText(Q(v.smtp_user));
    Edit6_->setText(Q(v.smtp_password));
    SpinEdit3_->setValue(v.min_brightness);
    startallchk_->setChecked(v.start_all);
    alarmchk_->setChecked(v.force_alarms);
    timerchk_->setChecked(v.force_scheduler);
    SpinEdit2_->setValue(v.avi_rate);
    CheckBox7_->setChecked(v.version_check);
    joycheck_->setChecked(v.joystick);
    useadminpw_->setChecked(v.use_admin_password);
    useuserpw_->setChecked(v.use_startup_password);
    anyact_->setChecked(v.use_operator_password);
    monothumbs_->setChecked(v.mono_thumbnails);
    ShowCaptionControls();
    // Draws the first sample from the captions just shown. It must run with filling_ on: otherwise
    // it would call TakeControls and overwrite the session's values with controls that are not
    // filled yet, such as the grid size and the backup page.
    BitBtn2Click();
    pages_->setCurrentIndex(page);
    mcrows_->setValue(v.mc_rows);
    mccols_->setValue(v.mc_cols);
    SpinEdit1_->setValue(v.frame_pause);
    CheckBox2_->setChecked(v.auto_tune);
    MMSlider1_->setValue(v.cpu_slider);
    allowptz_->setChecked(v.allow_ptz);
    CheckBox9_->setChecked(v.backup_on);
    CheckBox6_->setChecked(v.archive_before_delete);
    Edit5_->setText(Q(v.backup_folder));
    CheckBox4_->setChecked(v.make_subfolder);
    CheckBox5_->setChecked(v.write_log);
    CheckBox17_->setChecked(v.overwrite);
    // In an exclusive group setChecked(false) does not clear the checked button; the one that
    // receives true does the switching.
    RadioButton3_->setChecked(v.period == 1);
    RadioButton4_->setChecked(v.period == 2);
    RadioButton12_->setChecked(v.period == 3);
    // Seconds since midnight become a clock time: 3661 shows as 01:01:01.
    DateTimePicker1_->setTime(QTime(0, 0).addSecs(v.run_seconds));
    ComboBox3_->setCurrentIndex(v.weekday);
    sEdit2_->setText(Q(v.day_of_month));
    allowrac_->setChecked(v.allow_remote);
    racpn_->setValue(v.remote_port);
    racsn_->setText(Q(v.system_name));
    racdesc_->setText(Q(v.description));
    rap_->setText(Q(v.remote_password));
    iosport_->setValue(v.ios_port);
    CBuseonlinestanby_->setChecked(v.failover_on);
    ospartneraddr_->setText(Q(v.partner_address));
    ospingport_->setText(Q(v.ping_port));
    failoveremail_->setText(Q(v.failover_mail));
    SpinEdit4_->setValue(v.skip_frames);
    CheckBox8_->setChecked(v.skip_current);
    nmf_->setValue(v.quiet_frames);
    filling_ = false;
    // Clears a mark left by an earlier run with the same session, so only clicks made from here on
    // ask for a restart.
    session.values.restart_needed = false;
}

bool TPreferences::Execute(PreferencesSession& session, int page) {
    Fill(session, page);
    const bool confirmed = RunModalAccepted(*this);
    // The session belongs to the caller and may be gone after this, so no later signal may reach
    // it.
    session_ = nullptr;
    return confirmed;
}

// Copies the controls into the session without checking them; the check is Confirm's work. The
// caller must have made sure that session_ is set. The caption font and colours are missing here
// because their handlers write them to the captions directly.
void TPreferences::TakeControls() {
    PreferencesValues& v = session_->values;
    v.machine_root = regkeycb_->isChecked();
    v.tray_icon = CheckBox1_->isChecked();
    v.smtp_server = S(Edit1_->text());
    v.mail_from = S(Edit2_->text());
    v.smtp_user = S(Edit4_->text());
    v.smtp_password = S(Edit6_->text());
    v.min_brightness = SpinEdit3_->value();
    v.start_all = startallchk_->isChecked();
    v.force_alarms = alarmchk_->isChecked();
    v.force_scheduler = timerchk_->isChecked();
    v.avi_rate = SpinEdit2_->value();
    v.version_check = CheckBox7_->isChecked();
    v.joystick = joycheck_->isChecked();
    v.quiet_frames = nmf_->value();
    v.mc_rows = mcrows_->value();
    v.mc_cols = mccols_->value();
    v.mono_thumbnails = monothumbs_->isChecked();
    v.use_admin_password = useadminpw_->isChecked();
    v.use_startup_password = useuserpw_->isChecked();
    v.use_operator_password = anyact_->isChecked();
    v.allow_ptz = allowptz_->isChecked();
    v.backup_on = CheckBox9_->isChecked();
    v.archive_before_delete = CheckBox6_->isChecked();
    v.backup_folder = S(Edit5_->text());
    v.make_subfolder = CheckBox4_->isChecked();
    v.write_log = CheckBox5_->isChecked();
    v.overwrite = CheckBox17_->isChecked();
    // Daily is the fallback, so the period is within 1..3 even when no button is checked.
    v.period = RadioButton12_->isChecked() ? 3 : RadioButton4_->isChecked() ? 2 : 1;
    // The reverse of the conversion in Fill: 01:01:01 gives 3661.
    v.run_seconds = QTime(0, 0).secsTo(DateTimePicker1_->time());
    v.weekday = ComboBox3_->currentIndex();
    v.day_of_month = S(sEdit2_->text());
    v.allow_remote = allowrac_->isChecked();
    v.remote_port = racpn_->value();
    v.system_name = S(racsn_->text());
    v.description = S(racdesc_->text());
    v.remote_password = S(rap_->text());
    v.ios_port = iosport_->value();
    v.failover_on = CBuseonlinestanby_->isChecked();
    v.partner_address = S(ospartneraddr_->text());
    v.ping_port = S(ospingport_->text());
    v.failover_mail = S(failoveremail_->text());
    v.frame_pause = SpinEdit1_->value();
    v.auto_tune = CheckBox2_->isChecked();
    v.cpu_slider = MMSlider1_->value();
    v.skip_frames = SpinEdit4_->value();
    v.skip_current = CheckBox8_->isChecked();

    auto& c = session_->captions;
    c.SetCaptionOn(OwnCaption_->isChecked());
    c.SetTemplate(S(Edit3_->text()));
    c.SetWriteToLastPic(lastpicchk_->isChecked());
    c.SetTransparent(Transparent_->isChecked());
    c.SetBottom(Bottom_->isChecked());
    // Left is the fallback when neither of the other two is checked.
    c.SetPlacement(Right_->isChecked()    ? vdl::engine::tcaptionsettingsrec::kRight
                   : Centre_->isChecked() ? vdl::engine::tcaptionsettingsrec::kCentre
                                          : vdl::engine::tcaptionsettingsrec::kLeft);
}

void TPreferences::OKBtnClick() {
    if (!session_) return;
    TakeControls();
    // A problem means that no field was stored, so the dialog stays open with everything the
    // operator typed.
    if (const auto problem = session_->Confirm()) {
        prompter_.ShowMessage(problem->message, MessageKind::Error);
        // The search goes through all nested children. When no control has that name, the message
        // is all the operator gets.
        if (auto* w = findChild<QWidget*>(Q(problem->control))) {
            // The page has to be in front before setFocus, since a control on a hidden tab cannot
            // take the focus visibly. isAncestorOf finds the page however deeply the control is
            // nested.
            for (int i = 0; i < pages_->count(); ++i)
                if (pages_->widget(i)->isAncestorOf(w)) pages_->setCurrentIndex(i);
            w->setFocus();
        }
        return;
    }
    // Reached only after a successful Confirm, so an accepted result tells Execute's caller that
    // the values were stored.
    accept();
}

// Sets both buttons of each pair, so that one of them receives true and the group switches even
// when the dialog still shows an earlier run. Needs session_ to be set.
void TPreferences::ShowCaptionControls() {
    const auto& c = session_->captions;
    OwnCaption_->setChecked(c.CaptionOn());
    NoCaption_->setChecked(!c.CaptionOn());
    Edit3_->setText(Q(c.Template()));
    Top_->setChecked(!c.Bottom());
    Bottom_->setChecked(c.Bottom());
    // A placement beyond kCentre matches none of the three and is shown as left; the next
    // TakeControls then writes it back as kLeft.
    Left_->setChecked(c.Placement() == vdl::engine::tcaptionsettingsrec::kLeft ||
                      c.Placement() > vdl::engine::tcaptionsettingsrec::kCentre);
    Right_->setChecked(c.Placement() == vdl::engine::tcaptionsettingsrec::kRight);
    Centre_->setChecked(c.Placement() == vdl::engine::tcaptionsettingsrec::kCentre);
    Transparent_->setChecked(c.Transparent());
    Coloured_->setChecked(!c.Transparent());
    lastpicchk_->setChecked(c.WriteToLastPic());
    ShowSwatch();
    // Called outright because toggled fires only on a change. If the button already had the right
    // state, the insert buttons would otherwise not be updated.
    CaptionKindChanged();
}

void TPreferences::CaptionKindChanged() {
    const bool own = OwnCaption_->isChecked();
    // Disabling the container disables the buttons inside it. The template edit stays usable, so a
    // text can be kept while captions are off.
    insert_buttons_->setEnabled(own);
    // Skipped while filling, so that opening the dialog does not pull the focus to the caption
    // edit.
    if (own && !filling_) Edit3_->setFocus();
}

void TPreferences::ShowSwatch() {
    QPixmap square(15, 15);
    square.fill(ColourOfBgr(static_cast<std::uint32_t>(session_->captions.BackgroundColor())));
    swatch_->setPixmap(square);
}

// Passes the caption font to the prompter and writes the answer straight into the session's
// captions, as no control on the page holds it. The settings file is not touched before Confirm,
// and the sample keeps the old look until the preview is drawn again.
void TPreferences::Button3Click() {
    if (!session_) return;
    auto& c = session_->captions;
    FontChoice start{c.FontName(), c.FontSize(), c.FontStyle(),
                     static_cast<std::uint32_t>(c.FontColor())};
    const auto chosen = prompter_.ChooseFont("Valitse fontti", start);
    if (!chosen) return;
    c.SetFontName(chosen->name);  // the record keeps 32 characters
    // The record's fields are narrower than the ints in FontChoice, hence the casts.
    c.SetFontSize(static_cast<std::int16_t>(chosen->size));
    c.SetFontStyle(static_cast<std::uint8_t>(chosen->style));
    // With the top byte masked off, the largest value is 16777215, so the signed field never turns
    // negative.
    c.SetFontColor(static_cast<std::int32_t>(chosen->colour & 0xFFFFFF));
}

void TPreferences::BitBtn1Click() {
    if (!session_) return;
    auto& c = session_->captions;
    const auto chosen = prompter_.ChooseColour(
        "Valitse taustaväri", static_cast<std::uint32_t>(c.BackgroundColor()));
    // A cancelled choice leaves both the captions and the swatch as they were.
    if (!chosen) return;
    c.SetBackgroundColor(static_cast<std::int32_t>(*chosen & 0xFFFFFF));
    ShowSwatch();
}

void TPreferences::BitBtn2Click() {
    if (!session_) return;
    // Takes in the unsaved edits, so the sample shows what is on the page now. This fills the
    // session's values but stores nothing in the records.
    if (!filling_) TakeControls();
    const auto text = CaptionPreviewText(
        session_->captions.Template(),
        vdl::platform::ToDateTime(std::chrono::system_clock::now()));
    // The message does not stop the preview: the text is still drawn below. Fill calls this as
    // well, so a stored template with an unpaired tag is reported before the dialog is shown.
    if (text.unpaired)
        prompter_.ShowMessage(std::string(vdl::engine::kUnpairedTagMessage), MessageKind::Error);
    preview_ = DrawCaptionPreview(sample_->size(), session_->captions, text.text);
    sample_->setPixmap(QPixmap::fromImage(preview_));
}

// Works on the edit alone and needs no session; the chosen folder reaches the values through
// TakeControls. A cancelled choice keeps the typed text.
void TPreferences::Button5Click() {
    const auto folder = prompter_.ChooseFolder("Varmuuskopioinnin kansio", S(Edit5_->text()));
    if (folder) Edit5_->setText(Q(*folder));
}

}  // namespace vdl::ui
