/*
 * Connects the AVI export to the prompter and settles its frame rate.
 */
#include "ui/export/aviexportdialogs.h"

namespace vdl::ui {

// The returned callbacks hold a reference to the prompter, which must outlive them.
vdl::rec::AviExportDialogs PrompterAviDialogs(Prompter& prompter) {
    return {[&prompter] {
                return prompter.ChooseSaveFile(
                    {"Tallenna AVI -tiedosto", "", "", "Microsoft AVI Files (*.AVI *.avi)"});
            },
            [&prompter](const std::vector<std::string>& names) {
                return prompter.ChooseFromList("Valitse videon pakkausmenetelmä", names, 0);
            }};
}

int TakeAviFrameRate(vdl::engine::textra1rec& extra1) {
    const int rate = vdl::rec::AviRateOrDefault(extra1.AviFrameRate());
    // Written back only when corrected: 0 becomes 5, 25 stays.
    if (rate != extra1.AviFrameRate()) extra1.SetAviFrameRate(static_cast<std::uint8_t>(rate));
    return rate;
}

}  // namespace vdl::ui
