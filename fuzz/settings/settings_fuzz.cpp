// Reads any bytes as a settings file; whatever it keeps must be written back in a form that
// reads again without a single skipped line, and a file that did not read whole is kept beside.
#include "platform/core/log.h"
#include "platform/core/settings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

int g_logged = 0;
void count(const char*) { ++g_logged; }

std::string scratch_path() {
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(base) + "/mt_fuzz_settings_" + std::to_string(getpid());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = scratch_path();
    plat::set_log_function(count);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    const std::string key = "Software\\Kite Foundry\\Marbletide";
    {
        plat::Settings s(path);
        s.claim_unkeyed(key);
        s.get_dword(key, "ScreenXRes");
        s.get_string(key, "LastPlayer");
        s.get_binary(key, "HighScores");
        // What did not read back whole is kept beside, byte for byte, before it is written over.
        const plat::Settings::ReadReport r = s.read_report();
        if (!r.whole && r.kept != path + ".damaged") std::abort();
        if (!s.set_dword(key, "FuzzMark", 7)) std::abort();
        if (!r.whole) {
            FILE* k = std::fopen(r.kept.c_str(), "rb");
            if (!k) std::abort();
            std::string kept(size + 1, '\0');
            const size_t n = std::fread(kept.data(), 1, kept.size(), k);
            std::fclose(k);
            if (n != size || std::memcmp(kept.data(), data, size) != 0) std::abort();
            std::remove(r.kept.c_str());
        }
    }
    g_logged = 0;
    plat::Settings again(path);
    if (again.get_dword(key, "FuzzMark") != 7u) std::abort();
    if (g_logged != 0) std::abort(); // the program's own file must read cleanly
    std::remove(path.c_str());
    return 0;
}
