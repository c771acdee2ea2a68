#pragma once
// The AVI export's file and compressor questions through the prompter, for every caller of
// ExportAVI (the main window's joined recordings, the player's period).
#include "engine/settings/textra1rec.h"
#include "recordings/export/exportavi.h"
#include "ui/prompter.h"

namespace vdl::ui {

vdl::rec::AviExportDialogs PrompterAviDialogs(Prompter& prompter);

// The export's frame rate from EXTRA1: a rate of 0 or above 50 is first set to 5 in the record.
int TakeAviFrameRate(vdl::engine::textra1rec& extra1);

}  // namespace vdl::ui
