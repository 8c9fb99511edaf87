/*
 * Pipes raw 16-bit PCM into a child encoder process, which writes the MP3 under a ".partial" name
 * beside the target. The rename to the real name comes last, after each block was accepted and the
 * process exited with 0, so a failed run leaves whatever was at the target path as it was.
 */
#include "tools/mkdata/audio/lame_encoder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "tools/mkdata/audio/child_process.h"

namespace mkaudio {

namespace {

constexpr int kkbps = 128;
constexpr size_t kblock = 65536; // samples handed over at a time

} // namespace

bool encoder_installed() { return on_path(kencoder); }

std::vector<std::string> encoder_arguments(int rate, const std::string& path) {
    char khz[32];
    // "%g" drops trailing zeros, so 44100 becomes "44.1" and 48000 becomes "48".
    std::snprintf(khz, sizeof khz, "%g", rate / 1000.0);
    // Raw little-endian signed 16-bit input on standard input; joint stereo, no tag frame.
    return {kencoder,
            "--quiet",
            "-r",
            "-s",
            khz,
            "--bitwidth",
            "16",
            "--signed",
            "--little-endian",
            "-m",
            "j",
            "--cbr",
            "-b",
            std::to_string(kkbps),
            "-t",
            "-",
            path};
}

bool encode_mp3(const std::vector<int16_t>& interleaved, int rate, const std::string& path, std::string* error) {
    const std::string partial = path + ".partial";
    ChildProcess lame;
    if (!lame.start(encoder_arguments(rate, partial), true)) {
        *error = lame.errors();
        return false;
    }
    // The samples as little-endian bytes, whatever this machine's byte order, a block at a time.
    bool written = true;
    std::vector<uint8_t> block;
    for (size_t at = 0; written && at < interleaved.size(); at += kblock) {
        const size_t n = std::min(kblock, interleaved.size() - at);
        block.resize(2 * n);
        for (size_t i = 0; i < n; ++i) {
            // Going through uint16_t keeps the bit pattern of negative samples: -2 is 0xFFFE and
            // goes out as FE, FF.
            const uint16_t v = uint16_t(interleaved[at + i]);
            block[2 * i] = uint8_t(v);
            block[2 * i + 1] = uint8_t(v >> 8);
        }
        written = lame.write(block.data(), block.size());
    }
    // Waited for even after a failed write, since the message below needs the exit status.
    const int status = lame.wait();
    std::error_code ec;
    if (!written || status != 0) {
        *error = std::string(kencoder) + (status == 0 ? " stopped reading" : " failed") +
                 (lame.errors().empty() ? "" : ": " + lame.errors());
        std::filesystem::remove(partial, ec);
        return false;
    }
    std::filesystem::rename(partial, path, ec);
    if (ec) {
        *error = "cannot rename " + partial + ": " + ec.message();
        // The message is built first because this call overwrites ec.
        std::filesystem::remove(partial, ec);
        return false;
    }
    return true;
}

} // namespace mkaudio
