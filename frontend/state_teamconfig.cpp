/*
 * Runs the team configuration screen's frame, its sending and the countdown to the game. Each
 * frame steps the GUI, then the countdown if this computer hosts, then takes the incoming
 * messages. m_running, m_msleft and m_started carry the countdown's state between these steps, and
 * the screen is told whenever it starts, changes its second or stops.
 */
#include "frontend/state_teamconfig.h"
#include <algorithm>
#include "engine/fio/fio_file.h"
#include "engine/net/net_manager.h"
#include "engine/spr/spr_loadcore.h"
#include "engine/spr/spr_manager.h"
#include "frontend/net_message_teamcfg_startgame.h"
#include "game/game_engine.h"
#include "game/game_gridpowerup.h"
#include "game/game_teamlist.h"
#include "gui/gui_manager.h"

// m_hooks is never null: without hooks it points to the state's own default object.
state_teamconfig::state_teamconfig(game_teamlist& teams, teamcfg_hooks* hooks, net_manager* network)
    : m_teams(teams), m_hooks(hooks ? hooks : &m_defaulthooks), m_network(network) {}

state_teamconfig::~state_teamconfig() = default;

// Looked up at each call, so without a manager of its own the state uses whichever one the engine
// has at that moment.
net_manager* state_teamconfig::getnetwork() const { return m_network ? m_network : game_getengine().net; }

// ---- fsm_state ----

void state_teamconfig::init() {
    teamcfg_screen* screen = m_hooks->makescreen(*this);
    m_screen = screen ? screen : &m_noscreen;
    m_running = false;
    m_started = false;
    spr_setloadcontext("Team Config");
    m_screen->refreshlists();
    if (spr_manager* sprites = game_getengine().spr) {
        m_localmarker = sprites->loadsprite("local.s16", SPR_LOAD_SYSMEM, &fio_globalarchive());
        m_readymarker = sprites->loadsprite("ready.s16", SPR_LOAD_SYSMEM, &fio_globalarchive());
    }
}

void state_teamconfig::uninit() {
    // Set back to the quiet screen before the real one is dropped, so m_screen does not point to a
    // screen that is gone.
    m_screen = &m_noscreen;
    m_hooks->dropscreen();
    if (spr_manager* sprites = game_getengine().spr) {
        if (m_localmarker) sprites->deletesprite(m_localmarker);
        if (m_readymarker) sprites->deletesprite(m_readymarker);
    }
    m_localmarker = nullptr;
    m_readymarker = nullptr;
}

int state_teamconfig::process() {
    if (gui_manager* gui = game_getengine().gui) gui->process(1);
    return step(std::max(1, m_hooks->frametime()));
}

int state_teamconfig::step(int frametime) {
    if (hosting()) countdown(std::max(1, frametime));
    drain();
    return 0;
}

// ---- sending ----

int state_teamconfig::getlocalid() const {
    net_manager* net = getnetwork();
    if (!net) return 0;
    for (const net_player& p : net->getplayers())
        if (p.m_local) return p.m_id;
    return 0;
}

bool state_teamconfig::hosting() const {
    net_manager* net = getnetwork();
    return net && net->ishost();
}

int state_teamconfig::hostid() const {
    if (hosting()) return getlocalid();
    // The host is the first computer of the session, and a host that leaves hands the session
    // to the one that joined first: of those still there, the one with the lowest id.
    net_manager* net = getnetwork();
    // 0 means none found yet: with other computers' ids 7 and 4 the result is 4, with none it
    // stays 0.
    int host = 0;
    if (net)
        for (const net_player& p : net->getplayers())
            if (!p.m_local && (host == 0 || p.m_id < host)) host = p.m_id;
    return host;
}

void state_teamconfig::announce(net_message& message) {
    // Set before logging, so that the log line and the sent message name the same sender.
    message.setfrom(getlocalid());
    logmessage(message);
    if (net_manager* net = getnetwork()) net->send(&message, -1, -1, true);
}

void state_teamconfig::sendto(const net_message& message, int receiver) {
    if (net_manager* net = getnetwork()) net->send(&message, -1, receiver, true);
}

// ---- the countdown ----

void state_teamconfig::startcountdown() {
    m_msleft = countdownstart;
    m_running = true;
    m_screen->showcountdown(true);
    updatecountdown();
}

void state_teamconfig::stopcountdown() {
    if (!m_running) return;
    m_running = false;
    m_screen->showcountdown(false);
}

// The start at 11000 only shows the time; a value such as 984 is below countdownend, so it also
// hides the countdown and asks for the game.
void state_teamconfig::updatecountdown() {
    m_screen->updatecountdown(m_msleft);
    if (m_msleft >= countdownend) return;
    m_running = false;
    m_screen->showcountdown(false);
    m_started = true;
    m_hooks->gotogame();
}

// Acts only when the whole second changes. From 11000 a frame of 16 ms leaves 10984, which is
// shown and sent; the next leaves 10968, still second 10, and returns early.
void state_teamconfig::countdown(int frametime) {
    if (!m_running || m_msleft == 0) return;
    const int before = m_msleft / 1000;
    // Never below 0: the others take only times the countdown can have.
    m_msleft = std::max(0, m_msleft - frametime);
    if (m_msleft / 1000 == before) return;
    // Copied before updatecountdown, which may start the game, so the others get the time that was
    // shown here.
    const int left = m_msleft;
    updatecountdown();
    net_message_teamcfg_startgame m;
    m.msleft = left;
    if (net_manager* net = getnetwork()) net->send(&m, -1, -1, true);
}

// Only stops a countdown; it does not start one when everybody is ready.
void state_teamconfig::checkstillready() {
    if (m_running && !m_teams.allready()) stopcountdown();
}
