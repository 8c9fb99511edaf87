// The sessions and host dialogs of the title screen over the in-process hub, with a second
// network manager in the role of another computer.
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "../../engine/net/fake_transport.h"
#include "engine/net/net_manager.h"
#include "frontend/title_hostgamedlg.h"
#include "frontend/title_multiplayerdlg.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_listbox_item.h"
#include "gui/gui_module.h"
#include "platform/video/video_system.h"
#include "title_fixture.h"

namespace {

// Plays both ends of a network game in one process: the application's manager stands behind the
// dialog under test, while a second manager hosts or searches as another machine would. SetUp
// starts the application, picks its first service provider and puts the dialog on the desktop, in
// that order, since the manager comes from the application. The tests send the dialog the commands
// of its buttons and read the outcome from the list, the caption, the message boxes and the state
// machine. A derived fixture scripts the transport instead, to bring about refusals by choice.
class TitleMultiplayerDlg : public title_test::TitleTest {
protected:
    void SetUp() override {
        TitleTest::SetUp();
        start();
        net = app->getnetmanager();
        ASSERT_NE(net, nullptr);
        ASSERT_FALSE(net->getserviceproviders().empty());
        ASSERT_EQ(net->setserviceprovider(net->getserviceproviders()[0]), 0);
        ASSERT_EQ(dialog.init(), 0);
        desktop()->addchild(&dialog);
    }
    void TearDown() override {
        if (other) other->uninit();
        other.reset();
        // The dialog's pictures belong to the sprite manager, which goes with the application.
        owned.reset();
        TitleTest::TearDown();
    }
    // Another computer hosting a session on the hub, with its player in it.
    void hostelsewhere(const char* name, int most) {
        other = std::make_unique<net_manager>();
        ASSERT_EQ(other->init(app_application::netapplication), 0);
        // The first provider, as SetUp chose for the application: the two managers have to be on
        // the same one to meet.
        ASSERT_EQ(other->setserviceprovider(other->getserviceproviders()[0]), 0);
        ASSERT_EQ(other->host(most, name), 0);
        net_player p;
        p.m_shortname = "OTHER";
        // The player counts as this manager's own, which makes the session show up with one player
        // of its most, "1 / 8" for a most of 8.
        p.m_local = true;
        ASSERT_EQ(other->addplayer(p), 0);
    }
    // Null when there is no such child or it is of another type, so the tests assert on it before
    // they use it.
    gui_fancylistbox* list() { return dynamic_cast<gui_fancylistbox*>(dialog.getchild("IDC_LIST")); }
    gui_window* control(const char* name) { return dialog.getchild(name); }

