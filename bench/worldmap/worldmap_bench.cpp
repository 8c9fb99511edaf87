// The world graph's searches on the largest graphs a world file may hold: a map-like grid of
// 512 nodes, and the worst shape for the searches, every link between two nodes.
#include <benchmark/benchmark.h>
#include <vector>
#include "engine/uti/uti_byteblob.h"
#include "frontend/map_worldmap.h"
#include "tools/lib/world_writer.h"

namespace {

// Loads the writer's graph through the real blob loader. A failed load aborts, so no benchmark
// times an empty or partial map. The done flags are set after loading because they are written to
// the loaded nodes.
void load(map_worldmap& m, const mtools::WorldWriter& w) {
    const mtools::Bytes b = w.graph_bytes();
    uti_byteblob blob;
    blob.setdata(b.data(), static_cast<int>(b.size()));
    if (m.load(blob, static_cast<int64_t>(b.size())) != 0) abort();
    for (int i = 0; i < m.getnodecount(); ++i) m.getnode(i).done = true;
}

// 16 x 32 nodes, each linked to its right and lower neighbours.
mtools::WorldWriter grid() {
    mtools::WorldWriter w;
    // Node i sits at column i % 16 and row i / 16, 30 units apart: node 17 is at (30, 30). Only
    // node 0 gets 1 in the last field.
    for (int i = 0; i < 512; ++i) w.add_node({(i % 16) * 30, (i / 16) * 30, "", "", 0, i == 0 ? 1 : 0});
    for (int i = 0; i < 512; ++i) {
        // The last column has no right link, as node 16 already starts the next row. With the
        // lower links this makes 480 + 496 = 976 links.
        if (i % 16 != 15) w.add_link(i, i + 1);
        if (i + 16 < 512) w.add_link(i, i + 16);
    }
    return w;
}

// Puts every link between nodes 0 and 1, which leaves nodes 2 to 511 without any.
mtools::WorldWriter parallel() {
    mtools::WorldWriter w;
    for (int i = 0; i < 512; ++i) w.add_node({0, 0, "", "", 0, 0});
    for (int i = 0; i < map_worldmap::maxlinks; ++i) w.add_link(0, 1);
    return w;
}

void BM_MarkReachableGrid(benchmark::State& state) {
    map_worldmap m;
    load(m, grid());
    for (auto _ : state) m.markreachable(0);
}
BENCHMARK(BM_MarkReachableGrid)->Unit(benchmark::kMicrosecond);

void BM_FindPathAcrossGrid(benchmark::State& state) {
    map_worldmap m;
    load(m, grid());
    // Marked once outside the timed loop, so that only findpath is measured.
    m.markreachable(0);
    for (auto _ : state) {
        std::vector<int> p;
        int count = 0;
        benchmark::DoNotOptimize(m.findpath(0, 511, p, count));
    }
}
BENCHMARK(BM_FindPathAcrossGrid)->Unit(benchmark::kMicrosecond);

void BM_MarkReachableParallelLinks(benchmark::State& state) {
    map_worldmap m;
    load(m, parallel());
    for (auto _ : state) m.markreachable(0);
}
BENCHMARK(BM_MarkReachableParallelLinks)->Unit(benchmark::kMicrosecond);

void BM_FindPathToAnIsolatedNode(benchmark::State& state) {
    map_worldmap m;
    load(m, parallel());
    m.markreachable(0);
    for (auto _ : state) {
        std::vector<int> p;
        int count = 0;
        // Node 2 has no links, so there is no path to it.
        benchmark::DoNotOptimize(m.findpath(0, 2, p, count));
    }
}
BENCHMARK(BM_FindPathToAnIsolatedNode)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
