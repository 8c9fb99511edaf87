#include "frontend/state_game.h"

#include <algorithm>
#include <string>

#include "engine/fsm/fsm_statemachine.h"
#include "engine/net/net_manager.h"
#include "engine/net/net_message.h"
#include "engine/net/net_message_chat.h"
#include "engine/net/net_message_destroyplayerorgroup.h"
#include "engine/snd/snd_manager.h"
#include "engine/spr/spr_loadcore.h"
#include "engine/spr/spr_manager.h"
#include "engine/tim/tim_manager.h"
#include "engine/uti/uti_log.h"
#include "engine/uti/uti_random.h"
#include "engine/vga/vga_manager.h"
#include "frontend/app_application.h"
#include "frontend/game_menuwin.h"
#include "frontend/game_popupchatwin.h"
#include "frontend/net_message_closure_stats.h"
#include "game/game_grid.h"
#include "game/game_motion.h"
#include "game/game_netreceiver.h"
#include "game/game_player.h"
#include "game/game_team.h"
#include "game/game_teamlist.h"
#include "gui/gui_manager.h"
#include "gui/gui_module.h"
#include "platform/fs/scan.h"

namespace {

bool containsnocase(const std::string& name, const char* part) {
    std::string a = name, b = part;
    for (char& c : a) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : b) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return a.find(b) != std::string::npos;
}

} // namespace

state_game::state_game(app_application& app) : m_app(app), m_factory(state_game_skinwindows) {}

state_game::~state_game() = default;

void state_game::setwindowsfactory(state_game_windowsfactory factory) {
    m_factory = factory ? std::move(factory) : state_game_windowsfactory(state_game_skinwindows);
}

void state_game::fadeout(float level) { m_app.fadeoutstep(level); }

void state_game::fadein(float) { m_app.fadeinstep(1.0f); }

void state_game::init() {
    uti_log(6, "\nstate_game::init():  Entered...");
    m_gridsstarted = 0;
    m_shown = false;
    m_later.clear();
    m_keyless.clear();
    fsm_statemachine* states = m_app.getstatemachine();
    m_before = states ? states->getpreviousstate() : nullptr;
    gui_manager* gui = m_app.getguimanager();
    if (gui) gui->getmodule().setkeepwindoworder(true);
    // Full brightness before the skins load, so that their progress window is seen.
    if (vga_manager* vga = m_app.getvgamanager()) vga->getgammamanager().setgamma(1.0f, 1.0f, 1.0f);
    game_teamlist& list = m_app.getteamlist();
    if (list.countteams() == 0) return leave("the team list holds no team");

    const app_config& config = m_app.getconfig();
    // A mode that cannot be set leaves the display as it was: the game is played in that one.
    if (vga_manager* vga = m_app.getvgamanager())
        if (vga->setmode(config.screenwidth, config.screenheight, config.colordepth) < 0) m_app.gamemodefailed();
    if (spr_manager* sprites = m_app.getsprmanager()) sprites->restoreall(1);
    if (tim_manager* timer = m_app.gettimmanager()) timer->reset();
    spr_setloadcontext("Game");

    list.createwindows();
    m_windows = m_factory(m_app);
    if (!m_windows || m_windows->create(list) < 0) return leave("the game's windows cannot be made");
    m_windows->setopeners([this] { openmenu(); }, [this] { openchat(); });
    // The score and statistics windows are on the desktop before they have a place: hidden
    // while the skins load, so that only the progress window shows over the desktop.
    gui_window* const unplaced[] = {list.getscorewindow(), list.getstatwindow()};
    for (gui_window* w : unplaced)
        if (w) w->sethidden(true);
    for (int t = 0; t < list.countteams(); ++t) list.getteam(t)->applyskintogrids();
    m_windows->position(list);
    for (gui_window* w : unplaced)
        if (w) w->sethidden(false);
    // Ranked once before anyone scores, so the score window lists every player from the start.
    list.recalcranks();
    findkeyless();
    m_shown = true;
    musicfinished();
}

void state_game::findkeyless() {
    // Every way into a game comes here; attract mode has the computer play.
    if (m_app.getarcade()) return;
    game_teamlist& list = m_app.getteamlist();
    for (int i = 0; game_player* p = list.getplayer(i); ++i)
        if (!p->remote && p->controlset.getcount() == 0) {
            uti_log(3, "\nstate_game: %s plays without keys: no control set.", p->name.c_str());
            m_keyless.add(keyless(p->name));
        }
}

uti_string state_game::keyless(const uti_string& player) {
    uti_string text;
    text.format("%s has no control set: no key moves %s's pieces. Add one in this game with Escape, then "
                "Controls..., then Add; or on the title screen with Edit player, then Controls, then Add.",
                player.c_str(), player.c_str());
    return text;
}