    net_manager* net = nullptr;
    std::unique_ptr<net_manager> other;
    // The order of these two members matters: the reference binds to an object that must exist
    // already. The dialog is made with the fixture, before there is an application, and its init()
    // waits for SetUp. Once TearDown has reset the owner, the reference must not be used.
    std::unique_ptr<title_multiplayerdlg> owned = std::make_unique<title_multiplayerdlg>();
    title_multiplayerdlg& dialog = *owned;
};

TEST_F(TitleMultiplayerDlg, SessionsAreListedWithTheirPlayersAndJoiningOneLeadsToTeamConfiguration) {
    dialog.search();
    ASSERT_NE(list(), nullptr);
    EXPECT_EQ(list()->getitemcount(), 0) << "nothing hosted yet";
    // Join with nothing to join says so, once, and joins nothing.
    auto join = [&] { dialog.oncommand(control("IDC_JOIN"), 0, 0); };
    EXPECT_EQ(told(join), title_multiplayerdlg::nogame);
    hostelsewhere("Zed's game", 8);
    dialog.oncommand(control("IDC_SEARCH"), 0, 0);
    ASSERT_NE(list(), nullptr);
    // With a session listed but no row chosen, Join has to ask for a choice instead of saying that
    // there is no game.
    list()->clearselection();
    EXPECT_EQ(told(join), title_multiplayerdlg::choosegame);
    // Frames pass before the check, so that a change of state wrongly asked for would have had
    // time to happen.
    frames(3);
    EXPECT_NE(app->getstatemachine()->getcurrentstate(), &app->getteamconfig());
    ASSERT_EQ(list()->getitemcount(), 1);
    EXPECT_STREQ(list()->getitem(0)->getcolumntext(0).c_str(), "Zed's game");
    EXPECT_STREQ(list()->getitem(0)->getcolumntext(1).c_str(), "1 / 8");
    list()->selectitem(0);
    dialog.oncommand(control("IDC_JOIN"), 0, 0);
    frames(4);
    EXPECT_EQ(app->getstatemachine()->getcurrentstate(), &app->getteamconfig());
    EXPECT_FALSE(net->ishost());
    ASSERT_EQ(net->getplayers().size(), 2u) << "the host's player and this computer's";
}

// A search holds up the frames: the caption over the list says so on the screen meanwhile, then
// what was found.
TEST_F(TitleMultiplayerDlg, TheCaptionShowsThatItSearchesAndThenWhatItFound) {
    gui_window* caption = control("IDC_LBL_LIST");
    ASSERT_NE(caption, nullptr);
    // The caption before any search is also the one shown over a list with sessions in it, so it
    // is kept as the wording to expect later.
    const std::string found = caption->gettext().c_str();
    frames(20);
    std::vector<std::string> shown;
    // The hook notes the caption at each picture presented. The search runs inside the command, so
    // the one entry expected is the picture shown before it began.
    plat::video().set_present_hook([&](const plat::Image&) { shown.emplace_back(caption->gettext().c_str()); });
    dialog.oncommand(control("IDC_SEARCH"), 0, 0);
    EXPECT_EQ(shown, std::vector<std::string>{title_multiplayerdlg::searching}) << "on the screen before it searched";
    EXPECT_STREQ(caption->gettext().c_str(), title_multiplayerdlg::nothingfound);
    hostelsewhere("Zed's game", 8);
    dialog.search();
    EXPECT_EQ(caption->gettext().c_str(), found);
    EXPECT_EQ(list()->getitemcount(), 1);

    // Opened from the connection dialog: it searches once it has come in and stands still.
    desktop()->removechild(&dialog);
    shown.clear();
    std::vector<int> sliding;
    // Both vectors grow by one for each picture, so the same index in each speaks of the same
    // picture.
    plat::video().set_present_hook([&](const plat::Image&) {
        shown.emplace_back(caption->gettext().c_str());
        sliding.push_back(dialog.getslidecounter());
    });
    desktop()->addchild(&dialog);
    dialog.searchwhenshown();
    EXPECT_EQ(list()->getitemcount(), 0) << "nothing from the last search meanwhile";
    ASSERT_EQ(dialog.startanimation(GUI_SLIDE_IN_ANY), 0);
    // The bound ends the loop if the search never comes; the check after it then fails instead of
    // the test hanging.
    for (int i = 0; i < 200 && dialog.issearchpending(); ++i) {
        EXPECT_STREQ(caption->gettext().c_str(), title_multiplayerdlg::searching);
        frames(1);
    }
    EXPECT_FALSE(dialog.issearchpending());
    // The hook refers to local variables of this test, so it is taken off before they go.
    plat::video().set_present_hook(nullptr);
    // Sliding in, then standing still (a frame, and the picture the search itself shows), all
    // saying that it searches; then what it found.
    const size_t done = size_t(std::find(shown.begin(), shown.end(), found) - shown.begin());
    // At least one picture sliding and two standing still, which also keeps the index done - 2
    // below in range. Had the found caption never been shown, done would equal the size and the
    // next check would stop the test.
    ASSERT_GE(done, 3u);
    ASSERT_LT(done, shown.size());
    EXPECT_GT(sliding.front(), 0);
    for (size_t i = 0; i < done; ++i) EXPECT_EQ(shown[i], title_multiplayerdlg::searching) << i;
    EXPECT_EQ(sliding[done - 1], 0);
    EXPECT_EQ(sliding[done - 2], 0);
    EXPECT_EQ(caption->gettext().c_str(), found);
    EXPECT_EQ(list()->getitemcount(), 1);
}

TEST_F(TitleMultiplayerDlg, CancelClosesTheSession) {
    ASSERT_EQ(net->host(4, "Mine"), 0);
    other = std::make_unique<net_manager>();
    ASSERT_EQ(other->init(app_application::netapplication), 0);
    ASSERT_EQ(other->setserviceprovider(other->getserviceproviders()[0]), 0);
    std::vector<net_session> found;
    ASSERT_EQ(other->searchforsessions(found), 0);
    // Found once while it is hosted, so that the empty result after Cancel can only mean that the
    // session has closed.
    ASSERT_EQ(found.size(), 1u);
    dialog.oncommand(control("IDC_CANCEL"), 0, 0);
    frames(60);
    EXPECT_EQ(dialog.getparent(), nullptr) << "slid out";
    EXPECT_FALSE(net->ishost());
    ASSERT_EQ(other->searchforsessions(found), 0);
    EXPECT_TRUE(found.empty());
}

TEST_F(TitleMultiplayerDlg, TheHostDialogOpensWithItsPresetsAndHostsWithTheNumberTyped) {
    app->gettitlescreen().getrecord().getprofile().name = "Ada";
    title_hostgamedlg& host = dialog.gethostdlg();
    // The first round ends in Cancel and the second leaves the dialog open for the OK below. The
    // second also shows that show() puts the presets back over the number typed in the first.
    for (int twice = 0; twice < 2; ++twice) {
        ASSERT_EQ(host.show(), 0);
        frames(30);
        ASSERT_NE(host.getchild("IDC_PLAYERS"), nullptr);
        EXPECT_STREQ(host.getchild("IDC_PLAYERS")->gettext().c_str(), "64");
        EXPECT_STREQ(host.getchild("IDC_NAME")->gettext().c_str(), "Ada's game");
        EXPECT_EQ(gui_module::get()->getmodal(), &host);
        host.getchild("IDC_PLAYERS")->settext("12 or so");
        if (twice == 0) host.oncommand(host.getchild("IDC_CANCEL"), 0, 0);
        EXPECT_EQ(host.getparent() == nullptr, twice == 0) << "Cancel takes it away at once";
    }
    host.oncommand(host.getchild("IDC_OK"), 0, 0);
    EXPECT_EQ(host.getparent(), nullptr);
    EXPECT_EQ(gui_module::get()->getmodal(), nullptr);
    frames(4);
    EXPECT_TRUE(net->ishost());
    EXPECT_EQ(app->getstatemachine()->getcurrentstate(), &app->getteamconfig());

    // Another computer finds the session with the number the digits made.
    other = std::make_unique<net_manager>();
    ASSERT_EQ(other->init(app_application::netapplication), 0);
    ASSERT_EQ(other->setserviceprovider(other->getserviceproviders()[0]), 0);
    std::vector<net_session> found;
    ASSERT_EQ(other->searchforsessions(found), 0);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_STREQ(found[0].m_name.c_str(), "Ada's game");
    EXPECT_EQ(found[0].m_maxplayers, 12);
}

// The program's network manager over a scripted transport, which finds a session of this
// version and one of another.
class TitleMultiplayerDlgVersions : public TitleMultiplayerDlg {
protected:
    void SetUp() override {
        // Set before the base SetUp, which starts the application and with it the network manager.
        // The lambda holds its own share of the state, so the test and the transport work on the
        // same script.
        netmaker = [s = state] {
            return std::make_unique<net_manager>([s] { return std::make_unique<fake_transport>(s); });
        };
        plat::net::SessionDesc other{
            app_application::netapplication, plat::Guid{6, 0, 0, {}}, 8, 1, "Old game", "", 0x44};
        other.other_version = true;
        state->sessions = {{app_application::netapplication, plat::Guid{5, 0, 0, {}}, 4, 2, "Zed's game", "", 0x44},
                           other};
        TitleMultiplayerDlg::SetUp();
    }
    std::shared_ptr<fake_state> state = std::make_shared<fake_state>();
};

TEST_F(TitleMultiplayerDlgVersions, ASessionOfAnotherVersionSaysSoInTheListAndWhenItsJoinIsRefused) {
    dialog.search();
    ASSERT_NE(list(), nullptr);
    ASSERT_EQ(list()->getitemcount(), 2);
    EXPECT_STREQ(list()->getitem(0)->getcolumntext(0).c_str(), "Zed's game");
    EXPECT_STREQ(list()->getitem(1)->getcolumntext(0).c_str(), "Old game (another version of the game)");
    EXPECT_STREQ(list()->getitem(1)->getcolumntext(1).c_str(), "1 / 8");
    frames(20);
    picture("otherversion.png");

    auto join = [&] { dialog.oncommand(control("IDC_JOIN"), 0, 0); };
    // The script decides how the next attempt to open a session ends, so each refusal can be had
    // without a real host.
    state->open_rc = plat::net::err_other_version;
    list()->selectitem(1);
    EXPECT_EQ(told(join), "Failed to join session! It is of another version of the game.");
    // The instance is that of the second row, so the join went to the session chosen and not to
    // the first one listed.
    EXPECT_EQ(state->last_open.instance, (plat::Guid{6, 0, 0, {}}));
    // Any other refusal keeps its own box.
    state->open_rc = plat::net::err_no_new_players;
    list()->selectitem(0);
    EXPECT_EQ(told(join), "Failed to join session!");
    frames(3);
    EXPECT_NE(app->getstatemachine()->getcurrentstate(), &app->getteamconfig());
    EXPECT_EQ(list()->getitemcount(), 2) << "the list stays as it was";
}

TEST(TitleHostGameDlg, ReadsTheMostPlayersAsTheDigitsAtTheStart) {
    // Blanks and one sign may come before the digits, and reading stops at the first character
    // that is not a digit: "8x" gives 8. Without a digit where the number should start the result
    // is 0, as for "- 5", where a blank parts the sign from it. Numbers too large for an int stop
    // at its limits.
    const struct {
        const char* text;
        int most;
    } cases[] = {
        {"64", 64},
        {"  +12 players", 12},
        {"8x", 8},
        {"-3", -3},
        {"abc", 0},
        {"", 0},
        {"x12", 0},
        {"99999999999999", INT_MAX},
        {"\t 007", 7},
        {"- 5", 0},
        {"-99999999999", INT_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(title_hostgamedlg::readplayers(c.text), c.most);
    }
}

} // namespace
