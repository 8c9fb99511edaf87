#pragma once
// The program started headless (for its window system, sprites and title archive), and
// computers of one session on an in-process hub beside it, each with its own team list, team
// configuration and screen. One screen at a time can be shown on the display.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../teamcfg/teamcfg_fixture.h"
#include "../title/title_fixture.h"
#include "engine/net/net_manager.h"
#include "frontend/game_playerfile.h"
#include "frontend/state_teamconfig.h"
#include "frontend/teamcfg_desktop.h"
#include "frontend/teamcfg_teamlistitem.h"
#include "frontend/title_playerlistitem.h"
#include "game/game_team.h"
#include "game/game_teamlist.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_window_textbox.h"
#include "platform/net/hub.h"

namespace teamscreen_test {

// The screen is made for real; what leaves it (message boxes, the next screen) is recorded.
class screenhooks : public teamcfg_hooks {
public:
    std::unique_ptr<teamcfg_desktop> owned;
    teamcfg_desktop* desktop = nullptr;
    std::vector<std::string> boxes;
    int games = 0, titles = 0;

    teamcfg_screen* makescreen(state_teamconfig& state) override {
        owned = std::make_unique<teamcfg_desktop>(state, *this);
        EXPECT_EQ(owned->init(), 0);
        desktop = owned.get();
        return desktop;
    }
    void messagebox(const uti_string& text) override { boxes.push_back(text.c_str()); }
    void gotogame() override { ++games; }
    void gototitle() override { ++titles; }
};

struct computer : teamcfg_test::hubcomputer {
    game_teamlist teams;
    screenhooks hooks;
    std::unique_ptr<state_teamconfig> state;

    ~computer() {
        if (state) state->uninit();
        teams.clear();
        if (net) net->uninit();
    }
    teamcfg_desktop& desktop() { return *hooks.desktop; }
    // A click on the screen's control (or the dialog's, given the dialog).
    int click(const char* control, gui_window* in = nullptr) {
        gui_window* owner = in ? in : hooks.desktop;
        gui_window* w = owner->getchild(control);
        EXPECT_TRUE(w) << control;
        return w ? owner->oncommand(w, GUI_CMD_CLICK, 0) : -2;
    }
    // The tree as shown: each row's kind and text, with "*" for this computer's objects and
    // "+" for ready ones.
    std::vector<std::string> tree(bool marks = true) {
        std::vector<std::string> rows;
        gui_fancylistbox* list = desktop().getteamlist();
        for (int i = 0; list && i < list->getitemcount(); ++i) {
            auto* row = dynamic_cast<teamcfg_teamlistitem*>(list->getitem(i));
            if (!row) continue;
            rows.push_back(std::string(row->getkind() / 10 * 2, ' ') + row->getcolumntext(0).c_str() +
                           (marks && !row->isremote() ? " *" : "") + (marks && row->isready() ? " +" : ""));
        }
        return rows;
    }
    // Selects the first tree row with that text; false when there is none.
    bool selectrow(const std::string& text) {
        gui_fancylistbox* list = desktop().getteamlist();
        for (int i = 0; list && i < list->getitemcount(); ++i)
            if (list->getitem(i)->getcolumntext(0) == text.c_str()) {
                list->selectitem(i);
                desktop().oncommand(list, GUI_CMD_SELCHANGED, 0);
                return true;
            }
        return false;
    }
    bool selectplayerfile(const std::string& file) {
        gui_fancylistbox* list = desktop().getplayerlist();
        for (int i = 0; list && i < list->getitemcount(); ++i)
            if (auto* row = dynamic_cast<title_playerlistitem*>(list->getitem(i));
                row && row->getfilename() == file.c_str()) {
                list->selectitem(i);
                return true;
            }
        return false;
    }
    std::vector<std::string> chat() {
        std::vector<std::string> lines;
        gui_fancylistbox* list = desktop().getchat().getlist();
        for (int i = 0; list && i < list->getitemcount(); ++i)
            lines.push_back(list->getitem(i)->getcolumntext(0).c_str());
        return lines;
    }
    bool said(const std::string& line) {
        const auto lines = chat();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    bool shown(const char* control) {
        gui_window* w = desktop().getchild(control);
        return w && !w->ishidden();
    }
};

class TeamScreenTest : public title_test::TitleTest {
protected:
    std::shared_ptr<plat::net::Hub> hub = std::make_shared<plat::net::Hub>();
    plat::Guid application = plat::create_guid();
    std::vector<std::unique_ptr<computer>> computers;
    int frametime = 16;

