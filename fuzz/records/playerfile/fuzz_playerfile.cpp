// Player files from arbitrary bytes: a load either fails or gives a record that saves to bytes
// which load again and save to the same bytes. Inputs get the magic put in front half of the
// time, so that the fuzzer spends its time past it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "engine/uti/uti_byteblob.h"
#include "frontend/game_playerfile.h"

namespace {

std::vector<unsigned char> saved(const game_playerfile& f) {
    uti_byteblob b;
    if (f.save(b) != 0) abort();
    return std::vector<unsigned char>(b.getdataptr(), b.getdataptr() + b.getsize());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    std::vector<unsigned char> input;
    if (data[0] & 1) input.assign(game_playerfile::magic, game_playerfile::magic + game_playerfile::magiclength);
    input.insert(input.end(), data + 1, data + size);

    uti_byteblob in;
    in.setdata(input.data(), static_cast<int>(input.size()));
    game_playerfile f;
    if (f.load(in, static_cast<int64_t>(input.size())) != 0) return 0;
    f.profile.getselectedcontrolset();
    for (const auto& a : f.adventures) {
        a->getcurrentworldrecord();
        // What a load gives lies inside the saved adventure's limits.
        if (a->bringinside("fuzz_playerfile") != 0) abort();
    }

    const std::vector<unsigned char> first = saved(f);
    uti_byteblob again;
    again.setdata(first.data(), static_cast<int>(first.size()));
    game_playerfile g;
    if (g.load(again, static_cast<int64_t>(first.size())) != 0) abort();
    if (saved(g) != first) abort();
    return 0;
}
