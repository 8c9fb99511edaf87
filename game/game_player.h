#pragma once
#include <cstdint>
#include <memory>
#include "engine/kjm/kjm_controlset.h"
#include "engine/uti/uti_string.h"
#include "game/game_gameresult.h"
#include "game/game_gridplayer.h"
#include "game/game_motion.h"
#include "game/game_piece.h"
#include "platform/core/guid.h"

class game_grid;
class game_gridsession;
class game_nextpieceview;
class game_powerup;

// The seven actions of a player's control set, by the position of their binding in the set.
enum game_controlaction : int {
    game_controlaction_up = 0,
    game_controlaction_left = 1,
    game_controlaction_right = 2,
    game_controlaction_down = 3,
    game_controlaction_rotate = 4,
    game_controlaction_cancel = 5,
    game_controlaction_select = 6,
    game_controlaction_count = 7,
};

// "Move Up", "Move Left", ... "Pwrup Sel"; empty for anything else.
const char* game_controlactionname(int action);

// One person (or the computer in the arcade demonstration) playing on a grid: the controls
// turned into moves of the falling piece, the piece's life from appearing to landing, the score
// that is also the money for powerups, the purchases, and the record of the game. Players of
// other machines are remote copies changed only by their messages.
class game_player : public game_gridplayer {
public:
    // The largest score either way: scores, and the totals and differences made of them, stay
    // far inside what their fields hold; another computer's score beyond it is a lie.
    static constexpr int32_t maxscore = 999999999;
    // Held by Pause, or while the grid's balls still fall or explode, a piece creeps: by the
    // thousandth of a row a frame it always moved at the 70 frames a second the game was made
    // for. 1/1000 row per second.
    static constexpr int32_t creepspeed = plat::game_frames_per_second;

    game_player();
    ~game_player() override;
    game_player(const game_player&) = delete;
    game_player& operator=(const game_player&) = delete;

    int32_t computertarget = -1; // column the computer steers to; -1 = choose one
    uint8_t computerdrop = 0;    // the computer soft-drops once there
    uint8_t droparmed = 0;       // the drop control acts only after it was seen released
    plat::Guid guid;
    game_gameresult result; // the score is result.score
    uint8_t ready = 0;
    // Released-since-last-action flags of the shop controls.
    enum shopedge { edge_up, edge_down, edge_left, edge_right, edge_ok, edge_count };
    int32_t shopedges[edge_count] = {};
    game_grid* grid = nullptr;
    int32_t ranked = 0;
    int32_t controlindex[game_controlaction_count]; // binding of each action in the control set
    game_piece currentpiece;
    game_piece nextpiece;
    std::unique_ptr<game_nextpieceview> nextpiecewindow;
    kjm_controlset controlset;
    uti_string name;
    uti_string playerfile; // empty for remote players
    int32_t teamrank = 0;
    int32_t gamestart = 0; // clock second at which the game began
    int32_t rotatearmed = 0;
    uint8_t clockrunning = 0; // the play time since gamestart is not yet in the result

    // Back to the start of a game: the counters, the play time and the airtime start again
    // (the game type and player count are set again when the game is filled in).
    void reset() override;
    // Onto a grid, with an empty control set bound to the input manager.
    void attach(game_grid* grid);
    // A local player from its player file, which the caller has read (the front end owns
    // player files): its name and its selected control set. 0.
    int init(game_grid* grid, const uti_string& playerfile, const uti_string& name, const kjm_controlset& controls);

    // One frame: -1 without a grid, else 0. What comes by chance once a frame (Sluggish's moves,
    // the computer's choices) comes once for each of the grid's reference frames of this frame.
    int update(bool computer, int frametime) override;
    // Bonuser and Docker on the player's grid double and halve; the amount actually added. The
    // score stops at the largest either way, as does one set.
    int addscore(int points, bool rerank) override;
    void setscore(int score, bool rerank) override;
    // Buys a powerup for the target grid. The object only describes the purchase (kind and
    // decoy flag), except for a piece powerup, whose effect it applies; the caller keeps it.
    // A target grid that is out refuses it: nothing is paid, and a local buyer is told why.
    void usepowerup(game_powerup& powerup, const plat::Guid& target, int placement, int column, int timer);
    void setstate(int state) override;
    // Adds the play time to the result once a game, and empties both pieces.
    void stopclock();
    void fillresult() override;
    void setendcause(int cause) override { result.endcause = cause; }

    // The shop's controls on each page; each acts on its press edge.
    void shopinput(bool up, bool down, bool left, bool right, bool ok, bool cancel);
    void optionsinput(bool up, bool down, bool left, bool right, bool ok, bool cancel);

    game_gameresult* getgameresult() { return &result; }
    uti_string getname() const override { return name; }
    uti_string getplayerfile() const { return playerfile; }
    game_grid* getgrid() const override { return grid; }
    game_piece& getcurrentpiece() override { return currentpiece; }
    game_piece& getnextpiece() override { return nextpiece; }
    game_player* asowner() override { return this; }
    game_nextpieceview* getnextpieceview() override { return nextpiecewindow.get(); }
    void setnextpiecewindow(std::unique_ptr<game_nextpieceview> window);

private:
    struct controls {
        bool left = false, right = false, drop = false, rotate = false;
        bool shopleft = false, shopright = false, shopup = false, shopdown = false, shopok = false, shopcancel = false;
        bool select = false;
    };
    bool pressed(int action) const;
    controls readcontrols() const;
    controls computerinput();
    // What the computer leaves to chance, for one reference frame.
    void computerchances(controls& in);
    void shophandover(const controls& in);
    void moveandfall(const controls& in, int frametime);
    long long fallrate() const;
    void land();
    // Places or embeds a bought ball; false when it cannot go where it was aimed.
    bool place(game_powerup& powerup, game_grid& target, game_gridplayer& targetplayer, int ballkind, int placement,
               int column, int timer);
    void newpiece();
    bool edge(bool on, int flag);
    bool active(int kind) const;
    game_gridsession* session() const;
    game_grid* findgrid(const plat::Guid& guid) const;
    int countplayers() const;
    void playsound(int slot) const;
    void say(const char* text) const;
};
