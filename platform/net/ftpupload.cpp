/*
 * Stores one open file on an FTP server and returns an empty string or the reason it failed.
 * UploadFtpFile first refuses control characters in the folder, name and later commands, then sets
 * up a CurlBlockingTransfer with the address from FtpUploadUrl and runs it. While it runs, libcurl
 * passes the conversation to DebugTrail, which hands it line by line to the job's trail.
 */
#include "platform/net/ftpupload.h"

#include <curl/curl.h>

#include "platform/cp1252.h"
#include "platform/net/curl.h"
#include "platform/net/curlblockingtransfer.h"
#include "platform/percentencode.h"

namespace vdl::platform {
namespace {

// With keep_slash a "/" still parts one folder from the next; without it the slash is escaped and
// stays inside the file name. The conversion comes first, so "ä" is escaped as the single byte E4
// and not as its two UTF-8 bytes.
std::string Encode(std::string_view text, bool keep_slash) {
    return PercentEncode(Utf8ToCp1252(text), [keep_slash](unsigned char c) {
        return IsUrlUnreserved(c) || (keep_slash && c == '/');
    });
}

// The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and count as
// control characters.
bool HasControl(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

// One chunk may hold several lines: "220 a\r\n220 b\r\n" gives two calls of the trail, without
// line ends. Blank lines are dropped.
void TrailLines(const FtpUploadJob& job, curl_infotype type, std::string_view chunk) {
    while (!chunk.empty()) {
        const auto end = chunk.find('\n');
        std::string_view line = chunk.substr(0, end);
        chunk = end == std::string_view::npos ? std::string_view() : chunk.substr(end + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
        if (line.empty()) continue;
        if (type == CURLINFO_HEADER_OUT && line.size() >= 5 &&
            (line.substr(0, 5) == "PASS " || line.substr(0, 5) == "pass ")) {
            job.trail("PASS ****");
        } else {
            job.trail(Cp1252ToUtf8(line));
        }
    }
}

int DebugTrail(CURL*, curl_infotype type, char* data, std::size_t size, void* user) {
    // File contents and libcurl's own notes also arrive here; only the lines of the control
    // connection go on.
    if (type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT) return 0;
    TrailLines(*static_cast<const FtpUploadJob*>(user), type, std::string_view(data, size));
    return 0;
}

}  // namespace

std::string FtpUploadUrl(const std::string& host, int port, std::string_view folder,
                         std::string_view name) {
    std::string url = "ftp://" + host + ":" + std::to_string(port) + "/";
    while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    if (!folder.empty() && folder != "/") {
        // A leading "/" names the folder from the server's root.
        if (folder.front() == '/') {
            url += "%2F";
            folder.remove_prefix(1);
        }
        url += Encode(folder, true) + "/";
    }
    return url + Encode(name, false);
}

std::string UploadFtpFile(const FtpUploadJob& job) {
    if (!job.source) return "no file to upload";
    bool unsafe = HasControl(job.folder) || HasControl(job.name);
    for (const auto& command : job.after) unsafe = unsafe || HasControl(command);
    if (unsafe) return "Invalid file name";

    try {
        // "*": a failing command after the upload does not fail it.
        std::vector<std::string> after;
        for (const auto& command : job.after) after.push_back("*" + Utf8ToCp1252(command));
        // libcurl keeps a pointer to this list and does not copy it. Being declared before
        // transfer, it is destroyed after the handle.
        const CurlSlist post = MakeCurlSlist(after);

        CurlBlockingTransfer transfer(job.connect_timeout, job.total_timeout, job.stop);
        CURL* c = transfer.Handle();
        const std::string url = FtpUploadUrl(job.host, job.port, job.folder, job.name);
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        const std::string user = Utf8ToCp1252(job.user);
        const std::string password = Utf8ToCp1252(job.password);
        // Given apart from the address, so a ":" or "@" in the log-on needs no escaping.
        curl_easy_setopt(c, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.c_str());
        curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
        // Active mode: the server connects back, and "-" lets libcurl pick this machine's address.
        if (!job.passive) curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
        curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 0L);
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
        // No read function is set, so libcurl reads the FILE with fread; the caller keeps it open
        // and closes it.
        curl_easy_setopt(c, CURLOPT_READDATA, job.source);
        if (job.size)
            curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(*job.size));
        if (post) curl_easy_setopt(c, CURLOPT_POSTQUOTE, post.get());
        // A connection that may not be kept is closed, with its QUIT, before the transfer ends.
        if (job.log_off_within) curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
        if (job.trail) {
            curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &DebugTrail);
            // The job must outlive the handle, since a log-off while transfer is destroyed can
            // still reach DebugTrail.
            curl_easy_setopt(c, CURLOPT_DEBUGDATA, &job);
            curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
        }
        if (!transfer.Perform()) return transfer.Error();
        return {};
    } catch (const std::exception& e) {
        // Out of memory for the command list, or libcurl could not be set up.
        return e.what();
    }
}

}  // namespace vdl::platform
