// World graphs from arbitrary bytes: a graph that loads holds only links between its nodes,
// and every path found is a walk of usable links from its start to its target.
#include <cstdint>
#include <cstdlib>
#include <vector>
#include "engine/spr/spr_sprite.h"
#include "engine/uti/uti_byteblob.h"
#include "frontend/map_worldmap.h"

namespace {

void checkwalk(const map_worldmap& m, int from, int to, const std::vector<int>& path) {
    int at = from;
    for (int li : path) {
        if (li < 0 || li >= m.getlinkcount()) abort();
        const auto& k = m.getlink(li);
        if (!k.usable || (k.a != at && k.b != at)) abort();
        at = k.a == at ? k.b : k.a;
    }
    if (!path.empty() && at != to && !(from == to)) abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    uti_byteblob in;
    in.setdata(data, static_cast<int>(size));
    map_worldmap m;
    if (m.load(in, static_cast<int64_t>(size)) != 0) return 0;
    const int n = m.getnodecount();
    for (int i = 0; i < m.getlinkcount(); ++i) {
        const auto& k = m.getlink(i);
        if (k.a < 0 || k.a >= n || k.b < 0 || k.b >= n) abort();
    }
    if (n == 0) {
        if (m.hittest(0, 0) != -1) abort();
        return 0;
    }
    // Some nodes done, chosen by the nodes' own flags.
    for (int i = 0; i < n; ++i) m.getnode(i).done = (m.getnode(i).flags & 4) != 0;
    auto frame = std::make_unique<spr_spriteframe>();
    frame->init(16, 16, 0, 0, -1, -1);
    m.getpartsprite().appendframe(std::move(frame));
    m.getpartsprite().calcbounds();
    const int start = m.findnode(true);
    const auto& s = m.getnode(start);
    if (s.x < INT32_MAX - 8 && s.y < INT32_MAX - 8) {
        const int hit = m.hittest(s.x + 8, s.y + 8);
        if (hit < 0 || hit >= n) abort();
    }
    for (int from : {start, n - 1, n / 2}) {
        m.markreachable(from);
        for (int to = 0; to < n && to < 64; ++to) {
            std::vector<int> path;
            int count = 0;
            const bool found = m.findpath(from, to, path, count);
            if (found != !path.empty() || count != static_cast<int>(path.size())) abort();
            checkwalk(m, from, to, path);
        }
    }
    return 0;
}
