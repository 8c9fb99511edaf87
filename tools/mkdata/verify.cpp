/*
 * Reads finished archives and resource trees back through the engine's own readers and compares
 * them byte for byte with what the tool holds in memory. Each mismatch goes to fail, which prints
 * it and counts it in the context. Callers open files by path, with "|" leading from an archive to
 * an entry inside it, so the archive has to be saved before these checks run.
 */
#include <cstdarg>
#include <cstdio>

#include "engine/fio/fio_file.h"
#include "engine/fio/fio_resnode.h"
#include "engine/uti/uti_byteblob.h"
#include "tools/mkdata/mkdata.h"

using mtools::ArchiveWriter;
using mtools::Bytes;

// Prints to stderr, adds one to errors and returns, so a caller that cannot go on must return by
// itself.
void MkContext::fail(const char* fmt, ...) {
    std::va_list args;
    va_start(args, fmt);
    std::fprintf(stderr, "mkdata: error: ");
    std::vfprintf(stderr, fmt, args);
    std::fprintf(stderr, "\n");
    va_end(args);
    ++errors;
}

Bytes tree_bytes(const fio_resnode& root) {
    uti_byteblob b;
    root.save(b, false);
    return Bytes(b.getdataptr(), b.getdataptr() + b.getsize());
}

namespace {

void verify_entries(MkContext& ctx, fio_file& archive, const std::string& path, const ArchiveWriter& written) {
    if (archive.getentrycount() != static_cast<int>(written.count())) {
        ctx.fail("%s: %d entries read back, %zu written", path.c_str(), archive.getentrycount(), written.count());
        return;
    }
    // The loop looks up written names only, so an extra entry in the file shows up only in the
    // count check above.
    for (size_t i = 0; i < written.count(); ++i) {
        std::string entrypath = path + "|" + written.name(i);
        fio_file e;
        if (e.openpath(entrypath.c_str()) < 0) {
            ctx.fail("%s does not open", entrypath.c_str());
            continue;
        }
        std::vector<unsigned char> got;
        e.readall(got);
        if (Bytes(got.begin(), got.end()) != written.data(i)) {
            ctx.fail("%s does not read back equal", entrypath.c_str());
            continue;
        }
        if (ArchiveWriter::is_archive(written.data(i)) && e.getentrycount() == 0)
            ctx.fail("%s reads as no archive", entrypath.c_str());
    }
}

} // namespace

void verify_archive(MkContext& ctx, const std::string& path, const ArchiveWriter& written) {
    fio_file f(path.c_str());
    if (!f.isopen()) {
        ctx.fail("%s does not open", path.c_str());
        return;
    }
    verify_entries(ctx, f, path, written);
}

void verify_tree(MkContext& ctx, const std::string& entrypath, const Bytes& written) {
    fio_file f;
    if (f.openpath(entrypath.c_str()) < 0) {
        ctx.fail("%s does not open", entrypath.c_str());
        return;
    }
    fio_resnode root;
    if (root.load(f, false) < 0) {
        ctx.fail("%s does not load as a resource tree", entrypath.c_str());
        return;
    }
    // The loaded tree goes through the same tree_bytes that made the written bytes, so a value
    // lost in loading shows as a difference.
    if (tree_bytes(root) != written) ctx.fail("%s does not save back to the same bytes", entrypath.c_str());
}
