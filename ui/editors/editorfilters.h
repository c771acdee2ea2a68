#pragma once
// The file filters of the settings editors' open dialogs. Linux has no .EXE or .BAT: a
// program is any executable file, a command list a shell script; wave files match in any case.
namespace vdl::ui {

inline constexpr const char* kWaveFilter = "Wave Files (*.wav *.WAV *.Wav)";
inline constexpr const char* kProgramFilter =
    "Ohjelmat (*);;Komentojonotiedostot (*.sh *.SH)";

}  // namespace vdl::ui
