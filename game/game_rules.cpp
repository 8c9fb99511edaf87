/*
 * Keeps a grid's rules: stores and reads them as one flat record, holds their numbers to the table
 * of limits, copies them and draws the grid's random numbers. save and read walk the same fields
 * in the same order, so a change to one must be made in the other. load and loadfile share read:
 * load accepts a short record and leaves values as they came, while loadfile refuses a short one
 * and mends values out of range. The getters clamp on the way out, which covers rules that were
 * never mended.
 */
#include "game/game_rules.h"
#include <algorithm>
#include <cstring>
#include "engine/fio/fio_diskserializer.h"
#include "engine/fio/fio_reader.h"
#include "engine/fio/fio_writer.h"
#include "engine/uti/uti_log.h"
#include "game/game_ballarray.h"
#include "game/game_ballkind.h"
#include "game/game_rule_pieceorder_operand.h"
#include "game/game_rulelimits.h"
#include "platform/core/rtrandom.h"

namespace {

constexpr int32_t defaultfallspeeds[game_rules::speedlevels] = {1000, 1500, 2000, 2500, 3000,
                                                                3500, 4000, 4500, 5000, 6000};
constexpr int32_t defaultthresholds[game_rules::speedlevels] = {0, 10, 20, 40, 70, 100, 150, 200, 300, 500};
constexpr int reservedints = 16;

// Reads an int32 field; a read that runs short leaves the field and marks the record short.
void readfield(fio_reader& r, int32_t& v, bool& isshort) {
    if (r.readint(v) < 0) isshort = true;
}

// A short read does not stop the loop, and isshort is never cleared on the way, so one failure
// marks the whole record.
template <size_t N>
void readall(fio_reader& r, int32_t (&values)[N], bool& isshort) {
    for (auto& v : values) readfield(r, v, isshort);
}

template <size_t N>
void writeall(fio_writer& w, const int32_t (&values)[N]) {
    for (auto v : values) w.writeint(v);
}

} // namespace

game_rules::game_rules() {
    playerorder.rules = this;
    droporder.rules = this;
    // This fills the table but leaves randomindex alone; setdefaults sets it to 0, so both must
    // run before the first draw.
    randomize();
    setdefaults();
}

void game_rules::setdefaults() {
    startspeedlevel = 0;
    fillpercent = 0;
    singleballpercent = 10;
    std::copy(std::begin(defaultfallspeeds), std::end(defaultfallspeeds), fallspeeds);
    std::copy(std::begin(defaultthresholds), std::end(defaultthresholds), levelthresholds);
    fastdropspeed = 10;
    colours = 7;
    width = 10;
    height = 15;
    startscore = 0;
    piecelimit = 0;
    timelimit = 0;
    scorelimit = 0;
    inventoryflag = 0;
    pricestepflag = 1;
    std::fill(std::begin(baseprices), std::end(baseprices), 500);
    std::fill(std::begin(lowerpricebounds), std::end(lowerpricebounds), 300);
    std::fill(std::begin(upperpricebounds), std::end(upperpricebounds), 700);
    std::fill(std::begin(pricesteps), std::end(pricesteps), 10);
    playerorder.clear();
    droporder.clear();
    playerorder.rules = this;
    droporder.rules = this;
    playerorder.items.push_back(
        std::make_unique<game_rule_pieceorder_operand>(game_rule_pieceorder_operand::type_randompiece));
    // The table itself is kept, so after a reset the draws repeat from its first entry.
    randomindex = 0;
}

int game_rules::save(fio_writer& w) const {
    w.writeint(singleballpercent);
    w.writestring(secondtext);
    droporder.save(w);
    w.writeint(fillpercent);
    w.writestring(name);
    w.writeint(colours);
    writeall(w, fallspeeds);
    writeall(w, levelthresholds);
    w.writeint(fastdropspeed);
    w.writeint(piecelimit);
    playerorder.save(w);
    w.writeint(width);
    w.writeint(height);
    writeall(w, lowerpricebounds);
    writeall(w, upperpricebounds);
    writeall(w, baseprices);
    writeall(w, pricesteps);
    w.writeint(inventoryflag);
    w.writeint(pricestepflag);
    w.writeint(scorelimit);
    w.writeint(startspeedlevel);
    w.writeint(startscore);
    w.writeint(timelimit);
    // read takes the same number of integers from the end of the record, and the atend test in
    // loadfile relies on that.
    for (int i = 0; i < reservedints; ++i) w.writeint(0);
    return 0;
}

