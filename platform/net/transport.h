#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/guid.h"

// The session transport under the network manager: service providers, session search, host,
// join, players with ids that are the same on every machine, ordered reliable sends to one player
// or to all others, chat, and system messages for what happens to the session.
namespace plat::net {

// Player ids are given by the session's host: unique in the session, never reused, never 0 or -1.
using PlayerId = int32_t;
// As a send's target: every player of the other machines. As a sender: the session itself.
constexpr PlayerId all_players = 0;

// Results: 0 success, otherwise one of these (negative as int32; the engine's reason table names
// the public ones).
enum : int {
    ok = 0,
    err_generic = int(0x80004005u),
    err_invalid_params = int(0x80070057u),
    err_already_initialized = int(0x88770005u),
    err_access_denied = int(0x8877000Au),
    err_invalid_flags = int(0x88770078u),
    err_invalid_player = int(0x88770096u),
    err_no_connection = int(0x887700AAu),
    err_send_too_big = int(0x887700E6u),
    err_timeout = int(0x887700F0u),
    err_uninitialized = int(0x88770140u),
    err_no_new_players = int(0x8877014Au),
    err_connection_lost = int(0x88770168u),
    // The session is of another version of the game, which this copy cannot join.
    err_other_version = int(0x8877F010u),
    // Only ever compared, never shown.
    err_buffer_too_small = int(0x8877F001u),
    err_no_messages = int(0x8877F002u),
};

// Session flags.
constexpr uint32_t session_migrate_host = 0x04;
constexpr uint32_t session_keepalive = 0x40;

// Send flags.
constexpr uint32_t send_guaranteed = 0x01;

// Player types as enumerated and as carried in system messages.
constexpr int player_type_group = 0;
constexpr int player_type_player = 1;

// A way of connecting (a service provider). The connection bytes are opaque to callers: they
// hand them back to initialize_connection.
struct Provider {
    Guid guid;
    std::vector<uint8_t> connection;
    std::string short_name;
    std::string long_name;
};

struct SessionDesc {
    Guid application;
    Guid instance;
    int32_t max_players = 0; // 0: no limit
    int32_t current_players = 0;
    std::string name;
    std::string password; // not carried: sessions have no password
    uint32_t flags = 0;
    // Found by a search, hosted by a copy of another version of the game: listed so that the
    // player sees why it cannot be joined; open(join) refuses it (err_other_version).
    bool other_version = false;
};

struct PlayerInfo {
    PlayerId id = 0;
    int type = player_type_player;
    std::string short_name;
    std::string long_name;
};

enum class OpenMode { create, join };

// Called by the transport, on any of its threads, each time a message is queued for this machine.
// It must be quick and must not call back into the transport.
using Wake = std::function<void()>;

class Transport {
public:
    virtual ~Transport() = default;

    // One call per provider; a false return stops the listing. Sends nothing.
    virtual int enum_connections(const Guid& application, const std::function<bool(const Provider&)>& cb) = 0;
    // Selects a provider by its connection bytes.
    virtual int initialize_connection(const std::vector<uint8_t>& connection) = 0;
    // Blocks up to timeout_ms on the caller's thread. One call per session found (for this
    // application; with available_only not the full ones), as replies come, then one call with
    // timed_out set and no session. A false return ends the search at once. The sessions found
    // are the ones open(join) can reach, and those of another version of the game (other_version).
    virtual int enum_sessions(const Guid& application, uint32_t timeout_ms, bool available_only,
                              const std::function<bool(const SessionDesc* session, bool timed_out)>& cb) = 0;
    // create: a new session from application, max_players, name and flags (this machine hosts).
    // join: the session of that instance from the last search; err_other_version when it, or its
    // host at the join, is of another version of the game.
    virtual int open(const SessionDesc& desc, OpenMode mode) = 0;
    // The players of the session as this machine knows them. Right after a join these are exactly
    // the players that were there; every later one arrives as a create-player system message
    // instead, never both.
    virtual int enum_players(const std::function<bool(const PlayerInfo&)>& cb) = 0;
    // A player of this machine. wake is called for every message queued from now on (and at once
    // when messages were waiting before this machine had a player).
    virtual int create_player(PlayerId* id, const std::string& short_name, const std::string& long_name, Wake wake) = 0;
    // The oldest queued message: a player's message as it was sent, or (*system set) one the
    // transport made, in the layouts of system_messages.h, whose sender is all_players except
    // for chat, which names the chatting player. err_buffer_too_small sets *size to the size
    // needed and keeps the message; err_no_messages when nothing is queued.
    virtual int receive(PlayerId* from, PlayerId* to, void* buffer, uint32_t* size, bool* system = nullptr) = 0;
    // from: a player of this machine; to: one player, or all_players for every player of the
    // other machines (never back to this one). Guaranteed whatever the flags: delivered once,
    // whole and in order per sender, to every machine it went to that stays in the session,
    // whoever hosts meanwhile. Returns at once; the bytes leave on the transport's own thread. A
    // machine keeps what it sent until the machines it went to have it, up to a bound of the
    // transport's: a machine that holds it back past the bound is taken out of the session, and
    // while none could be yet, err_send_too_big, and nothing of that message is sent.
    virtual int send(PlayerId from, PlayerId to, uint32_t flags, const void* data, uint32_t size) = 0;
    // Routed like send; arrives as a chat system message.
    virtual int send_chat(PlayerId from, PlayerId to, const std::string& text) = 0;
    // Leaves the session (a host hands it to the remaining member that joined first) and drops
    // the messages waiting to be received. The provider stays selected. Everything sent before
    // goes out first, in order, to every machine still connected, and the close waits for as long
    // as each goes on taking it, however slowly: ok when all of it was taken. A machine that is
    // not the host waits first until the machines its messages went to have them, through
    // whichever host. A machine that takes nothing, or acknowledges nothing, for as long as a
    // silent one is kept in the session is given up on (err_timeout); one whose connection ended
    // first, or that was lost from the session (not left it) before it acknowledged what it was
    // sent, may have lost some (err_connection_lost). The session is left all the same and what
    // each machine did not get is logged: it has this machine's messages whole and in order up to
    // where delivery stopped, and then its departure, as when a machine dies. Never a part of a
    // message, and the departure after every message that came. A host that leaves hands on what
    // its members send each other until it goes.
    virtual int close() = 0;
};

// The transport of this run: the in-process hub for headless runs, sockets otherwise;
// MARBLETIDE_NET=hub|socket overrides. Null when it cannot be made.
std::unique_ptr<Transport> create_transport();

} // namespace plat::net
