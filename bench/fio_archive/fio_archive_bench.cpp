// Opening an archive and reading every entry through fio_file, against reading the same bytes
// from one plain file with fio_file. Both over the same sizes, in one run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/fio/fio_file.h"
#include "tools/lib/archive_writer.h"

namespace {

// Each pair of entry count and entry size is written once to /tmp, as an archive and as a plain
// file of the same data, and remembered for the life of the process. Both benchmarks open their
// file anew in each iteration, so opening is part of the time, and both report throughput from the
// same byte total. After the last benchmark, main removes the files by the process id in their
// names.
struct Files {
    std::string archive, plain;
    int entries;
    size_t bytes;
};

Files& files(int entries, int entrysize) {
    static std::vector<Files*> made;
    // The library may call a benchmark several times while it looks for an iteration count, and
    // those calls must not write the files again. Equal count and equal total also mean equal
    // entry size. The table holds pointers, so returned references stay valid when it grows.
    for (Files* f : made)
        if (f->entries == entries && f->bytes == size_t(entries) * size_t(entrysize)) return *f;
    auto* f = new Files;
    std::string base =
        "/tmp/mt-bench-" + std::to_string(getpid()) + "-" + std::to_string(entries) + "x" + std::to_string(entrysize);
    f->archive = base + ".brx";
    f->plain = base + ".bin";
    f->entries = entries;
    f->bytes = size_t(entries) * size_t(entrysize);
    mtools::ArchiveWriter w;
    mtools::Bytes all;
    for (int i = 0; i < entries; ++i) {
        mtools::Bytes data(static_cast<size_t>(entrysize), static_cast<uint8_t>(i));
        w.add("entry" + std::to_string(i) + ".s16", data);
        all.insert(all.end(), data.begin(), data.end());
    }
    w.save(f->archive);
    mtools::write_file_atomically(f->plain, all);
    made.push_back(f);
    return *f;
}

void ArchiveOpenAndReadEveryEntry(benchmark::State& state) {
    Files& f = files(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<unsigned char> buf;
    for (auto _ : state) {
        fio_file archive(f.archive.c_str());
        for (int i = 0; i < archive.getentrycount(); ++i) {
            fio_file e(archive.getentry(i).name, &archive);
            e.readall(buf);
            benchmark::DoNotOptimize(buf.data());
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes));
    state.counters["entries"] = f.entries;
}

void PlainFileReadSameBytes(benchmark::State& state) {
    Files& f = files(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<unsigned char> buf;
    for (auto _ : state) {
        fio_file plain(f.plain.c_str());
        plain.readall(buf);
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes));
}

} // namespace

// The last two cases hold nearly the same amount, 65,536,000 and 67,108,864 bytes, in 4,000 small
// or 256 large entries, which brings out the cost per entry.
BENCHMARK(ArchiveOpenAndReadEveryEntry)->Args({100, 16384})->Args({4000, 16384})->Args({256, 262144});
BENCHMARK(PlainFileReadSameBytes)->Args({100, 16384})->Args({4000, 16384})->Args({256, 262144});

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::system(("rm -f /tmp/mt-bench-" + std::to_string(getpid()) + "-*").c_str());
    return 0;
}
