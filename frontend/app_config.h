#pragma once
#include <cstdint>
#include <vector>

#include "engine/uti/uti_string.h"
#include "frontend/MtdHighScoreEntry.h"
#include "platform/video/video_types.h"

class apx_application;
class uti_byteblob;

// The program's persistent configuration in the settings store (through the frame's registry
// operations): the game's display mode, the volumes, full screen and detail, the chosen 2D and
// 3D drivers, the last player file and the high-score list. Loaded once at start-up and saved
// when the program ends normally or a setting is confirmed.
//
// A stored high-score list is outside data: its size and count are never trusted beyond the
// bytes that hold the entries and the list's capacity, and only whole entries with a score are
// taken. A list found damaged (a size that lies, a cut or garbled entry, bytes after the last)
// is reported to the settings store, which keeps the file as it was beside it, and gives the
// entries that read whole.
class app_config {
public:
    static constexpr int defaultcapacity = 10;
    static constexpr int maxvolume = 100;

    explicit app_config(apx_application& app) : m_app(app) {}

    // Reads every value (missing ones give their defaults). 0.
    int load();
    // Writes every value, in one write of the settings file. 0; -1 when they could not be
    // stored: then none is, and savefailure says why.
    int save();
    // Reads only the display values (mode, full screen, detail, the 2D and 3D drivers), so that
    // the display window's reload keeps the last player and the high scores held in memory. 0.
    int loaddisplay();

    // Clamp to 0..100, store and apply to the sound manager when there is one; neither saves.
    void setmusicvolume(int volume);
    void setsfxvolume(int volume);

    // The 1-based place the entry would take in the list, or 0 when it does not qualify (a score
    // of 0 or less never does). An equal score never beats an earlier one.
    int placehighscore(const MtdHighScoreEntry& entry) const;
    // Inserts a qualifying entry and keeps at most the capacity; the caller saves.
    void addhighscore(const MtdHighScoreEntry& entry);

    // What the store found damaged when it first read its file (or that the file is read-only),
    // for a box; empty when the file read back whole and may be written.
    static uti_string storenotice();
    // Why the last save stored nothing, for people, and what follows from it when given: "The
    // settings file ... could not be written (the disk is full). <then>".
    static uti_string savefailure(const char* then = nullptr);

    uti_string getlastplayer() const { return lastplayer; }
    void setlastplayer(const uti_string& name) { lastplayer = name; }

    std::vector<MtdHighScoreEntry> highscores; // best first
    int32_t highscorecapacity = defaultcapacity;
    int32_t screenwidth = 800;
    int32_t screenheight = 600;
    int32_t colordepth = 16;
    int32_t sfxvolume = 50;   // 0..100
    int32_t musicvolume = 50; // 0..100
    bool fullscreen = true;
    int32_t detaillevel = 0; // 0 turns Direct3D off at start-up
    plat::VideoGuid d3ddeviceguid = plat::device3d_hal_guid;
    plat::VideoGuid ddriverguid{}; // the display driver chosen in the display window
    uti_string lastplayer;

private:
    void loadvalues();
    void loaddisplayvalues();
    void loadhighscores();
    // The entries of a stored list; damage says what is wrong first, when something is.
    void readhighscores(uti_byteblob& blob, uti_string& damage);
    bool savevalues();

    apx_application& m_app;
};

// The saves of the volume sliders (the title screen's volume window, the in-game menu): each
// move is saved, and a save that fails is said in a box once the slider is let go, since a box
// in the middle of a drag would take the mouse from it, or as the window goes, whichever comes
// first; once for each time the window opens.
class app_volumesave {
public:
    static constexpr const char* notkept = "The volume applies now, but is not kept for the next start.";

    explicit app_volumesave(app_config& config) : m_config(config) {}
    // The window came up: a failure is told again.
    void opened() { m_told = false; }
    // After a slider moved.
    void save();
    // Each frame of the window (who names it in the log): the box, once nothing is held.
    void update(const char* who);
    // The window is about to go, and a slider with it, held or not: the box at once, over it.
    void closing(const char* who) { tell(who); }

private:
    void tell(const char* who);

    app_config& m_config;
    uti_string m_untold;
    bool m_told = false;
};
