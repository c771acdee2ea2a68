#include "alarms/manager/qtalarmsound.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

// Qt Multimedia's GStreamer back end keeps buffers of GLib, PulseAudio and the GStreamer Vulkan
// device probe until exit (the probe's error text through vasprintf); none of it is ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libglib-2.0.so\n"
           "leak:libpulse.so\n"
           "leak:libgstvulkan-1.0.so\n"
           "leak:__vasprintf_internal\n";
}

namespace {

namespace fs = std::filesystem;

// A short PCM WAV file of silence.
void WriteWav(const fs::path& p) {
    const std::uint32_t samples = 8000;  // one second at 8 kHz, 8 bits, mono
    std::string b = "RIFF";
    auto u32 = [&b](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&b](std::uint16_t v) {
        b.push_back(static_cast<char>(v & 0xFF));
        b.push_back(static_cast<char>(v >> 8));
    };
    u32(36 + samples);
    b += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);
    u32(8000);
    u32(8000);
    u16(1);
    u16(8);
    b += "data";
    u32(samples);
    b.append(samples, static_cast<char>(0x80));
    std::ofstream(p, std::ios::binary) << b;
}

// The Qt Multimedia sound starts the file it is given on the player; an empty name, a file
// that is not there, or a machine without audio output starts nothing and raises nothing.
TEST(QtAlarmSoundTest, StartsTheFileOnlyWithOutputAndAFile) {
    const fs::path wav =
        fs::temp_directory_path() / ("siren-" + std::to_string(::getpid()) + ".wav");
    WriteWav(wav);
    struct Case {
        bool output;
        std::string file;
        int started;
    };
    for (const Case& c : {Case{true, wav.string(), 1}, Case{true, "", 0},
                          Case{true, "/nonexistent/siren.wav", 0}, Case{false, wav.string(), 0}}) {
        SCOPED_TRACE(c.file + (c.output ? " with output" : " without output"));
        vdl::alarms::QtAlarmSound sound([&c] { return c.output; });
        EXPECT_NO_THROW(sound.Play(c.file));
        EXPECT_EQ(sound.StartedCount(), c.started);
        EXPECT_EQ(sound.Playing(), c.started > 0);
    }
    fs::remove(wav);
}

}  // namespace
