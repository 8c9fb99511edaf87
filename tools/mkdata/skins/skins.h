#pragma once
#include <string>
#include <vector>

#include "tools/lib/archive_writer.h"
#include "tools/mkdata/audio/sound_catalogue.h"
#include "tools/mkdata/theme/skin_style.h"

struct MkContext;

// The skins the game ships: "default.skn", glossy, and "paper.skn", flat cut paper.
struct ShippedSkin {
    const char* file;
    const char* name; // "General Info\Skin Name"
    theme::SkinStyle style;
};
const std::vector<ShippedSkin>& shipped_skins();

// A skin drawn in full: its archive, the resource tree "skinedit.tmp" among its entries (whose
// stored bytes are kept apart too), with every picture by the theme, every sound from the sound
// catalogue, the six window packs, the scroll bars, the tint and the window layouts.
struct DrawnSkin {
    mtools::ArchiveWriter archive;
    mtools::Bytes tree;
};
DrawnSkin draw_skin(const ShippedSkin& shipped,
                    mkaudio::VoiceSource voices = mkaudio::VoiceSource::speech_when_installed);

// Reads a skin file back through the engine: every path the game reads resolves and loads
// (pictures, sounds, window styles, scroll bars, layouts that keep every window on the screen
// and apart), the score window placed by each layout shows its headings whole in the default
// font (fontpath), gives the player column the width its window asks for and reads on its
// selected row, a team applies the skin to a grid, and the powerup window placed by each layout
// shows the options page of every purchase whole and apart. Each problem is a line; none when
// it is sound.
std::vector<std::string> skin_problems(const std::string& path, const std::string& fontpath);

// Writes both skins into the game's folder and reads them back.
void make_skins(MkContext& ctx);
