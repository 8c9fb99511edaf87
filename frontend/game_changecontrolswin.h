#pragma once
#include <functional>
#include <memory>

#include "frontend/game_playerfile.h"
#include "gui/gui_fancywindow.h"

class game_player;
class game_teamlist;

// Lets a local player change its key bindings without leaving the game, from
// "chooseplayer.sre": the local players by name; the chosen one's player file is read and its
// control sets offered. When the control-set list finishes, the file is written and the
// selected set becomes the player's active one at once.
class game_changecontrolswin : public gui_fancywindow {
public:
    static constexpr const char* windowfile = "~\\chooseplayer.sre";

    // Opens the control-set list of a profile over the chooser: it answers the chooser with
    // GUI_CMD_CHILDFINISHED when done. False when there is none to open.
    using listopener = std::function<bool(game_changecontrolswin& chooser, game_playerfile& file)>;

    explicit game_changecontrolswin(game_teamlist& list);
    ~game_changecontrolswin() override;

    // Loads the window file and centres the window. 0; negative when the file does not load.
    int init() override;
    // One local player: its control sets at once. Several: the chooser in front, modal, with
    // the local players' names. 0; negative when there is no local player.
    int open();
    int oncommand(gui_window* sender, int code, int data) override;
    bool oncancel() override;

    void setlistopener(listopener open) { m_opener = std::move(open); }
    game_player* getchosen() const { return m_chosen; }
    game_playerfile& getplayerfile() { return m_file; }
    bool isfileloaded() const { return m_loaded; }

private:
    void choose(game_player* player);
    void finished();
    void close();
    std::vector<game_player*> localplayers() const;

    game_teamlist& m_list;
    game_playerfile m_file;
    bool m_loaded = false;
    game_player* m_chosen = nullptr;
    // The menu under the chooser: it takes the keys again when the chooser closes.
    gui_window* m_under = nullptr;
    listopener m_opener;
};
