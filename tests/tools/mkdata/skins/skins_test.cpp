// The shipped skins: drawn in full, read back as the game reads them, refused when damaged,
// laid out so that no window leaves the screen or covers another, different from each other,
// and drawn by teams side by side.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/fio/fio_reskey.h"
#include "engine/fio/fio_resnode.h"
#include "engine/spr/spr_manager.h"
#include "engine/uti/uti_byteblob.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "engine/vga/vga_surface.h"
#include "game/game_engine.h"
#include "gui/gui_fancywindow.h"
#include "game/game_grid.h"
#include "game/game_gridpainter.h"
#include "game/game_gridstate.h"
#include "game/game_player.h"
#include "game/game_team.h"
#include "game/game_teamlist.h"
#include "platform/video/video_system.h"
#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/skins/skin_layout.h"
#include "tools/mkdata/skins/skins.h"
#include "tools/mkdata/theme/colorsets.h"
#include "tools/mkdata/theme/windowstyles.h"

namespace {

// Drops log messages while a skin test runs; the damaged skins are expected to cause some.
void quiet(const char*) {}

// Every shipped skin drawn once for the suite, with tones for the voices.
const std::vector<DrawnSkin>& drawn() {
    // Made at the first call and kept for the rest of the run, since drawing the skins is slow.
    // The order is that of shipped_skins(), so the same index finds a skin in both. Tests get it
    // as const and damage copies.
    static const std::vector<DrawnSkin> skins = [] {
        std::vector<DrawnSkin> out;
        for (const ShippedSkin& s : shipped_skins()) out.push_back(draw_skin(s, mkaudio::VoiceSource::tones));
        return out;
    }();
    return skins;
}

// The archive with one entry's bytes replaced (null: the entry left out).
mtools::ArchiveWriter edited(const mtools::ArchiveWriter& a, const std::string& name, const mtools::Bytes* bytes) {
    mtools::ArchiveWriter out;
    // The other entries keep their order and bytes. A name that is not in the archive gives an
    // unchanged copy without any complaint, so callers have to be sure of the name.
    for (size_t i = 0; i < a.count(); ++i) {
        if (a.name(i) != name)
            out.add(a.name(i), a.data(i));
        else if (bytes)
            out.add(a.name(i), *bytes);
    }
    return out;
}

// The archive with its tree changed by a function.
mtools::ArchiveWriter withtree(const DrawnSkin& s, const std::function<void(fio_resnode&)>& change) {
    uti_byteblob blob;
    blob.writebytes(s.tree.data(), int(s.tree.size()));
    // Writing leaves the position at the end; without going back to the start, load would have
    // nothing to read.
    blob.seek(0, 0);
    fio_resnode root;
    EXPECT_EQ(root.load(blob, false), 0);
    // The change is made to a tree loaded afresh from the bytes, so the shared skin stays as it
    // was for the next case.
    change(root);
    // The tree is stored in the archive as the entry skinedit.tmp, so its new bytes replace that
    // entry and nothing else.
    const mtools::Bytes bytes = tree_bytes(root);
    return edited(s.archive, "skinedit.tmp", &bytes);
}

// Looks up one value in a skin's tree, by a path whose parts are separated by backslashes. A path
// that is missing, or that ends at a node and not at a key, gives an empty string.
std::string entryof(const DrawnSkin& s, const char* path) {
    uti_byteblob blob;
    blob.writebytes(s.tree.data(), int(s.tree.size()));
    blob.seek(0, 0);
    fio_resnode root;
    root.load(blob, false);
    fio_resitem* k = root.findpath(path);
    // The value is copied into the returned string before root is destroyed, so the caller keeps
    // nothing that points into the tree.
    return k && !k->isnode() ? static_cast<fio_reskey*>(k)->getvalue().c_str() : "";
}

// True when at least one of the problems contains the text, wherever it stands in the line.
bool mentions(const std::vector<std::string>& problems, const std::string& what) {
    for (const std::string& p : problems)
        if (p.find(what) != std::string::npos) return true;
    return false;
}

// Runs each test in a temporary folder of its own, with the default font made there, because
// skin_problems needs a font to measure headings and names.
class ShippedSkins : public ::testing::Test {
protected:
    void SetUp() override {
        uti_setloghook(&quiet);
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/mt-skins-XXXXXX";
        dir_ = mkdtemp(tmpl.data());
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        // The default font the score window's headings are measured in.
        MkContext ctx;
        ctx.outdir = dir_;
        make_fonts(ctx);
        // A fatal failure in SetUp keeps the test body from running, but TearDown still runs and
        // clears the folder away.
        ASSERT_EQ(ctx.errors, 0);
        font_ = ctx.out("system.fnt");
    }
    void TearDown() override {
        mk_releasedisplay();
        // Step out of the folder before it is deleted, as it is the working directory until here.
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
        uti_setloghook(nullptr);
    }
    std::string dir_;
    std::string font_;
    std::filesystem::path old_;
};

TEST_F(ShippedSkins, BothReadBackWithEveryPathTheGameReads) {
    for (size_t i = 0; i < shipped_skins().size(); ++i) {
        const ShippedSkin& shipped = shipped_skins()[i];
        // Saved under the shipped name in the temporary folder, then read from disk by
        // skin_problems, so the check does not lean on the copy in memory.
        ASSERT_TRUE(drawn()[i].archive.save(shipped.file));
        const std::vector<std::string> problems = skin_problems(shipped.file, font_);
        // Each problem becomes a failure of its own, so one run shows them all.
        for (const std::string& p : problems) ADD_FAILURE() << shipped.file << ": " << p;
        EXPECT_EQ(entryof(drawn()[i], "General Info\\Skin Name"), shipped.name);
    }
}

// Each case damages one thing in a copy of the first skin and names a piece of the complaint that
// must follow. Other complaints may come with it.
TEST_F(ShippedSkins, ASkinWithAPartMissingOrDamagedIsRefused) {
    const DrawnSkin& skin = drawn()[0];
    const mtools::Bytes junk(64, 0x5A);
    // Entry names are taken from the skin's own tree, so the cases still hit the right entry if
    // the files in the archive are renamed.
    const std::string pack = entryof(skin, "Window Resources\\Main Window\\WindowPack");
    const std::string sound = entryof(skin, "Sound Effects\\Voice: Paused");
    const std::string ball = entryof(skin, "Ball Resources\\Ball 4\\Normal Sprite");
    // An empty name would match no entry, and edited would then return a skin without damage.
    ASSERT_FALSE(pack.empty());
    ASSERT_FALSE(sound.empty());
    // The score window's style with a light fill under its selected row.
    const std::string scores = entryof(skin, "Window Resources\\Score Window\\WindowPack");
    ASSERT_FALSE(scores.empty());
    // Starts from the proper colours of a selected row and changes just the body behind the text,
    // so the contrast is the one thing wrong with this style.
    gui_colorset light = theme::colour_set(theme::SkinStyle::glossy, theme::Fill::selection);
    light.set(GUI_COLOR_BODY, theme::accent.word());
    mtools::StyleWriter lightstyle = theme::window_style(theme::WindowLook::panel, skin_frame_border);
    // The style keeps the panel look and the frame border of the skins, so it still loads as a
    // window style and fails on its colours alone.
    lightstyle.set_property(gui_fancywindow::colorsproperty, theme::colour_property(light));
    const mtools::Bytes lightscores = lightstyle.pack().bytes();
    const struct {
        const char* what;
        mtools::ArchiveWriter archive;
        const char* mentioned;
    } cases[] = {
        {"a pack left out", edited(skin.archive, pack, nullptr), "Main Window"},
        {"a pack of junk", edited(skin.archive, pack, &junk), "Main Window"},
        {"a sound of junk", edited(skin.archive, sound, &junk), "Voice: Paused"},
        {"a ball of junk", edited(skin.archive, ball, &junk), "Ball 4"},
        {"a key left out",
         withtree(skin,
                  [](fio_resnode& r) {
                      // findpath returns the general item type. The casts here are unchecked and
                      // rely on the path leading to a node, or in the cases below to a key.
                      auto* n = static_cast<fio_resnode*>(r.findpath("Misc. Resources"));
                      n->removechild(n->findchild("Sparkle"));
                  }),
         "Sparkle"},
        {"a window moved onto another",
         withtree(skin,
                  [](fio_resnode& r) {
                      // Moves the right edge alone, which stretches the first grid across its
                      // neighbour.
                      static_cast<fio_reskey*>(r.findpath("Window Positions\\2-team\\Grid 1\\X2"))->setvalue("6000");
                  }),
         "overlaps"},
        {"a window moved off the screen",
         withtree(skin,
                  [](fio_resnode& r) {
                      static_cast<fio_reskey*>(r.findpath("Window Positions\\Adventure\\Stats\\Y2"))->setvalue("9990");
                  }),
         "leaves"},
        {"a score window too narrow for its headings",
         withtree(skin,
                  [](fio_resnode& r) {
                      // X1 is the left edge, so raising it while X2 stays makes the window
                      // narrower. The three cases with this key go through different limits: 7120
                      // squeezes the player column, 7300 also cuts the default name, and 7600
                      // leaves too little for the heading.
                      static_cast<fio_reskey*>(r.findpath("Window Positions\\1-team\\Scores\\X1"))->setvalue("7600");
                  }),
         "1-team: the score window's heading \"Player\" needs"},
        {"a score window whose rows cut the default name",
         withtree(skin,
                  [](fio_resnode& r) {
                      static_cast<fio_reskey*>(r.findpath("Window Positions\\1-team\\Scores\\X1"))->setvalue("7300");
                  }),
         "1-team: the score window cuts the name \"New Player\""},
        {"a score window that narrows its player column below what the window asks for",
         withtree(skin,
                  [](fio_resnode& r) {
                      static_cast<fio_reskey*>(r.findpath("Window Positions\\1-team\\Scores\\X1"))->setvalue("7120");
                  }),
         "1-team: the score window's player column has"},
        {"a shop too low for the options of a purchase",
         withtree(skin,
                  [](fio_resnode& r) {
                      // Lowers the top edge while the bottom stays, so the window loses height.
                      static_cast<fio_reskey*>(r.findpath("Window Positions\\2-team\\Powerup 1\\Y1"))->setvalue("8300");
                  }),
         "2-team: the Bomb options page puts"},
        {"a score window whose selected row does not read", edited(skin.archive, scores, &lightscores),
         "text on the score window's selected row reads at"},
        {"a layout without its scores",
         withtree(skin,
                  [](fio_resnode& r) {
                      auto* n = static_cast<fio_resnode*>(r.findpath("Window Positions\\4-team"));
                      n->removechild(n->findchild("Scores"));
                  }),
         "Scores has no rectangle"},
    };
    for (const auto& c : cases) {
        // The same file is written over in each round, so the check must follow its own save.
        ASSERT_TRUE(c.archive.save("damaged.skn"));
        const std::vector<std::string> problems = skin_problems("damaged.skn", font_);
        // All problems are searched, but the failure message shows the first one. The test for an
        // empty list keeps problems[0] from being read when there is none.
        EXPECT_TRUE(mentions(problems, c.mentioned)) << c.what << ": " << (problems.empty() ? "" : problems[0]);
    }
}

TEST_F(ShippedSkins, EveryLayoutKeepsItsWindowsOnTheScreenAndApart) {
    ASSERT_EQ(skin_layouts().size(), 5u);
    for (const SkinLayout& t : skin_layouts()) {
        // The two larger sizes are tried with and without a band of 64, the smallest without.
        // Rounding to pixels differs between sizes, so a layout that fits at one could still touch
        // or overlap at another.
        const struct {
            int w, h, band;
        } screens[] = {{800, 600, 0}, {800, 600, 64}, {1024, 768, 0}, {1024, 768, 64}, {640, 480, 0}};
        for (const auto& s : screens)
            for (const std::string& p : skin_layout_problems(t, s.w, s.h, s.band)) ADD_FAILURE() << p;
    }
    // A made-up layout to show that the checks do find faults. A and B share the area from 4000 to
    // 5000 across and 1000 to 3000 down. A begins at 0, 0 and C reaches 10000, and both count as
    // leaving the screen. C is clear of the other two, so it must not be reported as overlapping.
    SkinLayout bad{"bad", {{"A", 0, 0, 5000, 5000}, {"B", 4000, 1000, 6000, 3000}, {"C", 9000, 9000, 10000, 9999}}};
    const std::vector<std::string> problems = skin_layout_problems(bad, 800, 600, 0);
    EXPECT_TRUE(mentions(problems, "bad\\A leaves"));
    EXPECT_TRUE(mentions(problems, "bad\\A overlaps B"));
    EXPECT_TRUE(mentions(problems, "bad\\C leaves"));
    EXPECT_FALSE(mentions(problems, "C overlaps"));
}

TEST_F(ShippedSkins, TheTwoSkinsDifferInEveryPicture) {
    const DrawnSkin& a = drawn()[0];
    const DrawnSkin& b = drawn()[1];
    int compared = 0;
    // Entries are paired by name, whatever their place in each archive. The tree is left out
    // because it is no picture.
    for (size_t i = 0; i < a.archive.count(); ++i)
        for (size_t j = 0; j < b.archive.count(); ++j)
            if (a.archive.name(i) == b.archive.name(j) && a.archive.name(i) != "skinedit.tmp") {
                EXPECT_NE(a.archive.data(i), b.archive.data(j)) << a.archive.name(i);
                ++compared;
            }
    // Without this count the test would pass if the two skins had no names in common and nothing
    // had been compared.
    EXPECT_GT(compared, 100); // pictures, packs and sounds
}

// Two teams' grids side by side, each drawn as it would be alone.
class SkinsOnScreen : public ShippedSkins {
protected:
    static constexpr int w = 640, h = 480;
    // The base class must go first: it makes the temporary folder current, and the skins are saved
    // there under bare names.
    void SetUp() override {
        ShippedSkins::SetUp();
        for (size_t i = 0; i < shipped_skins().size(); ++i)
            ASSERT_TRUE(drawn()[i].archive.save(shipped_skins()[i].file));
    }
    // The grids of one game, one a skin, each in its own place; the pixels of the screen.
    std::vector<uint32_t> play(const std::vector<std::string>& skins, const std::vector<uti_rect>& places) {
        // Each call starts with a fresh headless screen, so nothing drawn by an earlier call can
        // show in the result.
        plat::video().reset(plat::Backend::headless);
        vga_manager vga(w, h, 16, 0, nullptr);
        spr_manager sprites(&vga, nullptr, "", 0);
        // The shared engine now points at two locals of this function, which is why it is reset
        // before they are destroyed.
        game_getengine().vga = &vga;
        game_getengine().spr = &sprites;
        std::vector<uint32_t> pixels;
        {
            // The inner block ends the life of the game and its painters while the display, the
            // sprites and the engine's pointers to them are still valid.
            game_teamlist list;
            std::vector<std::unique_ptr<game_gridpainter>> painters;
            for (size_t i = 0; i < skins.size(); ++i) {
                game_team* team = list.addteam();
                EXPECT_EQ(team->loadskin(skins[i].c_str()), 0);
                game_grid* grid = team->addgrid();
                // The size is set before the painter is made and the skin applied, so both work
                // with a board of 6 x 8.
                grid->rules.width = 6;
                grid->rules.height = 8;
                painters.push_back(std::make_unique<game_gridpainter>(*grid, &vga, &sprites));
                grid->addplayer(std::make_unique<game_player>());
            }
            // One flat colour over the whole screen. The grids capture it as their background, and
            // the test later recognises uncovered pixels by it.
            vga.getbackbuffer()->solidrect(0, 0, w - 1, h - 1, 0x00603020, nullptr);
            for (size_t i = 0; i < skins.size(); ++i) {
                game_team* team = list.getteam(int(i));
                EXPECT_EQ(team->applyskintogrids(), 0);
                game_grid& grid = *team->getgrid(0);
                // Fills the lower four rows with kinds 1 to 7, shifted from row to row so that
                // neighbours differ. At column 0, row 4 it is 1 + 8 % 7 = 2, and at column 1 it is
                // 1 + 9 % 7 = 3.
                for (int r = 4; r < 8; ++r)
                    for (int c = 0; c < 6; ++c) grid.getcell(c, r)->kind = 1 + (c + 2 * r) % 7;
                // One cell gets a kind outside 1 to 7, so the picture covers more than the plain
                // run of kinds.
                grid.getcell(2, 4)->kind = 100;
                grid.state = game_gridstate_playing;
                // The order matters: the painter needs its place before it can capture what lies
                // there, and it must capture before it draws, or its own balls would become part
                // of the background.
                painters[i]->setrect(places[i]);
                EXPECT_EQ(painters[i]->capturebackground(), 0);
                painters[i]->repaint();
                painters[i]->draw();
            }
            // Row by row from the top left, so pixel x, y is at y * w + x, which region relies on.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) pixels.push_back(vga.getbackbuffer()->getsurface()->pixel(x, y));
            // The painters were made with references to grids that belong to the teams in the
            // list, so they go first.
            painters.clear();
            list.clear();
        }
        // Drops the pointers to vga and sprites before both are destroyed on return.
        game_getengine() = game_engine();
        return pixels;
    }
    // Cuts a rectangle out of the screen's pixels. Right and bottom are not included, so 40 to 232
    // gives 192 columns, six cells of 32.
    static std::vector<uint32_t> region(const std::vector<uint32_t>& px, const uti_rect& r) {
        std::vector<uint32_t> out;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) out.push_back(px[size_t(y) * w + size_t(x)]);
        return out;
    }
};

