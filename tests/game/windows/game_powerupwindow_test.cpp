// The shop: what it offers in each kind of game, the options of a purchase and their ends, a
// purchase armed on the grid chosen, an icon dragged onto a grid window with the mouse, and the
// skin given back.
#include <set>
#include <utility>
#include "game/game_ball.h"
#include "game/game_ballkind.h"
#include "game/game_gridstate.h"
#include "game/game_powerup.h"
#include "game/game_powerupfactory.h"
#include "game/game_powerupnames.h"
#include "engine/spr/spr_font.h"
#include "gui/gui_fancyscrollbar.h"
#include "gui/gui_window_textbox.h"
#include "windows_fixture.h"

namespace {

using namespace windows_test;

class PowerupWindow : public WindowsTest {
protected:
    void TearDown() override {
        game_getengine().gametype = game_gametype_practice;
        WindowsTest::TearDown();
    }
    // Four teams of a grid each, the last one four columns wide; the skin applied.
    void fourgrids() {
        for (int i = 0; i < 4; ++i) {
            game_team& t = team("Team " + std::to_string(i));
            addshowngrid(t, 1, i == 3 ? 4 : 6, 8);
            ASSERT_EQ(apply(t), 0);
        }
    }
    // Four grids playing, the first player with money on the Bomb's options page, aimed at the
    // third grid, on the Position row.
    game_player& aimbombatthird() {
        fourgrids();
        for (int i = 0; i < 4; ++i) list.getgrid(i)->state = game_gridstate_playing;
        game_player& buyer = *list.getplayer(0);
        buyer.result.score = 5000;
        game_powerupwindow& w = shopwindow();
        w.choose(game_ballkind_bomb);
        w.increase();
        w.increase(); // target: the third grid
        w.rowup();    // position
        return buyer;
    }
    // The first kind the factory makes with the property asked for.
    static int firstkind(bool (*wanted)(const game_powerup&)) {
        for (int kind = game_ballkind_firstpowerup; kind <= game_ballkind_lastpowerup; ++kind)
            if (auto p = game_powerupfactory(kind); p && wanted(*p)) return kind;
        return -1;
    }
    static std::string text(gui_window_labeltext& l) { return l.gettext().c_str(); }
};

TEST_F(PowerupWindow, TheOfferDependsOnTheGameTheRulesPricesAndTheInventory) {
    game_team& t = team();
    game_grid& g = addshowngrid(t);
    ASSERT_EQ(apply(t), 0);
    game_powerupiconlist& icons = shopwindow().geticonlist();
    const std::set<int> notforadventures{101, 103, 113, 115, 116, 120, 123, 124, 125, 126};
    for (int type : {game_gametype_practice, game_gametype_network, game_gametype_customlevel, game_gametype_adventure,
                     game_gametype_customworld}) {
        game_getengine().gametype = type;
        for (int slot = 0; slot < game_rules::pricekinds; ++slot) g.rules.baseprices[slot] = 50;
        g.rules.baseprices[110 - 100] = -1; // the Laser is not for sale
        shopwindow().setinventorymode(0);
        std::set<int> offered;
        for (int i = 0; i < icons.geticoncount(); ++i) offered.insert(icons.kindat(i));
        const bool adventure = type == game_gametype_adventure || type == game_gametype_customworld;
        for (int kind = 100; kind <= 126; ++kind) {
            const bool expected = kind != 110 && !(adventure && notforadventures.count(kind));
            EXPECT_EQ(offered.count(kind) == 1, expected) << type << " " << kind;
        }
        EXPECT_EQ(icons.geticoncount(), int(icons.getoffer().size()));
    }
    // Count mode offers what the inventory holds, nothing when it is empty.
    for (int& n : g.inventory) n = 0;
    shopwindow().setinventorymode(1);
    EXPECT_EQ(icons.geticoncount(), 0);
    // It says so, rather than stand as a black box.
    shopwindow().setdirty(gui_repaintframes);
    frame(2);
    const uti_rect inside = onscreen(icons);
    EXPECT_GT(countnot(uti_rect(inside.left + 2, inside.top + 2, inside.right - 2, inside.bottom - 2), 0), 20);
    EXPECT_EQ(shopwindow().getselectedkind(), -1);
    shopwindow().moveselection(1); // nothing to move over
    g.inventory[114 - 100] = 2;
    g.inventory[100 - 100] = 1;
    shopwindow().inventorychanged();
    ASSERT_EQ(icons.geticoncount(), 2);
    EXPECT_EQ(icons.kindat(0), 100);
    EXPECT_EQ(icons.kindat(1), 114);
}

// A price as long as the rules allow (nearly a billion) is written shorter and stays inside
// its cell, where it would run over the neighbouring cell or out of the list.
TEST_F(PowerupWindow, ALongPriceStaysInsideItsCell) {
    game_team& t = team();
    game_grid& g = addshowngrid(t);
    ASSERT_EQ(apply(t), 0);
    game_powerupiconlist& icons = shopwindow().geticonlist();
    for (int32_t& price : g.rules.baseprices) price = 999999999;
    shopwindow().setinventorymode(0);
    ASSERT_GT(icons.geticoncount(), 0);
    const uint32_t around = rgb(200, 0, 200);
    display->getbackbuffer()->solidrect(0, 0, screenw - 1, screenh - 1, around, nullptr);
    // Right and bottom included.
    const uti_rect cell(100, 80, 100 + icons.getcellwidth() - 1, 80 + icons.getcellheight() - 1);
    icons.drawcell(0, cell);
    const uti_rect within(cell.left, cell.top, cell.right + 1, cell.bottom + 1);
    const uti_rect labelrow(within.left, within.bottom - 10, within.right, within.bottom);
    EXPECT_GT(countnot(labelrow, 0), 0) << "the price is written";
    EXPECT_EQ(countnot(uti_rect(0, 0, screenw, screenh), around), countnot(within, around)) << "and only in its cell";
}

TEST_F(PowerupWindow, TheOptionsWrapOrStopAtTheirEndsAndFollowTheTargetGrid) {
    fourgrids();
    game_powerupwindow& w = shopwindow();
    const int bomb = game_ballkind_bomb;
    w.choose(bomb);
    ASSERT_EQ(w.getpage(), game_powerupshop::page_options);
    ASSERT_NE(w.getprepared(), nullptr);
    EXPECT_EQ(text(w.getcaption(game_powerupwindow::cap_options)), std::string(game_powerupname(bomb)) + " options:");
    EXPECT_EQ(w.getcaption(game_powerupwindow::cap_options).getparent(), &w);
    // Laid out again on that page (a style loaded, a skin changed), it keeps the powerup's name.
    w.layout();
    EXPECT_EQ(text(w.getcaption(game_powerupwindow::cap_options)), std::string(game_powerupname(bomb)) + " options:");
    // Target: 0 back to 3 and 3 on to 0.
    w.decrease();
    EXPECT_EQ(w.gettarget(), 3);
    EXPECT_EQ(text(w.getvalue(game_powerupwindow::row_target)), "Team 3");
    w.increase();
    EXPECT_EQ(w.gettarget(), 0);
    // Position: the last column of a six-column grid, pulled in on the four-column one.
    w.rowup();
    EXPECT_EQ(w.getrow(), game_powerupwindow::row_position);
    for (int i = 0; i < 9; ++i) w.increase();
    EXPECT_EQ(w.getcolumn(), 5);
    EXPECT_EQ(text(w.getvalue(game_powerupwindow::row_position)), "Column 6 of 6");
    w.rowdown();
    w.decrease();
    EXPECT_EQ(w.getcolumn(), 3);
    EXPECT_EQ(text(w.getvalue(game_powerupwindow::row_position)), "Column 4 of 4");
    // Timer: five seconds a step between 0 and 120.
    w.rowdown();
    w.rowdown();
    EXPECT_EQ(w.getrow(), game_powerupwindow::row_timer);
    for (int i = 0; i < 30; ++i) w.increase();
    EXPECT_EQ(w.getstoredtimer(), 120);
    for (int i = 0; i < 30; ++i) w.decrease();
    EXPECT_EQ(w.getstoredtimer(), 0);
    w.increase();
    // Embedded: 0..2; away from the top of a column the position is not asked.
    w.rowup();
    for (int i = 0; i < 4; ++i) w.increase();
    EXPECT_EQ(w.getplacement(), 2);
    EXPECT_EQ(text(w.getvalue(game_powerupwindow::row_embedded)), "Current piece.");
    EXPECT_EQ(w.getvalue(game_powerupwindow::row_position).getparent(), nullptr);
    EXPECT_TRUE(w.getvalue(game_powerupwindow::row_embedded).isboxed());
    // The cursor goes over the rows shown, both ways round, and always marks one of them.
    for (const auto& [step, expected] : {std::pair{&game_powerupwindow::rowdown, game_powerupwindow::row_timer},
                                         std::pair{&game_powerupwindow::rowdown, game_powerupwindow::row_target},
                                         std::pair{&game_powerupwindow::rowup, game_powerupwindow::row_timer},
                                         std::pair{&game_powerupwindow::rowup, game_powerupwindow::row_embedded}}) {
        (w.*step)();
        EXPECT_EQ(w.getrow(), expected);
        EXPECT_TRUE(w.getvalue(w.getrow()).isboxed());
        EXPECT_EQ(w.getvalue(w.getrow()).getparent(), &w) << "shown";
    }
    for (int i = 0; i < 4; ++i) w.decrease();
    EXPECT_EQ(w.getplacement(), 0);
    EXPECT_EQ(w.getvalue(game_powerupwindow::row_position).getparent(), &w);

    // A powerup without a timer says so and keeps the stored value; one acting on the piece is
    // not embedded.
    const int untimed = firstkind([](const game_powerup& p) { return p.timerallowed() == 0; });
    ASSERT_GE(untimed, 0);
    w.dropprepared();
    w.choose(untimed);
    EXPECT_EQ(text(w.getvalue(game_powerupwindow::row_timer)), "Not allowed.");
    EXPECT_EQ(w.getstoredtimer(), 5);
    EXPECT_EQ(w.gettimer(), 0);
    const int onpiece =
        firstkind([](const game_powerup& p) { return p.getembedmode() == game_powerup::embed_onpiece; });
    ASSERT_GE(onpiece, 0);
    w.increase(); // embedded row: next piece
    w.dropprepared();
    w.choose(onpiece);
    EXPECT_EQ(w.getplacement(), 0);
    EXPECT_EQ(text(w.getcaption(game_powerupwindow::cap_options)),
              std::string(game_powerupname(onpiece)) + " options:");
}

// A team's name as long as a player can type it is cut where the target's value ends, with a
// sign; a name that fits is shown whole, also after the page is laid out narrower.
TEST_F(PowerupWindow, ALongTeamNameIsCutWithASignWhereTheTargetValueEnds) {
    const std::string longname(gui_window_textbox::defaultlimit, 'W');
    game_team& t = team(longname);
    addshowngrid(t);
    ASSERT_EQ(apply(t), 0);
    game_powerupwindow& w = shopwindow();
    if (!w.getfont()) w.setfont(nullptr);
    for (const uti_rect& r : {uti_rect(0, 0, 400, 200), uti_rect(0, 0, 250, 200)}) {
        w.setrect(r);
        w.layout();
        w.choose(game_ballkind_bomb);
        ASSERT_EQ(w.getpage(), game_powerupshop::page_options);
        gui_window_labeltext& value = w.getvalue(game_powerupwindow::row_target);
        spr_font* font = value.getfont();
        ASSERT_NE(font, nullptr);
        const std::string shown = text(value);
        SCOPED_TRACE(shown);
        EXPECT_LE(font->gettextwidth(shown.c_str()), value.getwidth());
        ASSERT_GT(shown.size(), 3u);
        EXPECT_EQ(shown.substr(shown.size() - 3), "...");
        EXPECT_EQ(longname.rfind(shown.substr(0, shown.size() - 3), 0), 0u) << "the name's start";
        w.setpage(game_powerupshop::page_icons);
    }
    t.name = "Ada's";
    w.choose(game_ballkind_bomb);
    EXPECT_EQ(text(w.getvalue(game_powerupwindow::row_target)), "Ada's");
}

TEST_F(PowerupWindow, ARestartedGameOpensItsShopOnTheOffer) {
    game_team& t = team();
    game_grid& g = addshowngrid(t);
    ASSERT_EQ(apply(t), 0);
    game_powerupwindow& w = shopwindow();
    w.choose(game_ballkind_bomb);
    ASSERT_EQ(w.getpage(), game_powerupshop::page_options);
    g.restart(); // Try again
    EXPECT_EQ(w.getpage(), game_powerupshop::page_icons);
    EXPECT_EQ(w.getprepared(), nullptr);
    EXPECT_EQ(w.geticonlist().getparent(), &w.geticonframe());
    EXPECT_EQ(w.geticonframe().getparent(), &w);
    EXPECT_EQ(w.getcaption(game_powerupwindow::cap_options).getparent(), nullptr);
}

// The two speed changers are offered in a practice game but buy nothing: choosing one says so
// on the grid and leaves the shop on its offer, the money untouched.
TEST_F(PowerupWindow, ChoosingSpeederOrSlowerSaysItHasNoEffect) {
    game_team& t = team();
    game_grid& g = addshowngrid(t);
    ASSERT_EQ(apply(t), 0);
    game_powerupwindow& w = shopwindow();
    for (const auto& [kind, said] : {std::pair{int(game_ballkind_speeder), "Speeder has no effect here."},
                                     std::pair{int(game_ballkind_slower), "Slower has no effect here."}}) {
        SCOPED_TRACE(kind);
        player(g).result.score = 5000;
        const size_t lines = g.messagelines.size();
        w.choose(kind);
        EXPECT_EQ(w.getpage(), game_powerupshop::page_icons);
        EXPECT_EQ(w.getprepared(), nullptr);
        EXPECT_EQ(player(g).result.score, 5000);
        ASSERT_EQ(g.messagelines.size(), lines + 1);
        EXPECT_STREQ(g.messagelines.back()->text.c_str(), said);
    }
    // A kind that buys something says nothing.
    const size_t lines = g.messagelines.size();
    w.choose(game_ballkind_bomb);
    EXPECT_EQ(w.getpage(), game_powerupshop::page_options);
    EXPECT_EQ(g.messagelines.size(), lines);
}

TEST_F(PowerupWindow, UnloadingTheSkinGivesBackTheIconListsScrollBarPicturesToo) {
    // A skin whose scroll bar has every picture.
    skinbuilder skin;
    fullskin(skin, "bars");
    const std::string bars = "Misc. Resources\\Vert Scrollbars\\";
    int n = 0;
    for (const char* button : {"Bot/Right Button", "Top/Left Button"})
        for (const char* key : {"Normal Image", "Depressed Image", "Inactive Image", "MouseOver Image"})
            skin.picture(bars + button, key, "bar" + std::to_string(n++) + ".s16", solid(11, 11, {rgb(8, 8, 200)}));
    for (const char* key : {"Bottom or Right", "Top or Left", "Marker"})
        skin.picture(bars + "Slider", key, "bar" + std::to_string(n++) + ".s16", solid(11, 11, {rgb(8, 8, 200)}));
    ASSERT_TRUE(skin.save("bars.skn"));
    game_team& t = team("Team", "bars");
    addshowngrid(t);
    const int before = spr->getspritecount();
    gui_fancyscrollbar& bar = shopwindow().geticonlist().getscrollbar();
    const auto pictures = [&bar] {
        int n = 0;
        for (gui_fancybutton* b : {&bar.gettopleft(), &bar.getbottomright()})
            for (int s = 0; s < GUI_FANCY_STATES; ++s) n += b->getsprite(gui_fancystate(s)) != nullptr;
        for (int p = 0; p < GUI_SLIDER_PARTS; ++p) n += bar.getslider()->getsprite(gui_sliderpart(p)) != nullptr;
        return n;
    };
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(apply(t), 0);
        EXPECT_EQ(pictures(), 2 * GUI_FANCY_STATES + GUI_SLIDER_PARTS) << round;
        EXPECT_EQ(t.unloadskin(), 0);
        EXPECT_EQ(pictures(), 0) << round;
        EXPECT_EQ(spr->getspritecount(), before) << round;
    }
}

