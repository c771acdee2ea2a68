#pragma once
// The maker's addresses: the web site (version file, download page, product page), the
// mailing list, its mail server and the contact address. They are build settings (CMake
// cache variables VDL_SITE_ADDRESS, VDL_MAILING_LIST_ADDRESS, VDL_MAIL_SERVER,
// VDL_CONTACT_ADDRESS), each overridden by an environment variable of the running program
// (VARDOLIN_SITE_ADDRESS, VARDOLIN_MAILING_LIST_ADDRESS, VARDOLIN_MAIL_SERVER,
// VARDOLIN_CONTACT_ADDRESS; set but empty counts). An empty site means no version check;
// an empty mailing list means no mailing-list commands.
#include <string>

namespace vdl::engine {

struct SiteAddresses {
    std::string site;          // "http://host/" or ""
    std::string mailing_list;  // the list's address
    std::string mail_server;   // "host" or "host:port"
    std::string contact;       // shown when a mail cannot be sent

    bool VersionCheckOn() const { return !site.empty(); }
    bool MailingListOn() const { return !mailing_list.empty() && !mail_server.empty(); }
    // "download.htm" under the site.
    std::string DownloadPage() const;
};

SiteAddresses CurrentSiteAddresses();

}  // namespace vdl::engine
