// The FTP upload against pyftpdlib on 127.0.0.1.
#include "platform/net/ftpupload.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "testing/pythonpeer.h"
#include "testing/sourcedir.h"
#include "testing/temphome.h"

namespace {

namespace fs = std::filesystem;
using vdl::platform::FtpUploadJob;
using vdl::platform::UploadFtpFile;
using vdl::testing::PythonPeer;

// A file that does not exist gives an empty list, the same as an empty file.
std::vector<std::string> Lines(const fs::path& p) {
    std::vector<std::string> out;
    std::ifstream in(p);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Each test has its own folder tree, source picture and server peer. Members are destroyed in
// reverse order and before the base class, so peer_ goes first, while the paths it was given still
// exist as members.
class FtpUploadTest : public vdl::testing::TempHome {
  protected:
    void SetUp() override {
        TempHome::SetUp();
        root_ = Temp() / "ftproot";
        fs::create_directories(root_ / "in" / "sub");
        commands_ = Temp() / "commands.log";
        source_ = Temp() / "picture.jpg";
        std::ofstream(source_, std::ios::binary) << "kuvan tavut";
        // The script takes its arguments by position: root folder, user, password and command log.
        // The user and password must match those in Job.
        peer_ = std::make_unique<PythonPeer>(
            vdl::testing::SourceDir() + "/testing/ftppeer.py",
            std::vector<std::string>{root_.string(), "vähti", "sälä", commands_.string()});
    }
    // Gives a job that can log on; the test adds folder, name and follow-up commands. The job only
    // borrows the FILE, so the caller has to keep it open until the upload returns. The time
    // limits keep a stuck server from hanging the test.
    FtpUploadJob Job(std::FILE* file) const {
        FtpUploadJob job;
        job.host = "127.0.0.1";
        job.port = peer_->Port();
        job.user = "vähti";
        job.password = "sälä";
        job.source = file;
        job.connect_timeout = std::chrono::seconds(10);
        job.total_timeout = std::chrono::seconds(60);
        return job;
    }

    fs::path root_;
    fs::path commands_;
    fs::path source_;
    std::unique_ptr<PythonPeer> peer_;
};

// Log-on, folder from the root, name and the commands after the upload all go as
// Windows-1252; a failing command after the upload does not fail it; the trail shows the
// conversation without the password.
TEST_F(FtpUploadTest, StoresUnderTheNameAndRunsTheCommandsAfter) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(source_.c_str(), "rb"),
                                                          &std::fclose);
    FtpUploadJob job = Job(file.get());
    // The slash at the end is dropped on the way: the server log below must show "CWD /in/sub".
    job.folder = "/in/sub/";
    job.name = "kuva-ä.jpg.new";
    // The file to delete does not exist, so the server refuses DELE, yet the rename after it must
    // still run. RNFR and RNTO belong together as one rename and have to stay in this order.
    job.after = {"DELE puuttuva-ä.jpg", "RNFR kuva-ä.jpg.new", "RNTO kuva-ä.jpg"};
    std::vector<std::string> trail;
    job.trail = [&trail](std::string_view line) { trail.emplace_back(line); };

    EXPECT_EQ(UploadFtpFile(job), "");
    EXPECT_EQ(vdl::platform::ReadWholeFile(root_ / "in" / "sub" / "kuva-ä.jpg"),
              vdl::platform::ReadWholeFile(source_));
    EXPECT_FALSE(fs::exists(root_ / "in" / "sub" / "kuva-ä.jpg.new"));
    // The command log is the server's view and shows what really arrived, while trail is what the
    // client reports about itself.
    const auto sent = Lines(commands_);
    EXPECT_NE(std::find(sent.begin(), sent.end(), "USER vähti"), sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), "CWD /in/sub"), sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), "STOR kuva-ä.jpg.new"), sent.end());
    // The masked line proves that the log-on step was recorded, so the search for the password
    // below does not pass merely because the trail is empty.
    EXPECT_NE(std::find(trail.begin(), trail.end(), "PASS ****"), trail.end());
    for (const auto& line : trail) EXPECT_EQ(line.find("sälä"), std::string::npos) << line;
}

// A folder, name or command with a line break could add commands of its own: nothing is sent.
TEST_F(FtpUploadTest, ControlCharactersAreRefusedBeforeConnecting) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(source_.c_str(), "rb"),
                                                          &std::fclose);
    // Each row puts a line break into just one of the three fields, so each field's check is
    // tested alone. The second row has a bare line feed, which must be refused like a full CR LF.
    struct Case {
        std::string folder, name, after;
    };
    for (const Case& c : {Case{"in\r\nDELE x", "a.jpg", ""}, Case{"", "a.jpg\nDELE x", ""},
                          Case{"", "a.jpg", "RNTO b.jpg\r\nDELE c"}}) {
        FtpUploadJob job = Job(file.get());
        job.folder = c.folder;
        job.name = c.name;
        if (!c.after.empty()) job.after = {c.after};
        EXPECT_EQ(UploadFtpFile(job), "Invalid file name");
    }
    // Not even USER may have reached the server, so the refusal has to come before the log-on.
    EXPECT_TRUE(Lines(commands_).empty());
}

}  // namespace
