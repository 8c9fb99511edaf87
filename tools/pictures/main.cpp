// Pictures of the game drawn headless, each written as PNG to look at; not run by the build.
//   pictures [--game DIR] PICTURE OUT [WORDS ...]      pictures --help lists them
// The game folder holds what the authoring tool made ("title.brx", "system.fnt", "widgets.s16",
// the skins): DIR, else MT_GAME_DIR, else the build's.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/pictures/pictures.h"

namespace {

using pictures::Args;
using pictures::Stage;
namespace need = pictures::need;

// Stands in Picture::most for no upper limit. main tests for it before comparing, because a count
// of words is greater than -1 and would be refused.
constexpr int any = -1;

// One row of the table below. The word counts include the output word, so 1, 1 means OUT alone and
// 1, 2 means OUT with one optional word.
struct Picture {
    const char* name;
    const char* words; // after the name, as --help shows them
    const char* what;
    int least, most; // how many words it takes
    // need:: values joined with |, handed to Stage::open. With 0 the stage makes no display and
    // does not enter the game folder.
    unsigned needs;
    // Its result becomes the exit status of the program.
    int (*draw)(Stage&, const Args&);
};

// Both --help and the lookup in main walk this table, so a new picture needs only a row here and
// its function. least must stay 1 or more in each row, because main reads the output word without
// another test.
const Picture all[] = {
    {"font", "OUT.png", "the default font and the widget sprite on plain and busy panels", 1, 1, need::font,
     pictures::font},
    {"screen", "OUT.png PACK [NAME=TEXT ...]",
     "a window pack of title.brx (msgbox.sre) over the desktop, the named controls given those texts", 2, any,
     need::windows | need::title, pictures::screen},
    {"messagebox", "OUT.png TEXT", "the window system's message box over a desktop of plain controls", 2, 2,
     need::input | need::font | need::title, pictures::messagebox},
    {"styles", "OUT.png", "the window styles of title.brx at a few sizes", 1, 1, need::windows | need::title,
     pictures::styles},
    {"controls", "OUT.png [ZOOM]", "every state of the skinned controls; ZOOM (1 to 4) magnifies the top left", 1, 2,
     need::windows | need::title, pictures::controls},
    {"lists", "OUT.png [ZOOM]", "list boxes, icon lists and text boxes in their states; ZOOM as for controls", 1, 2,
     need::windows | need::title, pictures::lists},
    {"skins", "OUT.png LAYOUT SKIN [SKIN ...]",
     "a team a skin, placed by the first skin's LAYOUT (1-team .. 4-team, Adventure)", 3, any, need::windows,
     pictures::skins},
    {"game", "OUT.png GRIDS|adventure SKIN [SKIN ...] [options]",
     "the game desktop with the game's own windows: 1 to 4 grids taking the skins in turn, or an adventure level;\n"
     "      options: every shop on the options page of a Bomb",
     3, any, need::input | need::font, pictures::game},
    {"art", "OUT_DIR [ZOOM [WORD]]",
     "contact sheets of every picture the theme draws, on dark and light; ZOOM 1 to 8; WORD keeps those it names", 1, 3,
     0, pictures::art},
    {"worlds", "OUT_DIR [DATA_DIR]",
     "each world's map and level boards (DATA_DIR: the sources, default the tree's data/)", 1, 2, 0, pictures::worlds},
};

const char* const usage = "usage: pictures [--game DIR] PICTURE OUT [WORDS ...]\n";

void help() {
    std::printf("%sDraws a picture of the game headless and writes it as PNG (800 x 600); the game folder is\n"
                "DIR, else MT_GAME_DIR, else the build's. The pictures:\n",
                usage);
    for (const Picture& p : all) std::printf("  %s %s\n      %s\n", p.name, p.words, p.what);
}

// A mistake in the words: what was wrong, and how to ask for the list.
int wrong(const char* what = nullptr, const std::string& word = "") {
    // With no arguments only the usage is printed, as when no picture is named.
    if (what) std::fprintf(stderr, "pictures: %s %s\n", what, word.c_str());
    std::fprintf(stderr, "%s(pictures --help lists the pictures)\n", usage);
    return 2;
}

} // namespace

namespace pictures {

bool number(const std::string& word, int lo, int hi, int& out) {
    // Digits alone pass, so a sign, a space or an empty word is refused. Three digits at most keep
    // atoi far from overflow: "1000" fails here whatever hi is, while "007" reads as 7.
    if (word.empty() || word.size() > 3 || word.find_first_not_of("0123456789") != std::string::npos) return false;
    const int n = std::atoi(word.c_str());
    // out is written only on success, so a caller's default survives a refused word.
    if (n < lo || n > hi) return false;
    out = n;
    return true;
}

} // namespace pictures

int main(int argc, char** argv) {
    const Args words(argv + 1, argv + argc);
    const char* env = std::getenv("MT_GAME_DIR");
    // A variable that is set but empty counts as unset. The MT_GAME_DIR outside the quotes is a
    // macro holding the build's folder.
    std::string gamedir = env && *env ? env : MT_GAME_DIR;
    size_t at = 0;
    // Options are read only before the picture's name; the first word without a leading dash ends
    // the loop, and later words go to the picture untouched. When --game is repeated, the last one
    // wins.
    for (; at < words.size() && words[at].rfind("-", 0) == 0; ++at) {
        if (words[at] == "--help" || words[at] == "-h") {
            help();
            return 0;
        }
        if (words[at] != "--game") return wrong("no option", words[at]);
        if (at + 1 == words.size()) return wrong("no folder after", words[at]);
        // This steps onto the folder and the loop's own ++at steps past it, which is why the line
        // above first makes sure a word follows.
        gamedir = words[++at];
    }
    if (at == words.size()) return wrong();
    const Picture* picture = nullptr;
    for (const Picture& p : all)
        if (words[at] == p.name) picture = &p;
    if (!picture) return wrong("no picture", words[at]);
    // For "--game g controls a.png 2", at is 2, so own is {"a.png", "2"} and n is 2, within the 1
    // to 2 that controls takes.
    Args own(words.begin() + long(at) + 1, words.end());
    const int n = int(own.size());
    if (n < picture->least || (picture->most != any && n > picture->most)) {
        std::fprintf(stderr, "usage: pictures [--game DIR] %s %s\n", picture->name, picture->words);
        return 2;
    }
    // Made whole before the move into the game folder.
    own[0] = std::filesystem::absolute(own[0]).string();
    Stage stage(gamedir, picture->name);
    if (!stage.open(picture->needs)) return 1;
    return picture->draw(stage, own);
}
