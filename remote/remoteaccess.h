#pragma once
// Remote access as the station starts and closes it: the network thread, the request workers
// and both servers. Made and freed on the main thread.
#include <functional>
#include <memory>
#include <string>

#include "engine/settings/tregconfig.h"
#include "platform/clock.h"
#include "remote/frameboard.h"
#include "remote/remotehooks.h"
#include "remote/remotenetthread.h"
#include "remote/requestworkers.h"
#include "remote/tracserver.h"

namespace vdl::remote {

class RemoteAccess {
  public:
    explicit RemoteAccess(RemoteHooks hooks, vdl::platform::Clock& clock = vdl::platform::SystemClock());
    ~RemoteAccess();
    RemoteAccess(const RemoteAccess&) = delete;
    RemoteAccess& operator=(const RemoteAccess&) = delete;

    struct StartOptions {
        std::string server_name;     // the installation's name
        std::string listen_address;  // "" = every interface
        // Shows a listen failure (and logs it).
        std::function<void(const std::string&)> show;
        // Writes RACSETTINGS back (after the HTTP port was turned off).
        std::function<void()> write_back;
    };
    // When remote access is on: fills in the server name and the client limit of settings,
    // then opens the binary server and (with a port set) the HTTP server. Nothing when off.
    void Start(vdl::engine::RacSettingsImage& settings, const StartOptions& options);
    // Stops both listeners, ends every connection and joins the workers, serving hand-offs.
    void Stop();

    // The frame event feeds it (camera number, frame time).
    FrameBoard& Board() { return board_; }
    tracserver* Binary() { return binary_.get(); }
    tracserver* Http() { return http_.get(); }

  private:
    RemoteHooks hooks_;
    vdl::platform::Clock& clock_;
    FrameBoard board_;
    // Both servers' password checks and their turns (network thread).
    PasswordTurns turns_;
    std::unique_ptr<RemoteNetThread> net_;
    std::unique_ptr<RequestWorkers> workers_;
    std::unique_ptr<tracserver> binary_;
    std::unique_ptr<trachttpserver> http_;
};

}  // namespace vdl::remote
