// The credits roll: its lines, its shape as the game ships it, and drawing into a rectangle.
#include <memory>
#include <string>
#include <vector>

#include "engine/spr/spr_manager.h"
#include "frontend/credits_imageline.h"
#include "frontend/credits_list.h"
#include "frontend/credits_textline.h"
#include "title_fixture.h"

namespace {

// A line of a fixed height that notes where it was drawn.
struct probeline : credits_abstractline {
    probeline(int h, std::vector<int>& tops) : height(h), drawn(tops) {}
    void draw(int, int y, int) override { drawn.push_back(y); }
    int getheight() const override { return height; }
    int height;
    std::vector<int>& drawn;
};

class CreditsList : public title_test::TitleTest {
protected:
    // I a picture, E an empty line, T a line of text.
    static std::string shape(const credits_list& roll) {
        std::string s;
        for (int i = 0; i < roll.getlinecount(); ++i) {
            const auto* text = dynamic_cast<const credits_textline*>(roll.getline(i));
            s += !text ? 'I' : text->gettext().getlength() == 0 ? 'E' : 'T';
        }
        return s;
    }
    static std::string textof(const credits_list& roll, int i) {
        const auto* text = dynamic_cast<const credits_textline*>(roll.getline(i));
        return text ? text->gettext().c_str() : "(not text)";
    }
};

TEST_F(CreditsList, ALineIsAsHighAsItsFontOrItsPictureAndThreePixelsMore) {
    start();
    spr_manager* sprites = app->getsprmanager();
    ASSERT_NE(sprites->getdefaultfont(), nullptr);
    EXPECT_EQ(credits_textline(sprites, "Name").getheight(), sprites->getdefaultfont()->getlineheight() + 3);
    EXPECT_EQ(credits_textline(sprites, "").getheight(), sprites->getdefaultfont()->getlineheight() + 3);
    EXPECT_EQ(credits_textline(nullptr, "No font").getheight(), 3);
    spr_sprite* heading = sprites->loadsprite("credits_art.s16", 0, &fio_globalarchive());
    ASSERT_NE(heading, nullptr);
    const int h = heading->getheight();
    EXPECT_EQ(credits_imageline(*sprites, heading).getheight(), h + 3);
}

TEST_F(CreditsList, TheShippedRollHasEverySectionInItsShape) {
    start();
    credits_list roll;
    roll.setmanagers(app->getsprmanager(), app->getvgamanager());
    ASSERT_EQ(roll.build("Version line"), 0);
    const std::string expected = std::string("IEETEEEE")  // the title, the version
                                 + "IETEEE"               // design
                                 + "IETETTEE"             // art: a name, a role and a name
                                 + "IETEEE"               // code
                                 + "IETTEEE"              // effects
                                 + "IETEEE"               // visual effects
                                 + "IETEEE"               // music
                                 + "IETTTTTTTE"           // testers and all the others
                                 + "IETTTETTETTETTETTEEE" // thanks: three names, four groups of two
                                 + "IETTTTTEEE";          // hints
    EXPECT_EQ(shape(roll), expected);
    EXPECT_EQ(textof(roll, 3), "Version line");
    const int hints = int(expected.size()) - 8;
    EXPECT_EQ(textof(roll, hints), "Purchase lots of bombs!");
    EXPECT_EQ(textof(roll, hints + 2), "Blocker ROws are devistating when used correctly!");
    EXPECT_EQ(textof(roll, hints + 4), "If you can't pass a level, buy some powerups, then come back!");
    EXPECT_EQ(roll.getscrolloffset(), 0);
    EXPECT_FALSE(roll.isdone());
}

TEST_F(CreditsList, AMissingPictureLeavesItsSectionsLinesAndABadTextIsHeldToItsLimits) {
    start();
    credits_list roll;
    roll.setmanagers(app->getsprmanager(), app->getvgamanager());
    const std::string text =
        "@credits_nothere.s16\r\n\r\nA name\n# a comment\n{version}\n" + std::string(500, 'x') + "\n\n";
    roll.addroll(text.data(), int(text.size()), "v1");
    EXPECT_EQ(shape(roll), "ETTTE");
    EXPECT_EQ(textof(roll, 2), "v1");
    EXPECT_EQ(textof(roll, 3), std::string(credits_list::maxlinelength, 'x'));
    EXPECT_NE(logtext().find("\ncredits_list::addimage: credits_nothere.s16 does not load"), std::string::npos);

    roll.clear();
    const std::string many(size_t(credits_list::maxlines) + 50, '\n');
    roll.addroll(many.data(), int(many.size()), "");
    EXPECT_EQ(roll.getlinecount(), credits_list::maxlines);
    roll.clear();
    roll.addroll(nullptr, -4, "");
    EXPECT_EQ(roll.getlinecount(), 0);
}

TEST_F(CreditsList, OnlyTheLinesInTheRectangleAreDrawnAndTheRollIsDoneOnceAllHaveLeftItsTop) {
    start();
    // Five lines of 10 pixels in a rectangle 25 pixels high at y = 100.
    struct Case {
        int offset;
        std::vector<int> tops;
        bool done;
    };
    const Case cases[] = {
        {0, {100, 110, 120}, false}, // the roll's top at the rectangle's top
        {-20, {120}, false},         // still coming in from below
        {-300, {}, false},           // far below: nothing in view, not done
        {15, {95, 105, 115}, false}, // the second line's bottom first lies below the top
        {40, {100}, false},          // the last line at the top
        {49, {91}, false},           // its last pixel row
        {50, {}, true},              // every line has left at the top
        {500, {}, true},
    };
    for (const Case& c : cases) {
        std::vector<int> drawn;
        credits_list roll;
        for (int i = 0; i < 5; ++i) roll.addline(std::make_unique<probeline>(10, drawn));
        EXPECT_EQ(roll.gettotalheight(), 50);
        roll.setscrolloffset(c.offset);
        roll.draw(uti_rect(40, 100, 400, 125));
        EXPECT_EQ(drawn, c.tops) << "offset " << c.offset;
        EXPECT_EQ(roll.isdone(), c.done) << "offset " << c.offset;
    }
    // Done is cleared again once a line is back in view.
    std::vector<int> drawn;
    credits_list roll;
    roll.addline(std::make_unique<probeline>(10, drawn));
    roll.setscrolloffset(20);
    roll.draw(uti_rect(0, 0, 10, 10));
    EXPECT_TRUE(roll.isdone());
    roll.setscrolloffset(0);
    roll.draw(uti_rect(0, 0, 10, 10));
    EXPECT_FALSE(roll.isdone());
}

} // namespace
