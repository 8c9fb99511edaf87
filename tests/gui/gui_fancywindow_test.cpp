// The fancy window: styles read from style packs, the frame painted against references worked
// out pixel by pixel, window files naming their style, hit tests, frame zones, Escape and Enter.
#include <cstring>
#include <string>

#include "engine/fio/fio_file.h"
#include "engine/spr/spr_sprite.h"
#include "engine/uti/uti_byteblob.h"
#include "gui/gui_createwindow.h"
#include "gui/gui_fancywindow.h"
#include "gui/gui_window_button.h"
#include "gui_fixture.h"
#include "gui_pack.h"
#include "gui_style.h"

using guitest::rgb;
using mtools::SpriteFrame;
using mtools::SpriteWriter;
using mtools::StyleImage;
using mtools::StyleVersion;
using mtools::StyleWriter;

namespace {

// Not 0, so a pixel the window leaves alone can be told from a black one.
constexpr uint32_t fancywindowkback = rgb(40, 80, 40);

// The expected picture of the screen, painted by the rules of the sprite draw modes: plain at
// the corner, tiled from the corner and cut at the rect's edges, stretched by nearest pixel
// from all columns but the last. Key pixels (0) leave what is under them.
class FancywindowReference {
public:
    // Starts as a screen cleared to the background, so pixels no piece reaches are compared too.
    FancywindowReference(int w, int h, uint32_t background) : w_(w), h_(h), px_(size_t(w) * size_t(h), background) {}

    // Limits later put calls to r, with its right and bottom edges exclusive, until unclip is
    // called.
    void clip(const uti_rect& r) { clip_ = r, clipped_ = true; }
    void unclip() { clipped_ = false; }
    // All painting ends here, so the key colour, the screen edges and the clip rect are handled in
    // one place and the draw modes need no checks of their own.
    void put(int x, int y, uint32_t c) {
        if (c == 0 || x < 0 || y < 0 || x >= w_ || y >= h_) return;
        if (clipped_ && (x < clip_.left || x >= clip_.right || y < clip_.top || y >= clip_.bottom)) return;
        px_[size_t(y) * size_t(w_) + size_t(x)] = c;
    }
    // One picture pixel to one screen pixel, with its top-left corner at (x, y).
    void plain(const SpriteFrame& f, int x, int y) {
        for (int v = 0; v < f.height; ++v)
            for (int u = 0; u < f.width; ++u) put(x + u, y + v, f.at(u, v));
    }
    // The pattern counts from the rect's own corner, not the screen's: with a tile 4 wide and a
    // rect starting at 10, column 15 shows tile column (15 - 10) % 4 = 1.
    void tile(const SpriteFrame& f, const uti_rect& r) {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) put(x, y, f.at((x - r.left) % f.width, (y - r.top) % f.height));
    }
    // Columns are scaled by width - 1 but rows by the full height. A picture 5 wide stretched over
    // 8 pixels takes column 7 * 4 / 8 = 3 at its right end, so column 4 does not appear.
    void stretch(const SpriteFrame& f, const uti_rect& r) {
        const int dw = r.right - r.left, dh = r.bottom - r.top;
        // Below two columns there is nothing left to sample, and an empty rect would divide by
        // zero.
        if (f.width < 2 || dw <= 0 || dh <= 0) return;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                put(x, y, f.at((x - r.left) * (f.width - 1) / dw, (y - r.top) * f.height / dh));
    }
    // The test font: 5 x 8 blocks one row down in 6-pixel cells (no blanks in the text).
    void text(int x, int y, const std::string& s) {
        for (size_t i = 0; i < s.size(); ++i) {
            for (int v = 1; v < 9; ++v)
                for (int u = 0; u < 5; ++u) put(x + u, y + v, guitest::ink);
            // x is the function's own copy, so the caller works out where a following word starts.
            x += guitest::glyphw;
        }
    }
    // Unchecked: callers stay within width() and height().
    uint32_t at(int x, int y) const { return px_[size_t(y) * size_t(w_) + size_t(x)]; }
    int width() const { return w_; }
    int height() const { return h_; }

private:
    int w_, h_;
    std::vector<uint32_t> px_;
    // Meaningful only while clipped_ is set.
    uti_rect clip_;
    bool clipped_ = false;
};