TEST_F(PowerupWindow, ATargetAndATimerChosenArmThePowerupOnThatGrid) {
    game_player& buyer = aimbombatthird();
    game_powerupwindow& w = shopwindow();
    game_grid& target = *list.getgrid(2);
    w.increase(); // column 2
    w.rowup();    // timer
    w.increase();
    w.increase(); // ten seconds
    buyer.optionsinput(false, false, false, false, false, false);
    buyer.optionsinput(false, false, false, false, true, false);
    const game_ball* b = target.getcell(1, 0);
    EXPECT_EQ(b->kind, game_ballkind_bomb);
    EXPECT_EQ(b->poweruptimer, 10);
    EXPECT_LT(buyer.result.score, 5000);
    EXPECT_EQ(w.getpage(), game_powerupshop::page_icons);
    EXPECT_EQ(w.getprepared(), nullptr);
}

// An options page aimed at a grid whose game is over says that it is out, at once when the
// grid ends under it and after its sequence has cleared it, and asks for no column; OK then
// buys nothing and says why. Aimed at a grid still playing, it shows that grid as before.
TEST_F(PowerupWindow, AShopAimedAtAGridThatIsOutSaysSoAndBuysNothing) {
    game_player& buyer = aimbombatthird();
    game_powerupwindow& w = shopwindow();
    game_grid& buyers = *list.getgrid(0);
    game_grid& target = *list.getgrid(2);
    ASSERT_EQ(w.getrow(), game_powerupwindow::row_position);
    EXPECT_EQ(text(w.getvalue(game_powerupwindow::row_target)), "Team 2");
    EXPECT_EQ(text(w.getvalue(game_powerupwindow::row_position)), "Column 1 of 6");
    target.gameover(false);
    for (const bool cleared : {false, true}) {
        SCOPED_TRACE(cleared ? "after its sequence" : "as it ends");
        if (cleared)
            for (int i = 0; i < 1000 && target.getcolumns() > 0; ++i) target.step(framems);
        ASSERT_EQ(target.getcolumns() == 0, cleared);
        EXPECT_EQ(text(w.getvalue(game_powerupwindow::row_target)), "Team 2 (out)");
        EXPECT_EQ(w.getvalue(game_powerupwindow::row_position).getparent(), nullptr);
        EXPECT_EQ(w.getcaption(game_powerupwindow::cap_position).getparent(), nullptr);
        EXPECT_NE(w.getrow(), game_powerupwindow::row_position);
        EXPECT_TRUE(w.getvalue(w.getrow()).isboxed());
    }
    // Another target still plays: its row and column are as ever.
    for (int i = 0; i < game_powerupwindow::rows && w.getrow() != game_powerupwindow::row_target; ++i) w.rowup();
    ASSERT_EQ(w.getrow(), game_powerupwindow::row_target);
    w.decrease();
    EXPECT_EQ(text(w.getvalue(game_powerupwindow::row_target)), "Team 1");
    EXPECT_EQ(w.getvalue(game_powerupwindow::row_position).getparent(), &w);
    w.increase();
    // OK on the grid that is out: nothing paid or placed, and the buyer's grid says why.
    const size_t lines = buyers.messagelines.size();
    buyer.optionsinput(false, false, false, false, false, false);
    buyer.optionsinput(false, false, false, false, true, false);
    EXPECT_EQ(buyer.result.score, 5000);
    ASSERT_EQ(buyers.messagelines.size(), lines + 1);
    EXPECT_STREQ(buyers.messagelines.back()->text.c_str(), "That grid is out of the game!");
    EXPECT_EQ(w.getpage(), game_powerupshop::page_icons);
    // Dropped onto that grid's window, an icon is refused the same way.
    gui_draganddropdata data;
    game_powerupiconlist& icons = w.geticonlist();
    data.source = &icons;
    icons.setselection(0);
    ASSERT_EQ(icons.begindrag(&data), 0);
    data.dropx = onscreen(window(2)).left;
    window(2).ondrop(&data);
    EXPECT_EQ(buyer.result.score, 5000);
    ASSERT_EQ(buyers.messagelines.size(), lines + 2);
    EXPECT_STREQ(buyers.messagelines.back()->text.c_str(), "That grid is out of the game!");
}

