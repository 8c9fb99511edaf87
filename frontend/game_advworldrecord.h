#pragma once
#include <cstdint>

class fio_reader;
class fio_writer;
class game_advmender;
class map_worldmap;

// The progress of an adventure on one world: whether its part was collected, which nodes of
// its graph are done and where the player stands. Stored as a plain block of 2,056 bytes.
class game_advworldrecord {
public:
    static constexpr int maxnodes = 512;
    static constexpr int storedsize = 4 + maxnodes * 4 + 4;

    uint8_t completed = 0;        // non-zero once the world's part was collected
    int32_t marks[maxnodes] = {}; // 1 for a done node, in the graph's node order
    int32_t currentnode = -1;     // the node last started or stood on; -1 none

    // The completed byte, three zero bytes, the marks and the current node. 0, or -1 when the
    // writer failed.
    int save(fio_writer& writer) const;
    // 0; -1 when the block could not be read whole (the record is then unchanged).
    int load(fio_reader& reader);
    // Mark i becomes the done flag of node i, for every node of the graph that has a mark.
    void applytograph(map_worldmap& graph) const;
    // The completed mark, the node marks and the current node brought inside their limits
    // (game_advlimits); index names the record in the log.
    void bringinside(game_advmender& mender, int index);
};