// What the test style's window should look like with its rect at r on the screen.
void paintstyled(FancywindowReference& ref, const guitest::TestStyle& s, const uti_rect& r) {
    // The frame is not symmetrical around the rect. Left and top borders lie directly outside it,
    // but the right and bottom pieces start one border width further out, because the body reaches
    // that far. With borders 6, 5, 7, 7 and the rect 20, 15 to 60, 45, the body covers 20, 15 to
    // 67, 52 and the frame 14, 10 to 74, 59.
    const int L = r.left, T = r.top, R = r.right, B = r.bottom;
    const int bl = s.left, bt = s.top, br = s.right, bb = s.bottom;
    ref.plain(s.frame(GUI_PIECE_TOPLEFT), L - bl, T - bt);
    // The left edge runs down to B + bb, where the bottom-left corner begins; the top edge
    // likewise runs to R + br.
    ref.tile(s.frame(GUI_PIECE_LEFT), uti_rect(L - bl, T, L, B + bb));
    ref.plain(s.frame(GUI_PIECE_BOTTOMLEFT), L - bl, B + bb);
    ref.tile(s.frame(GUI_PIECE_TOP), uti_rect(L, T - bt, R + br, T));
    ref.tile(s.frame(GUI_PIECE_BOTTOM), uti_rect(L, B + bb, R + br, B + 2 * bb));
    ref.tile(s.frame(GUI_PIECE_RIGHT), uti_rect(R + br, T, R + 2 * br, B + bb));
    ref.plain(s.frame(GUI_PIECE_TOPRIGHT), R + br, T - bt);
    ref.plain(s.frame(GUI_PIECE_BOTTOMRIGHT), R + br, B + bb);
    const uti_rect box(L, T, R + br, B + bb);
    // Body and ornaments stay inside the box, so an ornament larger than a small window does not
    // spill over the frame.
    ref.clip(box);
    ref.stretch(s.frame(GUI_PIECE_BODY), box);
    for (int piece : {GUI_PIECE_ORNAMENT1, GUI_PIECE_ORNAMENT2, GUI_PIECE_ORNAMENT3}) {
        const SpriteFrame& f = s.frame(piece);
        // Places one axis. For a box from 20 to 67 and a size of 10, centre gives 20 + 37 / 2 =
        // 38, end gives 57, and any other alignment gives 20.
        const auto place = [](int align, int start, int end, int size) {
            return align == GUI_ALIGN_CENTRE ? start + (end - start - size) / 2
                   : align == GUI_ALIGN_END  ? end - size
                                             : start;
        };
        ref.plain(f, place(s.halign(piece), box.left, box.right, f.width),
                  place(s.valign(piece), box.top, box.bottom, f.height));
    }
    // The caption is painted after this and must not inherit the clip.
    ref.unclip();
}

// Records the mouse calls and the keys a window gets.
class keyprobe : public gui_window {
public:
    // The log is kept by reference, so it must outlive the probe. With handles set, the probe
    // claims the Escape or Enter it is offered.
    keyprobe(const char* id, std::vector<std::string>& log, bool handles = false) : m_log(log), m_handles(handles) {
        setidname(id);
    }
    int lbuttondown(int x, int y) override { return note("down", x, y); }
    int lbuttonup(int x, int y) override { return note("up", x, y); }
    int click(int x, int y) override { return note("click", x, y); }
    bool oncancel() override { return offered("cancel"); }
    bool onok() override { return offered("ok"); }

private:
    int note(const char* what, int x, int y) {
        // Writes entries such as "IDC_CANCEL down 1,1", which the tests compare as whole strings.
        m_log.push_back(std::string(getidname().c_str()) + " " + what + " " + std::to_string(x) + "," +
                        std::to_string(y));
        return 0;
    }
    // Logged even when the key is refused, so the log shows who was asked and in which order, not
    // only who took it.
    bool offered(const char* key) {
        m_log.push_back(std::string(getidname().c_str()) + " offered " + key);
        return m_handles;
    }
    // Shared by the probes of a test, which puts their calls into one sequence.
    std::vector<std::string>& m_log;
    bool m_handles;
};

} // namespace

