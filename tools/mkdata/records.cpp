/*
 * Finds the source files of one kind, derives their bare names and writes finished bytes out,
 * reporting trouble through the context's fail.
 */
#include "tools/mkdata/records.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

bool write_file(MkContext& ctx, const std::string& path, const mtools::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a disk that fills up shows in the stream state tested next.
    out.close();
    if (!out) {
        ctx.fail("cannot write %s", path.c_str());
        return false;
    }
    return true;
}

std::vector<std::string> data_sources(MkContext& ctx, const std::string& folder, const std::string& suffix) {
    std::vector<std::string> found;
    std::error_code ec;
    const std::string dir = ctx.datadir + "/" + folder;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        if (e.is_regular_file() && name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            found.push_back(e.path().string());
    }
    if (ec) ctx.fail("cannot read the folder %s: %s", dir.c_str(), ec.message().c_str());
    // Directory order is unspecified; sorting makes repeated runs take the files in the same
    // order.
    std::sort(found.begin(), found.end());
    return found;
}

std::string source_stem(const std::string& path, const std::string& suffix) {
    std::string name = std::filesystem::path(path).filename().string();
    // The name must end in suffix: "easy.rules" has 10 characters, less 6 for ".rules" leaves
    // "easy".
    return name.substr(0, name.size() - suffix.size());
}
