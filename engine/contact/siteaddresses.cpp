/*
 * Takes each address from the environment or else from its build-time default, afresh on every
 * CurrentSiteAddresses call.
 */
#include "engine/contact/siteaddresses.h"

#include <cstdlib>

#ifndef VDL_SITE_ADDRESS
#define VDL_SITE_ADDRESS ""
#endif
#ifndef VDL_MAILING_LIST_ADDRESS
#define VDL_MAILING_LIST_ADDRESS ""
#endif
#ifndef VDL_MAIL_SERVER
#define VDL_MAIL_SERVER ""
#endif
#ifndef VDL_CONTACT_ADDRESS
#define VDL_CONTACT_ADDRESS ""
#endif

namespace vdl::engine {

namespace {

std::string Setting(const char* variable, const char* built_in) {
    // Returning a std::string copies the text at once, since a later change of the environment may
    // overwrite what getenv points to.
    if (const char* v = std::getenv(variable)) return v;
    return built_in;
}

}  // namespace

std::string SiteAddresses::DownloadPage() const {
    // Must come first: back() below needs at least one character.
    if (site.empty()) return {};
    // "a" and "a/" both give "a/download.htm".
    return site + (site.back() == '/' ? "" : "/") + "download.htm";
}

SiteAddresses CurrentSiteAddresses() {
    SiteAddresses a;
    a.site = Setting("VARDOLIN_SITE_ADDRESS", VDL_SITE_ADDRESS);
    a.mailing_list = Setting("VARDOLIN_MAILING_LIST_ADDRESS", VDL_MAILING_LIST_ADDRESS);
    a.mail_server = Setting("VARDOLIN_MAIL_SERVER", VDL_MAIL_SERVER);
    a.contact = Setting("VARDOLIN_CONTACT_ADDRESS", VDL_CONTACT_ADDRESS);
    return a;
}

}  // namespace vdl::engine