// Compares drawn windows with a FancywindowReference pixel by pixel and offers short ways to load
// a style, look for pictures and search the log for part of a line.
class GuiFancyWindow : public GuiTest {
protected:
    // Counts all differing pixels but reports only the first place, as a shifted piece would
    // otherwise fill the output. The reference colour goes through raw() first, so both sides are
    // in the screen's own pixel format.
    void expectscreen(const FancywindowReference& ref, const std::string& what) {
        int wrong = 0;
        for (int y = 0; y < ref.height(); ++y)
            for (int x = 0; x < ref.width(); ++x)
                if (px(x, y) != raw(ref.at(x, y)) && wrong++ == 0)
                    ADD_FAILURE() << what << ": first difference at " << x << "," << y;
        EXPECT_EQ(wrong, 0) << what;
    }
    // For messages of which a test knows only a part, such as those with a path or sizes in them.
    static bool loggedpart(const std::string& part) {
        for (const auto& l : lines())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    // Loads the style pack at path into the window.
    static int loadfrom(gui_fancywindow& w, const std::string& path) {
        // The pack is gone when this returns, so whatever the window draws with later must have
        // been read by then.
        fio_file pack(path.c_str());
        return w.loadstyle(&pack);
    }
    // Looks through both picture sets, so a leftover in the second one counts as well.
    static bool haspictures(gui_fancywindow& w) {
        for (int i = 0; i < gui_frameimages::slots; ++i)
            if (w.getimages().sprite(i) || w.getsecondimages().sprite(i)) return true;
        return false;
    }
};

TEST_F(GuiFancyWindow, AStyledWindowDrawsItsPiecesPlainTiledAndStretchedAtEverySize) {
    const guitest::TestStyle style;
    ASSERT_TRUE(style.writer().pack().save("style.win"));
    gui_fancywindow w;
    ASSERT_EQ(loadfrom(w, "style.win"), 0);
    w.settext("Hi there");
    const struct {
        uti_rect rect;
        int x, y;
        bool caption;
    } cases[] = {
        {uti_rect(20, 15, 60, 45), 0, 0, false},    // smaller than a tile of every edge in places
        {uti_rect(30, 20, 87, 43), 3, 4, false},    // drawn at a parent's origin
        {uti_rect(12, 9, 212, 180), 0, 0, true},    // large, with its caption
        {uti_rect(100, 100, 100, 100), 0, 0, false} // an empty rect still has its frame
    };
    for (const auto& c : cases) {
        w.setrect(c.rect);
        // Switched in both directions, since the same window goes through all the cases.
        w.setcaptionshown(c.caption);
        w.setcaptionoffset(uti_point(2, 1));
        // Asks for a full repaint, because the screen is cleared for each case and a window with
        // nothing left to repaint could leave it empty.
        w.setdirty(gui_repaintframes);
        clear(fancywindowkback);
        w.drawtree(c.x, c.y, 1);
        FancywindowReference ref(screenw, screenh, fancywindowkback);
        uti_rect r = c.rect;
        // The reference knows no parent, so the origin is added to the rect here: 30, 20 drawn at
        // 3, 4 is expected at 33, 24.
        r.moveto(r.left + c.x, r.top + c.y);
        paintstyled(ref, style, r);
        if (c.caption) ref.text(r.left + 2, r.top + 1, "Hi");
        // The caption is two words for the reference, whose text has no blanks. The second starts
        // after the offset of 2, two glyph cells and one space.
        if (c.caption) ref.text(r.left + 2 + 2 * guitest::glyphw + guitest::spacew, r.top + 1, "there");
        expectscreen(ref,
                     std::to_string(c.rect.right - c.rect.left) + "x" + std::to_string(c.rect.bottom - c.rect.top));
    }
}

TEST_F(GuiFancyWindow, BordersComeFromTheLargestPiecesAndSetTheMarginsAndClientRect) {
    const guitest::TestStyle style;
    ASSERT_TRUE(style.writer().pack().save("style.win"));
    gui_fancywindow w;
    ASSERT_EQ(loadfrom(w, "style.win"), 0);
    // The right margin counts the left border once and the right one twice, the bottom margin only
    // the top and bottom borders once. For 6, 5, 7, 7 the four margins are 6, 5, 20 and 12.
    const gui_frameborders b = w.getframeborders();
    EXPECT_EQ(b.left, style.left);
    EXPECT_EQ(b.top, style.top);
    EXPECT_EQ(b.right, style.right);
    EXPECT_EQ(b.bottom, style.bottom);
    EXPECT_EQ(w.getmarginleft(), b.left);
    EXPECT_EQ(w.getmargintop(), b.top);
    EXPECT_EQ(w.getmarginright(), b.left + 2 * b.right);
    EXPECT_EQ(w.getmarginbottom(), b.top + b.bottom);
    EXPECT_EQ(w.getstylefilename(), "style.win");
    EXPECT_EQ(w.getdirty(), gui_repaintframes);
    // No piece of the plain test style has more than one frame in its second set.
    EXPECT_FALSE(w.isanimatedframe());

    // The client rect is drawn in by one border on each side, so 100, 50 to 300, 250 becomes the
    // rect 106, 55 to 293, 243.
    w.setclientrect(uti_rect(100, 50, 300, 250));
    const uti_rect r = w.getrect();
    EXPECT_EQ(r.left, 100 + b.left);
    EXPECT_EQ(r.top, 50 + b.top);
    EXPECT_EQ(r.right, 300 - b.right);
    EXPECT_EQ(r.bottom, 250 - b.bottom);
}

TEST_F(GuiFancyWindow, EachMagicInAnyCaseGivesItsPiecesAndTheOpacityMakesSpritesTranslucent) {
    // The opacity is kept within 0 to 100, but whether a sprite is loaded as translucent follows
    // the value as written. "150" and "100" both end at 100, yet only "150" sets the flag; "-20"
    // ends at 0 with the flag set.
    const struct {
        StyleVersion version;
        bool lowercase;
        const char* trans; // null: no property
        bool translucent;
        int alpha;
        int pieces;
    } cases[] = {
        {StyleVersion::v1_0, false, "50", false, 100, 9}, // the oldest form has no properties
        {StyleVersion::v1_1, false, nullptr, false, 100, 9}, {StyleVersion::v1_1, true, "50", true, 50, 9},
        {StyleVersion::v1_2, true, nullptr, false, 100, 12}, {StyleVersion::v1_2, false, "150", true, 100, 12},
        {StyleVersion::v1_2, false, "-20", true, 0, 12},     {StyleVersion::v1_2, false, "100", false, 100, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(StyleWriter::magic(c.version)) + (c.lowercase ? " lower case" : "") + " trans " +
                     (c.trans ? c.trans : "none"));
        guitest::TestStyle style;
        StyleWriter writer = style.writer(c.version);
        if (c.trans) writer.set_property("trans", c.trans);
        writer.set_property("title", "Sample");
        // Taken after the properties are set, so the entry contains them.
        mtools::Bytes entry = writer.entry();
        // Only the magic is put in lower case; the rest of the entry is binary or case-sensitive
        // data and stays as it is.
        if (c.lowercase)
            for (int i = 0; i < gui_fancywindow::magiclength; ++i)
                entry[size_t(i)] = uint8_t(std::tolower(entry[size_t(i)]));
        mtools::ArchiveWriter pack = writer.pack();
        // The style entry comes first in the pack, so it is replaced by the edited one and the
        // pictures are copied from index 1 on.
        mtools::ArchiveWriter changed;
        changed.add(StyleWriter::entry_name(), entry);
        for (size_t i = 1; i < pack.count(); ++i) changed.add(pack.name(i), pack.data(i));
        ASSERT_TRUE(changed.save("style.win"));

        gui_fancywindow w;
        ASSERT_EQ(loadfrom(w, "style.win"), 0);
        // Shows whether the property list was read at all: the oldest version carries none, even
        // though the writer was given a title.
        EXPECT_EQ(w.getstyleproperties().contains("title"), c.version != StyleVersion::v1_0);
        for (int i = 0; i < gui_frameimages::slots; ++i) {
            const spr_sprite* s = w.getimages().sprite(i);
            // Every slot has a sprite object, also where the version has no such piece. An unused
            // slot is recognised by its frame count of 0 and keeps the opacity 100.
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->getframecount() > 0, i < c.pieces) << "piece " << i;
            EXPECT_EQ((s->getloadflags() & SPR_LOAD_3D) != 0, c.translucent && i < c.pieces) << "piece " << i;
            EXPECT_EQ(s->gettransparency(), i < c.pieces ? c.alpha : 100) << "piece " << i;
            EXPECT_EQ(s->getblendmode(), 3);
        }
        EXPECT_EQ(w.getframeborders().left, style.left);
    }
}

