// Received bytes through the in-game makers, and whatever they make applied to a small game:
// this machine's grid and player, a copy of machine 2's and one of machine 3's, in play. The
// first byte says who sent it (low two bits: machine 0..3) and what the rest is (the next three
// bits: 0..4 a payload behind ids 4196..4200, 5..7 a whole frame as it came). The grids and
// players have fixed GUIDs (Data1 1, 2, 3 and 0x11, 0x12, 0x13), so that inputs can name them.
// A message that is dropped changes nothing; one that is applied leaves only cells and pieces
// the game can hold; a few frames are then played on whatever it left.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>
#include "engine/net/net_message_maker.h"
#include "engine/uti/uti_log.h"
#include "game/game_ballkind.h"
#include "game/game_netreceiver.h"
#include "game/net/net_fixture.h"

namespace {

using namespace net_test;

plat::Guid fixed(uint32_t n) {
    plat::Guid g;
    g.Data1 = n;
    return g;
}

struct table {
    computer me{1};
    table() {
        const layout l{6, 8, 4, 25, 0};
        for (uint32_t owner = 1; owner <= 3; ++owner) {
            game_grid& g = me.addgrid(static_cast<int>(owner), fixed(owner), l);
            me.addplayer(g, static_cast<int>(owner), fixed(0x10 + owner), "Player", nullptr);
        }
        for (auto& g : me.tables) {
            g->applyenvironment(false);
            g->state = game_gridstate_playing;
        }
    }
    std::vector<gridpicture> grids() const {
        std::vector<gridpicture> v;
        for (auto& g : me.tables) v.push_back(picture(*g));
        return v;
    }
    std::vector<std::vector<int>> players() const {
        std::vector<std::vector<int>> v;
        for (auto& g : me.tables) {
            for (auto& gp : g->players) {
                auto* p = static_cast<game_player*>(gp.get());
                v.push_back(piecepicture(p->nextpiece));
                v.push_back(piecepicture(p->currentpiece));
                v.push_back({p->result.score, p->state});
            }
        }
        return v;
    }
};

bool holdable(const game_ballarray& a) {
    if (a.getcolumns() > game_ballarray::maxcolumns || a.getrows() > game_ballarray::maxrows) return false;
    for (int c = 0; c < a.getcolumns(); ++c)
        for (int r = 0; r < a.getrows(); ++r)
            if (!game_isknownkind(a.getcell(c, r)->kind)) return false;
    return true;
}

void quiet(const char*) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = (uti_setloghook(quiet), true);
    (void)once;
    if (size == 0 || size > (1u << 18)) return 0;
    const int from = data[0] & 3;
    const int mode = (data[0] >> 2) & 7;
    std::vector<uint8_t> frame;
    if (mode <= 4) {
        const uint32_t id = 4196u + static_cast<uint32_t>(mode);
        frame = {uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16), uint8_t(id >> 24)};
    }
    frame.insert(frame.end(), data + 1, data + size);
    // An exact-size copy, so that any read past the end is caught.
    std::unique_ptr<net_message> m(
        net_message_maker::constructmessage(frame.empty() ? nullptr : frame.data(), static_cast<int>(frame.size())));
    if (!m) return 0;
    m->setfrom(from);

    table t;
    const auto grids = t.grids();
    const auto players = t.players();
    const int rc = t.me.receiver.apply(*m);
    if (rc == game_netreceiver::dropped && (t.grids() != grids || t.players() != players)) std::abort();
    for (auto& g : t.me.tables) {
        if (!holdable(*g)) std::abort();
        for (auto& gp : g->players)
            if (!holdable(gp->getnextpiece()) || !holdable(gp->getcurrentpiece())) std::abort();
    }
    for (int i = 0; i < 3; ++i) t.me.step(16);
    return 0;
}