void state_game::uninit() {
    uti_log(6, "\nstate_game::uninit() called.");
    if (net_manager* net = m_app.getnetmanager()) net->putback(std::move(m_later));
    m_later.clear();
    game_teamlist& list = m_app.getteamlist();
    // The team list's windows leave the desktop before it goes.
    list.destroywindows();
    if (m_windows) m_windows->destroy(list);
    for (int t = 0; t < list.countteams(); ++t) list.getteam(t)->unloadskin();
    // The grid windows go once the skins are taken back from them.
    m_windows.reset();
    if (vga_manager* vga = m_app.getvgamanager()) vga->setmode(menuwidth, menuheight, menudepth);
    if (spr_manager* sprites = m_app.getsprmanager()) sprites->restoreall(1);
    if (gui_manager* gui = m_app.getguimanager()) gui->getmodule().setkeepwindoworder(false);
    m_shown = false;
}

void state_game::dropwindows() {
    game_teamlist& list = m_app.getteamlist();
    list.destroywindows();
    if (m_windows) m_windows->destroy(list);
    m_windows.reset();
    m_shown = false;
}

void state_game::leave(const char* why) {
    fsm_statemachine* states = m_app.getstatemachine();
    fsm_state* back = m_before && m_before != this ? m_before : &m_app.gettitlescreen();
    uti_log(3, "\nstate_game: %s; back to the screen before the game.", why);
    m_shown = false;
    if (states) m_app.enterscreen(*back, &m_app.gettitlescreen());
}

int state_game::process() {
    if (gui_manager* gui = m_app.getguimanager()) gui->process(1);
    if (!m_shown) return 0;
    game_teamlist& list = m_app.getteamlist();
    if (!m_gridsstarted) {
        // The grids wait while a player hears that no key plays for it (the box runs frames).
        if (m_keyless.telling() || m_keyless.tellnext("state_game")) return 0;
        list.startgrids();
        m_gridsstarted = 1;
    }
    if (m_windows && !m_windows->stepsgrids()) stepgrids();
    if (list.networkactive()) drainmessages();
    return 0;
}

void state_game::stepgrids() {
    const int frametime = game_framelength(m_app.gettimmanager());
    game_teamlist& list = m_app.getteamlist();
    for (game_grid* grid : list.grids()) grid->step(frametime);
}

void state_game::drainmessages() {
    net_manager* net = m_app.getnetmanager();
    if (!net) return;
    while (net_message* m = net->takemessage()) {
        std::unique_ptr<net_message> message(m);
        if (dynamic_cast<const net_message_closure_stats*>(m))
            m_later.push_back(std::move(message));
        else
            apply(*message);
    }
}

void state_game::apply(const net_message& message) {
    if (const auto* chat = dynamic_cast<const net_message_chat*>(&message)) {
        if (m_windows) m_windows->addchatline(chat->gettext());
        return;
    }
    if (const auto* left = dynamic_cast<const net_message_destroyplayerorgroup*>(&message)) {
        computerleft(left->getplayerid(), left->getname());
        return;
    }
    game_netreceiver receiver(m_app.getteamlist());
    receiver.apply(message);
}

void state_game::computerleft(int id, const uti_string& name) {
    // Nothing more comes for that computer's grids: their games end here, or the end of the game
    // would wait for them for ever.
    uti_log(6, "\nstate_game: computer \"%s\" left; its grids' games end.", name.c_str());
    if (net_manager* net = m_app.getnetmanager()) net->removeplayer(id);
    game_teamlist& list = m_app.getteamlist();
    for (game_grid* grid : list.grids())
        if (grid->remote && list.getownerid(*grid) == id) grid->gameover(false);
    // The others may have been waiting only for that computer to start.
    list.checkallwaiting();
    // When it was the host, what this computer sent last may have gone with it.
    list.resend();
}

int state_game::render() { return m_app.commonrender(); }

std::vector<uti_string> state_game::musiccandidates() {
    std::vector<uti_string> out;
    for (const std::string& name : plat::scan_directory("*.mp3"))
        if (!containsnocase(name, "title.mp3") && !containsnocase(name, "endgame.mp3")) out.emplace_back(name.c_str());
    return out;
}

void state_game::musicfinished() {
    const std::vector<uti_string> tracks = musiccandidates();
    snd_manager* snd = m_app.getsndmanager();
    if (tracks.empty()) {
        uti_log(4, "\nstate_game::musicfinished: no game music in the working directory.");
    } else if (snd) {
        const uti_string& track = tracks[static_cast<size_t>(uti_random(static_cast<int>(tracks.size())))];
        uti_log(6, "\nstate_game::musicfinished: playing %s.", track.c_str());
        snd->playmusic(track);
    }
    app_config& config = m_app.getconfig();
    config.setmusicvolume(config.musicvolume);
    config.setsfxvolume(config.sfxvolume);
}

void state_game::openmenu() {
    game_teamlist& list = m_app.getteamlist();
    auto* menu = dynamic_cast<game_menuwin*>(list.getmenuwindow());
    // The desktop paused the game; a menu that cannot be shown gives it back at once.
    if (!menu || menu->open() < 0) list.pause(false);
}

void state_game::openchat() {
    game_teamlist& list = m_app.getteamlist();
    if (!list.networkactive()) return;
    if (auto* chat = dynamic_cast<game_popupchatwin*>(list.getchatwindow())) chat->open();
}
