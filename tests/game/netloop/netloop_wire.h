#pragma once
// What the computers of the two-process game agree on besides the game's own messages: the
// frame mark each one sends when it has sent everything of a frame, the GUIDs of the grids and
// players (the same on every machine, from a seed both are given), the teams of each scenario,
// and the digest of a grid that each side writes after every frame.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "engine/net/net_message.h"
#include "engine/net/net_payloadreader.h"
#include "platform/core/guid.h"

namespace netloop {

enum role { role_host = 0, role_join = 1, role_intruder = 2 };

// "Everything I sent before this belongs to frame `frame` or earlier"; over tells whether the
// sender's own grids had all ended their games when it sent the mark.
constexpr int markid = 4710;
class markmessage : public net_message {
public:
    int role = role_host;
    int frame = 0;
    int over = 0;

    int serialize(unsigned char*& data, int& length) const override {
        const int32_t v[3] = {role, frame, over};
        length = sizeof v;
        data = static_cast<unsigned char*>(std::malloc(sizeof v));
        if (!data) return -1;
        std::memcpy(data, v, sizeof v);
        return 0;
    }
    int deserialize(const unsigned char* data, int length) override {
        net_payloadreader r(data, length);
        if (!r.readint(role) || !r.readint(frame) || !r.readint(over)) return -1;
        return role >= role_host && role <= role_intruder ? 0 : -1;
    }
};

// The wire form of a mark: its id, then the three values (little-endian).
inline std::vector<uint8_t> markframe(int role, int frame, int over) {
    std::vector<uint8_t> f;
    for (uint32_t v : {uint32_t(markid), uint32_t(role), uint32_t(frame), uint32_t(over)})
        for (int i = 0; i < 4; ++i) f.push_back(uint8_t(v >> (8 * i)));
    return f;
}

inline plat::Guid guidof(uint32_t seed, uint8_t what, uint8_t a, uint8_t b) {
    uint8_t bytes[16] = {
        'M', 'T', 'N', 'L', uint8_t(seed), uint8_t(seed >> 8), uint8_t(seed >> 16), uint8_t(seed >> 24), what, a, b};
    return plat::Guid::from_bytes(bytes);
}
inline plat::Guid gridguid(uint32_t seed, int grid) { return guidof(seed, 'G', uint8_t(grid), 0); }
inline plat::Guid playerguid(uint32_t seed, int grid, int player) {
    return guidof(seed, 'P', uint8_t(grid), uint8_t(player));
}

// A grid of a scenario: whose it is, its players and its rules.
struct gridplan {
    int owner; // role_host or role_join
    int players;
    int width, height, colours, fill, timelimit;
};

// play: the four grids of the in-process suites' game; bomb: a grid each and no time limit, for
// a purchase across machines; traffic: four grids with the default rules, for the bench.
inline std::vector<gridplan> scenario(const std::string& name) {
    if (name == "play")
        return {{role_host, 2, 8, 12, 4, 20, 90},
                {role_host, 1, 6, 10, 4, 20, 90},
                {role_join, 1, 6, 10, 4, 20, 90},
                {role_join, 1, 6, 10, 3, 30, 60}};
    if (name == "bomb") return {{role_host, 1, 6, 10, 4, 30, 0}, {role_join, 1, 6, 10, 4, 30, 0}};
    if (name == "traffic")
        return {{role_host, 1, 10, 15, 7, 20, 120},
                {role_host, 1, 10, 15, 7, 20, 120},
                {role_join, 1, 10, 15, 7, 20, 120},
                {role_join, 1, 10, 15, 7, 20, 120}};
    return {};
}

// One digest line: after frame `frame`'s step, grid `grid` as this machine has it. marked: the
// other computer's mark of this frame had come (so everything it sent before had been applied).
// follow: the state and the players' scores and next pieces once the frame's messages were in;
// cells: the board after the step.
struct digest {
    int frame = 0, grid = 0, remote = 0, marked = 0;
    uint64_t follow = 0, cells = 0;
    int state = 0, ended = 0;
};

inline std::string format(const digest& d) {
    return std::to_string(d.frame) + " " + std::to_string(d.grid) + " " + std::to_string(d.remote) + " " +
           std::to_string(d.marked) + " " + std::to_string(d.follow) + " " + std::to_string(d.cells) + " " +
           std::to_string(d.state) + " " + std::to_string(d.ended);
}

} // namespace netloop