TEST_F(GuiFancyWindow, AStylesColoursGiveTheWindowBothSetsAndAnyOtherValueLeavesItsOwn) {
    // The same six numbers as the first case, parsed directly, as the value both sets must take.
    gui_colorset given;
    ASSERT_TRUE(given.parse("0x10 0x20 0x30 0x40 0x50 0x60"));
    // Gives the expected sets without repeating the default colours here.
    gui_window fresh; // the sets a window starts with
    fresh.init();
    const struct {
        const char* colours; // null: no property
        bool taken;
        bool logged;
    } cases[] = {
        {"0x10 0x20 0x30 0x40 0x50 0x60", true, false},
        {nullptr, false, false},
        {"0x10 0x20 0x30", false, true},
        {"navy", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colours ? c.colours : "no colours");
        // Lines from the case before would otherwise satisfy the check for a message.
        lines().clear();
        guitest::TestStyle style;
        StyleWriter writer = style.writer();
        if (c.colours) writer.set_property(gui_fancywindow::colorsproperty, c.colours);
        ASSERT_TRUE(writer.pack().save("style.win"));
        gui_fancywindow w;
        // Puts the starting colours in place first, so that a difference afterwards can only come
        // from the style.
        w.init();
        ASSERT_EQ(loadfrom(w, "style.win"), 0);
        EXPECT_EQ(w.getactivecolors(), c.taken ? given : fresh.getactivecolors());
        EXPECT_EQ(w.getinactivecolors(), c.taken ? given : fresh.getinactivecolors());
        // A missing property is normal and stays silent; one that is there but cannot be read as
        // six colours is reported, and the load still succeeds.
        EXPECT_EQ(loggedpart("are not six colours"), c.logged);
    }
}

TEST_F(GuiFancyWindow, AnOrnamentlessStyleDrawsItsFrameAndBodyOnly) {
    guitest::TestStyle style;
    // The entry is written as version 1.1, which ends after nine pieces and so has no ornaments.
    ASSERT_TRUE(style.writer(StyleVersion::v1_1).pack().save("style.win"));
    gui_fancywindow w;
    ASSERT_EQ(loadfrom(w, "style.win"), 0);
    w.setrect(uti_rect(40, 30, 120, 90));
    clear(fancywindowkback);
    w.drawtree(0, 0, 1);
    // Done after the pack is saved, so it changes only what the reference paints.
    style.dropornaments();
    FancywindowReference ref(screenw, screenh, fancywindowkback);
    paintstyled(ref, style, w.getrect());
    expectscreen(ref, "version 1.1");
}

TEST_F(GuiFancyWindow, AMultiFrameSecondSetPieceMarksTheFrameAnimated) {
    guitest::TestStyle style;
    StyleWriter writer = style.writer();
    // Two frames of different colours, so the picture would show up if the second set were
    // painted.
    SpriteWriter two;
    two.add(SpriteFrame(3, 3, rgb(8, 8, 8)));
    two.add(SpriteFrame(3, 3, rgb(16, 16, 16)));
    StyleImage second;
    second.width = second.height = 3;
    // The index of the last frame, so frames 0 and 1 are used.
    second.last = 1;
    second.file = "two.s16";
    // Keeps the piece's painted record and replaces only its second-set one.
    writer.set_records(GUI_PIECE_TOP, writer.painted(GUI_PIECE_TOP), second);
    mtools::ArchiveWriter pack = writer.pack();
    // The record names its picture file, which therefore has to be in the same pack.
    pack.add("two.s16", two.bytes());
    ASSERT_TRUE(pack.save("style.win"));
    gui_fancywindow w;
    ASSERT_EQ(loadfrom(w, "style.win"), 0);
    // One piece with several frames is enough to mark the whole frame as animated.
    EXPECT_TRUE(w.isanimatedframe());
    EXPECT_EQ(w.getsecondimages().sprite(GUI_PIECE_TOP)->getframecount(), 2);
    // The second set is read but never painted: the window looks as without it.
    w.setrect(uti_rect(40, 30, 120, 90));
    clear(fancywindowkback);
    w.drawtree(0, 0, 1);
    FancywindowReference ref(screenw, screenh, fancywindowkback);
    paintstyled(ref, style, w.getrect());
    expectscreen(ref, "with a second set");
    // Releases the pictures of both sets while the window itself lives on.
    w.deleteowned();
    EXPECT_FALSE(haspictures(w));
}

