/*
 * Moves the settings and the high scores between the program's fields and the settings store. load
 * reads the plain values and then the score list; loaddisplay reads again only what concerns the
 * display. The score list is one binary value with its byte count stored beside it, and whatever
 * whole entries it holds are kept even when the two disagree. save puts everything into one batch,
 * and its failures are worded by savefailure. app_volumesave keeps such a text until a box can
 * show it.
 */
#include "frontend/app_config.h"

#include <algorithm>

#include "app/apx_application.h"
#include "engine/fio/fio_file.h"
#include "engine/snd/snd_manager.h"
#include "engine/uti/uti_byteblob.h"
#include "engine/uti/uti_log.h"
#include "frontend/app_msgbox.h"
#include "game/game_recordreader.h"
#include "gui/gui_manager.h"
#include "gui/gui_module.h"
#include "platform/core/settings.h"

namespace {

const char* const loaderror = "Error loading configuration file.";
const char* const saveerror = "Error saving configuration to registry.  Your changes will not be saved.";

// Value names in the store.
const char* const v_screenx = "ScreenXRes";
const char* const v_screeny = "ScreenYRes";
const char* const v_depth = "ScreenColorDepth";
const char* const v_sfx = "SFXVol";
const char* const v_music = "MusicVol";
const char* const v_fullscreen = "FullScreen";
const char* const v_detail = "DetailLevel";
const char* const v_lastplayer = "LastPlayer";
const char* const v_3ddriver = "3DDriverGUID";
const char* const v_2ddriver = "2DDriverGUID";
const char* const v_highscores = "HighScores";

// What a missing value gives.
constexpr uint32_t def_screenx = 800, def_screeny = 600, def_depth = 16;
constexpr uint32_t def_volume = 100, def_fullscreen = 1, def_detail = 1;

constexpr int guidsize = int(sizeof(plat::VideoGuid));

int clampvolume(int v) { return std::clamp(v, 0, app_config::maxvolume); }

} // namespace

// An exception part way leaves the values read so far in place. The result is 0 either way, so a
// caller cannot tell a failed load from it.
int app_config::load() {
    try {
        loadvalues();
        loadhighscores();
    } catch (...) {
        m_app.messagebox(loaderror);
    }
    return 0;
}

void app_config::loadvalues() {
    screenwidth = int32_t(m_app.getregdword(v_screenx, def_screenx));
    screenheight = int32_t(m_app.getregdword(v_screeny, def_screeny));
    colordepth = int32_t(m_app.getregdword(v_depth, def_depth));
    sfxvolume = int32_t(m_app.getregdword(v_sfx, def_volume));
    musicvolume = int32_t(m_app.getregdword(v_music, def_volume));
    // Any stored number but 0 counts as on; savevalues writes 1 or 0.
    fullscreen = m_app.getregdword(v_fullscreen, def_fullscreen) != 0;
    detaillevel = int32_t(m_app.getregdword(v_detail, def_detail));
    lastplayer = m_app.getregstring(v_lastplayer, "");
    m_app.getregbinary(v_3ddriver, d3ddeviceguid.data(), guidsize);
    m_app.getregbinary(v_2ddriver, ddriverguid.data(), guidsize);
}

// Leaves the volumes, the last player and the high scores as they are in memory, so unsaved
// changes to those survive.
int app_config::loaddisplay() {
    try {
        loaddisplayvalues();
    } catch (...) {
        m_app.messagebox(loaderror);
    }
    return 0;
}

void app_config::loaddisplayvalues() {
    screenwidth = int32_t(m_app.getregdword(v_screenx, def_screenx));
    screenheight = int32_t(m_app.getregdword(v_screeny, def_screeny));
    colordepth = int32_t(m_app.getregdword(v_depth, def_depth));
    fullscreen = m_app.getregdword(v_fullscreen, def_fullscreen) != 0;
    detaillevel = int32_t(m_app.getregdword(v_detail, def_detail));
    m_app.getregbinary(v_3ddriver, d3ddeviceguid.data(), guidsize);
    m_app.getregbinary(v_2ddriver, ddriverguid.data(), guidsize);
}

