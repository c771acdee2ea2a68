#pragma once
// The station's side of the version check: the request from the proxy settings, the start-up
// check (when CONFIG NoVersionCheck is off and a site is built in or set), the manual checks'
// owner, and the message at close. The close stops every check first; the new-version box is
// shown only for the operator's own close, a close by signal or remote request writes it to
// the event log instead (nobody is there to press its button).
#include <functional>
#include <string>

#include "engine/contact/siteaddresses.h"
#include "engine/settings/tmaincontext.h"
#include "engine/version/versionchecks.h"
#include "ui/prompter.h"

namespace vdl::ui {

inline constexpr const char* kNewVersionAtCloseText =
    "Uudempi versio Vardolin Professionalista on nyt saatavilla :";

class StationVersion {
  public:
    StationVersion(vdl::engine::tmaincontext& context, Prompter& prompter);

    // The request for the site and the station's proxy; an empty address when no site is set.
    vdl::engine::VersionRequest Request() const;
    // The start-up step: a check in the background when automatic checking is on.
    void StartupVersionCheck();
    // A check for the version window; done runs on the main thread.
    void CheckVersion(std::function<void(const vdl::engine::VersionOutcome&)> done);
    // The close: interrupt and join every check, then the message about a newer version.
    void AtClose(bool by_operator);

    vdl::engine::VersionChecks& Checks() { return checks_; }
    const vdl::engine::SiteAddresses& Sites() const { return sites_; }

  private:
    vdl::engine::tmaincontext& context_;
    Prompter& prompter_;
    vdl::engine::SiteAddresses sites_;
    vdl::engine::VersionChecks checks_;
};

// The close message for a reply and the download page.
std::string NewVersionMessage(const std::string& reply, const std::string& download_page);

}  // namespace vdl::ui
