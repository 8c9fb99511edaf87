/*
 * Keeps the record of one game and moves it to and from a stream. save() and load() must go
 * through the same sequence: date, play time, names, the table, then the integers listed by
 * storedints(), which reset() also uses to clear them. The scenario name and the end cause are not
 * stored. The table functions at the end fix the byte order, so the stored form does not depend on
 * the machine.
 */
#include "game/game_gameresult.h"
#include <algorithm>
#include <array>
#include <cstring>
#include "engine/fio/fio_reader.h"
#include "engine/fio/fio_writer.h"
#include "engine/uti/uti_log.h"
#include "game/game_recordreader.h"
#include "game/game_rules.h"
#include "platform/core/localdate.h"

namespace {

// The int32 fields after the table, in stored order.
template <class R>
auto storedints(R& r) {
    // The order here is the stored format: moving, adding or removing an entry makes existing
    // records load into the wrong fields. The element type follows R, so a const result yields
    // const pointers and save() can share the list.
    return std::to_array<decltype(&r.ballsplaced)>(
        {&r.ballsplaced, &r.benevolentused, &r.malevolentused, &r.otherused, &r.highestlevel, &r.totalplayers,
         &r.piecesdropped, &r.pointsspent, &r.rank, &r.score, &r.startingscore, &r.startinglevel, &r.totalairtime,
         &r.gametype, &r.startingrowsfilled, &r.width, &r.height, &r.colours});
}

} // namespace

game_gameresult::game_gameresult() { reset(); }

// Leaves scenarioname as it was.
void game_gameresult::reset() {
    date = plat::local_date().c_str();
    gamename = uti_string();
    gamecomment = uti_string();
    hours = minutes = seconds = 0;
    for (int32_t* v : storedints(*this)) *v = 0;
    std::memset(table, 0, sizeof table);
    endcause = game_endcause_none;
}

// Goes on writing after a failure and reports it at the end with -1, so a failed save may leave a
// partial record behind.
int game_gameresult::save(fio_writer& w) const {
    bool ok = w.writestring(date) >= 0;
    ok &= w.writeint(hours) >= 0;
    ok &= w.writeint(minutes) >= 0;
    ok &= w.writeint(seconds) >= 0;
    ok &= w.writestring(gamename) >= 0;
    ok &= w.writestring(gamecomment) >= 0;
    ok &= game_serializetable64(w, table) >= 0;
    for (const int32_t* v : storedints(*this)) ok &= w.writeint(*v) >= 0;
    return ok ? 0 : -1;
}

// Stops reading at the first failure and returns -1. Fields read until then keep their new values
// and later ones their old, so a caller that needs a clean result has to reset() it first.
int game_gameresult::load(fio_reader& reader) {
    // Strings cut short count as the end of the data.
    game_recordreader r(reader);
    // Strings are read into temporaries so that a string cut short leaves the field as it was.
    auto readstr = [&r](uti_string& field) {
        uti_string s;
        if (r.readstring(s) < 0) return false;
        field = s;
        return true;
    };
    bool ok = readstr(date);
    ok = ok && r.readint(hours) >= 0;
    ok = ok && r.readint(minutes) >= 0;
    ok = ok && r.readint(seconds) >= 0;
    ok = ok && readstr(gamename);
    ok = ok && readstr(gamecomment);
    ok = ok && game_serializetable64(r, table) >= 0;
    // Once ok is false the loop runs on without reading.
    for (int32_t* v : storedints(*this)) ok = ok && r.readint(*v) >= 0;
    return ok ? 0 : -1;
}

void game_gameresult::copy(const game_gameresult& o) {
    if (&o == this) return;
    // The assignment takes over every field, the end cause included, so this object's own scenario
    // name is set aside and put back.
    const uti_string keep = scenarioname;
    *this = o;
    scenarioname = keep;
}

// Returns how many of the three counts had to be changed, 0 when all were in range. A count of -5,
// for example, becomes 0 and is logged with its old value.
int game_gameresult::bringinside(const char* who) {
    struct counter {
        const char* name;
        int32_t* value;
    };
    int changed = 0;
    for (const counter& c : {counter{"benevolent", &benevolentused}, counter{"malevolent", &malevolentused},
                             counter{"other", &otherused}}) {
        const int32_t inside = std::clamp<int32_t>(*c.value, 0, mostpowerupsused);
        if (inside == *c.value) continue;
        uti_log(3, "\n%s: the game of %s: its count of %s powerups used, %d, is outside 0 to %d; %d is used.", who,
                date.c_str(), c.name, *c.value, mostpowerupsused, inside);
        *c.value = inside;
        ++changed;
    }
    return changed;
}

int64_t game_gameresult::powerupsused() const {
    // Widened before adding: two counts of 2000000000 already exceed what an int32 can hold.
    return int64_t(benevolentused) + int64_t(malevolentused) + int64_t(otherused);
}

void game_gameresult::setrules(const game_rules& rules) {
    scenarioname = rules.name;
    startinglevel = rules.startspeedlevel;
    startingrowsfilled = rules.fillpercent;
    width = rules.width;
    height = rules.height;
    colours = rules.colours;
}

uti_string game_gameresult::formatplaytime() const {
    uti_string s;
    s.format("%d hrs, %d mins, %d secs", hours, minutes, seconds);
    return s;
}

void game_clearinventory(int32_t* table) { std::memset(table, 0, game_gameresult::tablesize * sizeof(int32_t)); }

// memmove allows the two tables to overlap; both must have room for tablesize entries.
void game_copyinventory(int32_t* destination, const int32_t* source) {
    if (destination != source) std::memmove(destination, source, game_gameresult::tablesize * sizeof(int32_t));
}

// Writes each entry as four bytes, lowest first: 258 becomes 2, 1, 0, 0.
int game_serializetable64(fio_writer& w, const int32_t* table) {
    unsigned char block[game_gameresult::tablesize * 4];
    for (int i = 0; i < game_gameresult::tablesize; ++i) {
        // Unsigned, so negative entries are split by their bit pattern: -2 becomes 254, 255, 255,
        // 255.
        const uint32_t u = static_cast<uint32_t>(table[i]);
        for (int b = 0; b < 4; ++b) block[i * 4 + b] = static_cast<unsigned char>(u >> (8 * b));
    }
    return w.write(block, sizeof block) < 0 ? -1 : 0;
}

int game_serializetable64(fio_reader& r, int32_t* table) {
    unsigned char block[game_gameresult::tablesize * 4];
    int got = 0;
    // A read may deliver fewer bytes than asked for, so it is repeated until the block is full or
    // nothing more comes.
    while (got < static_cast<int>(sizeof block)) {
        const int n = r.read(block + got, static_cast<int>(sizeof block) - got);
        if (n <= 0) break;
        got += n;
    }
    // Returns before the table is touched, so a short block leaves its old contents whole.
    if (got != static_cast<int>(sizeof block)) return -1;
    for (int i = 0; i < game_gameresult::tablesize; ++i) {
        uint32_t u = 0;
        for (int b = 0; b < 4; ++b) u |= static_cast<uint32_t>(block[i * 4 + b]) << (8 * b);
        table[i] = static_cast<int32_t>(u);
    }
    return 0;
}
