/*
 * Turns a world record into one fixed block of little-endian values and back, hands its marks to
 * the world map and brings its fields inside their limits. save and load must agree on the layout:
 * completed at byte 0, the marks from byte 4, the current node at byte 2,052.
 */
#include "frontend/game_advworldrecord.h"
#include <algorithm>
#include "engine/fio/fio_reader.h"
#include "engine/fio/fio_writer.h"
#include "frontend/game_advlimits.h"
#include "frontend/map_worldmap.h"
#include "platform/core/byte_order.h"

namespace {

void put32(unsigned char* p, int32_t v) { plat::store_le32(p, static_cast<uint32_t>(v)); }

int32_t get32(const unsigned char* p) { return static_cast<int32_t>(plat::load_le32(p)); }

} // namespace

int game_advworldrecord::save(fio_writer& w) const {
    unsigned char block[storedsize] = {};
    block[0] = completed;
    for (int i = 0; i < maxnodes; ++i) put32(block + 4 + 4 * i, marks[i]);
    put32(block + 4 + 4 * maxnodes, currentnode);
    return w.write(block, storedsize) < 0 ? -1 : 0;
}

int game_advworldrecord::load(fio_reader& r) {
    unsigned char block[storedsize];
    int got = 0;
    // A read may give fewer bytes than asked for, so the rest is asked for until the block is full
    // or nothing more comes.
    while (got < storedsize) {
        const int n = r.read(block + got, storedsize - got);
        if (n <= 0) break;
        got += n;
    }
    if (got != storedsize) return -1;
    completed = block[0]; // bytes 1 to 3 carry nothing
    for (int i = 0; i < maxnodes; ++i) marks[i] = get32(block + 4 + 4 * i);
    currentnode = get32(block + 4 + 4 * maxnodes);
    return 0;
}

void game_advworldrecord::applytograph(map_worldmap& graph) const {
    // A graph with more than 512 nodes keeps the done flags of the nodes past the last mark.
    const int n = std::min(graph.getnodecount(), maxnodes);
    for (int i = 0; i < n; ++i) graph.getnode(i).done = marks[i] != 0;
}

void game_advworldrecord::bringinside(game_advmender& mender, int index) {
    // check works on an int32_t, so the byte passes through a wider local.
    int32_t done = completed;
    if (mender.check(game_advlimit::completed, done, index)) completed = static_cast<uint8_t>(done);
    for (int i = 0; i < maxnodes; ++i) mender.check(game_advlimit::mark, marks[i], index, i);
    mender.check(game_advlimit::node, currentnode, index);
}
