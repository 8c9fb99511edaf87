/*
 * Keeps one adventure's progress and moves it to and from a flat record, holding its numbers
 * inside their limits both ways. save corrects a private copy and hands that to write; load fills
 * this object and then corrects it in place. write and load name the fields separately, so a field
 * added to one needs the same place in the other. Every correction runs through one mender in
 * bringinside, which also gives the text that getmended returns.
 */
#include "frontend/game_advsavegame.h"
#include <algorithm>
#include "engine/fio/fio_diskserializer.h"
#include "engine/fio/fio_reader.h"
#include "engine/fio/fio_writer.h"
#include "engine/uti/uti_log.h"
#include "frontend/game_advlimits.h"
#include "game/game_gameresult.h"
#include "game/game_recordreader.h"
#include "platform/core/localdate.h"

game_advsavegame::game_advsavegame() { reset(); }

void game_advsavegame::reset() {
    name = plat::local_date().c_str();
    description = uti_string();
    m_funds = 0;
    currentworld = -1;
    for (auto& p : powerups) p = 0;
}

// The corrections land in the copy, so a const save can make them; the copy's own mending text
// goes with it and getmended of this object stays as it was.
int game_advsavegame::save(fio_writer& w) const {
    game_advsavegame stored;
    stored.copyfrom(*this);
    stored.bringinside("game_advsavegame::save");
    return stored.write(w);
}

int game_advsavegame::write(fio_writer& w) const {
    // With &= every later write is still tried after a failure; ok only remembers that one failed.
    // load uses && instead, which stops at the first failure.
    bool ok = w.writestring(name) >= 0;
    ok &= w.writestring(description) >= 0;
    ok &= game_serializetable64(w, powerups) >= 0;
    ok &= w.writeint(m_funds) >= 0;
    ok &= w.writeint(currentworld) >= 0;
    for (const auto& world : worlds) ok &= world.save(w) >= 0;
    return ok ? 0 : -1;
}

int game_advsavegame::savetofile(int handle) const {
    fio_diskserializer file(handle, true);
    return save(file);
}

int game_advsavegame::load(fio_reader& reader) {
    m_mended = uti_string();
    // Strings cut short count as the end of the data.
    game_recordreader r(reader);
    // Reads into a temporary, so a string cut short leaves the field as it was.
    auto readstr = [&r](uti_string& field) {
        uti_string s;
        if (r.readstring(s) < 0) return false;
        field = s;
        return true;
    };
    bool ok = readstr(name);
    ok = ok && readstr(description);
    ok = ok && game_serializetable64(r, powerups) >= 0;
    ok = ok && r.readint(m_funds) >= 0;
    ok = ok && r.readint(currentworld) >= 0;
    for (auto& world : worlds) ok = ok && world.load(r) >= 0;
    // What was read before the end stays in the fields without being brought inside, so the caller
    // drops the object, as game_playerfile::read does.
    if (!ok) return -1;
    bringinside("game_advsavegame::load");
    return 0;
}

int game_advsavegame::loadfromfile(int handle) {
    fio_diskserializer file(handle, true);
    return load(file);
}

void game_advsavegame::copyfrom(const game_advsavegame& o) {
    if (&o == this) return;
    name = o.name;
    description = o.description;
    m_funds = o.m_funds;
    game_copyinventory(powerups, o.powerups);
    for (int i = 0; i < worldcount; ++i) worlds[i] = o.worlds[i];
    currentworld = o.currentworld;
}

int game_advsavegame::bringinside(const char* who) {
    game_advmender mender(who, description.getlength() > 0 ? description : name);
    mender.check(game_advlimit::funds, m_funds);
    mender.check(game_advlimit::world, currentworld);
    // World records pass their index in third place; the powerups belong to no world and pass -1.
    for (int i = 0; i < powerupkinds; ++i) mender.check(game_advlimit::powerups, powerups[i], -1, i);
    for (int i = 0; i < worldcount; ++i) worlds[i].bringinside(mender, i);
    m_mended = mender.tell();
    return mender.finish();
}

int32_t game_advsavegame::setfunds(int64_t value) {
    const game_advlimit& l = game_advlimitof(game_advlimit::funds);
    // Clamped in 64 bits before narrowing: 5,000,000,000 becomes the maximum rather than wrapping
    // to some other 32-bit number.
    const int32_t inside = static_cast<int32_t>(std::clamp<int64_t>(value, l.minimum, l.maximum));
    if (inside != value)
        uti_log(3,
                "\ngame_advsavegame::setfunds: the adventure \"%s\": funds of %lld are outside %d to %d; %d are kept.",
                (description.getlength() > 0 ? description : name).c_str(), static_cast<long long>(value), l.minimum,
                l.maximum, inside);
    return m_funds = inside;
}

// With funds of 900 and limits of 0 to 1,000, the room is 100 upwards and 900 downwards: 100 and
// -900 are taken, 101 and -901 are refused.
bool game_advsavegame::addfunds(int64_t amount) {
    const game_advlimit& l = game_advlimitof(game_advlimit::funds);
    // Against the room left, so that no amount can overflow.
    if (amount > int64_t(l.maximum) - m_funds || amount < int64_t(l.minimum) - m_funds) return false;
    m_funds = static_cast<int32_t>(m_funds + amount);
    return true;
}

int game_advsavegame::countdoneworlds() const {
    int n = 0;
    for (int i = 0; i < adventureworlds; ++i)
        if (worlds[i].completed != 0) ++n;
    return n;
}

game_advworldrecord* game_advsavegame::getcurrentworldrecord() {
    if (currentworld < 0 || currentworld >= worldcount) return nullptr;
    return &worlds[currentworld];
}

const game_advworldrecord* game_advsavegame::getcurrentworldrecord() const {
    // The other overload only reads, so casting const away changes nothing and the range test
    // stays in one place.
    return const_cast<game_advsavegame*>(this)->getcurrentworldrecord();
}
