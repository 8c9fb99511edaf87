// The gallery program started as a process, headless, on game data the authoring tool makes for
// the suite: a scripted tour (tour.txt) clicks every control over more than 300 frames and must
// end with 0, and its pictures must show what each step changes, and only that.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/mkdata_game.h"
#include "support/png_file.h"

namespace {

using mt_test::readfile;

std::string tempdir(const char* name) {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/" + name + "-XXXXXX";
    return mkdtemp(tmpl.data()) ? tmpl : std::string();
}

// A picture as the program's PNG writer makes it; empty for anything else.
using picture = mt_test::RgbPicture;
using mt_test::readpng;

struct box {
    int left, top, right, bottom; // right and bottom excluded
};

int differing(const picture& a, const picture& b, box r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += a.at(x, y) != b.at(x, y);
    return n;
}

int notblack(const picture& p, box r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += p.at(x, y) != 0;
    return n;
}

// Pixels near a colour of the palette (the 16-bit display rounds it).
int near(const picture& p, box r, uint32_t colour) {
    const auto close = [](uint32_t a, uint32_t b, int shift) {
        return std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) <= 12;
    };
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const uint32_t c = p.at(x, y);
            n += close(c, colour, 16) && close(c, colour, 8) && close(c, colour, 0);
        }
    return n;
}

// Where the steps show, on the 800 x 600 screen.
constexpr box messagebox{100, 275, 701, 376};
constexpr box slidingwindow{536, 416, 784, 552};
constexpr box binddialog{196, 240, 612, 368};
constexpr box statusline{16, 568, 664, 584};
constexpr box soundbox{560, 96, 584, 120};
constexpr box progressbar{33, 289, 320, 312};
constexpr box hslider{32, 244, 322, 268};
constexpr box vslider{348, 240, 372, 386};
constexpr box hscroll{440, 246, 706, 264};
constexpr box vscroll{750, 258, 770, 370};
constexpr box listbox{32, 440, 257, 545};
constexpr box iconlist{273, 441, 370, 544}; // inside its edge, left of its scroll bar
constexpr box textbox{408, 464, 513, 481};
constexpr uint32_t accent = 0xF5B942, panellight = 0x4A5FA0;

} // namespace

class Gallery : public ::testing::Test {
protected:
    // The game data without music (the gallery plays none), shared by the suites that read it.
    static void SetUpTestSuite() {
        const mt_test::SharedData& made = mt_test::mkdata_game_without_music();
        ASSERT_FALSE(made.folder.empty()) << made.error;
        game() = made.folder + "/game";
    }
    static std::string& game() {
        static std::string d;
        return d;
    }

    void SetUp() override {
        dir = tempdir("mt-gallery");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Runs the program on the game folder with the script; the exit code, stderr in err.
    int run(const std::string& script, const std::string& gamedir) {
        const std::string cmd = "cd " + dir + " && MARBLETIDE_PLATFORM=headless MARBLETIDE_SCRIPT=" + script +
                                " MARBLETIDE_SETTINGS=" + dir + "/settings MARBLETIDE_DRIVE_C=" + dir +
                                " MT_GAME_DIR=" + gamedir + " " + MT_BINARY_DIR + "/bin/gui_gallery 2> " + dir +
                                "/err.txt > " + dir + "/out.txt";
        const int st = std::system(cmd.c_str());
        err = readfile(dir + "/err.txt");
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    picture shot(const char* name) { return readpng(dir + "/" + name); }

    std::string dir, err;
};

TEST_F(Gallery, ATourClicksEveryControlAndEachPictureShowsWhatTheClickChanged) {
    std::filesystem::copy_file(std::string(MT_SOURCE_DIR) + "/tests/tools/gallery/tour.txt", dir + "/tour.txt");
    ASSERT_EQ(run("tour.txt", game()), 0) << err;

    const char* const names[] = {"01-start.png",    "02-message.png",       "03-answered.png", "04-sliding.png",
                                 "05-slid-out.png", "06-slid-in.png",       "07-bind.png",     "08-bound.png",
                                 "09-kept.png",     "10-mouse-ignored.png", "11-used.png",     "12-tooltip.png",
                                 "13-typed.png"};
    std::vector<picture> p;
    for (const char* n : names) {
        p.push_back(shot(n));
        ASSERT_EQ(p.back().width, 800) << n;
        ASSERT_EQ(p.back().height, 600) << n;
    }
    const picture &start = p[0], &message = p[1], &answered = p[2], &sliding = p[3], &slidout = p[4], &slidin = p[5],
                  &bind = p[6], &bound = p[7], &kept = p[8], &mouse = p[9], &used = p[10], &tooltip = p[11],
                  &typed = p[12];

    // Each window covers its place while it is up, and leaves it as it was.
    struct Step {
        const char* what;
        const picture& up;
        const picture& after;
        box where;
    };
    const Step steps[] = {
        {"the message box", message, answered, messagebox},
        {"the sliding window", slidout, slidin, slidingwindow},
        {"the key-binding dialog, a key", bind, bound, binddialog},
        {"the key-binding dialog, Escape", bind, kept, binddialog},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_GT(differing(start, s.up, s.where), (s.where.right - s.where.left) * (s.where.bottom - s.where.top) / 4);
        EXPECT_EQ(differing(start, s.after, s.where), 0);
    }
    // A mouse button binds nothing: the dialog still waits as it was.
    EXPECT_EQ(differing(bind, mouse, binddialog), 0);
    // Part of the way out, it has left its place and shows somewhere else.
    EXPECT_GT(differing(start, sliding, slidingwindow), 0);
    EXPECT_GT(differing(slidout, sliding, {0, 60, 800, 560}), 5000);

    // The line at the bottom says something new after each step.
    const picture* said[] = {&start, &message, &answered, &slidout, &slidin, &bind, &bound, &kept, &mouse, &used};
    for (size_t i = 1; i < std::size(said); ++i)
        EXPECT_GT(differing(*said[i - 1], *said[i], statusline), 0) << "before " << i;

    // Sound ticked (Music ticked and unticked), the sliders and scroll bars moved, the bar filled
    // part of the way.
    EXPECT_EQ(near(start, soundbox, accent), 0);
    EXPECT_GT(near(used, soundbox, accent), 10);
    EXPECT_EQ(differing(start, used, {560, 128, 584, 152}), 0);
    for (box b : {hslider, vslider, hscroll, vscroll}) EXPECT_GT(differing(start, used, b), 0);
    const int filled = near(used, {34, 290, 319, 291}, panellight);
    EXPECT_GT(filled, 40);
    EXPECT_LT(filled, 250);
    EXPECT_EQ(near(start, progressbar, panellight), 0);

    // The icon list shows the skin's balls from the start; the list box and the icon list were
    // scrolled and chose something else.
    EXPECT_GT(notblack(start, iconlist), 2000);
    for (box b : {listbox, iconlist}) EXPECT_GT(differing(start, used, b), 500);

    // The typed name shows in the text box, and the line at the bottom says it.
    EXPECT_EQ(differing(start, tooltip, textbox), 0);
    EXPECT_GT(differing(tooltip, typed, textbox), 20);
    EXPECT_GT(differing(tooltip, typed, statusline), 0);

    // The tooltip is a box beside the pointer.
    EXPECT_GT(differing(used, tooltip, {412, 152, 620, 176}), 500);
}

TEST_F(Gallery, WithoutItsGameDataItSaysSoAndFails) {
    std::ofstream(dir + "/quit.txt") << "quit\n";
    EXPECT_NE(run("quit.txt", dir), 0);
    EXPECT_NE(err.find("title.brx"), std::string::npos) << err;
}
