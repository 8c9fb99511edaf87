// Opens arbitrary bytes as an archive and reads every entry, nested archives included.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/fio/fio_file.h"

namespace {

std::string scratch() {
    // The process id keeps fuzzers running side by side from overwriting each other's file.
    static std::string path = "/dev/shm/mt-fuzz-archive-" + std::to_string(getpid()) + ".brx";
    return path;
}

// Archives can nest, so the work is bounded twice: 64 entries a level, and depths 0 to 4.
void readentries(fio_file& f, int depth) {
    for (int i = 0; i < f.getentrycount() && i < 64; ++i) {
        fio_file e(f.getentry(i).name, &f);
        if (!e.isopen()) continue;
        std::vector<unsigned char> all;
        e.readall(all);
        // readall() has moved the read position, so the string pass must start again from the
        // beginning.
        e.seek(0, 0);
        uti_string s;
        // Stops at the first failed read or at the end of the entry.
        while (e.readstring(s) == 0 && !e.eof()) {
        }
        if (depth < 4 && e.getentrycount() > 0) readentries(e, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* out = std::fopen(scratch().c_str(), "wb");
    if (!out) return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    fio_file f(scratch().c_str());
    readentries(f, 0);
    std::remove(scratch().c_str());
    return 0;
}
