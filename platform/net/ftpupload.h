#pragma once
// One file stored on an FTP server through libcurl, blocking the calling thread: the alarm
// upload and the cameras' periodic uploads go through here.
//
// Every text that becomes part of an FTP command (folder, file name, log-on, the commands after
// the upload) is sent as its Windows-1252 bytes, the encoding the station's FTP servers have
// always been given. A folder or name with a control character in it is refused, since it
// could add commands of its own.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vdl::platform {

struct FtpUploadJob {
    std::string host;
    int port = 21;
    // The remote folder: relative to the log-on folder, or from the server's root when it
    // begins with "/". Empty: the log-on folder.
    std::string folder;
    std::string name;
    std::string user;
    std::string password;
    bool passive = true;
    std::FILE* source = nullptr;        // read from its current position to its end
    std::optional<std::uint64_t> size;  // announced to the server when known
    // Commands sent after the upload; a failing one does not fail the upload.
    std::vector<std::string> after;
    std::chrono::milliseconds connect_timeout{30000};
    std::chrono::milliseconds total_timeout{180000};
    std::function<bool()> stop;  // asked while the upload runs; true ends it
    // The log-off (QUIT) as part of the upload: in the trail and ended by stop. Otherwise
    // libcurl logs off while it is being freed, bounded by its wait for an answer alone.
    bool log_off_within = false;
    // Every line of the conversation, both ways, as UTF-8; the password shows as "PASS ****".
    std::function<void(std::string_view line)> trail;
};

// Runs the upload; empty on success, else the reason it failed.
std::string UploadFtpFile(const FtpUploadJob& job);

// The address libcurl is given: the folder and the name percent-encoded (their
// Windows-1252 bytes), so that the client changes into the folder once and stores the name
// as it is.
std::string FtpUploadUrl(const std::string& host, int port, std::string_view folder,
                         std::string_view name);

}  // namespace vdl::platform
