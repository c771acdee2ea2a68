// The log viewer on a 50 MB errors.txt: reading it into the list and laying the list out (the
// viewer shown offscreen), beside `wc -l` counting the same file's lines as the floor.
#include <cstdio>
#include <fstream>
#include <string>

#include <QApplication>
#include <QListView>

#include "bench/benchmain.h"
#include "bench/tempfolder.h"
#include "testing/scriptedprompter.h"
#include "ui/dialogs/tshowtextfile.h"

namespace {

// 50u << 20 is 52,428,800 bytes. The log ends with the line that reaches this size, so the file
// can be a little longer, while both benchmarks count exactly this many bytes per iteration.
constexpr std::size_t kLogBytes = 50u << 20;

const std::filesystem::path& ErrorLog() {
    static vdl::bench::TempFolder folder("vdl-textviewer");
    // The initialiser runs once, on the first call, so both benchmarks share one file. The stream
    // closes as the lambda returns, which puts the last buffered lines on disk before a reader
    // opens the path.
    static const std::filesystem::path path = [] {
        const auto p = folder.path() / "errors.txt";
        std::ofstream out(p, std::ios::binary);
        std::size_t written = 0;
        for (int n = 0; written < kLogBytes; ++n) {
            // For n = 64 the line reads "8:4 Kamera 1" and ends in "yritys 64", as the minute is
            // not padded.
            const std::string line = "13.12.2026 8:" + std::to_string(n % 60) +
                                     " Kamera " + std::to_string(n % 64 + 1) +
                                     ": yhteys katkesi (Connection reset by peer), yritys " +
                                     std::to_string(n) + "\r\n";
            out << line;
            written += line.size();
        }
        return p;
    }();
    return path;
}

void BM_ShowTextFile50MB(benchmark::State& state) {
    const std::string path = ErrorLog().string();
    vdl::testing::ScriptedPrompter prompter;
    vdl::ui::Tshowtextfile viewer(prompter);
    viewer.show();
    auto* list = viewer.findChild<QListView*>("ListBox1");
    int lines = 0;
    for (auto _ : state) {
        viewer.LoadFile(path, "Virheloki");
        // The list lays out and paints its last page.
        list->scrollToBottom();
        // Pending layout and paint events run here, inside the timed iteration; without this call
        // their cost would fall outside it.
        QCoreApplication::processEvents();
        lines = list->model()->rowCount();
    }
    state.counters["lines"] = static_cast<double>(lines);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kLogBytes));
}
BENCHMARK(BM_ShowTextFile50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WcLines50MB(benchmark::State& state) {
    // Reading from standard input makes wc print the bare number, without a file name.
    const std::string command = "wc -l < '" + ErrorLog().string() + "'";
    long lines = 0;
    for (auto _ : state) {
        FILE* p = popen(command.c_str(), "r");
        if (!p || std::fscanf(p, "%ld", &lines) != 1) state.SkipWithError("wc -l failed");
        if (p) pclose(p);
    }
    state.counters["lines"] = static_cast<double>(lines);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kLogBytes));
}
// wc works in a child process, whose CPU time is not this process's, so wall time is compared.
BENCHMARK(BM_WcLines50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return vdl::bench::RunBenchmarks(argc, argv);
}
