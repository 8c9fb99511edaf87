// Rules records from arbitrary bytes: loading never fails hard, and whatever was read writes
// back as a record that reads back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include "engine/uti/uti_byteblob.h"
#include "engine/uti/uti_string.h"
#include "game/game_rules.h"

namespace {

void saveto(const game_rules& r, uti_byteblob& out) { r.save(out); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    uti_byteblob in;
    in.setdata(data, static_cast<int>(size));
    game_rules r;
    if (r.load(in) != 0) abort(); // only a failed allocation may fail a load

    uti_byteblob first;
    saveto(r, first);
    uti_byteblob again;
    again.setdata(first.getdataptr(), first.getsize());
    game_rules back;
    back.load(again);
    uti_byteblob second;
    saveto(back, second);
    if (first.getsize() != second.getsize() ||
        std::memcmp(first.getdataptr(), second.getdataptr(), first.getsize()) != 0)
        abort();

    // As a rules file: read whole, the rules a plain load reads brought inside their limits;
    // else the defaults and a reason.
    uti_byteblob file;
    file.setdata(data, static_cast<int>(size));
    game_rules checked;
    uti_string why;
    uti_byteblob fromfile;
    if (checked.loadfile(file, why, uti_string())) {
        uti_byteblob plain;
        plain.setdata(data, static_cast<int>(size));
        game_rules inside;
        inside.load(plain);
        inside.bringinside("fuzz_game_rules");
        uti_byteblob expected;
        saveto(inside, expected);
        saveto(checked, fromfile);
        if (why.getlength() != 0 || checked.findoutside().getlength() != 0 ||
            fromfile.getsize() != expected.getsize() ||
            std::memcmp(fromfile.getdataptr(), expected.getdataptr(), expected.getsize()) != 0)
            abort();
    } else {
        game_rules defaults;
        uti_byteblob expected;
        saveto(defaults, expected);
        saveto(checked, fromfile);
        if (why.getlength() == 0 || fromfile.getsize() != expected.getsize() ||
            std::memcmp(fromfile.getdataptr(), expected.getdataptr(), expected.getsize()) != 0)
            abort();
    }

    // The values the game uses stay in range whatever was stored.
    if (r.getcolours() < 1 || r.getcolours() > 7 || r.getwidth() < 1 || r.getwidth() > 32 || r.getheight() < 1 ||
        r.getheight() > 64 || r.getstartspeedlevel() < 0 || r.getstartspeedlevel() > 9)
        abort();
    r.getfallspeed(r.startspeedlevel);
    r.describe();
    return 0;
}
