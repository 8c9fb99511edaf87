// The SDL output, run through SDL's file-writing audio driver: what the mixer sends to the
// device lands in a file that the test reads back.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "audio_fixture.h"
#include "platform/audio/sound_device.h"
#include "platform/audio/wave_out.h"
#include "platform/core/log.h"
#include "support/temp_folder.h"

namespace {

TEST(SdlOutputTest, PlaysTheMixThroughSdl) {
    mt_test::TempFolder dir("mt-sdl-audio");
    ASSERT_FALSE(dir.path().empty());
    const std::string file = dir.file("out.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    plat::set_backend(plat::Backend::sdl);

    auto dev = plat::SoundDevice::create();
    if (!dev) {
        plat::set_backend(plat::Backend::headless);
        GTEST_SKIP() << "this SDL build has no file-writing audio driver";
    }
    std::vector<int16_t> src = ramp(4000, -12000, 6);
    std::vector<uint8_t> data = bytes16(src);
    auto b = dev->create_buffer(plat::PcmFormat::pcm(44100, 2, 16), uint32_t(data.size()));
    ASSERT_TRUE(b);
    uint32_t size = 0;
    void* p = b->lock(&size);
    ASSERT_NE(p, nullptr);
    std::memcpy(p, data.data(), size);
    b->unlock();
    ASSERT_EQ(b->play(), plat::SoundBuffer::ok);
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (b->playing() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(b->playing());
    std::string name;
    EXPECT_TRUE(plat::WaveOut::device_name(-1, &name));
    EXPECT_FALSE(name.empty());
    b.reset();
    dev.reset(); // closes the device and flushes the file
    plat::set_backend(plat::Backend::headless);

    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The device may have started with silence; the samples follow unchanged.
    auto at = std::search(written.begin(), written.end(), data.begin(), data.end());
    EXPECT_NE(at, written.end()) << written.size() << " bytes written";
}

std::vector<std::string> g_lines;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Without a device the sound library's own complaints stay off stderr, and the log says once
// that sound is off, however often an output is asked for, until one opens again.
TEST(SdlOutputTest, WithoutADeviceStderrStaysQuietAndTheLogSaysOnceThatSoundIsOff) {
    mt_test::TempFolder dir("mt-sdl-nosound");
    ASSERT_FALSE(dir.path().empty());
    plat::set_log_function([](const char* line) { g_lines.push_back(line); });
    plat::set_backend(plat::Backend::sdl);
    // An output that opens: what follows is said anew.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", dir.file("out.raw").c_str(), 1);
    bool opened = plat::SoundDevice::create() != nullptr;

    // ALSA with a configuration that has no default device, whatever this machine has.
    { std::ofstream(dir.file("asound.conf")) << "# no devices\n"; }
    setenv("ALSA_CONFIG_PATH", dir.file("asound.conf").c_str(), 1);
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    g_lines.clear();
    std::fflush(stderr);
    const int saved = dup(2);
    const int capture = open(dir.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(capture, 2);
    bool none = !plat::SoundDevice::create() && !plat::SoundDevice::create();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(capture);
    unsetenv("ALSA_CONFIG_PATH");
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    plat::set_backend(plat::Backend::headless);
    plat::set_log_function(nullptr);
    if (!opened) GTEST_SKIP() << "this SDL build has no file-writing audio driver";

    EXPECT_TRUE(none);
    EXPECT_EQ(slurp(dir.file("stderr")), "");
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_NE(g_lines[0].find("sound is off"), std::string::npos) << g_lines[0];
}

} // namespace