int game_rules::savetofile(int handle) const {
    fio_diskserializer file(handle, true);
    return save(file);
}

void game_rules::read(fio_reader& r, bool& isshort, bool& orders) {
    readfield(r, singleballpercent, isshort);
    if (r.readstring(secondtext) < 0) isshort = true;
    orders = droporder.load(r);
    readfield(r, fillpercent, isshort);
    if (r.readstring(name) < 0) isshort = true;
    readfield(r, colours, isshort);
    readall(r, fallspeeds, isshort);
    readall(r, levelthresholds, isshort);
    readfield(r, fastdropspeed, isshort);
    readfield(r, piecelimit, isshort);
    // The load stands left of && so that it runs even when the drop order failed. The other way
    // round it would be skipped, and width and all later fields would be read from the wrong
    // place.
    orders = playerorder.load(r) && orders;
    readfield(r, width, isshort);
    readfield(r, height, isshort);
    readall(r, lowerpricebounds, isshort);
    readall(r, upperpricebounds, isshort);
    readall(r, baseprices, isshort);
    readall(r, pricesteps, isshort);
    readfield(r, inventoryflag, isshort);
    readfield(r, pricestepflag, isshort);
    readfield(r, scorelimit, isshort);
    readfield(r, startspeedlevel, isshort);
    readfield(r, startscore, isshort);
    readfield(r, timelimit, isshort);
    // The values are thrown away, but a record that stops among them still counts as short.
    int32_t reserved[reservedints];
    readall(r, reserved, isshort);
}

int game_rules::load(fio_reader& r) {
    bool isshort = false, orders = true;
    try {
        read(r, isshort, orders);
    } catch (...) {
        uti_log(3, "\ngame_rules::load: caught exception, rules reset to the defaults.");
        // setdefaults allocates an operand and can throw too; the inner catch keeps the result a
        // plain -1.
        try {
            setdefaults();
        } catch (...) {
        }
        return -1;
    }
    if (isshort)
        uti_log(3, "\ngame_rules::load: the record ends early; the fields after its end are "
                   "unchanged.");
    return 0;
}

bool game_rules::loadfile(fio_reader& r, uti_string& why, const uti_string& file) {
    bool isshort = false, orders = true, failed = false;
    try {
        read(r, isshort, orders);
    } catch (...) {
        failed = true;
    }
    // An empty why is the mark of success below, so text left by the caller must go first. Of
    // several reasons the first in the chain is told.
    why = uti_string();
    if (failed)
        why = "it cannot be read";
    else if (isshort)
        why = "it ends early";
    else if (!orders)
        why = "a piece order in it cannot be read";
    else if (!r.atend())
        why = fio_morefollows;
    if (why.getlength() == 0) {
        // Files of earlier builds and of other tools may hold values no game plays: the file
        // stays playable, as a player file's rules do.
        if (file.getlength() == 0) {
            bringinside("game_rules::loadfile");
            return true;
        }
        // A list of rules files reads each one again at every fill: its mending is told once.
        uti_string who;
        who.format("game_rules::loadfile: the rules file %s", file.c_str());
        return uti_logmendingonce(file.c_str(), nullptr, [&] {
            bringinside(who.c_str());
            return true;
        });
    }
    // The failed read may have filled some fields already, so all go back to defaults. setdefaults
    // keeps both texts, which is why they are emptied here.
    try {
        setdefaults();
        name = uti_string();
        secondtext = uti_string();
    } catch (...) {
    }
    return false;
}

// Stops at the first value outside, in the order of the limits table. A width of 2 gives "its
// width of 2 is outside 3 to 60".
uti_string game_rules::findoutside() {
    uti_string why;
    for (const game_rulelimit& l : game_rulelimits()) {
        const std::span<int32_t> values = l.values(*this);
        for (size_t i = 0; i < values.size(); ++i)
            if (values[i] < l.minimum || values[i] > l.maximum) {
                why.format("its %s of %d is outside %d to %d", l.label(i).c_str(), values[i], l.minimum, l.maximum);
                return why;
            }
    }
    return why;
}

