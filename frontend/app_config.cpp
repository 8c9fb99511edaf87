#include "frontend/app_config.h"

#include <algorithm>

#include "app/apx_application.h"
#include "engine/snd/snd_manager.h"
#include "engine/uti/uti_byteblob.h"
#include "engine/uti/uti_log.h"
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

// The stored form of the smallest entry: the score and three empty strings.
constexpr int entryminsize = 16;

constexpr int guidsize = int(sizeof(plat::VideoGuid));

int clampvolume(int v) { return std::clamp(v, 0, app_config::maxvolume); }

} // namespace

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
    fullscreen = m_app.getregdword(v_fullscreen, def_fullscreen) != 0;
    detaillevel = int32_t(m_app.getregdword(v_detail, def_detail));
    lastplayer = m_app.getregstring(v_lastplayer, "");
    m_app.getregbinary(v_3ddriver, d3ddeviceguid.data(), guidsize);
    m_app.getregbinary(v_2ddriver, ddriverguid.data(), guidsize);
}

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
    uti_byteblob blob;
    m_app.getregblob(v_highscores, blob);
    if (blob.getsize() == 0) return;
    blob.seek(0, 0);
    int count = 0;
    blob.readint(count);
    highscores.clear();
    // The count is only a claim: no more entries than the bytes after it can hold, nor than
    // the list keeps.
    const int room = std::max(blob.getsize() - 4, 0) / entryminsize;
    const int wanted = std::clamp(count, 0, std::min(room, int(std::max(highscorecapacity, 0))));
    for (int i = 0; i < wanted && blob.seek(0, 1) < blob.getsize(); ++i) {
        MtdHighScoreEntry entry;
        if (!entry.deserialize(blob)) break;
        // Zero bytes are what a stored size beyond the stored bytes reads as; they hold nothing.
        if (!entry.isblank()) highscores.push_back(entry);
    }
    if (int(highscores.size()) != count)
        uti_log(3, "\napp_config::load: the stored high-score list claims %d entries, %d read.", count,
                int(highscores.size()));
}

uti_string app_config::storenotice() {
    const plat::Settings::ReadReport r = plat::settings().read_report();
    uti_string text;
    if (r.whole) return text;
    const std::string& path = plat::settings().path();
    if (!r.kept.empty())
        text.format("The settings file %s was damaged (%s). What could be read of it is used, and the file as it was "
                    "is kept as %s.",
                    path.c_str(), r.first.c_str(), r.kept.c_str());
    else
        text.format("The settings file %s could not be read (%s). The game runs with the settings it could read and "
                    "saves none, so the file stays as it is.",
                    path.c_str(), r.first.c_str());
    return text;
}

int app_config::save() {
    bool ok = true;
    try {
        savevalues();
        uti_byteblob blob;
        blob.writeint(int(highscores.size()));
        for (const MtdHighScoreEntry& e : highscores) ok = ok && e.serialize(blob);
        if (ok) m_app.setregblob(v_highscores, blob);
    } catch (...) {
        ok = false;
    }
    if (!ok) m_app.messagebox(saveerror);
    return 0;
}

void app_config::savevalues() {
    m_app.setregstring(v_lastplayer, lastplayer);
    m_app.setregdword(v_screenx, uint32_t(screenwidth));
    m_app.setregdword(v_screeny, uint32_t(screenheight));
    m_app.setregdword(v_depth, uint32_t(colordepth));
    m_app.setregdword(v_sfx, uint32_t(sfxvolume));
    m_app.setregdword(v_music, uint32_t(musicvolume));
    m_app.setregdword(v_fullscreen, fullscreen ? 1 : 0);
    m_app.setregdword(v_detail, uint32_t(detaillevel));
    m_app.setregbinary(v_3ddriver, d3ddeviceguid.data(), guidsize);
    m_app.setregbinary(v_2ddriver, ddriverguid.data(), guidsize);
}

void app_config::setmusicvolume(int volume) {
    musicvolume = clampvolume(volume);
    if (snd_manager* snd = m_app.getsndmanager()) snd->setmusicvolume(musicvolume);
}

void app_config::setsfxvolume(int volume) {
    sfxvolume = clampvolume(volume);
    if (snd_manager* snd = m_app.getsndmanager()) snd->setvolume(sfxvolume);
}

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
    highscores.insert(highscores.begin() + (place - 1), entry);
    while (int(highscores.size()) > std::max(highscorecapacity, 0)) highscores.pop_back();
}