    void SetUp() override {
        title_test::TitleTest::SetUp();
        teamcfg_test::writeskin("default.skn", "Default");
        teamcfg_test::writeskin("paper.skn", "Paper");
        start();
    }
    void TearDown() override {
        // The screen on the display points at its computer's state: it goes first.
        if (app && app->getguimanager()) app->getguimanager()->setdesktop(nullptr);
        computers.clear();
        title_test::TitleTest::TearDown();
    }

    // A player file in the game folder.
    static void playerfile(const std::string& file, const std::string& player, const std::string& team) {
        game_playerfile f;
        f.profile.name = player.c_str();
        f.profile.teamname = team.c_str();
        f.profile.skinfile = "paper.skn";
        f.profile.comment = "Plays fair.";
        f.profile.adddefaultcontrolset();
        EXPECT_EQ(f.save(file.c_str()), 0);
    }

    // A computer of the session (the first hosts, the others join) with its screen up; or,
    // networked false, a computer on its own.
    computer& join(const std::string& name, bool networked = true) {
        auto c = std::make_unique<computer>();
        c->name = name;
        c->connect(hub, application, networked);
        c->state = std::make_unique<state_teamconfig>(c->teams, &c->hooks, c->net.get());
        c->state->init();
        computers.push_back(std::move(c));
        return *computers.back();
    }
    void kill(computer& c) { c.kill(); }
    void step() {
        for (auto& c : computers)
            if (!c->dead) c->state->step(frametime);
    }
    bool rununtil(const std::function<bool()>& done, int limitms = 20000) {
        return teamcfg_test::rununtil([this] { step(); }, done, limitms);
    }
    // Frames of that computer alone: the others' clocks stand still meanwhile.
    bool rununtil(computer& only, const std::function<bool()>& done, int limitms = 20000) {
        return teamcfg_test::rununtil([&] { only.state->step(frametime); }, done, limitms);
    }
    // Until every live computer's tree shows the same rows as the first live one's.
    bool sametrees() {
        return rununtil([&] {
            computer* first = nullptr;
            for (auto& c : computers) {
                if (c->dead) continue;
                if (!first) first = c.get();
                if (c->teams.countteams() != first->teams.countteams()) return false;
                if (c->tree(false) != first->tree(false)) return false;
            }
            return true;
        });
    }
    // Until every computer knows every other one.
    bool allknown() {
        return rununtil([&] { return teamcfg_test::allknown(computers); });
    }
    // A team made the way a player makes one: the player file selected, New team, then Create
    // in the dialog with the preset name.
    void newteam(computer& c, const std::string& file) {
        c.desktop().refreshlists();
        ASSERT_TRUE(c.selectplayerfile(file)) << file;
        c.click("IDC_CREATETEAM");
        teamcfg_newteamwin& dialog = c.desktop().getnewteamwin();
        ASSERT_EQ(dialog.getparent(), &c.desktop());
        c.click("IDC_OK", &dialog);
    }
    // The computer's screen on the display, drawn and written as a picture.
    void showscreen(computer& c, const std::string& picturename) {
        ASSERT_TRUE(c.hooks.owned) << "shown already";
        app->getguimanager()->setdesktop(std::move(c.hooks.owned));
        frames(4);
        picture(picturename);
    }
};

} // namespace teamscreen_test
