#pragma once
#include <string>
#include <utility>
#include <vector>

#include "tools/lib/archive_writer.h"
#include "tools/lib/sprite_writer.h"
#include "tools/lib/world_writer.h"
#include "tools/mkdata/mkdata.h"

// The worlds of data/worlds. A world is a text NAME.txt (its form is in
// tools/lib/world_source.h) or a folder NAME/ whose world.txt names the levels and rules made
// from the folder's files: each LEVEL.level becomes the entry "LEVEL.med" and each RULES.rules
// the entry "RULES.rul" (their forms are in gametext.h). The adventure's worlds,
// "wrld0001.mcw" to "wrld0006.mcw", are entries of the title archive; any other world is a
// file of its own, a custom world of the working directory.
class WorldBuild {
public:
    struct World {
        std::string file;   // the world file's name
        std::string source; // the text or folder it was made from
        mtools::ArchiveWriter archive;
        std::vector<std::pair<std::string, mtools::SpriteWriter>> pictures; // also in the archive
        std::vector<mtools::WorldWriter::Node> nodes;                       // of the graph
        std::string title;
    };

    // Reads and makes every world; problems are reported through the context.
    explicit WorldBuild(MkContext& ctx);

    // The adventure's worlds go into the title archive; the others are written into the output
    // folder and read back at once.
    void add(mtools::ArchiveWriter& title);
    // Reads the adventure's worlds back from the saved title archive as the game does.
    void verify(const std::string& titlepath);

    const std::vector<World>& worlds() const { return worlds_; }
    // "wrld%04d.mcw" with a number 1 to 6.
    static bool isadventure(const std::string& file);

private:
    MkContext& ctx_;
    std::vector<World> worlds_;
};
