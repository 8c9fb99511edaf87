/*
 * Answers the team list's questions during a game and carries its end over to the application's
 * screens. When a result cannot be added to a player file, appendresult keeps the reason in
 * m_unstored. The showresults or showsummary call that follows takes that list and passes the
 * reasons to the screen it opens, or to the title screen's notices if that fails. Results must
 * therefore be appended before either of them is called.
 */
#include "frontend/app_gamehooks.h"

#include <utility>

#include "engine/fsm/fsm_statemachine.h"
#include "engine/net/net_manager.h"
#include "engine/uti/uti_log.h"
#include "frontend/app_application.h"
#include "frontend/closure_gamesummarywin.h"
#include "frontend/closure_statsexchange.h"
#include "frontend/game_menuwin.h"
#include "frontend/game_playerfile.h"
#include "frontend/game_popupchatwin.h"
#include "frontend/state_game.h"
#include "game/game_gameresult.h"
#include "game/game_gridpowerup.h"
#include "game/game_teamlist.h"

bool app_gamehooks::arcade() { return m_app.getarcade(); }

bool app_gamehooks::highdetail() { return m_app.getconfig().detaillevel > 0; }

int app_gamehooks::effectvolume() { return m_app.getconfig().sfxvolume; }

void app_gamehooks::setlevelwon(bool won) { m_app.setlevelwon(won); }

game_gamewindows app_gamehooks::makewindows() {
    game_gamewindows w;
    // A window whose file did not load is kept all the same: opening it says so.
    auto menu = std::make_unique<game_menuwin>(m_app.getteamlist(), m_app.getconfig());
    menu->init();
    w.menu = std::move(menu);
    // The chat callbacks capture the application and not this object, so the application has to
    // outlive the chat window.
    app_application& app = m_app;
    auto chat = std::make_unique<game_popupchatwin>(
        [&app](const uti_string& line) {
            // Looked up for every line sent, so a line typed while there is no net manager is
            // dropped quietly.
            if (net_manager* net = app.getnetmanager()) net->sendchatmessage(line, -1, -1);
        },
        [&app](const uti_string& line) {
            if (state_game_windows* windows = app.getgame().getwindows()) windows->addchatline(line);
        });
    chat->init();
    w.chat = std::move(chat);
    auto summary = std::make_unique<closure_gamesummarywin>(m_app);
    summary->setup(false);
    w.summary = std::move(summary);
    return w;
}

void app_gamehooks::appendresult(const uti_string& playerfile, const game_gameresult& result) {
    uti_string why;
    // 0 means the result was stored; otherwise the file and the reason are remembered and the
    // game's end goes on.
    if (game_playerfile::appendresult(playerfile, result, &why) == 0) return;
    uti_log(3, "\napp_gamehooks: the result cannot be added to %s: %s", playerfile.c_str(), why.c_str());
    m_unstored.push_back({playerfile, why});
}

void app_gamehooks::tellontitle(const std::vector<app_unstoredgame>& games) {
    for (const app_unstoredgame& g : games) m_app.addnotice(closure_gamesummarywin::notstoredtext(g.why));
}

void app_gamehooks::storeadventure(const int32_t (&counts)[64], int funds) {
    game_advsavegame* adventure = m_app.getadventure();
    if (!adventure) {
        uti_log(3, "\napp_gamehooks: there is no adventure to keep the level's powerups and funds.");
        return;
    }
    game_copyinventory(adventure->powerups, counts);
    adventure->setfunds(funds);
}

// Leaves the game only while it is the current state; in another state the reason is just logged,
// so a screen already entered is not disturbed.
void app_gamehooks::back(const char* why) {
    fsm_statemachine* states = m_app.getstatemachine();
    if (states && states->getcurrentstate() == &m_app.getgame()) {
        m_app.getgame().leave(why);
    } else {
        uti_log(3, "\napp_gamehooks: %s.", why);
    }
}

void app_gamehooks::showresults() {
    // Takes the list and empties the member in one step, so the next game does not report these
    // losses again.
    const std::vector<app_unstoredgame> unstored = std::exchange(m_unstored, {});
    state_closure& results = m_app.getclosure();
    // Handed over before the screen is entered, so that the reasons are already there when it
    // comes up.
    results.setunstored(unstored);
    if (m_app.enterscreen(results)) return;
    // The game is over: without its results screen the title screen is next. The others'
    // screens still get this computer's statistics, and the title screen says what was lost.
    results.setunstored({});
    closure_statsexchange::sendlocalresults(m_app.getteamlist(), m_app.getnetmanager());
    tellontitle(unstored);
    m_app.enterscreen(m_app.gettitlescreen());
}

void app_gamehooks::showsummary(gui_window* window, const uti_string& name, const uti_string& playerfile,
                                const game_gameresult& result, bool local) {
    const std::vector<app_unstoredgame> unstored = std::exchange(m_unstored, {});
    auto* summary = dynamic_cast<closure_gamesummarywin*>(window);
    // Only a local player's own file holds the game just played, and only once it was added.
    const app_unstoredgame* lost = nullptr;
    // Without a break, the last entry for this file wins. The pointer refers into the local list,
    // which must stay alive until the reason is told below.
    for (const app_unstoredgame& g : unstored)
        if (g.playerfile == playerfile) lost = &g;
    // A remote player, an empty file name or a failed append each make this false, and the summary
    // is then told not to count on the file.
    const bool fromfile = local && playerfile.getlength() > 0 && !lost;
    // The null test comes first, so a window of another type goes the same way as a summary that
    // refuses the game: notices for the title screen, then back.
    if (!summary || summary->setgame(name, playerfile, &result, fromfile, local && lost) != 0) {
        tellontitle(unstored);
        back("there is no game summary");
        return;
    }
    if (lost) summary->tell(closure_gamesummarywin::notstoredtext(lost->why));
}

void app_gamehooks::gototitle() { m_app.enterscreen(m_app.gettitlescreen()); }
