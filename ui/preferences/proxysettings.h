#pragma once
// "Proxyasetukset" without widgets: the proxy of CONFIG (on, address, port) and EXTRA1 (user,
// password, shown unmasked). A port that is no number in 0..65535 stores nothing.
#include <optional>
#include <string>

#include "engine/settings/tconfigrec.h"
#include "engine/settings/textra1rec.h"

namespace vdl::ui {

inline constexpr const char* kPortMustBeNumber = "Portin pitää olla numero";
inline constexpr const char* kStopCamerasForProxy =
    "Pysäytä kamerat ennen proxyasetuksien muuttamista";
inline constexpr const char* kRestartForProxy =
    "Käynnistä Vardolin uudelleen jotta muutokset tulevat voimaan";

struct ProxyValues {
    bool use = false;
    std::string server;
    std::string port;  // decimal text
    std::string user;
    std::string password;
};

ProxyValues LoadProxyValues(const vdl::engine::tconfigrec& config,
                            const vdl::engine::textra1rec& extra1);
// The port as a number, or nullopt when the text is no number in 0..65535.
std::optional<int> ProxyPortOf(const std::string& text);
// False (nothing stored) when the port does not pass.
bool StoreProxyValues(const ProxyValues& values, vdl::engine::tconfigrec& config,
                      vdl::engine::textra1rec& extra1);

}  // namespace vdl::ui
