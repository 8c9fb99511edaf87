// The game desktop: the chat lines kept, Escape for the pause and the menu, Enter for the chat
// window of a network game.
#include "engine/kjm/kjm_keynames.h"
#include "engine/snd/snd_soundeffect.h"
#include "game/game_desktop.h"
#include "game/game_gridstate.h"
#include "game/game_soundslot.h"
#include "windows_fixture.h"

namespace {

using namespace windows_test;

// The application's hooks with a menu and a chat window.
class windowhooks : public rechooks {
public:
    game_gamewindows makewindows() override {
        game_gamewindows w;
        w.menu = std::make_unique<gui_window>();
        w.chat = std::make_unique<gui_window>();
        return w;
    }
};

class GameDesktop : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        list.sethooks(&windows);
    }
    void TearDown() override {
        game_getengine().gametype = game_gametype_practice;
        list.destroywindows();
        WindowsTest::TearDown();
    }
    // A desktop installed for a game of one grid and player, its skin applied.
    game_desktop& install() {
        game_team& t = team();
        addshowngrid(t);
        EXPECT_EQ(apply(t), 0);
        list.createwindows();
        auto d = std::make_unique<game_desktop>(&list);
        d->init();
        d->setrect(uti_rect(0, 0, screenw, screenh));
        game_desktop* desk = d.get();
        gui->setdesktop(std::move(d));
        list.setsystemwindows(nullptr, nullptr, desk, nullptr);
        return *desk;
    }
    void press(const char* key) {
        const int code = kjm_getkeybyname(key);
        src().set_key(code, true);
        frame();
        src().set_key(code, false);
        frame();
    }
    windowhooks windows;
};

TEST_F(GameDesktop, AFifthChatLinePushesTheFirstOutAndEveryLineSounds) {
    skinbuilder skin;
    fullskin(skin, "chat");
    skin.archive.add("chat.wav", wave(100));
    skin.key("Sound Effects", "Chat Line", "chat.wav", 5);
    ASSERT_TRUE(skin.save("chat.skn"));
    game_team& t = team("Team", "chat");
    addshowngrid(t);
    ASSERT_EQ(apply(t), 0);
    game_desktop desk(&list);
    snd_soundeffect* chime = t.getsounds().getslot(game_soundslot_chatline);
    ASSERT_NE(chime, nullptr);
    std::vector<std::string> kept;
    for (int i = 1; i <= 5; ++i) {
        snd->newframe();
        desk.addchatline(("line " + std::to_string(i)).c_str());
        EXPECT_TRUE(chime->playedthisframe()) << i;
    }
    for (const uti_string& l : desk.getchatlines()) kept.push_back(l.c_str());
    EXPECT_EQ(kept, (std::vector<std::string>{"line 2", "line 3", "line 4", "line 5"}));
}

// The chat lines keep the 16 pixels of margin the screens have from the left and right edges: a
// short line starts at the margin, a line too long for the band ends before the right one.
TEST_F(GameDesktop, ChatLinesKeepTheScreensMargins) {
    constexpr int margin = 16;
    game_desktop& desk = install();
    game_getengine().gametype = game_gametype_network;
    display->getbackbuffer()->solidrect(0, 0, screenw - 1, screenh - 1, 0, nullptr);
    desk.addchatline("ALPHA: hi");
    desk.addchatline(std::string(200, 'w').c_str());
    const int band = desk.chatbandheight();
    ASSERT_GT(band, 2 * 7);
    EXPECT_EQ(count(uti_rect(0, 0, margin, band), textcolour), 0) << "the left margin";
    EXPECT_EQ(count(uti_rect(screenw - margin, 0, screenw, band), textcolour), 0) << "the right margin";
    for (int line = 0; line < 2; ++line) {
        const int top = line * spr->getdefaultfont()->getlineheight();
        EXPECT_GT(count(uti_rect(margin, top, margin + 1, top + 7), textcolour), 0)
            << "line " << line << " starts there";
    }
}

TEST_F(GameDesktop, EscapePausesAndOpensTheMenuAndOnceTheMenuHasGoneResumes) {
    game_desktop& desk = install();
    game_grid& g = *list.getgrid(0);
    g.state = game_gridstate_playing;
    gui_window* menu = list.getmenuwindow();
    ASSERT_NE(menu, nullptr);
    press("Escape (ESC)");
    EXPECT_EQ(g.state, game_gridstate_paused);
    EXPECT_EQ(menu->getparent(), &desk);
    // While the menu is up Escape is its own.
    press("Escape (ESC)");
    EXPECT_EQ(g.state, game_gridstate_paused);
    // The menu went without resuming: Escape resumes.
    desk.removechild(menu);
    press("Escape (ESC)");
    EXPECT_EQ(g.state, game_gridstate_playing);
    EXPECT_EQ(menu->getparent(), nullptr);
    // Once the game has ended, nothing.
    list.setgameended(true);
    press("Escape (ESC)");
    EXPECT_EQ(g.state, game_gridstate_playing);
    EXPECT_EQ(menu->getparent(), nullptr);
}

TEST_F(GameDesktop, EnterOpensTheChatWindowOnlyInANetworkGame) {
    game_desktop& desk = install();
    gui_window* chat = list.getchatwindow();
    ASSERT_NE(chat, nullptr);
    for (int type : {game_gametype_practice, game_gametype_adventure, game_gametype_network}) {
        game_getengine().gametype = type;
        desk.removechild(chat);
        press("Enter");
        EXPECT_EQ(chat->getparent() == &desk, type == game_gametype_network) << type;
    }
    // An opener set by the game takes the place of the default.
    int opened = 0;
    desk.setchatopener([&opened] { ++opened; });
    desk.removechild(chat);
    press("Enter");
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(chat->getparent(), nullptr);
}

} // namespace
