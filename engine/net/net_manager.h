#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/net/net_message.h"
#include "engine/net/net_player.h"
#include "engine/net/net_serviceprovider.h"
#include "engine/net/net_session.h"
#include "engine/uti/uti_string.h"
#include "platform/core/event.h"
#include "platform/core/guid.h"
#include "platform/net/transport.h"

// The program's session layer: providers, session search, host and join, the local players,
// sending the program's messages and chat, and a receive thread that fills an incoming queue
// the current state drains on the main thread. Every operation except receiving runs on the
// main thread. A session left goes on delivering what was sent to it on a thread of its own, so
// leaving never waits on another computer; the program's exit waits for it a little while.
class net_manager {
public:
    // Makes the transport (the session object); null means none could be made.
    using transportfactory = std::function<std::unique_ptr<plat::net::Transport>()>;

    // How long uninit waits for sessions left that are still delivering: a player who quits
    // waits no longer than this for a computer that takes nothing.
    static constexpr uint32_t exitwait_ms = 3000;

    // Without a factory the platform's transport is used.
    explicit net_manager(transportfactory factory = {}, uint32_t exitwait = exitwait_ms);
    net_manager(const net_manager&) = delete;
    net_manager& operator=(const net_manager&) = delete;
    ~net_manager();

    // 0; -3 the receive thread could not be started; -1 when already initialised.
    int init(const plat::Guid& application);
    // -1 when never initialised, otherwise 0 (a second call finds nothing left to release). Waits
    // up to the exit wait for the sessions left to finish delivering; those still at it are let
    // go (logged), and what they had not delivered is lost.
    int uninit();

    // Makes a new transport and selects the provider: 0; -2 the provider refused; -1 no transport.
    int setserviceprovider(const net_serviceprovider& provider);
    // Fills the list with the available sessions of this application, and those of another
    // version of the game (m_otherversion), waiting up to 5000 ms: 0; -1 no transport.
    int searchforsessions(std::vector<net_session>& sessions);
    // 0; -2 the session could not be opened; -1 no transport.
    int host(int maxplayers, const uti_string& name);
    // Joins by the session's instance and queues a create-player message for each player there:
    // 0; -2 the session could not be joined; -4 it is of another version of the game; -1 no
    // transport.
    int join(const net_session& session);
    // Leaves the session at once: its transport goes on delivering what was sent on a thread of
    // its own, which logs how that ended, and a fresh transport takes its place. Empties the
    // player list and the queue, forgets the provider and the host role. 0.
    int close();
    // Sessions left that are still delivering.
    int countclosing() const;

    // A local record creates the session's player first and gets its id; any record is then
    // listed. 0; -2 the player could not be created (nothing is listed); -1 no transport.
    int addplayer(net_player& player);
    // Throws the text "no local players!" (a uti_string) when there is none.
    net_player& getfirstlocalplayer();
    // This computer's first player in the session; null when it has none (no session open).
    const net_player* findfirstlocalplayer() const;
    int getplayerindex(int id) const;
    // The short name, or the empty string.
    uti_string getplayername(int id) const;
    // Takes the player with that id off the list (nothing when it is not there).
    void removeplayer(int id);
    const std::vector<net_player>& getplayers() const { return m_players; }
    const std::vector<net_serviceprovider>& getserviceproviders() const { return m_providers; }
    bool ishost() const { return m_ishost.load(); }

    // Sends the message from a player (-1: the first local one) to one player or everyone (-1),
    // guaranteed or not: 0; -1 serialising or sending failed; -2 the message made no bytes;
    // -3 not initialised, no provider, no message, or no local player to send from.
    int send(const net_message* message, int fromid, int toid, bool guaranteed);
    // Chat from a player (-1: the first local one) to one player or everyone (-1): 0; -2 the
    // transport refused; -1 no transport; -3 not initialised, no provider, or no local player.
    int sendchatmessage(const uti_string& text, int fromid, int toid);
    // The oldest received message, or null; the caller owns it.
    net_message* takemessage();
    // Messages taken earlier go back to the front of the queue, in their order, for the next
    // state to take first.
    void putback(std::vector<std::unique_ptr<net_message>> messages);

    // The receive thread's work on one wake-up: moves everything the transport holds into the
    // queue. 0; -1 no transport; -3 out of memory; -4 an exception.
    int receivemessage();

    // The receive thread's body.
    friend void net_thread(net_manager* manager);

private:
    // What the threads that close sessions share with the manager, and keep when it goes first.
    struct closingboard;
    struct closingsession {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    // A new transport in place of the current one, which is handed back (not yet closed). The
    // function names the caller in the log lines; null logs only a failure.
    std::unique_ptr<plat::net::Transport> replacetransport(const char* function);
    // The body of a thread that closes a session left: delivers what was sent for as long as the
    // transport's close takes, then says how it went (the transport has said what reached whom).
    // It owns the transport from its start.
    static void closesession(std::shared_ptr<closingboard> board, plat::net::Transport* transport,
                             std::shared_ptr<std::atomic<bool>> done, uti_string name);
    void createtransport();
    // The transport's session closes on a thread of its own; an idle transport just goes.
    void retire(std::unique_ptr<plat::net::Transport> transport);
    // Joins the closing threads that have ended.
    void reapclosing();
    // Waits up to ms for the sessions left; those still delivering then are let go.
    void awaitclosing(uint32_t ms);
    void clearqueue();
    void queuemessage(std::unique_ptr<net_message> message);
    void handlereceived(const unsigned char* data, int size, int from, int to, bool system);

    transportfactory m_factory;
    uint32_t m_exitwait;
    std::optional<net_serviceprovider> m_provider;
    plat::Guid m_application;
    std::unique_ptr<plat::net::Transport> m_transport;
    // Held by the receive thread while it uses the transport, and by whatever replaces or closes
    // it, so that the transport never goes away under the thread.
    std::mutex m_transportlock;
    // Shared with the transports' wake calls, which may come from a transport still closing.
    std::shared_ptr<plat::Event> m_playerevent = std::make_shared<plat::Event>();
    plat::Event m_exitevent;
    std::thread m_thread;
    std::atomic<bool> m_ishost{false};
    bool m_initialised = false;
    // A session was opened (hosted or joined) on the current transport and not left yet.
    bool m_insession = false;
    uti_string m_sessionname;
    std::shared_ptr<closingboard> m_board;
    std::vector<closingsession> m_closing;
    std::vector<net_player> m_players;
    std::vector<net_serviceprovider> m_providers;
    std::mutex m_queuelock;
    std::deque<std::unique_ptr<net_message>> m_queue;
};

void net_thread(net_manager* manager);

// This computer's name, at most 15 characters (MARBLETIDE_COMPUTERNAME overrides it, so that
// several copies on one computer tell their players apart).
uti_string net_getcomputername();
// Always "???.???.???.???".
uti_string net_getipaddress();
