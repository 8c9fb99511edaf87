// Window styles drawn by the theme: pieces that tile without seams and keep clear of the colour
// keys, the title archive's styles read back by the window system, and screens naming them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/fio/fio_file.h"
#include "engine/uti/uti_log.h"
#include "gui/gui_fancywindow.h"
#include "gui/gui_module.h"
#include "engine/spr/spr_manager.h"
#include "tools/mkdata/layout.h"
#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/screens.h"
#include "tools/mkdata/styles.h"
#include "tools/mkdata/theme/palette.h"
#include "tools/mkdata/theme/windowstyles.h"

namespace {

// Log hook for the fixture: SetUp installs it to keep messages out of the test output, and
// TearDown puts back null.
void stylesquiet(const char*) {}

// What a colour word becomes on 16-bit surfaces.
uint32_t as565(uint32_t c) { return (c & 0xFF) >> 3 << 11 | (c >> 8 & 0xFF) >> 2 << 5 | (c >> 16 & 0xFF) >> 3; }
// The low byte of the colour word lands in the top bits, as in as565, but the middle byte loses
// one bit more. The two can disagree: 0x070707 gives 0x0020 in as565 and 0 here, so the tests
// check both.
uint32_t as555(uint32_t c) { return (c & 0xFF) >> 3 << 10 | (c >> 8 & 0xFF) >> 3 << 5 | (c >> 16 & 0xFF) >> 3; }

// Null means the style has no picture for the piece, or a picture without frames. The frame
// belongs to the writer's picture, so the callers keep the writer in a local for as long as they
// read pixels.
const mtools::SpriteFrame* pieceframe(const mtools::StyleWriter& w, int piece) {
    const mtools::SpriteWriter* s = w.picture(w.painted(piece).file);
    return s && s->count() ? &s->frame(0) : nullptr;
}

// Gives each test a temporary folder that is both the data and output folder and the current
// directory, so plain names such as "title.brx" resolve there.
class WindowStyles : public ::testing::Test {
protected:
    void SetUp() override {
        uti_setloghook(&stylesquiet);
        const char* base = std::getenv("TMPDIR");
        // mkdtemp replaces the X's in place, so the template has to be a writable string. An unset
        // or empty TMPDIR falls back to /tmp.
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/mt-styles-XXXXXX";
        dir_ = mkdtemp(tmpl.data());
        // Remembered before the move: TearDown needs it to step out of the temporary folder before
        // deleting it.
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        ctx.datadir = dir_;
        ctx.outdir = dir_;
        display = mk_display(ctx);
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override {
        mk_releasedisplay();
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
        uti_setloghook(nullptr);
    }
    // The title archive with its styles and the packs given.
    void writetitle(const std::vector<std::pair<std::string, mtools::ArchiveWriter>>& packs = {}) {
        mtools::ArchiveWriter title;
        styles = std::make_unique<StyleBuild>(ctx);
        styles->add(title);
        for (const auto& [name, pack] : packs) title.add_archive(name, pack);
        ASSERT_TRUE(title.save("title.brx"));
    }

    MkContext ctx;
    // Obtained from mk_display and given back through mk_releasedisplay, never deleted here.
    vga_manager* display = nullptr;
    // Null until writetitle has run; kept after the save so that a test can call verify on the
    // same build.
    std::unique_ptr<StyleBuild> styles;

private:
    std::string dir_;
    std::filesystem::path old_;
};

} // namespace

TEST_F(WindowStyles, EveryLookAtEverySizeTilesWithoutSeamsAndKeepsClearOfTheKeys) {
    const uint32_t snapshotkey = gui_fancywindow::snapshotkey;
    for (theme::WindowLook look :
         {theme::WindowLook::dialog, theme::WindowLook::message, theme::WindowLook::panel, theme::WindowLook::well})
        for (int border : {4, 6, 8, 12, 16}) {
            SCOPED_TRACE("look " + std::to_string(int(look)) + " border " + std::to_string(border));
            const mtools::StyleWriter w = theme::window_style(look, border);
            // Relies on the piece numbers running without gaps from the body to the right edge.
            for (int piece = GUI_PIECE_BODY; piece <= GUI_PIECE_RIGHT; ++piece) {
                const mtools::SpriteFrame* f = pieceframe(w, piece);
                ASSERT_NE(f, nullptr) << "piece " << piece;
                EXPECT_EQ(w.painted(piece).width, f->width);
                EXPECT_EQ(w.painted(piece).height, f->height);
                for (uint32_t p : f->pixels) {
                    if (p == 0) continue; // the key: transparent
                    // The pixel is opaque in 32 bits but may still collapse into the key: 0x000007
                    // loses its three low bits and becomes 0 in both formats.
                    EXPECT_NE(as565(p), 0u);
                    EXPECT_NE(as555(p), 0u);
                    // Compared after the reduction, since colours that differ in 32 bits can share
                    // one 16-bit value.
                    EXPECT_NE(as565(p), as565(snapshotkey)) << std::hex << p;
                    EXPECT_NE(as555(p), as555(snapshotkey)) << std::hex << p;
                }
            }
            for (int piece : {GUI_PIECE_TOPLEFT, GUI_PIECE_BOTTOMLEFT, GUI_PIECE_TOPRIGHT, GUI_PIECE_BOTTOMRIGHT}) {
                // Safe to dereference because a missing picture has already ended the test in the
                // loop over the pieces.
                const mtools::SpriteFrame& f = *pieceframe(w, piece);
                EXPECT_EQ(f.width, border);
                EXPECT_EQ(f.height, border);
                EXPECT_EQ(w.painted(piece).mode, GUI_IMAGE_PLAIN);
            }
            // The outermost corner pixel is cut away by the rounding.
            EXPECT_EQ(pieceframe(w, GUI_PIECE_TOPLEFT)->at(0, 0), 0u);
            EXPECT_EQ(pieceframe(w, GUI_PIECE_BOTTOMRIGHT)->at(border - 1, border - 1), 0u);
            // Edges keep one profile along their length, so tiles meet without a seam.
            for (int piece : {GUI_PIECE_TOP, GUI_PIECE_BOTTOM}) {
                const mtools::SpriteFrame& f = *pieceframe(w, piece);
                EXPECT_EQ(f.height, border);
                EXPECT_EQ(w.painted(piece).mode, GUI_IMAGE_TILE);
                // Colours may change from row to row across the border, but within a row each
                // pixel must equal the first.
                for (int y = 0; y < f.height; ++y)
                    for (int x = 1; x < f.width; ++x)
                        ASSERT_EQ(f.at(x, y), f.at(0, y)) << piece << ": " << x << "," << y;
            }
            for (int piece : {GUI_PIECE_LEFT, GUI_PIECE_RIGHT}) {
                const mtools::SpriteFrame& f = *pieceframe(w, piece);
                EXPECT_EQ(f.width, border);
                // The same rule turned on its side: each column must hold its topmost colour all
                // the way down.
                for (int y = 1; y < f.height; ++y)
                    for (int x = 0; x < f.width; ++x)
                        ASSERT_EQ(f.at(x, y), f.at(x, 0)) << piece << ": " << x << "," << y;
            }
            // A stretched body leaves out its last column: it repeats the one before.
            const mtools::SpriteFrame& body = *pieceframe(w, GUI_PIECE_BODY);
            EXPECT_EQ(w.painted(GUI_PIECE_BODY).mode, GUI_IMAGE_STRETCH);
            for (int y = 0; y < body.height; ++y) EXPECT_EQ(body.at(body.width - 1, y), body.at(body.width - 2, y));
            // The face the edges end in is the body's (a narrow top border ends in the band's line).
            if (border >= 6) {
                // Row border - 1 is the innermost row of the top edge, the one that touches the
                // body.
                EXPECT_EQ(pieceframe(w, GUI_PIECE_TOP)->at(0, border - 1), body.at(0, 0));
            }
            EXPECT_EQ(pieceframe(w, GUI_PIECE_LEFT)->at(border - 1, 0), body.at(0, 0));
        }
}

TEST_F(WindowStyles, TheDesktopIsAGradientBodyWithoutAFrame) {
    const mtools::StyleWriter w = theme::window_style(theme::WindowLook::desktop, 8);
    // The body is left out of this loop, as it is the one piece the desktop has.
    for (int piece = GUI_PIECE_TOPLEFT; piece < gui_fancywindow::stylepieces; ++piece)
        EXPECT_EQ(pieceframe(w, piece), nullptr) << piece;
    const mtools::SpriteFrame& body = *pieceframe(w, GUI_PIECE_BODY);
    EXPECT_EQ(body.width, 2);
    EXPECT_EQ(body.at(0, 0), theme::background_top.word());
    EXPECT_EQ(body.at(0, body.height - 1), theme::background_bottom.word());
    for (int y = 1; y < body.height; ++y) {
        // Darkest at the top, one step at a time.
        for (int shift : {0, 8, 16}) {
            // Signed values, so that a channel growing darker gives a negative difference instead
            // of wrapping to a huge one. With steps of at most 1, a channel that climbs by 40
            // needs at least 41 rows.
            const int a = int(body.at(0, y - 1) >> shift & 0xFF), b = int(body.at(0, y) >> shift & 0xFF);
            EXPECT_GE(b, a);
            EXPECT_LE(b - a, 1);
        }
    }
}

TEST_F(WindowStyles, TheTitleStylesReadBackIntoFancyWindowsWithTheirFrames) {
    writetitle();
    // Problems are counted in ctx.errors, which is why the count is checked right after.
    styles->verify("title.brx");
    EXPECT_EQ(ctx.errors, 0);
    spr_manager sprites(display, nullptr, "", 0);
    gui_module module(&sprites, nullptr, nullptr);
    for (const TitleStyle& s : title_styles()) {
        fio_file pack((std::string("title.brx|") + s.name).c_str());
        gui_fancywindow w;
        ASSERT_EQ(w.loadstyle(&pack), 0) << s.name;
        EXPECT_EQ(w.getframeborders().left, s.border) << s.name;
        // With a border of 8 the right margin must read back as 24.
        EXPECT_EQ(w.getmarginright(), 3 * s.border) << s.name;
        EXPECT_FALSE(w.getimages().image(GUI_PIECE_BODY).getsprite() == nullptr);
    }
    EXPECT_NE(find_title_style("desktop.win"), nullptr);
    EXPECT_EQ(find_title_style("nothing.win"), nullptr);
}

TEST_F(WindowStyles, ALayoutOfAFancyWindowNamesASharedStyleAndKeepsItsFrameOnTheScreen) {
    // Serves twice: as the good layout, and as the base from which each failing case below changes
    // one line.
    const char* text = R"([window]
type = fancywindow
id = IDD_DIALOG
style = dialog.win
rect = 208, 160, 576, 416

[control IDC_PANEL]
type = fancywindow
style = panel.win
rect = 16, 16, 160, 96

[control IDC_OK]
type = button
rect = 256, 216, 352, 240
text = OK
)";
    Layout layout;
    std::string error;
    ASSERT_TRUE(parse_layout(text, "dialog.layout", layout, error)) << error;
    ScreenWorkshop shop(display, "");
    fio_archivenames names;
    std::unique_ptr<gui_window> tree = shop.build(layout, names, error);
    ASSERT_NE(tree, nullptr) << error;
    // The cast holds because the layout's [window] section asks for a fancywindow.
    auto& root = static_cast<gui_fancywindow&>(*tree);
    EXPECT_EQ(root.getstylefilename(), "~\\dialog.win");
    EXPECT_EQ(root.getmarginleft(), 8);
    mtools::ArchiveWriter pack;
    // Takes the names that build filled in, so it has to follow build with the same object.
    ASSERT_TRUE(shop.pack(*tree, names, pack, error)) << error;
    EXPECT_EQ(pack.count(), 1u); // the styles live in the title archive
    // The packed screen must be inside the saved title archive before verify can open it by its
    // path there.
    writetitle({{"dialog.sre", pack}});
    EXPECT_TRUE(shop.verify("title.brx|dialog.sre", *tree, pack.data(0), error)) << error;