TEST_F(SkinsOnScreen, TeamsOfOneSkinAndOfTwoDrawTheirGridsSideBySide) {
    const uti_rect left(40, 40, 232, 296), right(360, 40, 552, 296); // 6 x 8 cells of 32
    const std::vector<uint32_t> both = play({"default.skn", "paper.skn"}, {left, right});
    const std::vector<uint32_t> glossy = play({"default.skn"}, {left});
    // Drawn alone but in the right-hand place, so it can be compared pixel by pixel with the same
    // area of the shared screen.
    const std::vector<uint32_t> paper = play({"paper.skn"}, {right});
    const std::vector<uint32_t> same = play({"default.skn", "default.skn"}, {left, right});
    // Each grid shows as it does alone, whatever the other team's skin.
    EXPECT_EQ(region(both, left), region(glossy, left));
    EXPECT_EQ(region(both, right), region(paper, right));
    // The two areas are equal in size, so with one skin and one board they must match although
    // they lie in different places.
    EXPECT_EQ(region(same, left), region(same, right));
    // The skins draw the same board differently, and the balls cover the board's lower half.
    EXPECT_NE(region(both, left), region(both, right));
    // Starts four cells down, at 40 + 4 * 32 = 168, where the filled rows begin.
    const uti_rect lower(left.left, left.top + 4 * 32, left.right, left.bottom);
    int background = 0;
    // The first pixel of the screen lies outside both grids and so still has the fill colour; each
    // match counts as one uncovered pixel. The area is 192 x 128 = 24576 pixels, so fewer than
    // 8192 may show the background.
    for (uint32_t p : region(both, lower)) background += p == both[0];
    EXPECT_LT(background, (lower.right - lower.left) * (lower.bottom - lower.top) / 3);
}

} // namespace
