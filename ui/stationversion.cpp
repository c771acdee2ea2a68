/*
 * Starts version checks and keeps a newer version's reply in the context until the station closes.
 * The start-up check clears the flag and its callback may set it; AtClose ends the checks and then
 * reads it. A check made through CheckVersion reports to its caller alone and leaves the flag
 * untouched.
 */
#include "ui/stationversion.h"

#include "engine/version/versionrule.h"

namespace vdl::ui {

using vdl::engine::VersionOutcome;
using vdl::engine::VersionResult;

namespace {

// The log keeps one entry per line: line ends and other control characters of the reply
// become blanks.
std::string OneLogLine(std::string text) {
    // The cast matters where char is signed: the UTF-8 byte 0xC3 would be -61, count as below
    // 0x20, and the letter ä would be blanked.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    return text;
}

}  // namespace

StationVersion::StationVersion(vdl::engine::tmaincontext& context, Prompter& prompter)
    : context_(context), prompter_(prompter), sites_(vdl::engine::CurrentSiteAddresses()) {}

// Built anew for each check, so changed proxy settings apply from the next one.
vdl::engine::VersionRequest StationVersion::Request() const {
    vdl::engine::VersionRequest r;
    r.url = vdl::engine::VersionFileUrl(sites_.site);
    r.proxy.on = context_.Config.UseProxy();
    r.proxy.server = context_.Config.ProxyServer();
    r.proxy.port = context_.Config.ProxyPort();
    r.proxy.user = context_.Extra1.ProxyUser();
    r.proxy.password = context_.Extra1.ProxyPassword();
    return r;
}

void StationVersion::StartupVersionCheck() {
    // Cleared before the early return, so a start without a check leaves no earlier finding for
    // AtClose.
    context_.NewVersionFound = false;
    if (context_.Config.NoVersionCheck() || !sites_.VersionCheckOn()) return;
    checks_.Start(Request(), std::string(vdl::engine::StampDigits(vdl::engine::kVersionStamp)),
                  [this](const VersionOutcome& outcome) {
                      if (outcome.result != VersionResult::kNewer) return;
                      context_.NewVersionFound = true;
                      context_.NewVersionText = outcome.reply;
                  });
}

void StationVersion::CheckVersion(std::function<void(const VersionOutcome&)> done) {
    if (!sites_.VersionCheckOn()) {
        // Here done runs before CheckVersion returns, with a default outcome, so a caller must be
        // ready for it at once.
        if (done) done(VersionOutcome{});
        return;
    }
    checks_.Start(Request(), std::string(vdl::engine::StampDigits(vdl::engine::kVersionStamp)),
                  std::move(done));
}

void StationVersion::AtClose(bool by_operator) {
    // Must come before the flag is read, so that no running check changes the flag or the text
    // during the message.
    checks_.StopAll();
    if (!context_.NewVersionFound) return;
    const std::string text = NewVersionMessage(context_.NewVersionText, sites_.DownloadPage());
    if (by_operator)
        prompter_.ShowMessage(text, MessageKind::Information);
    else
        context_.EventLog.Add(OneLogLine(text));
}

std::string NewVersionMessage(const std::string& reply, const std::string& download_page) {
    // The reply follows the colon directly: "7.1" gives "saatavilla :7.1", then a new line with
    // the page.
    return std::string(kNewVersionAtCloseText) + reply + "\n" + "Käy " + download_page +
           " ladataksesi uuden version";
}

}  // namespace vdl::ui
