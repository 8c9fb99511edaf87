#pragma once

class cns_console;
class d3d_manager;
class gui_manager;
class kjm_manager;
class net_manager;
class snd_manager;
class spr_manager;
class tim_manager;
class vga_manager;

// The game types that grids, players, the team list and the front end read.
enum game_gametype {
    game_gametype_practice = 0,
    game_gametype_adventure = 1,
    game_gametype_network = 2,
    game_gametype_customlevel = 3,
    game_gametype_customworld = 4,
};

// The engine as the game's classes reach it: the managers the application owns and the game
// type of the running game. The application fills it in at start-up, a test with its headless
// managers; a null manager is one that does not exist (no 3D device, no network).
struct game_engine {
    vga_manager* vga = nullptr;
    d3d_manager* d3d = nullptr;
    spr_manager* spr = nullptr;
    net_manager* net = nullptr;
    kjm_manager* kjm = nullptr;
    cns_console* console = nullptr;
    tim_manager* timer = nullptr;
    gui_manager* gui = nullptr;
    snd_manager* snd = nullptr;
    int gametype = game_gametype_practice;
};

// The one instance for the process.
game_engine& game_getengine();
