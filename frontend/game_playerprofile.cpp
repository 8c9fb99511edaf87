/*
 * Fills a player's profile with defaults, keeps its list of control sets and the selected index in
 * step, and moves the whole block to and from a stream. load and save walk the fields in one fixed
 * order with no tags between them, so a change to one must be mirrored in the other. The versions
 * taking a handle wrap it in a serializer and run the stream versions. The selected index is
 * stored raw, and getselectedcontrolset settles on a usable set when one is asked for.
 */
#include "frontend/game_playerprofile.h"
#include "engine/fio/fio_diskserializer.h"
#include "engine/fio/fio_reader.h"
#include "engine/fio/fio_writer.h"
#include "engine/kjm/kjm_control.h"
#include "engine/kjm/kjm_keynames.h"
#include "engine/uti/uti_log.h"
#include "game/game_recordreader.h"

namespace {

struct defaultbinding {
    const char* key;
    const char* action;
};

// Keys are given by name and turned into codes by kjm_getkeybyname, so each name must be spelled
// as that function knows it.
constexpr defaultbinding defaultbindings[] = {
    {"Up Arrow", "Move Up"},      {"Left Arrow", "Move Left"},    {"Right Arrow", "Move Right"},
    {"Down Arrow", "Move Down"},  {"Right Control", "OK/Rotate"}, {"Numeric Pad 0", "Cancel"},
    {"Right Shift", "Pwrup Sel"},
};

// Smallest stored binding: two bytes, two int32 and an empty action name.
constexpr int bindingsize = 1 + 4 + 1 + 4 + 4;

} // namespace

game_playerprofile::game_playerprofile() { setdefaults(); }

void game_playerprofile::setdefaults() {
    selectedcontrolset = 0;
    comment = "Insert your comment here.";
    deathsaying = "Insert your death saying here.";
    name = "New Player";
    skinfile = "paper.skn";
    teamname = "New Team";
    rules.setdefaults();
    // The old sets go first: the new one is then alone in the list, which is what makes
    // adddefaultcontrolset select it.
    clearcontrolsets();
    adddefaultcontrolset();
}

kjm_controlset* game_playerprofile::adddefaultcontrolset() {
    auto set = std::make_unique<kjm_controlset>();
    set->setname("Keyboard controls");
    for (const auto& b : defaultbindings)
        set->addcontrol(b.action, KJM_KEYBOARD, 0, KJM_BUTTON, kjm_getkeybyname(b.key));
    controlsets.push_back(std::move(set));
    if (controlsets.size() == 1) selectedcontrolset = 0;
    return controlsets.back().get();
}

int game_playerprofile::removecontrolset(int index) {
    if (index < 0 || index >= getcontrolsetcount()) return -1;
    controlsets.erase(controlsets.begin() + index);
    // Both indexes count places before the erase. With three sets and set 2 selected, removing set
    // 0 moves the index to 1, which is still the same set; removing set 2 itself selects set 0.
    if (index == selectedcontrolset)
        selectedcontrolset = 0;
    else if (index < selectedcontrolset)
        --selectedcontrolset; // the same set, one place down
    // Catches an index that lay outside the list before the call, which load can leave behind, and
    // the removal of the last set, which leaves 0 with an empty list.
    if (selectedcontrolset < 0 || selectedcontrolset >= getcontrolsetcount()) selectedcontrolset = 0;
    return 0;
}

void game_playerprofile::clearcontrolsets() { controlsets.clear(); }

kjm_controlset* game_playerprofile::getcontrolset(int index) const {
    if (index < 0 || index >= getcontrolsetcount()) return nullptr;
    return controlsets[static_cast<size_t>(index)].get();
}

kjm_controlset* game_playerprofile::getselectedcontrolset() const {
    if (kjm_controlset* set = getcontrolset(selectedcontrolset)) return set;
    return getcontrolset(0);
}

int game_playerprofile::load(fio_reader& reader) {
    game_recordreader checked(reader);
    fio_reader& in = checked;

    if (in.readstring(comment) < 0 || in.readstring(deathsaying) < 0 || in.readstring(name) < 0 ||
        in.readstring(skinfile) < 0 || in.readstring(teamname) < 0) {
        uti_log(3, "\ngame_playerprofile::load: the texts of the profile are cut short.");
        return -1;
    }
    clearcontrolsets();
    int k = 0;
    // 8 bytes is the least a set can take: an empty name and a binding count, four bytes each.
    if (checked.readcount(k, 8, maxcontrolsets) < 0) {
        uti_log(3, "\ngame_playerprofile::load: bad control-set count.");
        return -1;
    }
    for (int i = 0; i < k; ++i) {
        // The binding count is checked before the set reads its bindings.
        const int start = in.seek(0, 1);
        uti_string setname;
        int bindings = 0;
        // A look ahead at the name and the count, then back to the start of the set, because
        // set->load reads both again itself.
        if (in.readstring(setname) < 0 || checked.readcount(bindings, bindingsize, maxbindings) < 0 ||
            in.seek(start, 0) != start) {
            uti_log(3, "\ngame_playerprofile::load: control set %d of %d is damaged.", i + 1, k);
            return -1;
        }
        auto set = std::make_unique<kjm_controlset>();
        // failed() is asked besides the return value, so that a read gone wrong inside the set is
        // refused even when the set reports success.
        if (set->load(in) < 0 || checked.failed()) {
            uti_log(3, "\ngame_playerprofile::load: control set %d of %d is damaged.", i + 1, k);
            return -1;
        }
        controlsets.push_back(std::move(set));
    }
    if (rules.load(in) < 0 || checked.failed()) {
        uti_log(3, "\ngame_playerprofile::load: the rules of the profile are damaged.");
        return -1;
    }
    // Files of earlier builds may hold values no game plays: the file stays playable, and what
    // is shown and written back lies inside.
    rules.bringinside("game_playerprofile::load");
    // Taken as it stands: an index outside the list does not make the file damaged.
    if (in.readint(selectedcontrolset) < 0) {
        uti_log(3, "\ngame_playerprofile::load: the profile ends before its selected set.");
        return -1;
    }
    return checked.failed() ? -1 : 0;
}

int game_playerprofile::load(int handle) {
    fio_diskserializer file(handle, true);
    return load(file);
}

int game_playerprofile::save(fio_writer& w) const {
    // Later fields are still written after a failure; the &= keeps the failure, so the result is
    // -1 all the same.
    bool ok = w.writestring(comment) >= 0;
    ok &= w.writestring(deathsaying) >= 0;
    ok &= w.writestring(name) >= 0;
    ok &= w.writestring(skinfile) >= 0;
    ok &= w.writestring(teamname) >= 0;
    ok &= w.writeint(getcontrolsetcount()) >= 0;
    for (const auto& set : controlsets) ok &= set->save(w) >= 0;
    ok &= rules.save(w) >= 0;
    ok &= w.writeint(selectedcontrolset) >= 0;
    return ok ? 0 : -1;
}

int game_playerprofile::save(int handle) const {
    fio_diskserializer file(handle, true);
    return save(file);
}
