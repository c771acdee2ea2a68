// Shows "Aikataulueditori" with a working week drawn in it, for the screenshot test under a
// virtual X server; runs until it is killed.
#include <filesystem>

#include <QApplication>
#include <QLineEdit>

#include "ui/qtprompter.h"
#include "ui/schedules/tschedule_edit.h"
#include "ui/tests/shots/paintreport.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    vdl::ui::testkit::PaintReport paints;
    vdl::ui::QtPrompter prompter;
    vdl::ui::Tschedule_edit form(std::filesystem::temp_directory_path(), prompter);
    if (auto* title = form.findChild<QLineEdit*>("Edit1")) title->setText("Arki");
    // Monday to Friday 08:00-18:00 motion, the weekend recorded all day.
    form.Logic().Fill({17, 1, 36, 5}, 'M');
    form.Logic().Fill({1, 6, 48, 7}, 'R');
    form.ShowGrid(form.Logic().Grid());
    form.move(0, 0);
    form.show();
    return app.exec();
}
