#pragma once
// The application object as the station program sets it up: its name, a life that the main
// window's close ends (not the last window's), and Qt's own texts (the buttons of questions,
// the file windows, key names) in the user's language.
#include <QLocale>

class QCoreApplication;
class QApplication;

namespace vdl::ui {

// Installs Qt's own translation ("qtbase_" plus the language) for `locale` from Qt's
// translations folder. False when there is none for that language (English stays).
bool LoadQtTranslations(QCoreApplication& app, const QLocale& locale);

// Everything the station program does to its application object before the station starts;
// Qt's texts follow the user's locale (LANG, LC_ALL, LC_MESSAGES, LANGUAGE) while the station's
// own texts are Finnish whatever the locale.
void PrepareStationApplication(QApplication& app);

}  // namespace vdl::ui
