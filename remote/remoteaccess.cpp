/*
 * Builds remote access from the bottom up and takes it down from the top: both servers hold raw
 * pointers to the network thread, the workers and the board, so they come last in Start and go
 * first in Stop. Start reads the settings image once, overlays the startup values, and overlays it
 * again only when the HTTP server throws.
 */
#include "remote/remoteaccess.h"

namespace vdl::remote {

RemoteAccess::RemoteAccess(RemoteHooks hooks, vdl::platform::Clock& clock)
    : hooks_(std::move(hooks)), clock_(clock), turns_(clock) {}

RemoteAccess::~RemoteAccess() { Stop(); }

void RemoteAccess::Start(vdl::engine::RacSettingsImage& image, const StartOptions& options) {
    auto settings = tracsettingsrec::From(image);
    if (!settings.allowrac()) return;
    settings.set_racservername(options.server_name);
    settings.set_racmaxclients(kStartupMaxClients);
    image.Overlay(settings.Bytes());

    net_ = std::make_unique<RemoteNetThread>(clock_);
    net_->Resume();
    workers_ = std::make_unique<RequestWorkers>();
    const ServerServices services{
        &clock_, net_.get(), workers_.get(), &hooks_, &board_, options.listen_address, &turns_};
    try {
        binary_ = std::make_unique<tracserver>(services, settings);
        const std::string error = binary_->Create(settings.BinaryPort());
        if (!error.empty() && options.show) options.show(error);
    } catch (...) {
        binary_.reset();
    }
    // Port 0 means no HTTP server; the binary server opened above stays as it is.
    if (settings.iosport() == 0) return;
    try {
        http_ = std::make_unique<trachttpserver>(services, settings);
        const std::string error = http_->Create(settings.iosport());
        if (!error.empty() && options.show) options.show(error);
    } catch (...) {
        http_.reset();
        // Storing 0 makes a later Start with this image return at the port check.
        settings.set_iosport(0);
        image.Overlay(settings.Bytes());
        if (options.write_back) options.write_back();
    }
}

void RemoteAccess::Stop() {
    // Listeners and connections first, then the requests still running, then the threads.
    binary_.reset();
    http_.reset();
    if (workers_) workers_->Stop();
    workers_.reset();
    if (net_) net_->Stop();
    net_.reset();
}

}  // namespace vdl::remote
