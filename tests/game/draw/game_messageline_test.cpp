// Message lines over a grid, pixel by pixel: placed from the bottom up, drawn for their life,
// erased as they go, and never putting back a stale picture.
#include "painter_fixture.h"

namespace {

using namespace draw_test;

class MessageLines : public PainterTest {
protected:
    // The first row of the block font's colour in the rectangle, or -1.
    int textrow(const uti_rect& r) {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (back(x, y) == raw(textcolour)) return y;
        return -1;
    }
    int differences(const uti_rect& r) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += back(x, y) != bg(x, y);
        return n;
    }
};

TEST_F(MessageLines, LinesStackUpFromTheBottomAndGoAfterTheirLife) {
    setup(0, 6, 7);
    grid->addmessageline("First");
    frame();
    // The block font is 7 pixels high: the first slot is 3 + 9 pixels above the bottom.
    const int bottomslot = gridrect.bottom - 3 - 9;
    EXPECT_EQ(textrow(gridrect), bottomslot);
    EXPECT_EQ(back(gridrect.left + 3, bottomslot), raw(textcolour));
    EXPECT_NE(back(gridrect.left + 2, bottomslot), raw(textcolour));
    grid->addmessageline("Second");
    frame();
    EXPECT_EQ(textrow(gridrect), bottomslot - 9);
    // 5000 ms at 16 ms a frame: the first line is drawn until its 312th frame.
    for (int f = 3; f <= 312; ++f) frame();
    EXPECT_EQ(back(gridrect.left + 3, bottomslot), raw(textcolour));
    frame(); // 313: its life is over; the living line takes the bottom slot
    EXPECT_EQ(textrow(gridrect), bottomslot);
    EXPECT_EQ(differences(uti_rect(gridrect.left, gridrect.top, gridrect.right, bottomslot)), 0);
    // The second line, a frame younger, goes a frame later and leaves nothing behind.
    frame();
    EXPECT_EQ(differences(gridrect), 0);
    // Four frames of fading after its life, then a line is taken out.
    for (int f = 315; f <= 316; ++f) frame();
    EXPECT_EQ(grid->messagelines.size(), 2u);
    frame();
    EXPECT_EQ(grid->messagelines.size(), 1u);
    frame();
    EXPECT_TRUE(grid->messagelines.empty());
}

TEST_F(MessageLines, TheAttractLineIsCentredInTheWindow) {
    setup(0, 6, 7);
    grid->attractline = grid->addmessageline("Demo");
    frame();
    // "Demo" is 16 pixels of block glyphs in a 180 x 210 window.
    const int top = gridrect.top + (210 - 7) / 2 + 3;
    EXPECT_EQ(textrow(gridrect), top);
    EXPECT_EQ(back(gridrect.left + (180 - 16) / 2 + 3, top), raw(textcolour));
}

// A ball under a line goes while the line fades: its cell is drawn again for three frames only,
// and the window may be painted anew meanwhile. The line must not bring the ball back.
TEST_F(MessageLines, ALineGoingOutPutsBackNothingStale) {
    for (bool repaint : {false, true}) {
        SCOPED_TRACE(repaint ? "painted anew" : "not painted");
        TearDown();
        SetUp();
        setup(0, 6, 7);
        for (int f = 0; f < 4; ++f) frame(); // past the first paint
        game_ball* b = grid->getcell(0, 6);
        b->kind = 1;
        b->markredraw();
        game_messageline* line = grid->addmessageline("Over the ball");
        line->life = 20;
        frame();
        frame(); // its life is over
        b->kind = 0;
        b->markredraw();
        if (repaint) painter->repaint(); // as a window does once when it is painted
        for (int f = 0; f < 6; ++f) frame();
        EXPECT_TRUE(grid->messagelines.empty());
        EXPECT_EQ(differences(gridrect), 0);
    }
}

} // namespace