TEST_F(GuiFancyWindow, DamagedStylesFailWithALogLineAndLeaveNoPictures) {
    const guitest::TestStyle style;
    const mtools::Bytes good = style.writer().entry();
    // Offsets of the v1.2 entry: the magic, the property count (no properties), then the pieces.
    const size_t count = gui_fancywindow::magiclength, pieces = count + 4;
    // Returns a copy of the good entry with the four bytes at the offset replaced, lowest byte
    // first; -1 becomes four bytes of 0xFF. Each case therefore damages a single number.
    const auto withint = [&](size_t at, int32_t v) {
        mtools::Bytes b = good;
        for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
        return b;
    };
    // The painted record of piece 0 follows the (empty) second-set record: 36 bytes and a length.
    const size_t painted = pieces + 40;
    // A wrong or shortened magic gives -3, damage behind it gives -2. The count of 200 passes the
    // range check and fails only when the entry runs out, so it has a different message from the
    // count of 1 << 30.
    const struct {
        const char* what;
        mtools::Bytes entry;
        int result;
        const char* line;
    } cases[] = {
        {"another magic",
         [&] {
             // One changed character of the magic is enough for the entry to be refused.
             mtools::Bytes b = good;
             b[27] = '3';
             return b;
         }(),
         -3, "is not a window style."},
        {"a magic cut short", mtools::Bytes(good.begin(), good.begin() + 10), -3, "is not a window style."},
        {"a negative property count", withint(count, -1), -2, "the property count is out of range."},
        {"a huge property count", withint(count, 1 << 30), -2, "the property count is out of range."},
        {"properties cut short", withint(count, 200), -2, "the property list is cut short."},
        {"pieces cut short", mtools::Bytes(good.begin(), good.end() - 30), -2, "a piece is cut short."},
        {"a piece too wide", withint(painted, gui_fancywindow::maxpiecesize + 1), -2, "are out of range."},
        {"a negative height", withint(painted + 4, -1), -2, "are out of range."},
        {"frames past the picture", withint(painted + 12, 5), -2, "are out of range."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mtools::ArchiveWriter pack = style.writer().pack();
        mtools::ArchiveWriter damaged;
        damaged.add(StyleWriter::entry_name(), c.entry);
        // The pictures are all there, so the only reason to fail is the entry.
        for (size_t i = 1; i < pack.count(); ++i) damaged.add(pack.name(i), pack.data(i));
        ASSERT_TRUE(damaged.save("bad.win"));
        ASSERT_TRUE(pack.save("style.win"));
        lines().clear();
        gui_fancywindow w;
        // A good style is loaded first, so the checks below show that a failed load clears the
        // earlier pictures, borders and margins and does not merely leave an empty window empty.
        ASSERT_EQ(loadfrom(w, "style.win"), 0);
        EXPECT_EQ(loadfrom(w, "bad.win"), c.result);
        EXPECT_TRUE(loggedpart(c.line));
        EXPECT_FALSE(haspictures(w));
        EXPECT_EQ(w.getframeborders().left, 0);
        EXPECT_EQ(w.getmarginright(), 0);
    }
}

TEST_F(GuiFancyWindow, APackWithoutAStyleEntryKeepsThePicturesThere) {
    const guitest::TestStyle style;
    ASSERT_TRUE(style.writer().pack().save("style.win"));
    mtools::ArchiveWriter empty;
    empty.add("readme.txt", std::string("no style here"));
    ASSERT_TRUE(empty.save("empty.win"));
    gui_fancywindow w;
    // On a window without a style the failure leaves it without pictures.
    EXPECT_EQ(loadfrom(w, "empty.win"), -1);
    EXPECT_FALSE(haspictures(w));
    ASSERT_EQ(loadfrom(w, "style.win"), 0);
    // Unlike a damaged entry, a missing one is noticed before anything is replaced, so the
    // pictures and borders of the first style stay.
    EXPECT_EQ(loadfrom(w, "empty.win"), -1);
    EXPECT_TRUE(logged("\ngui_fancywindow::loadstyle: empty.win has no winedit.tmp."));
    EXPECT_TRUE(haspictures(w));
    EXPECT_EQ(w.getframeborders().bottom, style.bottom);
    // A null pack gives the same result as one without a style.
    EXPECT_EQ(w.loadstyle(nullptr), -1);
}

TEST_F(GuiFancyWindow, AWindowFileNamesItsStyleAndLoadsItFromItsPack) {
    const guitest::TestStyle style;
    ASSERT_TRUE(style.writer().pack().save("style.win"));
    // A shared style in the title archive, named with "~\".
    mtools::ArchiveWriter title;

    gui_fancywindow root;
    ASSERT_EQ(loadfrom(root, "style.win"), 0);
    root.setrect(uti_rect(100, 60, 500, 360));
    root.setidname("IDD_DIALOG");
    // adopt hands the window over to the root, which owns it from then on, and returns a plain
    // pointer. Placing it in the tree is the separate addchild step.
    gui_window* inner = root.adopt(gui_createwindow(GUI_TYPE_FANCYWINDOW));
    ASSERT_NE(inner, nullptr);
    inner->init();
    root.addchild(inner);
    inner->setrect(uti_rect(16, 16, 200, 100));
    // The cast relies on the type asked for in gui_createwindow above.
    ASSERT_EQ(loadfrom(static_cast<gui_fancywindow&>(*inner), "style.win"), 0);
    gui_fancywindow* shared = static_cast<gui_fancywindow*>(root.adopt(std::make_unique<gui_fancywindow>()));
    shared->init();
    root.addchild(shared);
    shared->setrect(uti_rect(16, 120, 200, 200));
    // Written as the authoring tool writes it: with the margins its style gives.
    mtools::ArchiveWriter sharedpack = style.writer(StyleVersion::v1_1).pack();
    ASSERT_TRUE(sharedpack.save("shared.win"));
    // Loading stores the pack's plain name, so the "~\" name has to be set after it.
    ASSERT_EQ(loadfrom(*shared, "shared.win"), 0);
    shared->setstylefilename("~\\shared.win");

    // Both colour sets as the loader leaves them.
    for (gui_window* w : {static_cast<gui_window*>(&root), inner, static_cast<gui_window*>(shared)})
        w->getinactivecolors().setdefaults(true);
    fio_archivenames names;
    mtools::ArchiveWriter pack = guitest::pack(root, names);
    // The root and the inner window share one name here, while the style named with "~\" is left
    // to the title archive and adds none.
    EXPECT_EQ(names.getcount(), 1); // both windows' style packed once
    title.add_archive("shared.win", sharedpack);
    title.add_archive("dialog.sre", pack);
    ASSERT_TRUE(title.save("title.brx"));

    // The bar leads from the title archive into the archive stored inside it.
    fio_file file("title.brx|dialog.sre");
    gui_fancywindow loaded;
    ASSERT_EQ(loaded.loadtree(&file), 0);
    ASSERT_EQ(loaded.getchildcount(), 2);
    // The dynamic cast also proves that the window file brought back the type of each child.
    auto* a = dynamic_cast<gui_fancywindow*>(loaded.getchildren()[0]);
    auto* b = dynamic_cast<gui_fancywindow*>(loaded.getchildren()[1]);
    ASSERT_TRUE(a && b);
    // Borders come from the style's pictures, so the right values show that all three windows
    // found their pack.
    for (gui_fancywindow* w : {&loaded, a, b}) {
        EXPECT_EQ(w->getframeborders().left, style.left);
        EXPECT_EQ(w->getframeborders().bottom, style.bottom);
    }
    EXPECT_EQ(b->getstylefilename(), "~\\shared.win");
    // The packed style is version 1.2 and has ornaments, so an empty slot here shows that the
    // style really came from the title archive.
    EXPECT_EQ(b->getimages().sprite(GUI_PIECE_ORNAMENT1)->getframecount(), 0); // the 1.1 copy

    // Saved again under the pack's own names: the same window file.
    fio_archivenames again;
    guitest::packnames(file, again);
    // Entry 0 of the pack is the window file. Equal bytes mean that loading lost or changed
    // nothing that is saved.
    EXPECT_EQ(guitest::windowfile(loaded, &again), mtools::Bytes(pack.data(0)));
}

TEST_F(GuiFancyWindow, AMissingStylePackStillLoadsTheWindowWithoutPictures) {
    gui_fancywindow root;
    root.setstylefilename("gone.win");
    fio_archivenames names;
    // The window file will name this pack, but no such entry is added to the archive.
    names.add("gone.win", "0000000000");
    mtools::ArchiveWriter pack;
    pack.add("RES.RC", guitest::windowfile(root, &names));
    mtools::ArchiveWriter title;
    title.add_archive("dialog.sre", pack);
    ASSERT_TRUE(title.save("title.brx"));
    fio_file file("title.brx|dialog.sre");
    gui_fancywindow loaded;
    // The missing style is logged and does not fail the tree, so a dialog can still be used
    // without its frame.
    EXPECT_EQ(loaded.loadtree(&file), 0);
    EXPECT_FALSE(haspictures(loaded));
    // After loading, the window knows its style by the packed name, not by the one it was saved
    // from.
    EXPECT_EQ(loaded.getstylefilename(), "0000000000");
    EXPECT_TRUE(logged("\ngui_fancywindow::load: the style pack 0000000000 is not there."));
}

TEST_F(GuiFancyWindow, HitsTakeTheRightAndBottomBandsButNotAHiddenWindow) {
    const guitest::TestStyle style;
    ASSERT_TRUE(style.writer().pack().save("style.win"));
    gui_fancywindow w;
    ASSERT_EQ(loadfrom(w, "style.win"), 0);
    w.setrect(uti_rect(20, 20, 60, 50));
    // Shifts the children: the child's corner lies at 20 + 2 + 5 = 27 across and 20 + 3 + 5 = 28
    // down.
    w.setclientoffset(2, 3);
    gui_window child;
    child.setrect(uti_rect(5, 5, 10, 10));
    w.addchild(&child);
    // The last column and row that still hit, 67 and 57; one further misses. On the left and top
    // the area begins at the rect itself, so the frame painted there takes no hits.
    const int R = 60 + style.right, B = 50 + style.bottom;
    const struct {
        int x, y;
        gui_window* hit;
    } cases[] = {
        {20, 20, &w},      {R, B, &w},       {R + 1, 30, nullptr}, {30, B + 1, nullptr}, {19, 30, nullptr},
        {30, 19, nullptr}, {27, 28, &child}, {32, 33, &child},     {33, 33, &w},
    };
    // The child's far edges count as well: (32, 33) is still the child, (33, 33) already the
    // window.
    for (const auto& c : cases) EXPECT_EQ(w.getwindowat(c.x, c.y, 0), c.hit) << c.x << "," << c.y;
    w.sethidden(true);
    EXPECT_EQ(w.getwindowat(30, 30, 0), nullptr);
    // A hidden window hides its children from the hit test too.
    EXPECT_EQ(w.getwindowat(27, 28, 0), nullptr);
    w.removechild(&child);
}

TEST_F(GuiFancyWindow, FrameZonesFollowTheBordersInTheirOrder) {
    const guitest::TestStyle style; // borders 6, 5, 7, 7
    ASSERT_TRUE(style.writer().pack().save("style.win"));
    gui_fancywindow w;
    ASSERT_EQ(loadfrom(w, "style.win"), 0);
    w.setrect(uti_rect(20, 20, 60, 50));
    // The left zone reaches 6 pixels to both sides of the rect's edge, 14 to 26, but the top zone
    // starts at the edge itself, so (40, 19) is nothing. On the right the zone runs from 53 to 67.
    // A corner needs both directions: (14, 22) lies left of the rect and is the left edge, while
    // (22, 22) is the corner.
    const struct {
        int x, y, zone;
    } cases[] = {
        {22, 22, GUI_ZONE_TOPLEFT},     {26, 57, GUI_ZONE_BOTTOMLEFT}, {53, 20, GUI_ZONE_TOPRIGHT},
        {67, 57, GUI_ZONE_BOTTOMRIGHT}, {14, 30, GUI_ZONE_LEFT},       {26, 40, GUI_ZONE_LEFT},
        {53, 40, GUI_ZONE_RIGHT},       {67, 40, GUI_ZONE_RIGHT},      {13, 40, GUI_ZONE_NONE},
        {68, 22, GUI_ZONE_NONE},        {40, 21, GUI_ZONE_TOP},        {40, 57, GUI_ZONE_BOTTOM},
        {40, 40, GUI_ZONE_NONE},        {40, 58, GUI_ZONE_NONE},       {40, 19, GUI_ZONE_NONE},
        {14, 22, GUI_ZONE_LEFT},
    };
    // A grab of 0 switches the zones off, whatever the position.
    w.setframegrab(0);
    for (const auto& c : cases) EXPECT_EQ(w.getframezone(c.x, c.y), GUI_ZONE_NONE);
    w.setframegrab(1);
    // The same positions now give their zones, so the difference comes from the grab alone.
    for (const auto& c : cases) EXPECT_EQ(w.getframezone(c.x, c.y), c.zone) << c.x << "," << c.y;
}

TEST_F(GuiFancyWindow, EscapeAndEnterGoToTheChildrenFirstThenClickTheirButton) {
    std::vector<std::string> log;
    gui_fancywindow dialog;
    keyprobe other("IDC_OTHER", log), hiddenhandler("IDC_HIDDEN", log, true), cancel("IDC_CANCEL", log);
    // This probe would claim the key, so a log without it proves that hidden children are passed
    // over.
    hiddenhandler.sethidden(true);
    for (gui_window* c : {static_cast<gui_window*>(&other), static_cast<gui_window*>(&hiddenhandler),
                          static_cast<gui_window*>(&cancel)})
        dialog.addchild(c);

    EXPECT_TRUE(dialog.oncancel());
    // Nobody claimed the key, so the dialog clicks the child called IDC_CANCEL: down, up and
    // click, all at 1,1.
    EXPECT_EQ(log, (std::vector<std::string>{"IDC_OTHER offered cancel", "IDC_CANCEL offered cancel",
                                             "IDC_CANCEL down 1,1", "IDC_CANCEL up 1,1", "IDC_CANCEL click 1,1"}));
    log.clear();
    EXPECT_FALSE(dialog.onok()); // no IDC_OK
    EXPECT_EQ(log, (std::vector<std::string>{"IDC_OTHER offered ok", "IDC_CANCEL offered ok"}));

    log.clear();
    cancel.sethidden(true);
    // A hidden button is neither offered the key nor clicked, so the key stays unhandled.
    EXPECT_FALSE(dialog.oncancel());
    EXPECT_EQ(log, (std::vector<std::string>{"IDC_OTHER offered cancel"}));

    log.clear();
    keyprobe taker("IDC_TAKER", log, true);
    dialog.addchild(&taker);
    // The front is the end of the child list, and keys are offered from its start, so this child
    // is now asked last.
    dialog.bringtofront(&other); // order: hidden, cancel, taker, other
    cancel.sethidden(false);
    EXPECT_TRUE(dialog.oncancel());
    // The offers stop at the child that claims the key: the one behind it is not asked, and the
    // cancel button gets no click.
    EXPECT_EQ(log, (std::vector<std::string>{"IDC_CANCEL offered cancel", "IDC_TAKER offered cancel"}));
    // The children are local objects, so they are unlinked rather than left to the dialog.
    dialog.removeallchildren();
}

TEST_F(GuiFancyWindow, WhileAModalWindowIsOpenTheKeysReachOnlyItsSideOfTheTree) {
    std::vector<std::string> log;
    gui_fancywindow desktop, below, box;
    // All three have the same name, so the log cannot tell them apart; the steps below do that by
    // taking buttons away.
    keyprobe desktopcancel("IDC_CANCEL", log), belowcancel("IDC_CANCEL", log), boxcancel("IDC_CANCEL", log);
    desktop.addchild(&below);
    desktop.addchild(&box);
    desktop.addchild(&desktopcancel);
    below.addchild(&belowcancel);
    box.addchild(&boxcancel);
    below.setidname("below");
    box.setidname("box");

    // Only the branch with the box may get keys now, although the call still starts at the
    // desktop.
    module->setmodal(&box);
    EXPECT_TRUE(desktop.oncancel());
    EXPECT_EQ(log, (std::vector<std::string>{"IDC_CANCEL offered cancel", "IDC_CANCEL down 1,1", "IDC_CANCEL up 1,1",
                                             "IDC_CANCEL click 1,1"}));
    // Only the box's own button was clicked: the one below and the desktop's got nothing.
    log.clear();
    box.removechild(&boxcancel);
    // Without its button the box has nothing to click, and the key does not fall back to the two
    // buttons outside it.
    EXPECT_FALSE(desktop.oncancel());
    EXPECT_TRUE(log.empty());

    module->setmodal(nullptr);
    // With no modal window the first dialog in the list takes the key, and neither the box nor the
    // desktop's own button is reached.
    EXPECT_TRUE(desktop.oncancel());
    EXPECT_EQ(log, (std::vector<std::string>{"IDC_CANCEL offered cancel", "IDC_CANCEL down 1,1", "IDC_CANCEL up 1,1",
                                             "IDC_CANCEL click 1,1"})); // the dialog below, first in order
    EXPECT_EQ(belowcancel.getparent(), &below);
    // The windows are locals linked by plain pointers, so the links are cut before they are
    // destroyed.
    desktop.removeallchildren();
    below.removeallchildren();
}

using GuiFancyWindowDrag = GuiManagerTest;

TEST_F(GuiFancyWindowDrag, AMovableStyledWindowIsDraggedByItsBodyAndResizedByItsFrame) {
    const guitest::TestStyle style; // borders 6, 5, 7, 7
    ASSERT_TRUE(style.writer().pack().save("style.win"));
    gui_fancywindow w;
    fio_file pack("style.win");
    ASSERT_EQ(w.loadstyle(&pack), 0);
    w.setrect(uti_rect(40, 40, 140, 100));
    w.setmovable(true);
    desktop().addchild(&w);

    // A frame runs after each change of the mouse, so the press, every move and the release are
    // each handled in a step of their own.
    mouse(60, 60);
    frame();
    button(true);
    frame();
    mouse(80, 70);
    frame();
    mouse(90, 75);
    frame();
    button(false);
    frame();
    uti_rect r = w.getrect();
    // The pointer went from (60, 60) to (90, 75), so the window moves by 30 and 15 and keeps its
    // size of 100 x 60.
    EXPECT_EQ(r.left, 70);
    EXPECT_EQ(r.top, 55);
    EXPECT_EQ(r.right, 170);
    EXPECT_EQ(r.bottom, 115);

    // With a frame grab, the band right of and below the rect takes the bottom-right corner.
    w.setframegrab(1);
    // Five pixels outside the rect's corner at (170, 115) but within the borders of 7, so the
    // press falls into the bottom-right zone and resizes instead of moving.
    mouse(175, 120);
    frame();
    button(true);
    frame();
    mouse(190, 130);
    frame();
    button(false);
    frame();
    r = w.getrect();
    EXPECT_EQ(r.left, 70);
    EXPECT_EQ(r.top, 55);
    // The corner goes to the pointer itself. Adding the distance moved, 15 and 10, would give 185
    // and 125 instead.
    EXPECT_EQ(r.right, 190);
    EXPECT_EQ(r.bottom, 130);
    // The window is a local of this test and must leave the desktop, which outlives it.
    desktop().removechild(&w);
}
