// One page through a real print system: a private cupsd on a socket in a temporary folder with
// a cups-pdf queue, reached by Qt Print Support as the station reaches any printer.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <QPrinter>

#include "recordings/printing/tacprinter.h"
#include "recordings/tests/exportfixtures.h"
#include "testing/peerprocess.h"
#include "testing/temphome.h"
#include "ui/printing/qtprintbackend.h"
#include "ui/tests/stationkit.h"

namespace vdl::ui {
namespace {

namespace fs = std::filesystem;
using vdl::rec::testkit::RunTool;

constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr const char* kBackend = "/usr/lib/cups/backend/cups-pdf";
constexpr const char* kPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

// The temporary stream closes at the end of the statement, so the text is on disk before cupsd
// starts and reads it.
void Write(const fs::path& p, const std::string& text) {
    std::ofstream(p) << text;
}

TEST(CupsPrinting, APageReachesACupsPdfQueue) {
    // Skipping here returns from the test before any folder or process is made.
    for (const char* need : {kCupsd, kBackend, kPpd})
        if (!fs::exists(need)) GTEST_SKIP() << need << " is not installed";
    vdl::testing::TempDir dir;
    const fs::path d = dir.path();
    for (const char* sub : {"etc/ppd", "spool", "tmp", "cache", "state", "log"})
        fs::create_directories(d / sub);
    // cupsd runs its filters as another user: they need to reach the spool folders.
    for (auto& e : fs::recursive_directory_iterator(d))
        fs::permissions(e.path(), fs::perms::all, fs::perm_options::add);
    // The recursive iterator visits only what lies below `d`, so the top folder needs its own
    // call.
    fs::permissions(d, fs::perms::all, fs::perm_options::add);
    const fs::path sock = d / "cups.sock";
    // Listen with a path makes cupsd use a local socket instead of a network port. The default
    // policy asks for no authentication, so lpadmin can add the queue without a password.
    Write(d / "cupsd.conf", "Listen " + sock.string() +
                                "\nLogLevel info\nWebInterface No\nBrowsing No\n"
                                "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                                "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                "  </Limit>\n</Policy>\n");
    // The folders and logs cupsd writes to are moved under `d`; only its programs and data files
    // come from the installed system.
    Write(d / "cups-files.conf",
          "ServerRoot " + (d / "etc").string() + "\nRequestRoot " + (d / "spool").string() +
              "\nTempDir " + (d / "tmp").string() + "\nCacheDir " + (d / "cache").string() +
              "\nStateDir " + (d / "state").string() + "\nErrorLog " +
              (d / "log/error_log").string() + "\nAccessLog " + (d / "log/access_log").string() +
              "\nPageLog " + (d / "log/page_log").string() + "\nPrintcap " +
              (d / "printcap").string() +
              "\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\nSystemGroup root\n");
    // With -f cupsd stays in the foreground, so the process held here is the server itself and not
    // a parent that exits at once.
    vdl::testing::PeerProcess cupsd(
        kCupsd, {"-f", "-c", (d / "cupsd.conf").string(), "-s", (d / "cups-files.conf").string()});
    // The wait also ends when cupsd exits, so the socket is looked for once more to tell a start
    // from an early death.
    const bool up = cupsd.Started() &&
                    testkit::WaitUntil([&] { return fs::exists(sock) || !cupsd.Running(); }) &&
                    fs::exists(sock);
    if (!up) {
        GTEST_SKIP() << "cupsd cannot start here: "
                     << vdl::rec::testkit::ReadFile(d / "log/error_log");
    }
    // Placed after -p, -E enables the queue and lets it accept jobs; before -p it would ask for
    // encryption.
    RunTool("/usr/sbin/lpadmin",
            {"-h", sock.string(), "-p", "vdlpdf", "-E", "-v", "cups-pdf:/", "-P", kPpd});
    ASSERT_NE(RunTool("lpstat", {"-h", sock.string(), "-p"}).find("vdlpdf"), std::string::npos);

    // The CUPS library takes its server from this variable, so it is set before the backend is
    // created and looks for printers.
    setenv("CUPS_SERVER", sock.string().c_str(), 1);
    QtPrintBackend backend;
    backend.Printer().setPrinterName(QStringLiteral("vdlpdf"));
    // QPrinter keeps its old name when given an unknown one, so this shows that Qt sees the
    // private queue.
    ASSERT_EQ(backend.Printer().printerName(), "vdlpdf");
    // cups-pdf names its file after the job's title, in the job owner's PDF folder.
    const std::string title = "vdlprint" + std::to_string(getpid());
    // The process id in the title tells this run's PDF from others in the same folder.
    backend.Printer().setDocName(QString::fromStdString(title));
    const passwd* pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    const fs::path out_dir = fs::path(pw->pw_dir) / "PDF";
    // Looks for a file whose name starts with the title. The error code keeps a missing PDF folder
    // from throwing, so polling can begin before the folder exists.
    const auto printed = [&]() -> std::optional<fs::path> {
        std::error_code ec;
        for (auto& e : fs::directory_iterator(out_dir, ec))
            if (e.path().filename().string().rfind(title, 0) == 0) return e.path();
        return std::nullopt;
    };

    vdl::rec::tacprinter printer(backend);
    printer.PrintBitmap(vdl::rec::testkit::PatternPicture(320, 240, 2));
    EXPECT_FALSE(printer.Printing());
    ASSERT_TRUE(testkit::WaitUntil([&] { return printed().has_value(); }, std::chrono::seconds(90)))
        << vdl::rec::testkit::ReadFile(d / "log/error_log");
    // The file is complete once the job is.
    testkit::WaitUntil([&] {
        // Pending jobs are listed under the queue's name, so its absence means that none is left.
        return RunTool("lpstat", {"-h", sock.string(), "-o"}).find("vdlpdf") == std::string::npos;
    });
    const fs::path pdf = *printed();
    const std::string info = RunTool("pdfinfo", {pdf.string()});
    const auto pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    // Skips the six characters of "Pages:"; atoi then passes over the padding, so "Pages:   1"
    // gives 1.
    EXPECT_EQ(std::atoi(info.c_str() + pages + 6), 1) << info;
    // A blank page would pass the page count, so the picture itself is looked for too.
    EXPECT_NE(RunTool("pdfimages", {"-list", pdf.string()}).find("image"), std::string::npos);
    // The PDF lies in the user's home, outside the temporary folder, and needs its own removal.
    fs::remove(pdf);
    unsetenv("CUPS_SERVER");
}

}  // namespace
}  // namespace vdl::ui
