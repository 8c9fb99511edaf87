/*
 * Runs network play over a replaceable transport. The main thread opens, sends to and leaves
 * sessions, while net_thread sleeps until a player's wake call and then has receivemessage turn
 * what the transport holds into messages on m_queue, for takemessage to hand out. init comes
 * first, then setserviceprovider, then host or join, then addplayer; send and sendchatmessage
 * return -3 until a provider is chosen. Leaving a session gives its transport to a closesession
 * thread, listed in m_closing and reporting through m_board. Code that needs both locks takes
 * m_transportlock before m_queuelock, and new code must keep that order.
 */
#include "engine/net/net_manager.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <new>
#include <string>
#include <system_error>

#include "engine/net/net_message_createplayerorgroup.h"
#include "engine/net/net_message_host.h"
#include "engine/net/net_message_maker.h"
#include "engine/uti/apx_printreason.h"
#include "engine/uti/uti_byteblob.h"
#include "engine/uti/uti_log.h"
#include "platform/core/system.h"
#include "platform/core/byte_order.h"

namespace pn = plat::net;

namespace {

constexpr uint32_t search_ms = 5000;
// Far beyond any message a transport passes on; a size above it is not believed.
constexpr uint32_t largest_receive = 64u << 20;

// An entry that cannot be copied is logged and skipped, and the answer is true all the same, so
// one bad provider neither throws into the transport nor costs the others their place in the list.
bool net_enumserviceproviders_callback(const pn::Provider& p, std::vector<net_serviceprovider>& list) {
    try {
        net_serviceprovider sp;
        sp.m_guid = p.guid;
        sp.m_connection = p.connection;
        sp.m_shortname = p.short_name.c_str();
        sp.m_longname = p.long_name.c_str();
        list.push_back(sp);
        uti_log(6, "\nnet_enumserviceproviders_callback: successful enum of \"%s\" (%s)", sp.m_shortname.c_str(),
                sp.m_longname.c_str());
    } catch (...) {
        uti_log(3, "\nnet_enumserviceproviders_callback: caught exception!");
    }
    return true;
}

// The time-out call is answered false before d is looked at, so d need not point at anything then.
// A session that fails to copy is skipped and the search goes on.
bool net_enumsessions_callback(const pn::SessionDesc* d, bool timedout, std::vector<net_session>& list) {
    if (timedout) return false;
    try {
        net_session s;
        s.m_guid = d->instance;
        s.m_name = d->name.c_str();
        s.m_password = d->password.c_str();
        s.m_maxplayers = d->max_players;
        s.m_currentplayers = d->current_players;
        s.m_otherversion = d->other_version;
        list.push_back(s);
        uti_log(6, "\nnet_enumsessions_callback: successful enumeration of \"%s\"!", s.m_name.c_str());
    } catch (...) {
        uti_log(3, "\nnet_enumsession_callback: caught unhandled exception!");
    }
    return true;
}

uti_string guidtext(const plat::Guid& g) {
    uti_string s;
    s.format("%xd-%xd-%xd-%xd%xd-%xd%xd%xd%xd%xd%xd", unsigned(g.Data1), unsigned(g.Data2), unsigned(g.Data3),
             g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return s;
}

// The guard of every call that needs the transport: without one it logs its line and fails.
bool notransport(const pn::Transport* transport, const char* function,
                 const char* complaint = "m_dplayinterface is NULL, wtf?") {
    if (transport) return false;
    uti_log(3, "\nnet_manager::%s: %s", function, complaint);
    return true;
}

} // namespace

// Each closing thread holds a shared_ptr to the board, so the lock and the condition stay valid
// for a thread that was detached and outlives the manager.
struct net_manager::closingboard {
    std::mutex lock;
    // A closing session's done flag was set (under lock).
    std::condition_variable ended;
    // The program went on without the sessions still closing: they log nothing more.
    bool abandoned = false;
};

net_manager::net_manager(transportfactory factory, uint32_t exitwait)
    : m_factory(std::move(factory)), m_exitwait(exitwait), m_board(std::make_shared<closingboard>()) {
    // replacetransport calls m_factory without testing it, so an empty one must be filled here;
    // calling an empty std::function would throw and look like a failed creation.
    if (!m_factory) m_factory = [] { return pn::create_transport(); };
}

net_manager::~net_manager() {
    uninit();
    // Sessions left by a manager that was never initialised are waited for all the same.
    awaitclosing(m_exitwait);
    clearqueue();
}

// The new transport is made before the lock is taken, so a slow factory does not hold up the
// receive thread. A factory that throws counts as one that returns null: m_transport ends up null,
// the old transport is still handed back for the caller to retire, and later calls have to test
// m_transport.
std::unique_ptr<pn::Transport> net_manager::replacetransport(const char* function) {
    std::unique_ptr<pn::Transport> t;
    try {
        t = m_factory();
    } catch (...) {
        t.reset();
    }
    {
        // The receive thread finishes its pass first and never sees the old one again.
        std::lock_guard<std::mutex> lock(m_transportlock);
        std::swap(m_transport, t);
    }
    if (!m_transport) {
        uti_log(3, "\nnet_manager::%s: Creation of DirectPlay Interface pointer FAILED!",
                function ? function : "close");
        apx_printreason(3, pn::err_generic);
    } else if (function) {
        uti_log(6, "\nnet_manager::%s: success!", function);
    }
    return t;
}

// Also runs while a session is open, through setserviceprovider: retire then treats the old
// transport as a session left, so what was sent there is still delivered.
void net_manager::createtransport() {
    uti_log(6, "\nnet_manager::init(): Creating DirectPlay Interface pointer...");
    retire(replacetransport("init()"));
}

void net_manager::retire(std::unique_ptr<pn::Transport> transport) {
    // Nothing opened on it: there is nobody to deliver to, and it simply goes.
    if (!transport || !m_insession) return;
    // Cleared before the hand-over because the flag speaks of the current transport, and the one
    // now in place has no session yet. Left set, the next retire would start a closing thread for
    // an idle transport.
    m_insession = false;
    // Closing threads that have ended are collected here, whenever another session is left, so
    // m_closing does not grow over a long run of sessions.
    reapclosing();
    uti_log(6, "\nnet_manager::close: leaving \"%s\"; what was sent there is delivered in the background.",
            m_sessionname.c_str());
    closingsession c;
    c.done = std::make_shared<std::atomic<bool>>(false);
    // Handed over only once the thread exists: without one it closes here, as it must all the same.
    pn::Transport* handed = transport.get();
    try {
        c.thread = std::thread(closesession, m_board, handed, c.done, m_sessionname);
    } catch (const std::system_error&) {
        uti_log(3, "\nnet_manager::close: error creating thread! Closing here.");
        // The thread never started, so this function still owns the transport. The close runs on
        // the calling thread and holds it up for as long as delivery takes.
        transport->close();
        return;
    }
    // closesession wraps the same pointer in its own unique_ptr, so this one must let go without
    // deleting; otherwise the transport would be destroyed twice.
    transport.release();
    m_closing.push_back(std::move(c));
}

void net_manager::reapclosing() {
    for (auto it = m_closing.begin(); it != m_closing.end();) {
        if (it->done->load()) {
            // done is set in the last steps of closesession, so this join waits only for the
            // thread to leave the board's lock and return.
            it->thread.join();
            it = m_closing.erase(it);
        } else {
            ++it;
        }
    }
}

void net_manager::awaitclosing(uint32_t ms) {
    if (m_closing.empty()) return;
    {
        // closesession sets done under this lock, so the count cannot change between the test and
        // the wait; wait_for gives the lock up while it sleeps, which lets the threads finish.
        std::unique_lock<std::mutex> lock(m_board->lock);
        if (int running = countclosing(); running > 0) {
            uti_log(6, "\nnet_manager::uninit(): waiting up to %u ms for %d session(s) left to finish delivering...",
                    unsigned(ms), running);
            m_board->ended.wait_for(lock, std::chrono::milliseconds(ms), [this] { return countclosing() == 0; });
        }
        // Counted again because wait_for returns both when the last session ended and when the
        // time ran out. With three sessions left and one still busy after 3000 ms, running is 1
        // and the board is marked abandoned.
        if (int running = countclosing(); running > 0) {
            uti_log(
                3,
                "\nnet_manager::uninit(): %d session(s) left still delivering after %u ms; going without them: what "
                "they had not delivered is lost.",
                running, unsigned(ms));
            // Written under the lock, so a thread that finishes later sees it and stays silent,
            // while one already writing its log lines completes them first.
            m_board->abandoned = true;
        }
    }
    for (closingsession& c : m_closing) {
        // One still closing keeps what it uses (its transport, the board) and ends on its own.
        if (c.done->load())
            c.thread.join();
        else
            c.thread.detach();
    }
    // By now every thread has been joined or detached. Destroying a std::thread that is still
    // joinable ends the program, so the loop above must not skip an entry.
    m_closing.clear();
    // Those let go keep the old board; sessions left from now on are told of again.
    if (m_board->abandoned) m_board = std::make_shared<closingboard>();
}

// The flags are atomic, so the main thread may call this without the board's lock for a momentary
// figure; awaitclosing holds the lock because it acts on the answer.
int net_manager::countclosing() const {
    return int(
        std::count_if(m_closing.begin(), m_closing.end(), [](const closingsession& c) { return !c.done->load(); }));
}

int net_manager::init(const plat::Guid& application) {
    // The thread is the test here, not m_initialised, which stays true after uninit. That lets
    // init run again after an uninit, while a second init in a row is refused with nothing
    // changed.
    if (m_thread.joinable()) {
        uti_log(3, "\nnet_manager::init(): already initialised!");
        return -1;
    }
    m_application = application;
    m_ishost = false;
    m_provider.reset();
    uti_log(6, "\nnet_manager::init(): entered function...");
    createtransport();
    // Events of this platform cannot fail to exist.
    uti_log(6, "\nnet_manager::init(): creating events...");
    // Both events are reset before the thread starts: an exit event still set by an earlier uninit
    // would end the new thread at its first wait.
    m_playerevent->reset();
    m_exitevent.reset();
    try {
        m_thread = std::thread(net_thread, this);
    } catch (const std::system_error&) {
        uti_log(3, "\nnet_manager::init(): error creating thread!");
        return -3;
    }
    uti_log(6, "\nnet_manager::init(): enumerating service providers...");
    // A transport that could not be made does not fail init: the provider list stays empty, the
    // result is 0, and setserviceprovider, searchforsessions, host and join then return -1.
    m_providers.clear();
    if (m_transport)
        m_transport->enum_connections(
            application, [this](const pn::Provider& p) { return net_enumserviceproviders_callback(p, m_providers); });
    m_initialised = true;
    uti_log(6, "\nnet_manager::init(): exited function...");
    return 0;
}

int net_manager::uninit() {
    if (!m_initialised) return -1;
    // The destructor calls this, and an exception leaving a destructor would end the program, so
    // whatever is thrown inside stops here and the result is still 0.
    try {
        uti_log(6, "\nnet_manager::uninit(): entered function...");
        m_provider.reset();
        if (m_thread.joinable()) {
            // The thread is ended before the transport, the players and the queue are taken apart,
            // so nothing can be received or queued halfway through.
            m_exitevent.set();
            m_thread.join();
        }
        std::unique_ptr<pn::Transport> last;
        {
            std::lock_guard<std::mutex> lock(m_transportlock);
            last = std::move(m_transport);
        }
        // retire merely destroys a transport without a session, so an idle one is closed here
        // first. One with a session is left to its closing thread, which awaitclosing below then
        // waits for.
        if (last && !m_insession) last->close();
        retire(std::move(last));
        m_players.clear();
        clearqueue();
        m_providers.clear();
        m_ishost = false;
        awaitclosing(m_exitwait);
        uti_log(6, "\nnet_manager::uninit(): exited function...");
    } catch (...) {
    }
    return 0;
}

int net_manager::setserviceprovider(const net_serviceprovider& provider) {
    if (notransport(m_transport.get(), "serserviceprovider", "dp is NULL... wtf?")) return -1;
    // The old object goes only once the receive thread is out of it.
    createtransport();
    // Tested a second time because createtransport may have put null in place of the transport
    // that passed the first test.
    if (notransport(m_transport.get(), "serserviceprovider", "dp is NULL... wtf?")) return -1;
    int rc = m_transport->initialize_connection(provider.m_connection);
    if (rc != pn::ok) {
        uti_log(3, "\nnet_manager::setserviceprovider: InitializeConnection failed!");
        apx_printreason(3, rc);
        return -2;
    }
    uti_log(6, "\nnet_manager::setserviceprovider: successfully set service provider to %s!",
            provider.m_shortname.c_str());
    m_provider = provider;
    return 0;
}

int net_manager::searchforsessions(std::vector<net_session>& sessions) {
    if (notransport(m_transport.get(), "searchforsessions")) return -1;
    uti_log(6, "\nnet_manager::searchforsessions: beginning session search...");
    sessions.clear();
    // The callback fills the caller's list by reference, so it must not be called once
    // enum_sessions has returned.
    m_transport->enum_sessions(m_application, search_ms, true, [&](const pn::SessionDesc* d, bool timedout) {
        return net_enumsessions_callback(d, timedout, sessions);
    });
    uti_log(6, "\nnet_manager::searchforsessions: done searching!");
    return 0;
}

int net_manager::host(int maxplayers, const uti_string& name) {
    if (notransport(m_transport.get(), "host")) return -1;
    pn::SessionDesc d;
    d.application = m_application;
    d.max_players = maxplayers;
    d.name = name.c_str();
    d.flags = pn::session_migrate_host | pn::session_keepalive;
    int rc = m_transport->open(d, pn::OpenMode::create);
    if (rc != pn::ok) {
        uti_log(3, "\nnet_manager::host: dp->Open fails, reason:");
        apx_printreason(3, rc);
        return -2;
    }
    // These are set only after open succeeded. m_insession makes close and retire deliver in the
    // background, and m_sessionname is the name their log lines use.
    m_ishost = true;
    m_insession = true;
    m_sessionname = name;
    uti_log(6, "\nnet_manager::host: successfully set up hosting connection for \"%s\"", name.c_str());
    return 0;
}

int net_manager::join(const net_session& session) {
    if (notransport(m_transport.get(), "join")) return -1;
    pn::SessionDesc d;
    d.application = m_application;
    d.instance = session.m_guid;
    int rc = m_transport->open(d, pn::OpenMode::join);
    if (rc != pn::ok) {
        uti_log(3, "\nnet_manager::join: dp->Open fails, reason:");
        apx_printreason(3, rc);
        // Another version gets a code of its own so that the caller can tell it from a session
        // that is gone or full; either way the host role, m_insession and the session name keep
        // their values.
        return rc == pn::err_other_version ? -4 : -2;
    }
    m_ishost = false;
    m_insession = true;
    m_sessionname = session.m_name;
    // net_enumplayers_callback: the players already there reach the states as if they had just
    // joined, ahead of anything from the network.
    rc = m_transport->enum_players([this](const pn::PlayerInfo& p) {
        // Players already in m_players are passed over so that they are not announced twice. The
        // others are only queued here: they enter the list when addplayer is called for them.
        if (p.type != pn::player_type_player || getplayerindex(p.id) >= 0) return true;
        uti_string name(p.short_name.c_str());
        queuemessage(std::make_unique<net_message_createplayerorgroup>(p.id, false, name));
        uti_log(6, "\nnet_enumplayers_callback: sucessful enumeration of player \"%s\"", name.c_str());
        return true;
    });
    // A failed enumeration is logged but does not undo the join: the session is open, so the
    // result is still 0.
    if (rc == pn::ok) {
        uti_log(6, "\nnet_manager::enumplayers: finished enumeration successfully.");
    } else {
        uti_log(3, "\nnet_manager::enumplayers: dp->EnumPlayers() failed, reason:");
        apx_printreason(3, rc);
    }
    uti_log(6, "\nnet_manager::join: successfully joined connection \"%s\"", guidtext(session.m_guid).c_str());
    return 0;
}

int net_manager::close() {
    std::unique_ptr<pn::Transport> left;
    {
        // The receive thread finishes its pass first, so nothing of this session is queued after.
        std::lock_guard<std::mutex> lock(m_transportlock);
        // A transport with a session is moved out and closed elsewhere, since its close may take
        // long. One without a session is closed on the spot and stays in use. Until
        // replacetransport has run, a wake-up finds m_transport null and receivemessage returns
        // -1.
        if (m_insession)
            left = std::move(m_transport);
        else if (m_transport)
            m_transport->close();
        m_players.clear();
        clearqueue();
    }
    m_provider.reset();
    m_ishost = false; // a later local game or failed join must not think it hosts
    // This must stay outside the block above: replacetransport takes m_transportlock itself, and a
    // std::mutex cannot be locked twice by one thread.
    if (left) {
        // What comes next (another session, a game on this computer) has a transport of its own.
        replacetransport(nullptr);
        retire(std::move(left));
    }
    return 0;
}

int net_manager::addplayer(net_player& player) {
    if (notransport(m_transport.get(), "addplayer")) return -1;
    if (player.m_local) {
        pn::PlayerId id = 0;
        // The wake call holds its own shared_ptr to the event, so a transport still closing can
        // set it even after the manager is gone.
        int rc = m_transport->create_player(&id, player.m_shortname.c_str(), player.m_longname.c_str(),
                                            [event = m_playerevent] { event->set(); });
        if (rc != pn::ok) {
            uti_log(3, "\nnet_manager::addplayer: CreatePlayer fails, reason:");
            apx_printreason(3, rc);
            return -2;
        }
        uti_log(6, "\nnet_manager::addplayer: successfully created directplay player %s (%s).",
                player.m_shortname.c_str(), player.m_longname.c_str());
        // The id goes into the caller's record before the copy below is made, so both carry it. A
        // remote record keeps the id it came with.
        player.m_id = id;
    }
    m_players.push_back(player);
    uti_log(6, "\nnet_manager::addplayer: successfully added player %s (%s).", player.m_shortname.c_str(),
            player.m_longname.c_str());
    return 0;
}

const net_player* net_manager::findfirstlocalplayer() const {
    for (const net_player& p : m_players)
        if (p.m_local) return &p;
    return nullptr;
}

// The reference points into m_players, so it lasts only until a player is added or removed or the
// list is cleared. What is thrown is a uti_string, which a handler for std::exception does not
// catch.
net_player& net_manager::getfirstlocalplayer() {
    if (const net_player* p = findfirstlocalplayer()) return const_cast<net_player&>(*p);
    uti_log(3, "\nnet_manager::getfirstlocalplayer: no local players, wtf?");
    throw uti_string("no local players!");
}

int net_manager::getplayerindex(int id) const {
    for (size_t i = 0; i < m_players.size(); ++i)
        if (m_players[i].m_id == id) return static_cast<int>(i);
    return -1;
}

uti_string net_manager::getplayername(int id) const {
    int i = getplayerindex(id);
    return i < 0 ? uti_string() : m_players[size_t(i)].m_shortname;
}

// Only the first entry with the id goes; should the id be listed twice, the second remains.
void net_manager::removeplayer(int id) {
    int i = getplayerindex(id);
    if (i >= 0) m_players.erase(m_players.begin() + i);
}

int net_manager::send(const net_message* message, int fromid, int toid, bool guaranteed) {
    if (!m_initialised || !m_provider || !message) return -3;
    unsigned char* data = nullptr;
    int length = 0;
    int rc;
    try {
        // serialize hands over a buffer that is released with std::free, so each way out below
        // must free it once. It starts as null, which std::free accepts, for a message that throws
        // before allocating.
        rc = message->serialize(data, length);
    } catch (...) {
        rc = -1;
    }
    if (rc < 0) {
        std::free(data);
        uti_log(3, "\nnet_manager::send: error serializing message.");
        return -1;
    }
    if (!data || length <= 0) {
        std::free(data);
        return -2;
    }
    int id = net_message_maker::getidformessage(message);
    if (id == 0) uti_log(3, "\nnet_manager::send: warning, sending message with msgid 0...");
    uti_byteblob frame;
    frame.writeint(id);
    frame.writebytes(data, length);
    std::free(data);
    // The frame is a four-byte id followed by the message's bytes: 10 bytes of data must give 14.
    // Any other size means the blob did not take everything, and nothing is sent.
    if (frame.getsize() != length + 4) {
        uti_log(3, "\nnet_manager::send: error serializing message.");
        return -1;
    }
    if (fromid == -1) {
        // A missing local player is a failed send here, not an exception the callers do not catch.
        const net_player* local = findfirstlocalplayer();
        if (!local) {
            uti_log(3, "\nnet_manager::send: no local player to send from!");
            return -3;
        }
        fromid = local->m_id;
    }
    if (toid == -1) toid = pn::all_players;
    if (!m_transport) return -3;
    rc = m_transport->send(fromid, toid, guaranteed ? pn::send_guaranteed : 0, frame.getdataptr(),
                           static_cast<uint32_t>(frame.getsize()));
    if (rc != pn::ok) {
        uti_log(3, "\nnet_manager::send: error sending message, reason:");
        apx_printreason(3, rc);
        return -1;
    }
    return 0;
}

// Chat text goes to the transport as it is, without the id frame that send builds. A missing
// transport gives -1 here, where send gives -3.
int net_manager::sendchatmessage(const uti_string& text, int fromid, int toid) {
    if (!m_initialised || !m_provider) return -3;
    if (notransport(m_transport.get(), "sendchatmessage")) return -1;
    if (fromid == -1) {
        const net_player* local = findfirstlocalplayer();
        if (!local) {
            uti_log(3, "\nnet_manager::sendchatmessage: no local player to send from!");
            return -3;
        }
        fromid = local->m_id;
    }
    if (toid == -1) toid = pn::all_players;
    int rc = m_transport->send_chat(fromid, toid, text.c_str());
    if (rc != pn::ok) {
        uti_log(3, "\nnet_manager::sendchatmessage: SendChatMessage failed, reason: ");
        apx_printreason(3, rc);
        return -2;
    }
    return 0;
}

void net_manager::queuemessage(std::unique_ptr<net_message> message) {
    std::lock_guard<std::mutex> lock(m_queuelock);
    m_queue.push_back(std::move(message));
}

void net_manager::clearqueue() {
    std::lock_guard<std::mutex> lock(m_queuelock);
    m_queue.clear();
}

// The lock covers only the removal; release passes ownership to the caller, who must delete the
// message or give it back through putback.
net_message* net_manager::takemessage() {
    std::lock_guard<std::mutex> lock(m_queuelock);
    if (m_queue.empty()) return nullptr;
    net_message* m = m_queue.front().release();
    m_queue.pop_front();
    return m;
}

void net_manager::putback(std::vector<std::unique_ptr<net_message>> messages) {
    std::lock_guard<std::mutex> lock(m_queuelock);
    // Walking backwards while pushing to the front keeps the order: A, B put back before a waiting
    // C goes in as B, C and then A, B, C. Null entries, such as messages already used up, are
    // skipped.
    for (auto it = messages.rbegin(); it != messages.rend(); ++it)
        if (*it) m_queue.push_front(std::move(*it));
}

void net_manager::handlereceived(const unsigned char* data, int size, int from, int to, bool system) {
    // load_le32 below reads four bytes, so anything shorter is dropped before it.
    if (size < 4) {
        uti_log(3, "\nnet_manager::receivemessage: dropped a message of %d bytes, shorter than its id.", size);
        return;
    }
    const uint32_t id = plat::load_le32(data);
    // Ids below 4096 are the session's own reports; a player cannot send one.
    if (system != (id < 4096)) {
        uti_log(3,
                "\nnet_manager::receivemessage: dropped message ID %d from player %d: only the session sends ids below "
                "4096.",
                int(id), from);
        return;
    }
    uti_log(6, "\nnet_manager::receivemessage: received valid message...");
    net_message* m = net_message_maker::constructmessage(data, size);
    if (!m) return;
    m->setfrom(from);
    m->setto(to);
    uti_log(6, "\ntypeid(message): %s", m->getclassname().c_str());
    // This runs on the receive thread while the main thread reads ishost, which is why m_ishost is
    // atomic. The role is taken before the message is queued, so whoever takes the message already
    // sees it.
    if (dynamic_cast<net_message_host*>(m)) m_ishost = true;
    queuemessage(std::unique_ptr<net_message>(m));
}

int net_manager::receivemessage() {
    // Held for the whole pass, so close and replacetransport wait until everything at hand has
    // been queued, and the transport cannot be swapped between two receives.
    std::lock_guard<std::mutex> lock(m_transportlock);
    if (notransport(m_transport.get(), "receivemessage")) return -1;
    try {
        std::vector<unsigned char> buffer(256);
        for (;;) {
            pn::PlayerId from = 0, to = 0;
            bool system = false;
            uint32_t size = static_cast<uint32_t>(buffer.size());
            int rc = m_transport->receive(&from, &to, buffer.data(), &size, &system);
            // size now holds the room the message needs, so the buffer grows and the receive is
            // repeated: a message of 1000 bytes fails with 256, then fits in 1000. Above 64 MiB
            // the pass ends with -3 instead of allocating.
            if (rc == pn::err_buffer_too_small) {
                if (size > largest_receive) return -3;
                try {
                    buffer.resize(size);
                } catch (const std::bad_alloc&) {
                    return -3;
                }
                continue;
            }
            // Any other result ends the pass, an empty transport as well as an error, and both
            // return 0.
            if (rc != pn::ok) break;
            handlereceived(buffer.data(), static_cast<int>(size), from, to, system);
            if (buffer.size() > 65536) buffer.assign(256, 0); // a large message does not pin its buffer
        }
    } catch (...) {
        uti_log(3, "\nnet_manager::receivemessage: caught unhandled exception!");
        return -4;
    }
    return 0;
}

void net_thread(net_manager* manager) {
    uti_log(6, "\nnet_thread: started!");
    // The player event is at index 0, so the loop goes on as long as that is what woke it; the
    // exit event, at index 1, or any other answer ends the thread. The result of receivemessage is
    // ignored, so a failed pass just waits for the next wake call.
    plat::Event* events[2] = {manager->m_playerevent.get(), &manager->m_exitevent};
    while (plat::wait_any(events, 2, plat::wait_forever) == 0) manager->receivemessage();
    uti_log(6, "\nnet_thread: exiting...");
}

void net_manager::closesession(std::shared_ptr<closingboard> board, plat::net::Transport* handed,
                               std::shared_ptr<std::atomic<bool>> done, uti_string name) {
    std::unique_ptr<pn::Transport> transport(handed);
    // Stands for the case that close throws: the log then says that not everything was delivered.
    int rc = pn::err_generic;
    try {
        rc = transport->close();
        // The transport is destroyed before done is set, so a session counted as ended has nothing
        // left to release. Closing and destroying both happen outside the board's lock, so a slow
        // delivery does not block awaitclosing or other closing threads.
        transport.reset();
    } catch (...) {
    }
    std::lock_guard<std::mutex> lock(board->lock);
    if (!board->abandoned) {
        if (rc == pn::ok) {
            uti_log(6, "\nnet_manager::close: left \"%s\"; everything sent there was delivered.", name.c_str());
        } else {
            uti_log(3, "\nnet_manager::close: left \"%s\", but not everything sent there was delivered, reason:",
                    name.c_str());
            apx_printreason(3, rc);
        }
    }
    // Set under the lock so that it cannot fall between awaitclosing's test and its sleep; the
    // notification would then be missed and the exit would wait its full time.
    done->store(true);
    board->ended.notify_all();
}

uti_string net_getcomputername() {
    std::string name;
    // A variable that is set but empty counts as not set, so the name falls back to the computer's
    // own.
    if (const char* v = std::getenv("MARBLETIDE_COMPUTERNAME"); v && *v)
        name = v;
    else
        name = plat::computer_name();
    // The limit applies to the override as well: "LIVINGROOM-PC-NUMBER2" becomes
    // "LIVINGROOM-PC-N". Shorter names pass unchanged.
    return uti_string(name.substr(0, 15).c_str());
}

uti_string net_getipaddress() { return uti_string("???.???.???.???"); }
