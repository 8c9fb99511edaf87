// A frame's fall, however long the frame and however fast the rules: the piece lands where a slow
// fall lands it and keeps every ball, and a fall within the collision test's reach plays exactly
// as the one-step fall always did.
#include <gtest/gtest.h>
#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>
#include "game/game_rulelimits.h"
#include "game/game_rules.h"
#include "player_fixture.h"

namespace {

using namespace player_test;
using rows = std::vector<std::string>;
namespace key = plat::key;

constexpr int framecap = 100; // the grid window's longest frame, ms
constexpr int columns = 8, height = 10;

// The top of the rules table, so that a raised limit is played here too.
int32_t topof(int32_t game_rules::*field) {
    game_rules r;
    const game_rulelimit* l = game_rulelimitof(r, &(r.*field));
    return l ? l->maximum : 0;
}
int32_t topfallspeed() {
    game_rules r;
    const game_rulelimit* l = game_rulelimitof(r, &r.fallspeeds[0]);
    return l ? l->maximum : 0;
}

void setkinds(game_ballarray& a, const rows& picture) {
    for (int r = 0; r < a.getrows(); ++r) {
        for (int c = 0; c < a.getcolumns(); ++c) {
            game_ball* b = a.getcell(c, r);
            b->clearball();
            b->xoffset = b->yoffset = 0;
            b->kind = picture[r][c] == '.' ? 0 : picture[r][c] - '0';
        }
    }
}

rows picture(const game_ballarray& a) {
    rows out;
    for (int r = 0; r < a.getrows(); ++r) {
        std::string row;
        for (int c = 0; c < a.getcolumns(); ++c) {
            const int k = a.getcell(c, r)->kind;
            row += k == 0 ? '.' : static_cast<char>('0' + k);
        }
        out.push_back(row);
    }
    return out;
}

int balls(const rows& picture) {
    int n = 0;
    for (const std::string& row : picture)
        n += static_cast<int>(std::count_if(row.begin(), row.end(), [](char c) { return c != '.'; }));
    return n;
}

struct landing {
    int frames = 0;
    int32_t y = 0;
    rows board;
};

// A board and a piece over it at a column, as the reference falls see them.
struct layout {
    game_ballarray grid;
    game_piece piece;
    layout(const rows& board, const rows& shape, int column, int32_t y) {
        grid.create(columns, height, false);
        setkinds(grid, board);
        piece.create(3, 3, false);
        setkinds(piece, shape);
        piece.x = piece.targetx = column * 1000;
        piece.y = piece.targety = y;
    }
};

// The fall as it always was: each frame's whole fall at once, then the collision test. The fall
// has come `fallen(frame)` thousandths from the start by the end of each frame.
landing onestepfall(const rows& board, const rows& shape, int column, int32_t y,
                    const std::function<long long(int)>& fallen) {
    layout l(board, shape, column, y);
    landing out;
    do {
        ++out.frames;
        l.piece.y = l.piece.targety =
            static_cast<int32_t>(std::clamp<long long>(y + fallen(out.frames), INT32_MIN, INT32_MAX));
    } while (!l.piece.collides(&l.grid));
    out.y = l.piece.y;
    l.piece.place(&l.grid);
    out.board = picture(l.grid);
    return out;
}

// The real player's frames at one frame time, from the start until the piece lands.
landing playerfall(game_player& p, const rows& board, const rows& shape, int column, int32_t start, int frametime) {
    setkinds(*p.grid, board);
    setpiece(p, shape);
    p.currentpiece.x = p.currentpiece.targetx = column * 1000;
    p.currentpiece.y = p.currentpiece.targety = start;
    p.currentpiece.clearrests(); // a new piece's fall
    p.state = game_playerstate_falling;
    p.droparmed = 1;
    landing out;
    while (p.state == game_playerstate_falling && out.frames < 100000) {
        ++out.frames;
        p.update(false, frametime);
    }
    out.y = p.currentpiece.y;
    out.board = picture(*p.grid);
    return out;
}

TEST(GamePlayerFall, EveryFrameTimeAndSpeedLandsThePieceWhereASlowFallDoes) {
    std::vector<int> everyframetime, someframetimes{1, 7, 13, 16, 29, 30, 45, 46, 70, framecap};
    for (int t = 1; t <= framecap; ++t) everyframetime.push_back(t);
    const int32_t topfall = topfallspeed();
    const int32_t topdrop = topof(&game_rules::fastdropspeed);
    ASSERT_GT(topfall, 0);
    ASSERT_GT(topdrop, 0);
    const struct {
        const char* name;
        int32_t fall; // 1/1000 cell per second
        int32_t drop; // 1/1000 cell per ms; 0: not held
        const std::vector<int>& frametimes;
    } allspeeds[] = {
        {"the table's top fall", topfall, 0, everyframetime},
        {"the table's top fall and drop", topfall, topdrop, everyframetime},
        {"our fastest rules", 6500, 25, someframetimes},
        {"the practice drop", 1000, 10, someframetimes},
    };
    const struct {
        const char* name;
        rows board;
        std::vector<int> columns;
    } boards[] = {
        {"the floor",
         {"........", "........", "........", "........", "........", "........", "........", "........", "........",
          "........"},
         {0, 5}},
        // Uneven stacks, so that the balls of one piece meet ground at different rows.
        {"stacks",
         {"........", "........", "........", "....5...", "....6...", "...56...", "..656.6.", ".56565.6", "56565656",
          "65656565"},
         {0, 2, 4}},
    };
    const rows shapes[] = {
        {".1.", ".2.", "..."},
        {"...", "12.", "..."},
        {"1..", "23.", "..."},
        {"...", "...", "123"},
    };
    // The phases of a row that matter to the test's reach, above and inside the grid.
    const int32_t starts[] = {-3000, -2000, -1999, -1901, -1100, -1000, -901, -100, 99, 901};

    playergame g;
    game_player& p = g.addplayer();
    g.start();
    ASSERT_TRUE(g.rununtil([&] { return p.state == game_playerstate_falling; }));
    game_grid& grid = g.grid();
    ASSERT_EQ(grid.getcolumns(), columns);
    ASSERT_EQ(grid.getrows(), height);

    int withinreach = 0, beyond = 0;
    for (const auto& s : allspeeds) {
        std::fill(std::begin(grid.rules.fallspeeds), std::end(grid.rules.fallspeeds), s.fall);
        grid.rules.fastdropspeed = std::max(s.drop, 1);
        g.key(key::down, s.drop != 0);
        g.kjm->refreshkeys();
        for (const auto& b : boards) {
            for (const rows& shape : shapes) {
                for (int column : b.columns) {
                    for (int32_t start : starts) {
                        if (const layout at(b.board, shape, column, start); at.piece.collides(&at.grid))
                            continue; // nowhere to fall from
                        // A slow fall, a tenth of a row a frame, puts the balls where they belong.
                        const landing slow =
                            onestepfall(b.board, shape, column, start, [](int frame) { return 100LL * frame; });
                        ASSERT_EQ(balls(slow.board), balls(b.board) + balls(shape));
                        for (int t : s.frametimes) {
                            // The speed for the time played, to the whole thousandth, and the drop.
                            const auto fallen = [&](int frame) {
                                return static_cast<long long>(frame) * t * s.fall / 1000 +
                                       static_cast<long long>(s.drop) * t * frame;
                            };
                            // The most any frame falls: its share of the speed, a thousandth more
                            // when the parts of the frames before add up to one.
                            const long long perframe = fallen(1) + 1;
                            const auto where = [&] {
                                return std::string(b.name) + ", " + s.name + ", piece " + shape[0] + "/" + shape[1] +
                                       "/" + shape[2] + " at column " + std::to_string(column) + " from y " +
                                       std::to_string(start) + ", " + std::to_string(t) + " ms frames, " +
                                       std::to_string(perframe) + " a frame";
                            };
                            const landing now = playerfall(p, b.board, shape, column, start, t);
                            ASSERT_EQ(p.state, game_playerstate_landed) << where();
                            ASSERT_EQ(now.board, slow.board) << where();
                            if (perframe <= game_piece::reach) {
                                // Exactly as the one-step fall played it: frame, position and balls.
                                ++withinreach;
                                const landing old = onestepfall(b.board, shape, column, start, fallen);
                                ASSERT_EQ(now.frames, old.frames) << where();
                                ASSERT_EQ(now.y, old.y) << where();
                            } else {
                                ++beyond;
                                ASSERT_EQ(now.y / 1000, slow.y / 1000) << where();
                            }
                        }
                    }
                }
            }
        }
    }
    g.key(key::down, false);
    // Both kinds of frame were played.
    EXPECT_GT(withinreach, 0);
    EXPECT_GT(beyond, 0);
}

} // namespace
