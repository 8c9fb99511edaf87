// A third machine of the two-process game that plays no grid: it joins the session and sends
// damaged messages (cut short, counts past their bytes, a piece too large, an id nobody knows)
// and forged ones (well made, about the host's first grid and player, or naming nobody), twenty
// rounds of them, then a mark that says it is done, and leaves.
#include <chrono>
#include <string>
#include <thread>
#include <vector>
#include "game/game_gridstate.h"
#include "game/net/net_fixture.h"
#include "game/net_message_game_gridspacechanged.h"
#include "game/net_message_game_gridstatechanged.h"
#include "game/net_message_game_piecechanged.h"
#include "game/net_message_game_scorechanged.h"
#include "game/netloop/netloop_wire.h"
#include "game/netloop/netpeer.h"

namespace netloop {

namespace {

namespace pn = plat::net;

std::vector<uint8_t> le(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

std::vector<std::vector<uint8_t>> damaged() {
    std::vector<uint8_t> cut = le(4196); // a cells message cut inside its GUID
    cut.resize(4 + 10, 0);
    std::vector<uint8_t> shortscore = le(4197); // a score one byte short
    shortscore.resize(4 + 19, 0);
    std::vector<uint8_t> huge = le(4196); // a count of cells far past the bytes
    huge.resize(20, 0);
    for (uint8_t b : le(0x7fffffff)) huge.push_back(b);
    huge.resize(4 + 20 + 76, 0);
    std::vector<uint8_t> widepiece = le(4200); // a piece 5000 columns wide
    widepiece.resize(4 + 16, 0);
    for (uint32_t v : {5000u, 1u})
        for (uint8_t b : le(v)) widepiece.push_back(b);
    widepiece.push_back(0);
    for (uint8_t b : le(0)) widepiece.push_back(b);
    return {cut, {0x64, 0x10, 0x00, 0x00, 1, 2, 3}, shortscore, huge, widepiece, le(4321)};
}

std::vector<std::vector<uint8_t>> forged(uint32_t seed) {
    net_message_game_scorechanged score;
    score.player = playerguid(seed, 0, 0);
    score.score = 1000000;
    net_message_game_gridstatechanged over;
    over.grid = gridguid(seed, 0);
    over.state = game_gridstate_finished;
    net_message_game_gridspacechanged cells;
    cells.grid = gridguid(seed, 0);
    cells.spaces.resize(1);
    cells.spaces[0].kind = 1;
    net_message_game_piecechanged piece;
    piece.player = plat::create_guid();
    return {net_test::wireframe(score), net_test::wireframe(over), net_test::wireframe(cells),
            net_test::wireframe(piece)};
}

int join(pn::SocketTransport& t, const options& o, pn::PlayerId& id) {
    std::vector<uint8_t> connection;
    t.enum_connections(o.application, [&](const pn::Provider& p) {
        connection = p.connection;
        return false;
    });
    if (t.initialize_connection(connection) != pn::ok) return fail("no socket transport");
    bool found = false;
    pn::SessionDesc session;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!found && std::chrono::steady_clock::now() < deadline)
        t.enum_sessions(o.application, 1000, false, [&](const pn::SessionDesc* s, bool timedout) {
            if (!timedout && s) {
                session = *s;
                found = true;
            }
            return !found;
        });
    if (!found || t.open(session, pn::OpenMode::join) != pn::ok) return fail("cannot join");
    if (t.create_player(&id, "Intruder", "", nullptr) != pn::ok) return fail("no player");
    return 0;
}

} // namespace

int playintruder(const options& o) {
    pn::SocketTransport t(socketconfig(o.port));
    pn::PlayerId id = 0;
    if (int rc = join(t, o, id); rc) return rc;
    say("me " + std::to_string(id));
    const std::vector<std::vector<uint8_t>> bad = damaged();
    const std::vector<std::vector<uint8_t>> lies = forged(o.seed);
    int sent = 0;
    const auto send = [&](const std::vector<uint8_t>& f) {
        if (t.send(id, pn::all_players, pn::send_guaranteed, f.data(), uint32_t(f.size())) == pn::ok) ++sent;
    };
    for (int round = 0; round < 20; ++round) {
        for (const auto& f : bad) send(f);
        for (const auto& f : lies) send(f);
    }
    send(markframe(role_intruder, -2, 0));
    say("sent " + std::to_string(sent) + " forged " + std::to_string(20 * lies.size()));
    t.close();
    return sent == 20 * int(bad.size() + lies.size()) + 1 ? 0 : fail("a send failed");
}

} // namespace netloop