    // The frame lies outside the rect. A left edge of 4 is less than the left margin of 8, so the
    // frame would start at -4; a bottom of 590 is itself on the screen, and only the frame below
    // it crosses 600.
    const struct {
        const char* change;
        const char* message;
    } cases[] = {
        {"style = nothing.win", "x:1: no window style named \"nothing.win\""},
        {"rect = 4, 160, 376, 416", "x:1: the frame of IDD_DIALOG reaches outside 800 x 600"},
        {"rect = 208, 160, 576, 590", "x:1: the frame of IDD_DIALOG reaches outside 800 x 600"},
    };
    for (const auto& c : cases) {
        std::string changed = text;
        const std::string key = std::string(c.change).substr(0, std::string(c.change).find(' '));
        // Finds the first line with that key, which is in [window]; the panel's own style and rect
        // stay as they were.
        const size_t at = changed.find(key + " = ");
        changed.replace(at, changed.find('\n', at) - at, c.change);
        Layout bad;
        // These layouts still parse: unknown styles and frames off the screen are found by build,
        // which returns null and sets the message.
        ASSERT_TRUE(parse_layout(changed, "x", bad, error)) << error;
        fio_archivenames none;
        EXPECT_EQ(shop.build(bad, none, error), nullptr) << c.change;
        EXPECT_EQ(error, c.message);
    }
    Layout bad;
    // A missing or misplaced style, in contrast, is already refused by the parser, before a window
    // is built.
    EXPECT_FALSE(parse_layout("[window]\ntype = fancywindow\nrect = 0, 0, 100, 100\n", "x", bad, error));
    EXPECT_EQ(error, "x:1: the window needs a style");
    EXPECT_FALSE(parse_layout("[window]\ntype = window\nstyle = dialog.win\nrect = 0, 0, 100, 100\n", "x", bad, error));
    EXPECT_EQ(error, "x:1: only a fancy window has a style");
}
