#include "ui/stationapplication.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace vdl::ui {

bool LoadQtTranslations(QCoreApplication& app, const QLocale& locale) {
    auto* translator = new QTranslator(&app);
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

void PrepareStationApplication(QApplication& app) {
    QApplication::setApplicationName(QStringLiteral("Vardolin Pro"));
    // The main window may hide in the tray: a message box closed meanwhile is not the end of
    // the program. The main window's own close ends the loop.
    QApplication::setQuitOnLastWindowClosed(false);
    LoadQtTranslations(app, QLocale::system());
}

}  // namespace vdl::ui