TEST_F(PowerupWindow, AnIconDraggedOntoAGridWindowIsBoughtForTheColumnUnderIt) {
    game_team& t = team();
    game_grid& g = addshowngrid(t, 1, 6, 8);
    ASSERT_EQ(apply(t), 0);
    shopwindow().setrect(uti_rect(4, 4, 100, 230));
    shopwindow().layout();
    window(0).setrect(uti_rect(120, 20, 300, 220));
    window(0).layout();
    g.state = game_gridstate_playing;
    player(g).result.score = 5000;
    frame(2);
    game_powerupiconlist& icons = shopwindow().geticonlist();
    ASSERT_GT(icons.geticoncount(), 0);
    ASSERT_EQ(icons.kindat(0), game_ballkind_bomb);
    const uti_rect list = onscreen(icons);
    const int x = list.left + icons.getorigin().x + 4, y = list.top + icons.getorigin().y + 4;
    // A click on the second icon names it above the list.
    mouse(x + icons.getcellwidth(), y);
    button(true);
    frame();
    button(false);
    frame();
    EXPECT_EQ(text(shopwindow().getcaption(game_powerupwindow::cap_name)),
              std::string("Name: ") + game_powerupname(icons.kindat(1)));
    // Press on the first icon, move onto the grid's fourth column, let go.
    mouse(x, y);
    button(true);
    frame();
    const uti_rect cell = g.cellrect(3, 0, 0, 0);
    mouse(cell.left + 2, cell.top + 20);
    frame();
    mouse(cell.left + 1, cell.top + 20); // the picture's middle is over the column
    frame();
    button(false);
    frame();
    // It went in at the top of that column and falls in it.
    std::vector<int> columns;
    for (int c = 0; c < g.getcolumns(); ++c)
        for (int r = 0; r < g.getrows(); ++r)
            if (g.getcell(c, r)->kind == game_ballkind_bomb) columns.push_back(c);
    EXPECT_EQ(columns, std::vector<int>{3});
    EXPECT_LT(player(g).result.score, 5000);
}

} // namespace
