#pragma once
#include <cstdint>

#include "engine/fio/fio_file.h"
#include "engine/spr/spr_pathmover.h"
#include "frontend/game_playerfile.h"
#include "frontend/map_mapcompletedlg.h"
#include "frontend/map_worldmap.h"
#include "frontend/title_buypowerupsdlg.h"
#include "frontend/title_creditsdlg.h"
#include "frontend/title_savegamedlg.h"
#include "game/game_rules.h"
#include "gui/gui_fancywindow.h"

class spr_sprite;
class state_map;

// The adventure map's desktop ("map.sre"): the world's map picture in "IDC_FRAME" with its
// nodes, the player's portrait walking along the links, and the Play, Save and Back buttons.
// A click on a reachable node walks there; Play starts its level or opens its shop.
class map_desktop : public gui_fancywindow {
public:
    static constexpr const char* windowfile = "~\\map.sre";
    static constexpr int walkspeed = 5;
    static constexpr int portraitsize = 40;
    static constexpr const char* outofreach = "Out of reach: win the levels on the way there first.";
    // A saved adventure standing on a place this world's map does not have.
    static constexpr const char* notonmap = "This map lacks the saved place: back at the start.";
    enum nodesprite : int { SPRITE_LEVEL, SPRITE_SHOP, SPRITE_WAITING, SPRITE_DONE, SPRITES };

    map_desktop();
    ~map_desktop() override;

    int init() override;
    int wm_paint(int x, int y) override;

    // Whether the open world file holds what its map needs: a graph with places, the map
    // picture, the part and the node pictures. False with why (for people) when it does not.
    static bool checkworld(fio_file& world, uti_string& why);
    // How a world that cannot be opened is told: "The world <world> cannot be opened: <why>. ..."
    // A world of the title archive names the file the player has, and how to mend it.
    static uti_string cannotopen(const uti_string& world, const uti_string& why, bool builtin = false);
    // (x, y) on the screen: a click on a reachable node walks there.
    int lbuttonup(int x, int y) override;
    int oncommand(gui_window* sender, int code, int data) override;
    int postdraw() override;

    void setstate(state_map* state) { m_state = state; }
    map_worldmap& getgraph() { return m_graph; }
    spr_pathmover& getwalker() { return m_walker; }
    int getcurrentnode() const { return m_current; }
    int gettargetnode() const { return m_target; }
    bool iscompleted() const { return m_completed; }
    // The credits dialog's close, on its way to world select.
    void clearcompleted() { m_completed = false; }
    title_savegamedlg& getsavedialog() { return m_savedlg; }
    title_buypowerupsdlg& getshopdialog() { return m_shopdlg; }
    map_mapcompletedlg& getcompletedialog() { return m_completedlg; }
    title_creditsdlg& getcreditsdialog() { return m_creditsdlg; }
    game_rules& getshoprules() { return m_rules; }
    // Where a node's sprite goes on the screen (the top-left of its place on the map).
    uti_point nodepoint(int node) const;
    // The map picture's top-left on the screen.
    uti_point mappoint() const;
    bool iswalking() const { return m_walker.m_head != nullptr; }

private:
    bool loadworld(uti_string& why);
    // The world cannot open: said in the log and on the title screen, where the map goes back.
    void worldfailed(const uti_string& why);
    void setplaybutton(int node);
    // The line above the map, which says why a click did nothing; empty clears it.
    void say(const char* text);
    void walkto(int node);
    void arrive();
    // A dialog, a message box or the world's completion holds the map still.
    bool isheld() const;
    // Each node's sprite; reachable nodes pulse on by the frame's milliseconds when animated.
    void drawnodes(const uti_point& map, bool animate);
    void drawportrait(const uti_point& map);
    void play();
    void openshop(const map_worldmap::node& n);
    // The node's place on the map for the walker.
    void addwaypoint(int node);
    bool isadventure() const;
    bool iscustom() const;

    title_savegamedlg m_savedlg;
    title_buypowerupsdlg m_shopdlg;
    map_mapcompletedlg m_completedlg;
    title_creditsdlg m_creditsdlg;
    game_playerfile m_player;
    game_rules m_rules;
    fio_file m_world;
    map_worldmap m_graph;
    spr_sprite* m_nodesprites[SPRITES] = {};
    spr_pathmover m_walker;
    int32_t m_current = -1;
    int32_t m_target = -1;
    bool m_completed = false;
    state_map* m_state = nullptr;
};