void app_config::loadhighscores() {
    const uti_string sizename = uti_string(v_highscores) + uti_string("_Size");
    // A negative size means that the value is not in the store, which is different from an empty
    // one of 0 bytes.
    const int64_t stored = m_app.getregsize(v_highscores);
    const bool sized = m_app.getregsize(sizename) >= 0;
    // A first start has neither.
    if (stored < 0 && !sized) return;
    // The default of 1 is never compared: without a stored size the branches below settle on
    // another message first.
    const uint32_t claimed = m_app.getregdword(sizename, 1);
    uti_string damage;
    if (stored < 0)
        damage = "the high-score list is missing beside its size";
    else if (!sized)
        damage = "the high-score list is stored without its size";
    else if (int64_t(claimed) != stored)
        damage.format("the high-score list claims %u bytes but holds %lld", unsigned(claimed), (long long)stored);
    uti_byteblob blob;
    // The bytes as stored: a size that lies decides nothing.
    if (stored >= 0) m_app.getregbytes(v_highscores, blob);
    // Cleared here because readhighscores only appends; a second load would otherwise double the
    // list.
    highscores.clear();
    // The damage found so far goes in and the first finding stands. With a size of 120 beside 100
    // stored bytes, the 100 bytes are still read, and the text speaks of the sizes whatever else
    // turns up.
    readhighscores(blob, damage);
    if (damage.getlength() == 0) return;
    uti_log(3, "\napp_config::load: %s; %d high scores read.", damage.c_str(), int(highscores.size()));
    // A damaged list is not written over without the file as it was kept beside.
    plat::settings().report_damage(damage.c_str());
}

// Reads a count and then that many entries, adding the good ones in stored order without sorting.
// Damage is noted only while the text is still empty, so the earliest cause is the one reported.
void app_config::readhighscores(uti_byteblob& blob, uti_string& damage) {
    blob.seek(0, 0);
    game_recordreader r(blob, blob.getsize());
    int count = 0;
    if (r.readint(count) < 0) {
        if (damage.getlength() == 0) damage = "the high-score list is cut short";
        return;
    }
    // Bounds the loop whatever the count claims: with room for 10 and a claim of 12, the claim is
    // noted and the first 10 are read. A negative count reads none.
    const int keep = std::max(highscorecapacity, 0);
    if ((count < 0 || count > keep) && damage.getlength() == 0)
        damage.format("the high-score list claims %d entries", count);
    for (int i = 0; i < count && i < keep; ++i) {
        MtdHighScoreEntry entry;
        if (!entry.deserialize(r) || r.failed()) {
            // Only whole entries count: a cut one is not what was stored.
            if (damage.getlength() == 0) damage.format("high score %d of %d is cut short", i + 1, count);
            return;
        }
        // The program keeps no score of 0 or less: such an entry is garbled.
        if (entry.score <= 0) {
            if (damage.getlength() == 0) damage.format("high score %d of %d is garbled", i + 1, count);
            // Goes on instead of stopping, because this entry was read whole and the reader stands
            // at the start of the next one.
            continue;
        }
        highscores.push_back(entry);
    }
    // Leftover bytes mean something only after a count in range; with a larger one they may be the
    // entries beyond the limit.
    if (count >= 0 && count <= keep && !r.atend() && damage.getlength() == 0)
        damage.format("%lld bytes follow the last high score", (long long)r.remaining());
}

// Empty when the file was read whole and can be written. Otherwise the text depends on three
// things: whether the file may be written, whether it was damaged, and whether a copy of the
// damaged file was kept.
uti_string app_config::storenotice() {
    const plat::Settings::ReadReport r = plat::settings().read_report();
    uti_string text;
    const std::string& path = plat::settings().path();
    if (r.whole && r.readonly)
        text.format("The settings file %s may not be written (%s). The game runs with the settings in it and saves "
                    "none, so the file stays as it is.",
                    path.c_str(), r.unwritable.c_str());
    else if (r.readonly)
        text.format("The settings file %s may not be written (%s), and it is damaged (%s). The game runs with the "
                    "settings it could read and saves none, so the file stays as it is.",
                    path.c_str(), r.unwritable.c_str(), r.first.c_str());
    // Past this point the file is damaged but writable.
    if (r.whole || r.readonly) return text;
    if (!r.kept.empty())
        text.format("The settings file %s was damaged (%s). What could be read of it is used, and the file as it was "
                    "is kept as %s.",
                    path.c_str(), r.first.c_str(), r.kept.c_str());
    else
        text = fio_cannotread("settings file", path.c_str(), r.first.c_str(),
                              "The game runs with the settings it could read and saves none, so the file stays as it "
                              "is.");
    return text;
}

