/*
 * Turns each custom level's text into the game's binary level file and tests the result by loading
 * it again. make_levels() parses a source with read_level(), checks the rules file it names, turns
 * the grid into bytes and, once they are written, passes the path and the bytes to verify_level().
 * A source that fails is skipped, and the remaining ones are still made.
 */
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "engine/uti/uti_byteblob.h"
#include "game/CLevelBallGrid.h"
#include "game/game_ballarray.h"
#include "tools/mkdata/gametext.h"
#include "tools/mkdata/records.h"

namespace {

using mtools::Bytes;

// Also serves as the comparison of two levels: verify_level() compares saved bytes, not fields.
Bytes bytes_of(const CLevelBallGrid& level) {
    uti_byteblob b;
    level.save(b);
    return Bytes(b.getdataptr(), b.getdataptr() + b.getsize());
}

} // namespace

// Statements may come in any order, and only the board is required.
bool read_level(GameText& text, CLevelBallGrid& level) {
    std::vector<std::string> words;
    std::vector<int> v;
    bool board = false;
    while (text.next(words)) {
        const std::string& key = words[0];
        if (key == "name") {
            level.name = text.rest().c_str();
        } else if (key == "first") {
            level.firsttext = text.rest().c_str();
        } else if (key == "rules") {
            level.secondtext = text.rest().c_str();
        } else if (key == "skin") {
            level.fourthtext = text.rest().c_str();
        } else if (key == "drop") {
            // The B delay comes before the A delay: "drop 3 5 100 200" sets dropdelayb to 100 and
            // dropdelaya to 200.
            if (!text.ints(words, 4, v)) return false;
            level.dropcolumn = v[0];
            level.dropcolumnend = v[1];
            level.dropdelayb = v[2];
            level.dropdelaya = v[3];
        } else if (key == "board" && words.size() == 1) {
            if (!text.layout(level, "board")) return false;
            // layout() accepts up to 99 cells each way, so the limits of the ball array are
            // checked here.
            if (level.width > game_ballarray::maxcolumns || level.height > game_ballarray::maxrows) {
                text.fail("a board is at most %d x %d", game_ballarray::maxcolumns, game_ballarray::maxrows);
                return false;
            }
            board = true;
        } else {
            text.fail("\"%s\" is no level setting", key.c_str());
            return false;
        }
    }
    if (!board) {
        text.fail("the level has no board");
        return false;
    }
    return true;
}

namespace {

// Loads the file into a fresh grid and saves that again. A difference is reported, but the file
// stays where it is.
void verify_level(MkContext& ctx, const std::string& path, const Bytes& written) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        ctx.fail("%s does not open", path.c_str());
        return;
    }
    CLevelBallGrid back;
    const int rc = back.loadfromfile(fd);
    const bool atend = ::lseek(fd, 0, SEEK_CUR) == ::lseek(fd, 0, SEEK_END);
    ::close(fd);
    if (rc != 0 || !atend || bytes_of(back) != written) ctx.fail("%s does not read back as written", path.c_str());
}

} // namespace

// Custom levels: data/levels/NAME.level becomes NAME.med. A level's rules file must be one the
// tool has made, since the game opens it beside the level.
void make_levels(MkContext& ctx) {
    for (const std::string& source : data_sources(ctx, "levels", ".level")) {
        GameText text;
        if (!text.open(ctx, source)) continue;
        CLevelBallGrid level;
        if (!read_level(text, level)) continue;
        const std::string rules = level.secondtext.c_str();
        std::error_code ec;
        // The rules files have to be made before this runs. With ec, a failed lookup counts as a
        // missing file instead of throwing; a level that names no rules passes.
        if (!rules.empty() && !std::filesystem::is_regular_file(ctx.out(rules), ec)) {
            ctx.fail("%s: the rules file %s is not made", source.c_str(), rules.c_str());
            continue;
        }
        const Bytes bytes = bytes_of(level);
        const std::string path = ctx.out(source_stem(source, ".level") + ".med");
        if (write_file(ctx, path, bytes)) verify_level(ctx, path, bytes);
    }
}
