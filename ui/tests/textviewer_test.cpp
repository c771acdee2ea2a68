// The text and log viewer: lines of a file, its buttons, and "Tulosta" on a PDF read back with
// pdftotext.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QListView>
#include <filesystem>
#include <fstream>

#include "testing/peerprocess.h"
#include "testing/scriptedprompter.h"
#include "testing/temphome.h"
#include "ui/dialogs/textfilelines.h"
#include "ui/dialogs/tshowtextfile.h"
#include "ui/tests/stationkit.h"

namespace {

namespace fs = std::filesystem;
using vdl::testing::ScriptedPrompter;
using vdl::ui::Tshowtextfile;

// Binary mode keeps "\r\n" and "\n" exactly as given. The temporary stream closes at the end of
// the statement, so the bytes are on file before the viewer reads them.
void Write(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

class TextViewerTest : public ::testing::Test {
  protected:
    fs::path File(const std::string& name) { return dir_.path() / name; }
    vdl::testing::TempDir dir_;
    ScriptedPrompter prompter_;
    // Declared after the prompter it is built with, so it is also destroyed before the prompter
    // and the folder.
    Tshowtextfile viewer_{prompter_};
};

TEST_F(TextViewerTest, ReadsLinesOfEitherEndingAsPlainText) {
    EXPECT_EQ(viewer_.windowTitle(), QStringLiteral("Otsikkonäyttö"));
    // Mixed endings in one file: "\r\n\r\n" leaves an empty fourth line, and the unterminated tail
    // still counts as the fifth. The tags must come through as literal text.
    Write(File("errors.txt"), "eka\r\ntoka <b>x</b>\nkolmas\r\n\r\nviimeinen ilman loppua");
    viewer_.LoadFile(File("errors.txt").string(), "Virheloki");
    EXPECT_EQ(viewer_.windowTitle(), QStringLiteral("VirhelokiNäyttö"));
    EXPECT_EQ(viewer_.Lines(), (QStringList{"eka", "toka <b>x</b>", "kolmas", "",
                                            "viimeinen ilman loppua"}));
    // With uniform sizes Qt need not measure each row, which keeps a long log quick to lay out.
    EXPECT_TRUE(viewer_.findChild<QListView*>("ListBox1")->uniformItemSizes());
    // A missing file is an empty list, not an error.
    viewer_.LoadFile(File("puuttuu.txt").string(), "Virheloki");
    EXPECT_TRUE(viewer_.Lines().isEmpty());
    EXPECT_EQ(prompter_.Count("message"), 0);
}

TEST_F(TextViewerTest, CopySaveAndRefresh) {
    Write(File("log.txt"), "yksi\nkaksi\n");
    viewer_.LoadFile(File("log.txt").string(), "Loki");
    viewer_.CopyClick();
    // The file had bare "\n"; the copy ends each line with "\r\n", the last one included.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("yksi\r\nkaksi\r\n"));

    // The default extension is added to a name without one.
    prompter_.ChoosePathNext(File("tallennettu").string());
    viewer_.SaveClick();
    EXPECT_EQ(vdl::ui::testkit::Slurp(File("tallennettu.txt")), "yksi\r\nkaksi\r\n");

    Write(File("log.txt"), "yksi\nkaksi\nkolme\n");
    viewer_.RefreshClick();
    EXPECT_EQ(viewer_.Lines().size(), 3);
    // The file gone: the message names it and the list keeps its lines.
    fs::remove(File("log.txt"));
    // Refresh reads again the path given to LoadFile. Unlike LoadFile, which empties the list
    // silently for a missing file, it reports the loss and leaves the three lines alone.
    viewer_.RefreshClick();
    EXPECT_EQ(prompter_.Texts("message"),
              std::vector<std::string>{"Tiedosto " + File("log.txt").string() + " ei ole olemassa"});
    EXPECT_EQ(viewer_.Lines().size(), 3);
}

TEST_F(TextViewerTest, ShowTextSplitsAHeader) {
    viewer_.LoadText("HTTP/1.1 200 OK\r\nServer: kamera\r\n", "Otsikko");
    // The closing "\r\n" ends the second line and does not add an empty third one.
    EXPECT_EQ(viewer_.Lines(), (QStringList{"HTTP/1.1 200 OK", "Server: kamera"}));
    EXPECT_EQ(viewer_.windowTitle(), QStringLiteral("OtsikkoNäyttö"));
}

TEST_F(TextViewerTest, PrintsHeadingAndEveryLineOnPaper) {
    // This file was never written, so the list is empty and printing stops at a message.
    viewer_.LoadFile(File("tyhjä.txt").string(), "Virheloki");
    viewer_.PrintClick();
    EXPECT_EQ(prompter_.Texts("message"), std::vector<std::string>{vdl::ui::kEmptyLogPrintText});

    std::string lines;
    for (int i = 1; i <= 150; ++i) lines += "rivi numero " + std::to_string(i) + " äöå\r\n";
    Write(File("errors.txt"), lines);
    viewer_.LoadFile(File("errors.txt").string(), "Virheloki");
    const fs::path pdf = File("loki.pdf");
    // The hook supplies the printer, so PrintClick writes a PDF here. It holds the path by
    // reference, which is fine as both stay in this test.
    viewer_.ChoosePrinter = [&pdf] {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(QString::fromStdString(pdf.string()));
        return p;
    };
    viewer_.PrintClick();
    ASSERT_TRUE(fs::exists(pdf));
    vdl::testing::PeerProcess text("/usr/bin/pdftotext", {"-layout", pdf.string(), "-"},
                                   {vdl::testing::PeerOutput::kCapture});
    // The layout's blanks are the PDF's own; the words and their order are the check.
    std::string out;
    // Runs of spaces shrink to one, so the heading's double spaces around "on" match the single
    // ones searched for below. Other bytes, UTF-8 letters among them, pass unchanged.
    for (char ch : text.ReadAll())
        if (ch != ' ' || out.empty() || out.back() != ' ') out += ch;
    EXPECT_NE(out.find("TulostaVirhelokiNäyttö on "), std::string::npos) << out.substr(0, 300);
    EXPECT_NE(out.find(" missä "), std::string::npos);
    EXPECT_NE(out.find("rivi numero 1 äöå"), std::string::npos);
    EXPECT_NE(out.find("rivi numero 150 äöå"), std::string::npos);
    // More lines than a page holds: a second page.
    EXPECT_NE(out.find('\f'), std::string::npos);
}

TEST(TextFileLines, PrintedHeading) {
    // Date and time are passed in as text, so the whole result can be compared: heading, one blank
    // line, then the lines.
    EXPECT_EQ(vdl::ui::PrintedLines("VirhelokiNäyttö", "5.3.2026", "9:05", {"a"}),
              (QStringList{"TulostaVirhelokiNäyttö  on  5.3.2026 missä 9:05", "", "a"}));
}

}  // namespace
