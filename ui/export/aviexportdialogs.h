#pragma once
// The AVI export's file and compressor questions through the prompter, for every caller of
// ExportAVI (the main window's joined recordings, the player's period).
#include "recordings/export/exportavi.h"
#include "ui/prompter.h"

namespace vdl::ui {

vdl::rec::AviExportDialogs PrompterAviDialogs(Prompter& prompter);

}  // namespace vdl::ui
