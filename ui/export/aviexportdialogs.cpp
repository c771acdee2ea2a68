#include "ui/export/aviexportdialogs.h"

namespace vdl::ui {

vdl::rec::AviExportDialogs PrompterAviDialogs(Prompter& prompter) {
    return {[&prompter] {
                return prompter.ChooseSaveFile(
                    {"Tallenna AVI -tiedosto", "", "", "Microsoft AVI Files (*.AVI *.avi)"});
            },
            [&prompter](const std::vector<std::string>& names) {
                return prompter.ChooseFromList("Valitse videon pakkausmenetelmä", names, 0);
            }};
}

}  // namespace vdl::ui