// The spans point into this object, so writing to values[i] changes the field itself. A width of
// 100 becomes 60 and counts as one change; a width of 60 is passed over without a log line. Each
// value is judged alone: the order of the thresholds, or of a lower and an upper price bound, is
// not looked at.
int game_rules::bringinside(const char* who) {
    int changed = 0;
    for (const game_rulelimit& l : game_rulelimits()) {
        const std::span<int32_t> values = l.values(*this);
        for (size_t i = 0; i < values.size(); ++i) {
            const int32_t inside = std::clamp(values[i], l.minimum, l.maximum);
            if (inside == values[i]) continue;
            uti_log(3, "\n%s: the rules' %s of %d is outside %d to %d; %d is used.", who, l.label(i).c_str(), values[i],
                    l.minimum, l.maximum, inside);
            values[i] = inside;
            ++changed;
        }
    }
    return changed;
}

int game_rules::loadfromfile(int handle) {
    fio_diskserializer file(handle, true);
    return load(file);
}

void game_rules::copy(const game_rules& o) {
    // memcpy must not be given overlapping memory, so copying onto itself ends here.
    if (&o == this) return;
    randomindex = o.randomindex;
    secondtext = o.secondtext;
    playerorder.copy(o.playerorder);
    droporder.copy(o.droporder);
    name = o.name;
    startspeedlevel = o.startspeedlevel;
    fillpercent = o.fillpercent;
    singleballpercent = o.singleballpercent;
    std::memcpy(fallspeeds, o.fallspeeds, sizeof fallspeeds);
    std::memcpy(levelthresholds, o.levelthresholds, sizeof levelthresholds);
    fastdropspeed = o.fastdropspeed;
    colours = o.colours;
    width = o.width;
    height = o.height;
    startscore = o.startscore;
    piecelimit = o.piecelimit;
    timelimit = o.timelimit;
    scorelimit = o.scorelimit;
    inventoryflag = o.inventoryflag;
    pricestepflag = o.pricestepflag;
    std::memcpy(baseprices, o.baseprices, sizeof baseprices);
    std::memcpy(lowerpricebounds, o.lowerpricebounds, sizeof lowerpricebounds);
    std::memcpy(upperpricebounds, o.upperpricebounds, sizeof upperpricebounds);
    std::memcpy(pricesteps, o.pricesteps, sizeof pricesteps);
    // With the table and randomindex both taken over, the two objects give the same results for
    // the same calls of random from here on.
    std::memcpy(randomtable, o.randomtable, sizeof randomtable);
}

// Shows the stored values, not the clamped ones. The defaults give "10x15x7, spd=0, fill=0%,
// 1balls=10%".
uti_string game_rules::describe() const {
    uti_string s;
    s.format("%dx%dx%d, spd=%d, fill=%d%c, 1balls=%d%c", width, height, colours, startspeedlevel, fillpercent, '%',
             singleballpercent, '%');
    return s;
}

int game_rules::randomize() {
    // randomindex is not touched, so the next draw goes on from the same position in the new
    // table.
    for (auto& v : randomtable) v = plat::rt_rand() % 2000000;
    return 0;
}

int game_rules::random(int n) {
    if (n <= 0) return 0;
    // The index keeps counting up; read it unsigned so that it stays a valid position even
    // after it has wrapped.
    const auto index = static_cast<uint32_t>(randomindex);
    // The table is used as a ring: index 1000 reads entry 0 again. A stored index of -1 is read as
    // 4294967295, which gives position 295, and the next index is 0. An entry of 1234567 with n =
    // 10 returns 7.
    const int32_t entry = randomtable[index % randomsize];
    randomindex = static_cast<int32_t>(index + 1);
    return entry % n;
}

int game_rules::getcolours() const { return game_clampcolours(colours); }

// A stored width of 60 lies within the limits table but comes out as maxcolumns. The lower end is
// 1 here, not the table's 3, so a width of 2 that was loaded without mending stays 2.
int game_rules::getwidth() const { return std::clamp<int>(width, 1, game_ballarray::maxcolumns); }

int game_rules::getheight() const { return std::clamp<int>(height, 1, game_ballarray::maxrows); }

int game_rules::getstartspeedlevel() const { return std::clamp<int>(startspeedlevel, 0, speedlevels - 1); }

int game_rules::getfillpercent() const { return std::clamp<int>(fillpercent, 0, 100); }

// A level past the table takes the last entry: level 12 gives the speed of level 9, 6000 by
// default. Only the level is clamped, not the speed.
int game_rules::getfallspeed(int level) const { return fallspeeds[std::clamp(level, 0, speedlevels - 1)]; }

int game_rules::getlevelthreshold(int level) const { return levelthresholds[std::clamp(level, 0, speedlevels - 1)]; }
