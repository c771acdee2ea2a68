#pragma once
// The settings root the next start uses ("vdlpro.ini", section "regkey", key "regkeyroot") and
// the copy of the settings records into the machine root that ticking "Käytä
// HKEY_LOCAL_MACHINE -avainta" offers. The running program keeps the root it started with.
#include <filesystem>
#include <string>
#include <vector>

#include "ui/prompter.h"
#include "ui/regkeyini.h"

namespace vdl::ui {

inline constexpr const char* kRegistryRootIni = "vdlpro.ini";
inline constexpr const char* kAskCopyToMachine =
    "Haluatko kopioida rekisteriavaimet kohdasta HKEY_CURRENT_USER kohtaan "
    "HKEY_LOCAL_MACHINE?\nSuositeltavaa, jos ajat Windows palveluna";
inline constexpr const char* kSettingsCopied = "Asetukset kopioitu, käynnistä ohjelma uudelleen";
inline constexpr const char* kSettingsCopyFailed = "Asetuksia ei voitu kopioida: ";

// The report of a copy: the success text when nothing failed, else the failed values named.
std::string CopyReport(const std::vector<std::string>& failed);

// Asks whether to copy; on Yes copies from the user root to the machine root and reports how it
// went (also when the machine root cannot be written at all).
void OfferRegistryCopy(Prompter& prompter);

}  // namespace vdl::ui
