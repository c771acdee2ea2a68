// Runs every file of a corpus folder (or the files named) through a fuzz target once, so the
// inputs the fuzzer found stay tested in every build. Exit 0 when all ran.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {
int RunFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return 1;
}
}  // namespace

int main(int argc, char** argv) {
    int ran = 0;
    LLVMFuzzerTestOneInput(nullptr, 0);
    ++ran;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path arg(argv[i]);
        if (std::filesystem::is_directory(arg)) {
            for (const auto& e : std::filesystem::recursive_directory_iterator(arg)) {
                if (e.is_regular_file()) ran += RunFile(e.path());
            }
        } else if (std::filesystem::exists(arg)) {
            ran += RunFile(arg);
        } else {
            std::fprintf(stderr, "replay: no such corpus %s\n", argv[i]);
            return 2;
        }
    }
    std::printf("replay: %d inputs ran\n", ran);
    return 0;
}
