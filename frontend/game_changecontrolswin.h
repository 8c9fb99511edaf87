#pragma once
#include <vector>

#include "frontend/game_playerfile.h"
#include "frontend/title_playercontrolsetupwin.h"
#include "gui/gui_fancywindow.h"

class game_player;
class game_teamlist;

// Lets a local player change its key bindings without leaving the game, from
// "chooseplayer.sre": the local players by name; the chosen one's player file is read and its
// control sets offered in the control-set list. When the list finishes, the file is written,
// the selected set becomes the player's active one at once and the window that was modal
// before the chooser (the in-game menu) takes the keys again.
class game_changecontrolswin : public gui_fancywindow {
public:
    static constexpr const char* windowfile = "~\\chooseplayer.sre";

    explicit game_changecontrolswin(game_teamlist& list);
    ~game_changecontrolswin() override;

    // Loads the window file and centres the window, and the control-set list's and editor's.
    // 0; negative when one does not load.
    int init() override;
    // One local player: its control sets at once. Several: the chooser in front, modal, with
    // the local players' names. 0; negative when there is no local player or the chooser
    // cannot be shown (then said).
    int open();
    int oncommand(gui_window* sender, int code, int data) override;
    bool oncancel() override;

    title_playercontrolsetupwin& getcontrolsetlist() { return m_sets; }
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
    title_playercontrolsetupwin m_sets;
    // The menu under the chooser: it takes the keys again when the chooser or the list closes.
    gui_window* m_under = nullptr;
};