// Two kinds of failure are kept apart. ok turns false when the values cannot be put together,
// which brings up a box here; stored turns false when the store refuses them, which is only
// logged, so telling the player is left to the caller. Either one gives -1.
int app_config::save() {
    bool ok = true, stored = true;
    {
        // Every value in one write: all of them are stored, or none.
        plat::Settings::Batch batch(plat::settings());
        try {
            stored = savevalues();
            uti_byteblob blob;
            blob.writeint(int(highscores.size()));
            // After one entry fails, the && skips the rest, and the incomplete list is not handed
            // to the store.
            for (const MtdHighScoreEntry& e : highscores) ok = ok && e.serialize(blob);
            if (ok) stored = m_app.setregblob(v_highscores, blob) && stored;
        } catch (...) {
            ok = false;
        }
        // commit is reached only when every step before it succeeded, so a partly built set of
        // values is never committed.
        stored = ok && stored && batch.commit();
    }
    if (!ok) m_app.messagebox(saveerror);
    if (!stored) uti_log(3, "\napp_config::save: %s", savefailure().c_str());
    return stored ? 0 : -1;
}

// Each call stands to the left of && so that it runs even after an earlier value was refused; the
// other way round, the first failure would skip all the later ones.
bool app_config::savevalues() {
    bool stored = m_app.setregstring(v_lastplayer, lastplayer);
    stored = m_app.setregdword(v_screenx, uint32_t(screenwidth)) && stored;
    stored = m_app.setregdword(v_screeny, uint32_t(screenheight)) && stored;
    stored = m_app.setregdword(v_depth, uint32_t(colordepth)) && stored;
    stored = m_app.setregdword(v_sfx, uint32_t(sfxvolume)) && stored;
    stored = m_app.setregdword(v_music, uint32_t(musicvolume)) && stored;
    stored = m_app.setregdword(v_fullscreen, fullscreen ? 1 : 0) && stored;
    stored = m_app.setregdword(v_detail, uint32_t(detaillevel)) && stored;
    stored = m_app.setregbinary(v_3ddriver, d3ddeviceguid.data(), guidsize) && stored;
    stored = m_app.setregbinary(v_2ddriver, ddriverguid.data(), guidsize) && stored;
    return stored;
}

uti_string app_config::savefailure(const char* then) {
    std::string why = plat::settings().write_problem();
    // A save that failed before it reached the store (it ran out of memory) has no reason there.
    if (why.empty()) why = "the values could not be put together";
    return fio_cannotwrite("settings file", plat::settings().path().c_str(), why.c_str(), then);
}

// The field holds the clamped value even without a sound manager. Nothing is written to the store
// until save.
void app_config::setmusicvolume(int volume) {
    musicvolume = clampvolume(volume);
    if (snd_manager* snd = m_app.getsndmanager()) snd->setmusicvolume(musicvolume);
}

void app_config::setsfxvolume(int volume) {
    sfxvolume = clampvolume(volume);
    if (snd_manager* snd = m_app.getsndmanager()) snd->setvolume(sfxvolume);
}

// Gives the place counted from 1, or 0 for none. The comparison is strict, so a newcomer goes
// below equal scores: in a list of 500, 300, 300 a score of 400 takes place 2, and one of 300
// takes place 4 if there is room. This relies on the list running from high to low.
int app_config::placehighscore(const MtdHighScoreEntry& entry) const {
    // A game that scored nothing (quit at once) is no high score, even on an empty list.
    if (entry.score <= 0) return 0;
    for (size_t i = 0; i < highscores.size(); ++i)
        if (highscores[i].score < entry.score) return int(i) + 1;
    return int(highscores.size()) < highscorecapacity ? int(highscores.size()) + 1 : 0;
}

void app_config::addhighscore(const MtdHighScoreEntry& entry) {
    const int place = placehighscore(entry);
    if (place == 0) return;
    // Places count from 1 and positions from 0, so place 2 goes in at begin() + 1. In a full list
    // the lowest entry then drops off the end.
    highscores.insert(highscores.begin() + (place - 1), entry);
    while (int(highscores.size()) > std::max(highscorecapacity, 0)) highscores.pop_back();
}

// Saves at once but only notes a failure for tell to show. Once one failure has been told, later
// ones are no longer noted, so the player is not stopped by a box at every change of volume.
void app_volumesave::save() {
    if (m_config.save() == 0 || m_told) return;
    m_untold = app_config::savefailure(notkept);
}

// Meant to be called repeatedly: while something holds the capture the text waits, and a later
// call tells it.
void app_volumesave::update(const char* who) {
    gui_module* module = gui_module::get();
    if (!module || module->getcaptured()) return;
    tell(who);
}

void app_volumesave::tell(const char* who) {
    if (m_untold.getlength() == 0 || !gui_manager::get()) return;
    const uti_string text = m_untold;
    // Emptied before the box goes up, so a call that comes back here meanwhile finds nothing left
    // to tell.
    m_untold = uti_string();
    m_told = true;
    app_tell(who, text);
}
