#pragma once
#include <cstdint>

#include "frontend/title_savegamedlg.h"
#include "frontend/worldselect_planet.h"
#include "gui/gui_fancywindow.h"
#include "platform/video/frame_rate.h"

class spr_sprite;
class state_worldselect;

// The world-select desktop ("world.sre"): six planets circling the sun at the left, and a
// panel with the chosen planet's pictures, the parts collected and the Play, Save and Quit
// buttons. A click on a planet chooses it.
class worldselect_desktop : public gui_fancywindow {
public:
    static constexpr const char* windowfile = "~\\world.sre";
    // The area the planets circle in, and the part of it they are drawn in. The sun stands in
    // the middle of the part drawn in, and every orbit keeps its planet that far from its edges.
    static constexpr int orbitarea = 600;
    static constexpr int clipright = 570;
    static constexpr int orbitmargin = 8;
    static constexpr int suneraser = 3, markererasers = 18;
    // The orbits of the six planets: radius in pixels, drawn frames per animation frame.
    static constexpr int orbitradius[6] = {50, 265, 135, 190, 90, 310};
    static constexpr int orbitstep[6] = {5, 23, 15, 20, 7, 19};
    // One drawn frame of the orbits, in milliseconds: the game's pace of 70 frames a second.
    static constexpr double orbitframems = 1000.0 / plat::game_frames_per_second;
    // The chosen planet's icon, name and description boxes.
    static constexpr const char* chosenboxes[3] = {"IDC_PLANETICON", "IDC_PLANETNAME", "IDC_PLANETDESC"};

    worldselect_desktop();
    ~worldselect_desktop() override;

    int init() override;
    int wm_paint(int x, int y) override;
    // (x, y) in the desktop's own coordinates: the first planet under the point is chosen.
    int lbuttondown(int x, int y) override;
    int oncommand(gui_window* sender, int code, int data) override;
    // Moves the planets on their orbits and draws them, unless the save-game dialog is up.
    int postdraw() override;

    void setstate(state_worldselect* state) { m_state = state; }
    int getselected() const { return m_selected; }
    worldselect_planet& getplanet(int i) { return m_planets[i]; }
    spr_sprite* getsun() const { return m_sun; }
    title_savegamedlg& getsavedialog() { return m_savedlg; }
    // The text of "IDC_LBL_NUMPARTS" for the current adventure, "%d of 6".
    static uti_string partstext();
    // The frame of world i in "parts.s16": 2i + 1 when collected, else 2i.
    static int partframe(int i);
    // True when the current adventure has world i completed.
    static bool completed(int i);
    // The orbit radii, shrunk alike when the outermost planet, `reach` pixels from its centre to
    // its farthest edge, would leave the area drawn in around (centrex, centrey).
    static void fitorbits(int centrex, int centrey, int reach, int radii[6]);
    // How far the orbits move in a frame of that many milliseconds, in drawn frames.
    static double orbitadvance(int32_t frametime);

private:
    void release();
    void drawparts();
    void drawselected();
    void showchosen(bool shown);
    // The sun and the planets (with the completed ones' markers) where they stand.
    void drawsky();
    // The save-game dialog or a message box holds the orbits still.
    bool isheld() const;

    worldselect_planet m_planets[6];
    spr_sprite* m_sun = nullptr;
    spr_sprite* m_marker = nullptr;
    spr_sprite* m_parts = nullptr;
    int m_suntime = 0;
    int m_centrex = orbitarea / 2, m_centrey = orbitarea / 2;
    int32_t m_selected = -1;
    title_savegamedlg m_savedlg;
    state_worldselect* m_state = nullptr;
};
