/*
 * Speaks lines of text by running an external program, a few processes at a time, each told to
 * write a WAVE file into a fresh temporary folder. The files are read back as Signals and the
 * folder is then removed. Results keep the order of the lines, and a line that failed stays an
 * empty Signal while the others go on. The caller must pass a valid error pointer, since failures
 * are written through it.
 */
#include "tools/mkdata/audio/speech.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/snd/snd_wavefile.h"
#include "tools/lib/archive_writer.h"
#include "tools/mkdata/audio/child_process.h"

namespace mkaudio {

namespace {

// Processes started at once: each mostly waits on loading its voice data.
constexpr size_t kbatch = 4;

std::string tempdir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/mkdata-speech-XXXXXX";
    // mkdtemp replaces the six X's in place, so it needs a writable, terminated copy.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    return ::mkdtemp(buf.data()) ? std::string(buf.data()) : std::string();
}

// The samples of a spoken file: 16-bit mono PCM, as the speaker writes it.
Signal readspoken(const std::string& path, std::string* error) {
    mtools::Bytes bytes;
    if (!mtools::read_file(path, bytes)) {
        *error = path + " was not written";
        return {};
    }
    snd_wavefile wave;
    if (wave.parse(bytes.data(), bytes.size()) < 0) {
        *error = path + ": " + wave.reason();
        return {};
    }
    const snd_waveformat& f = wave.format();
    // Tag 1 is plain PCM. The file's rate is carried into the Signal as it is; nothing is
    // resampled here.
    if (f.tag != 1 || f.channels != 1 || f.bitspersample != 16 || f.samplerate < 8000 || f.samplerate > 96000) {
        *error = path + ": not 16-bit mono PCM";
        return {};
    }
    Signal s(int(f.samplerate), wave.datasize() / 2);
    const unsigned char* p = bytes.data() + wave.dataoffset();
    // Low byte first: the bytes 0x00 0x80 make 0x8000, which is -32768 as int16_t and so -1.0.
    for (size_t i = 0; i < s.size(); ++i) s[i] = float(int16_t(uint16_t(p[2 * i] | (p[2 * i + 1] << 8)))) / 32768.0f;
    return s;
}

} // namespace

std::vector<Signal> speak(const std::vector<SpeechLine>& lines, std::string* error) {
    std::vector<Signal> out(lines.size());
    const std::string dir = tempdir();
    if (dir.empty()) {
        *error = "cannot make a temporary folder";
        return out;
    }
    for (size_t first = 0; first < lines.size(); first += kbatch) {
        // Ten lines run as batches of 4, 4 and 2, each waited for in full before the next starts.
        const size_t last = std::min(lines.size(), first + kbatch);
        std::vector<std::unique_ptr<ChildProcess>> running;
        for (size_t i = first; i < last; ++i) {
            const SpeechLine& l = lines[i];
            auto child = std::make_unique<ChildProcess>();
            const std::vector<std::string> argv = {kspeaker,
                                                   "-v",
                                                   l.voice,
                                                   "-s",
                                                   std::to_string(l.speed),
                                                   "-p",
                                                   std::to_string(l.pitch),
                                                   "-w",
                                                   dir + "/" + std::to_string(i) + ".wav",
                                                   l.text};
            if (!child->start(argv, false)) *error = child->errors();
            // Kept even when the start failed, so that running[i - first] still matches line i
            // below.
            running.push_back(std::move(child));
        }
        for (size_t i = first; i < last; ++i) {
            ChildProcess& child = *running[i - first];
            const int status = child.wait();
            if (status != 0) {
                // A message already there is kept, so an earlier cause is not hidden by this one.
                if (error->empty()) *error = kspeaker + std::string(" failed: ") + child.errors();
                continue;
            }
            out[i] = readspoken(dir + "/" + std::to_string(i) + ".wav", error);
        }
    }
    std::error_code ec;
    // With an error_code a failed removal is not thrown, so it cannot cost the caller the finished
    // speech.
    std::filesystem::remove_all(dir, ec);
    return out;
}

} // namespace mkaudio
