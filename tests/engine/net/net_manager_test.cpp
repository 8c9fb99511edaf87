// The network manager over a scripted transport (its own rules, results and log lines) and over
// the in-process hub (several managers in one session).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "engine/net/net_manager.h"
#include "engine/net/net_message_chat.h"
#include "engine/net/net_message_createplayerorgroup.h"
#include "engine/net/net_message_destroyplayerorgroup.h"
#include "engine/net/net_message_host.h"
#include "engine/net/net_message_maker.h"
#include "engine/net/net_payloadreader.h"
#include "fake_transport.h"
#include "log_capture.h"
#include "platform/net/hub_transport.h"
#include "platform/net/system_messages.h"

// An own message whose payload and serialise result the test chooses.
class mgr_test_bytes : public net_message {
public:
    std::vector<unsigned char> m_bytes;
    int m_rc = 0;
    // The bytes go into a fresh malloc buffer that the message keeps no pointer to. An empty
    // payload gives null and length 0. A failing m_rc still comes with a filled buffer, so the
    // caller meets an error and an allocation together.
    int serialize(unsigned char*& data, int& length) const override {
        length = int(m_bytes.size());
        data = length ? static_cast<unsigned char*>(std::malloc(m_bytes.size())) : nullptr;
        if (length) std::memcpy(data, m_bytes.data(), m_bytes.size());
        return m_rc;
    }
    int deserialize(const unsigned char* data, int length) override {
        m_bytes.assign(data, data + length);
        return 0;
    }
};

// Serialises like the one above, but no maker knows it.
class mgr_test_nomaker : public mgr_test_bytes {};

namespace {

namespace pn = plat::net;

// Built before main() runs, so the id is known to the message makers before any test. It is the id
// that own(4901, ...) puts in front of incoming payloads.
net_message_makerfor<mgr_test_bytes> g_bytesmaker(4901);

// Fixed rather than generated, because the join test compares the session's GUID as text in a log
// line.
const plat::Guid app_guid = {0x1a2b3c4d, 0x5e6f, 0x7081, {0x92, 0xa3, 0xb4, 0xc5, 0xd6, 0xe7, 0xf8, 0x09}};

// Polls about every millisecond on the steady clock, so a change of the system time cannot stretch
// or cut the wait. The predicate runs at least once, even with ms 0, and may run many times, so
// one with side effects must allow for that; take() relies on it to collect messages.
template <class Pred>
bool eventually(Pred pred, int ms = 5000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Low byte first, whatever the machine's own order: 4901 is 0x1325 and gives 25 13 00 00.
std::vector<uint8_t> le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

// Builds a message as it travels: four id bytes, then the payload. own(4901, {7, 8}) is the six
// bytes 25 13 00 00 07 08.
std::vector<uint8_t> own(uint32_t id, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> b(4 + payload.size());
    std::vector<uint8_t> head = le32(id);
    std::copy(head.begin(), head.end(), b.begin());
    std::copy(payload.begin(), payload.end(), b.begin() + 4);
    return b;
}

mgr_test_bytes bytes_message(std::vector<unsigned char> b, int rc = 0) {
    mgr_test_bytes m;
    m.m_bytes = std::move(b);
    m.m_rc = rc;
    return m;
}

// Takes n messages (waiting up to ms for them).
std::vector<std::unique_ptr<net_message>> take(net_manager& m, size_t n, int ms = 5000) {
    std::vector<std::unique_ptr<net_message>> got;
    // The result is dropped on purpose: on a timeout the caller gets what did arrive and must
    // check the size. Each try empties the manager's queue, so more than n messages can come back
    // too.
    eventually(
        [&] {
            while (net_message* msg = m.takemessage()) got.emplace_back(msg);
            return got.size() >= n;
        },
        ms);
    return got;
}

class net_manager_fake : public ::testing::Test {
protected:
    // The factory holds its own shared_ptr to the state, so a transport still closing on another
    // thread keeps the state alive after the fixture has gone.
    net_manager_fake()
        : state(std::make_shared<fake_state>()), manager([s = state] { return std::make_unique<fake_transport>(s); }) {}

    // Initialised, with the first provider chosen and one local player.
    void ready(bool with_player = true) {
        // A failed ASSERT here leaves only this helper, not the test that called it.
        ASSERT_EQ(manager.init(app_guid), 0);
        ASSERT_EQ(manager.setserviceprovider(manager.getserviceproviders().at(0)), 0);
        if (with_player) {
            net_player me;
            me.m_shortname = "Me";
            me.m_longname = "???.???.???.???";
            // Marks the player as one the transport must create; addplayer() then writes the
            // transport's id back into me, here the fake's first, 100.
            me.m_local = true;
            ASSERT_EQ(manager.addplayer(me), 0);
            EXPECT_EQ(me.m_id, 100);
        }
    }

    // Declared before manager because members are built in this order and the manager's factory
    // copies this pointer.
    std::shared_ptr<fake_state> state;
    net_manager manager;
};

TEST_F(net_manager_fake, StartsAndStopsWithItsLogLines) {
    // A manager that was never initialised answers -1, unlike one whose uninit() is called a
    // second time, which answers 0 as the end of this test shows.
    net_manager never([] { return nullptr; });
    EXPECT_EQ(never.uninit(), -1);

    // Set up before init() so that its very first line is caught.
    log_capture log;
    ASSERT_EQ(manager.init(app_guid), 0);
    // Written by the receive thread at a moment of its own, so it is waited for here and left out
    // of the ordered list below.
    EXPECT_TRUE(eventually([&] { return log.has("\nnet_thread: started!"); }));
    const char* in_order[] = {
        "\nnet_manager::init(): entered function...",
        "\nnet_manager::init(): Creating DirectPlay Interface pointer...",
        "\nnet_manager::init(): success!",
        "\nnet_manager::init(): creating events...",
        "\nnet_manager::init(): enumerating service providers...",
        "\nnet_enumserviceproviders_callback: successful enum of \"Fake one\" (The first fake provider)",
        "\nnet_enumserviceproviders_callback: successful enum of \"Fake two\" (The second fake provider)",
        "\nnet_manager::init(): exited function...",
    };
    // A missing line has index -1, which is not greater than the starting -1 or any later
    // position, so absence fails the same check as wrong order.
    int last = -1;
    for (const char* line : in_order) {
        int at = log.index(line);
        EXPECT_GT(at, last) << line;
        last = at;
    }
    ASSERT_EQ(manager.getserviceproviders().size(), 2u);
    EXPECT_EQ(manager.getserviceproviders()[1].m_connection, (std::vector<uint8_t>{4, 5}));
    EXPECT_EQ(manager.getserviceproviders()[1].getsize(), 2);
    EXPECT_EQ(manager.getserviceproviders()[0].m_shortname, "Fake one");

    EXPECT_EQ(manager.uninit(), 0);
    EXPECT_TRUE(log.has("\nnet_thread: exiting..."));
    EXPECT_TRUE(log.has("\nnet_manager::uninit(): exited function..."));
    EXPECT_EQ(state->transports_alive, 0);
    EXPECT_TRUE(manager.getserviceproviders().empty());
    EXPECT_EQ(manager.uninit(), 0); // nothing left to release
}

TEST_F(net_manager_fake, WithoutATransportEveryCallSaysSo) {
    net_manager bare([] { return nullptr; });
    log_capture log;
    // init() still succeeds when the factory gives nothing: the failure goes to the log, and the
    // later calls report it one by one.
    ASSERT_EQ(bare.init(app_guid), 0);
    EXPECT_TRUE(log.has("\nnet_manager::init(): Creation of DirectPlay Interface pointer FAILED!"));
    EXPECT_TRUE(log.has("Reason: 80004005 (DDERR_GENERIC))"));
    EXPECT_TRUE(bare.getserviceproviders().empty());

    // Two entries to begin with, so that a failed search which cleared or refilled the list would
    // show.
    std::vector<net_session> sessions(2);
    net_player p;
    mgr_test_bytes m = bytes_message({1});
    // The calls are made while the array is being filled, from top to bottom, so all results and
    // log lines exist before the first check. Sending answers -3 without a line of its own here,
    // and close() succeeds because there is nothing to close.
    struct Case {
        const char* what;
        int rc;
        int expected;
        const char* line;
    } cases[] = {
        {"setserviceprovider", bare.setserviceprovider(net_serviceprovider{}), -1,
         "\nnet_manager::serserviceprovider: dp is NULL... wtf?"},
        {"searchforsessions", bare.searchforsessions(sessions), -1,
         "\nnet_manager::searchforsessions: m_dplayinterface is NULL, wtf?"},
        {"host", bare.host(4, "x"), -1, "\nnet_manager::host: m_dplayinterface is NULL, wtf?"},
        {"join", bare.join(net_session{}), -1, "\nnet_manager::join: m_dplayinterface is NULL, wtf?"},
        {"addplayer", bare.addplayer(p), -1, "\nnet_manager::addplayer: m_dplayinterface is NULL, wtf?"},
        {"send", bare.send(&m, -1, -1, true), -3, nullptr},
        {"sendchatmessage", bare.sendchatmessage("x", -1, -1), -3, nullptr},
        {"close", bare.close(), 0, nullptr},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(k.rc, k.expected) << k.what;
        if (k.line) {
            EXPECT_TRUE(log.has(k.line)) << k.what;
        }
    }
    EXPECT_EQ(sessions.size(), 2u); // untouched
    EXPECT_EQ(bare.receivemessage(), -1);
}

TEST_F(net_manager_fake, ChoosingAProviderMakesAFreshTransport) {
    ASSERT_EQ(manager.init(app_guid), 0);
    mgr_test_bytes m = bytes_message({1, 2});
    // The sender is given as 5, so the lack of a local player cannot be the cause of the -3.
    EXPECT_EQ(manager.send(&m, 5, -1, true), -3); // no provider yet
    log_capture log;
    ASSERT_EQ(manager.setserviceprovider(manager.getserviceproviders()[1]), 0);
    EXPECT_TRUE(log.has("\nnet_manager::setserviceprovider: successfully set service provider to Fake two!"));
    // One transport was made by init() to list the providers and one for the provider chosen. The
    // first is gone by now, which leaves one alive.
    EXPECT_EQ(state->transports_made, 2);
    EXPECT_EQ(state->transports_alive, 1);
    EXPECT_EQ(state->selected, (std::vector<uint8_t>{4, 5}));
    EXPECT_TRUE(state->taken_sends().empty());

    // The refusal comes from the new connection attempt. The send that succeeds afterwards shows
    // that the working transport is given up only once its replacement has connected.
    state->connect_rc = pn::err_access_denied;
    EXPECT_EQ(manager.setserviceprovider(manager.getserviceproviders()[0]), -2);
    EXPECT_TRUE(log.has("\nnet_manager::setserviceprovider: InitializeConnection failed!"));
    EXPECT_TRUE(log.has("Reason: 8877000a (DPERR_ACCESSDENIED)"));
    EXPECT_EQ(manager.send(&m, 5, -1, true), 0); // the provider chosen before stays
}

// Each row gives a call and what must reach the transport. For the caller -1 means the first local
// player as sender and everyone as receiver; on the wire these become 100 and 0. A guaranteed send
// carries flag 1, any other 0.
TEST_F(net_manager_fake, SendFramesTheIdBeforeThePayload) {
    ready();
    mgr_test_bytes two = bytes_message({7, 8});
    // Derives from a class that has a maker but has none itself, so an id of 0 on the wire shows
    // that the maker is looked up by the exact class.
    mgr_test_nomaker nomaker;
    nomaker.m_bytes = {9};
    // Has a byte to send as well as an error, so a send that ignored the result would be recorded.
    // The -5 is not passed on: send() answers with its own -1.
    mgr_test_bytes broken = bytes_message({1}, -5);
    mgr_test_bytes empty = bytes_message({});
    net_message base;
    struct Case {
        const char* what;
        const net_message* m;
        int from, to;
        bool guaranteed;
        int rc;
        std::vector<uint8_t> frame; // empty: nothing is sent
        pn::PlayerId wire_from, wire_to;
        uint32_t flags;
        const char* line;
    } cases[] = {
        {"to everyone from the first local player", &two, -1, -1, true, 0, own(4901, {7, 8}), 100, 0, 1, nullptr},
        {"to one player, not guaranteed", &two, 100, 55, false, 0, own(4901, {7, 8}), 100, 55, 0, nullptr},
        {"a class without a maker goes as id 0", &nomaker, -1, -1, true, 0, own(0, {9}), 100, 0, 1,
         "\nnet_manager::send: warning, sending message with msgid 0..."},
        {"serialising fails",
         &broken,
         -1,
         -1,
         true,
         -1,
         {},
         0,
         0,
         0,
         "\nnet_manager::send: error serializing message."},
        {"no bytes", &empty, -1, -1, true, -2, {}, 0, 0, 0, nullptr},
        {"the base makes no bytes", &base, -1, -1, true, -2, {}, 0, 0, 0, nullptr},
        {"no message", nullptr, -1, -1, true, -3, {}, 0, 0, 0, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Emptied for each row, so that the size check below counts this row's send alone.
        state->sends.clear();
        // A new capture clears the lines shared by all captures, so a warning from an earlier row
        // cannot satisfy this one.
        log_capture log;
        EXPECT_EQ(manager.send(k.m, k.from, k.to, k.guaranteed), k.rc);
        std::vector<fake_state::sent> sent = state->taken_sends();
        if (k.frame.empty()) {
            EXPECT_TRUE(sent.empty());
        } else {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].bytes, k.frame);
            EXPECT_EQ(sent[0].from, k.wire_from);
            EXPECT_EQ(sent[0].to, k.wire_to);
            EXPECT_EQ(sent[0].flags, k.flags);
        }
        if (k.line) {
            EXPECT_TRUE(log.has(k.line));
        }
    }

    log_capture log;
    // Now the transport itself refuses. The same failure is -1 from send() but -2 from
    // sendchatmessage(), so callers cannot compare the two codes directly.
    state->send_rc = pn::err_no_connection;
    EXPECT_EQ(manager.send(&two, -1, -1, true), -1);
    EXPECT_TRUE(log.has("\nnet_manager::send: error sending message, reason:"));
    EXPECT_TRUE(log.has("Reason: 887700aa (DPERR_NOCONNECTION)"));
    EXPECT_EQ(manager.sendchatmessage("hi", -1, -1), -2);
    EXPECT_TRUE(log.has("\nnet_manager::sendchatmessage: SendChatMessage failed, reason: "));
}

TEST_F(net_manager_fake, WithoutALocalPlayerSendingFailsInsteadOfThrowing) {
    ready(false);
    log_capture log;
    mgr_test_bytes m = bytes_message({1});
    EXPECT_EQ(manager.send(&m, -1, -1, true), -3);
    EXPECT_EQ(manager.sendchatmessage("hello", -1, -1), -3);
    EXPECT_TRUE(state->taken_sends().empty());
    EXPECT_TRUE(log.has("\nnet_manager::send: no local player to send from!"));
    // Caught by hand because the exception is a plain uti_string whose text is checked as well as
    // its type. The line after the call is reached only if nothing was thrown.
    try {
        manager.getfirstlocalplayer();
        ADD_FAILURE() << "no exception";
    } catch (const uti_string& e) {
        EXPECT_EQ(e, "no local players!");
    }
    EXPECT_TRUE(log.has("\nnet_manager::getfirstlocalplayer: no local players, wtf?"));
    // A sender named by id needs no local player.
    EXPECT_EQ(manager.sendchatmessage("hello", 7, -1), 0);
    ASSERT_EQ(state->taken_sends().size(), 1u);
    EXPECT_TRUE(state->taken_sends()[0].chat);
    // A receiver of -1 becomes 0 on the wire for chat as well.
    EXPECT_EQ(state->taken_sends()[0].to, 0);
}

TEST_F(net_manager_fake, ReceivedMessagesAreCheckedBeforeTheyAreQueued) {
    ready();
    std::vector<uint8_t> big(200 * 1024);
    // A running pattern instead of one repeated value, so lost or shifted bytes show in the
    // comparison. With its id in front the message is 204804 bytes long.
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 13);
    log_capture log;
    // Everything arrives in one wake-up of the receive thread.
    state->arrive({
        {7, 100, {1, 2, 3}, false},                   // shorter than an id
        {7, 100, own(5000, {1}), false},              // nobody makes id 5000
        {7, 100, pn::encode_host(), false},           // a player posing as the session
        {7, 100, own(4901, {10}), false},             // first good one
        {7, 0, pn::encode_chat(7, 100, "hey"), true}, // chat names its sender
        {7, 100, own(4901, big), false},              // more than the receive buffer
        {7, 100, own(4901, {11}), false},             // second good one
    });
    // Seven messages went in and three must be refused: the short one, the unknown id and the host
    // notice sent by a player. Waiting for the four good ones also proves that a refusal does not
    // stop the reading of those behind it.
    std::vector<std::unique_ptr<net_message>> got = take(manager, 4);
    ASSERT_EQ(got.size(), 4u);
    auto* first = dynamic_cast<mgr_test_bytes*>(got[0].get());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->m_bytes, (std::vector<unsigned char>{10}));
    // Sender and receiver come from the transport's envelope, since the payload holds just the
    // byte 10.
    EXPECT_EQ(first->getfrom(), 7);
    EXPECT_EQ(first->getto(), 100);
    auto* chat = dynamic_cast<net_message_chat*>(got[1].get());
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->gettext(), "hey");
    EXPECT_EQ(chat->getfrom(), 7);
    auto* large = dynamic_cast<mgr_test_bytes*>(got[2].get());
    ASSERT_TRUE(large);
    EXPECT_TRUE(std::equal(large->m_bytes.begin(), large->m_bytes.end(), big.begin(), big.end()));
    auto* last = dynamic_cast<mgr_test_bytes*>(got[3].get());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->m_bytes, (std::vector<unsigned char>{11}));
    // An empty queue gives null at once; takemessage() does not wait.
    EXPECT_EQ(manager.takemessage(), nullptr);

    // Three bytes cannot hold the four-byte id, so there is no id to report and the line gives the
    // length instead.
    EXPECT_TRUE(log.has("dropped a message of 3 bytes"));
    EXPECT_TRUE(log.has("I don't know how to (or can't) construct message ID 5000!"));
    EXPECT_TRUE(log.has("dropped message ID 257 from player 7"));
    EXPECT_TRUE(log.has("\ntypeid(message): net_message_chat"));
    // One more than the four messages delivered, so one of the three refused still gets as far as
    // this line.
    EXPECT_EQ(log.count("\nnet_manager::receivemessage: received valid message..."), 5);
    // Messages put back come first again, in their order, ahead of any still queued.
    state->arrive({{7, 100, own(4901, {12}), false}});
    std::vector<std::unique_ptr<net_message>> back;
    back.push_back(std::move(got[0]));
    back.push_back(std::move(got[3]));
    // Ownership moves into the manager and comes back through take(), so first and last stay valid
    // and the pointer checks prove that the same objects return. The receive thread may queue 12
    // before or after this call; the order is the same, because what is put back goes to the
    // front.
    manager.putback(std::move(back));
    std::vector<std::unique_ptr<net_message>> again = take(manager, 3);
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again[0].get(), first);
    EXPECT_EQ(again[1].get(), last);
    EXPECT_EQ(dynamic_cast<mgr_test_bytes*>(again[2].get())->m_bytes, (std::vector<unsigned char>{12}));
    // Player 7's forged host notice was dropped without changing this computer's role.
    EXPECT_FALSE(manager.ishost());

    // The session's own host notice makes this computer the host.
    state->arrive({{0, 0, pn::encode_host(), true}});
    // The receive thread handles the notice, so the change has to be waited for.
    EXPECT_TRUE(eventually([&] { return manager.ishost(); }));
    // The notice does both: it sets the manager's own flag and is still passed on as a message for
    // the game.
    std::vector<std::unique_ptr<net_message>> host = take(manager, 1);
    ASSERT_EQ(host.size(), 1u);
    EXPECT_TRUE(dynamic_cast<net_message_host*>(host[0].get()));
}

TEST_F(net_manager_fake, JoiningQueuesThePlayersAlreadyThereFirst) {
    ASSERT_EQ(manager.init(app_guid), 0);
    ASSERT_EQ(manager.setserviceprovider(manager.getserviceproviders()[0]), 0);
    // The group with id 9 stands between the two players, so that skipping it is tested and not
    // just stopping at it.
    state->players_there = {{5, pn::player_type_player, "Ann", "a"},
                            {9, pn::player_type_group, "Group", ""},
                            {6, pn::player_type_player, "Bob", "b"}};
    // A message from the network is already waiting; it wakes nobody until there is a player.
    state->arrive({{5, 100, own(4901, {1}), false}});
    net_session s;
    s.m_guid = app_guid;
    log_capture log;
    ASSERT_EQ(manager.join(s), 0);
    // The instance comes from the session asked for and the application from init(); both happen
    // to be the same GUID in this test.
    EXPECT_EQ(state->last_open.instance, app_guid);
    EXPECT_EQ(state->last_open.application, app_guid);
    EXPECT_TRUE(log.has("\nnet_enumplayers_callback: sucessful enumeration of player \"Ann\""));
    EXPECT_TRUE(log.has("\nnet_manager::enumplayers: finished enumeration successfully."));
    EXPECT_TRUE(log.has(
        "\nnet_manager::join: successfully joined connection \"1a2b3c4dd-5e6fd-7081d-92da3d-b4dc5dd6de7df8d9d\""));
    net_player me;
    me.m_shortname = "Me";
    me.m_local = true;
    ASSERT_EQ(manager.addplayer(me), 0);
    // Adds no message but calls the wake that addplayer() has just stored, so the receive thread
    // now reads the one that was queued before anyone could be woken.
    state->arrive({});
    std::vector<std::unique_ptr<net_message>> got = take(manager, 3);
    ASSERT_EQ(got.size(), 3u);
    // join() itself queues a message for each player it lists, which is why Ann and Bob come ahead
    // of a network message that had been waiting since before the join.
    auto* ann = dynamic_cast<net_message_createplayerorgroup*>(got[0].get());
    auto* bob = dynamic_cast<net_message_createplayerorgroup*>(got[1].get());
    ASSERT_TRUE(ann && bob);
    EXPECT_EQ(ann->getplayerid(), 5);
    EXPECT_EQ(ann->getname(), "Ann");
    EXPECT_FALSE(ann->isgroup());
    EXPECT_EQ(bob->getplayerid(), 6);
    EXPECT_TRUE(dynamic_cast<mgr_test_bytes*>(got[2].get()));
    EXPECT_FALSE(manager.ishost());

    // A refused join and a failed player listing.
    manager.close();
    // close() forgets the provider, so it has to be chosen again before another join.
    ASSERT_EQ(manager.setserviceprovider(manager.getserviceproviders()[0]), 0);
    state->open_rc = pn::err_no_new_players;
    EXPECT_EQ(manager.join(s), -2);
    EXPECT_TRUE(log.has("\nnet_manager::join: dp->Open fails, reason:"));
    EXPECT_TRUE(log.has("Reason: 8877014a (DPERR_NONEWPLAYERS)"));
    state->open_rc = pn::ok;
    state->enum_players_rc = pn::err_no_connection;
    // The refused join kept the provider, so no new choice is needed. A failed player listing does
    // not fail the join: the session is open, and the trouble is only logged.
    EXPECT_EQ(manager.join(s), 0);
    EXPECT_TRUE(log.has("\nnet_manager::enumplayers: dp->EnumPlayers() failed, reason:"));
}

TEST_F(net_manager_fake, HostingSearchingAndClosing) {
    ready();
    log_capture log;
    ASSERT_EQ(manager.host(8, "Me's game"), 0);
    EXPECT_TRUE(manager.ishost());
    EXPECT_EQ(state->last_open.max_players, 8);
    EXPECT_EQ(state->last_open.name, "Me's game");
    EXPECT_EQ(state->last_open.flags, 0x44u);
    EXPECT_EQ(state->last_open.application, app_guid);
    EXPECT_TRUE(log.has("\nnet_manager::host: successfully set up hosting connection for \"Me's game\""));

    state->sessions = {{app_guid, plat::Guid{5, 0, 0, {}}, 4, 2, "First", "", 0x44},
                       {app_guid, plat::Guid{6, 0, 0, {}}, 0, 1, "Second", "", 0x44}};
    // Three entries at the start and two afterwards show that a successful search replaces the
    // list instead of adding to it.
    std::vector<net_session> found(3);
    ASSERT_EQ(manager.searchforsessions(found), 0);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].m_name, "First");
    EXPECT_EQ(found[0].m_maxplayers, 4);
    EXPECT_EQ(found[0].m_currentplayers, 2);
    EXPECT_EQ(found[1].m_guid, (plat::Guid{6, 0, 0, {}}));
    EXPECT_LT(log.index("beginning session search..."), log.index("successful enumeration of \"First\"!"));
    EXPECT_LT(log.index("successful enumeration of \"Second\"!"), log.index("done searching!"));

    state->arrive({{7, 100, own(4901, {1}), false}});
    // Waits until the receive thread has taken the message off the transport. From then on it is
    // the manager that must drop it, which the empty takemessage() after close() checks. The lock
    // is needed because that thread changes the queue.
    ASSERT_TRUE(eventually([&] {
        std::lock_guard<std::mutex> g(state->lock);
        return state->queue.empty();
    }));
    ASSERT_EQ(manager.close(), 0);
    EXPECT_FALSE(manager.ishost()); // was left set before
    EXPECT_TRUE(manager.getplayers().empty());
    EXPECT_EQ(manager.takemessage(), nullptr);
    mgr_test_bytes m = bytes_message({1});
    // Sender 100 is named so that the emptied player list is not what makes this fail.
    EXPECT_EQ(manager.send(&m, 100, -1, true), -3); // the provider is forgotten
    // The transport is closed on a thread of its own, so the counter below is final only once no
    // close is pending.
    ASSERT_TRUE(eventually([&] { return manager.countclosing() == 0; }));
    // Just the session's transport was closed; the one init() used to list providers went without
    // a close().
    EXPECT_EQ(state->closes, 1);

    ASSERT_EQ(manager.setserviceprovider(manager.getserviceproviders()[0]), 0);
    state->open_rc = pn::err_already_initialized;
    // A refused host() must not leave the host flag set, although the code path is the one that
    // sets it on success.
    EXPECT_EQ(manager.host(8, "again"), -2);
    EXPECT_FALSE(manager.ishost());
    EXPECT_TRUE(log.has("\nnet_manager::host: dp->Open fails, reason:"));
}

// A session of another version of the game is listed as such, and a join refused for it says so
// apart from the other refusals.
TEST_F(net_manager_fake, ASessionOfAnotherVersionIsListedAndItsRefusalToldApart) {
    ready(false);
    pn::SessionDesc other{app_guid, plat::Guid{6, 0, 0, {}}, 8, 1, "Old", "", 0x44};
    // Set by name after the braces, which leaves the session built the same way as the others in
    // the list.
    other.other_version = true;
    state->sessions = {{app_guid, plat::Guid{5, 0, 0, {}}, 4, 2, "Mine", "", 0x44}, other};
    std::vector<net_session> found;
    ASSERT_EQ(manager.searchforsessions(found), 0);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_FALSE(found[0].m_otherversion);
    EXPECT_TRUE(found[1].m_otherversion);
    EXPECT_EQ(found[1].m_name, "Old");

    log_capture log;
    state->open_rc = pn::err_other_version;
    // A code of its own, so the game can tell the player that the versions differ; the refusal for
    // a full or closed session further down stays -2.
    EXPECT_EQ(manager.join(found[1]), -4);
    EXPECT_TRUE(log.has("\nnet_manager::join: dp->Open fails, reason:"));
    EXPECT_TRUE(log.has("Reason: 8877f010 (another version of the game)"));
    EXPECT_FALSE(manager.ishost());
    state->open_rc = pn::err_no_new_players;
    EXPECT_EQ(manager.join(found[0]), -2);
}

TEST_F(net_manager_fake, PlayersAreListedAndFound) {
    ready(false);
    log_capture log;
    // A local player starts with id 0 and gets its real one from the transport. The remote one
    // brings its id, 77, and is merely listed, which is why the creation line is counted once and
    // the adding line twice.
    net_player local{0, "Ann", "Ann's computer", true};
    net_player remote{77, "Bob", "Bob", false};
    ASSERT_EQ(manager.addplayer(local), 0);
    EXPECT_EQ(local.m_id, 100);
    EXPECT_TRUE(log.has("\nnet_manager::addplayer: successfully created directplay player Ann (Ann's computer)."));
    ASSERT_EQ(manager.addplayer(remote), 0);
    EXPECT_EQ(log.count("successfully created directplay player"), 1);
    EXPECT_EQ(log.count("\nnet_manager::addplayer: successfully added player"), 2);
    // Indexes follow the order of adding: Ann is 0 and Bob is 1. An unknown id gives -1, or an
    // empty name from getplayername().
    EXPECT_EQ(manager.getplayerindex(77), 1);
    EXPECT_EQ(manager.getplayerindex(5), -1);
    EXPECT_EQ(manager.getplayername(77), "Bob");
    EXPECT_EQ(manager.getplayername(5), "");
    EXPECT_EQ(manager.getfirstlocalplayer().m_shortname, "Ann");

    state->create_rc = pn::err_no_new_players;
    net_player refused{0, "Cid", "", true};
    EXPECT_EQ(manager.addplayer(refused), -2);
    EXPECT_TRUE(log.has("\nnet_manager::addplayer: CreatePlayer fails, reason:"));
    // The player the transport refused was not added to the list.
    EXPECT_EQ(manager.getplayers().size(), 2u);

    manager.removeplayer(77);
    // Removing an id that is not listed changes nothing, as the size of 1 below shows.
    manager.removeplayer(12345);
    EXPECT_EQ(manager.getplayerindex(77), -1);
    EXPECT_EQ(manager.getplayers().size(), 1u);

    net_message_createplayerorgroup created(9, false, "Dee");
    net_player fromm;
    // Set to true first, to prove that a player taken from a message is made remote and does not
    // just keep its default. Its single name fills both the short and the long one.
    fromm.m_local = true;
    fromm.setfrommessage(created);
    EXPECT_EQ(fromm.m_id, 9);
    EXPECT_EQ(fromm.m_shortname, "Dee");
    EXPECT_EQ(fromm.m_longname, "Dee");
    EXPECT_FALSE(fromm.m_local);
}

TEST_F(net_manager_fake, TheTransportIsNeverReplacedUnderTheReceiveThread) {
    ready();
    std::atomic<bool> stop{false};
    // Keeps messages and wakes coming from a second thread, so that the receive thread is likely
    // to be inside the transport while the loop below replaces it.
    std::thread feeder([&] {
        while (!stop) {
            size_t waiting;
            {
                std::lock_guard<std::mutex> g(state->lock);
                waiting = state->queue.size();
            }
            // The limit of 64 keeps the queue from growing without end when the feeder is faster
            // than the reader.
            if (waiting < 64)
                state->arrive({{7, 100, own(4901, {1, 2, 3}), false}});
            else
                std::this_thread::yield();
        }
    });
    for (int i = 0; i < 200; ++i) {
        // Alternates between the two providers, so that a transport is replaced 200 times.
        ASSERT_EQ(manager.setserviceprovider(manager.getserviceproviders()[i % 2]), 0);
        while (net_message* m = manager.takemessage()) delete m;
    }
    stop = true;
    // Joined before the check and before the variables it refers to go out of scope.
    feeder.join();
    // Each replaced transport was destroyed; the one in use is left.
    EXPECT_EQ(state->transports_alive, 1);
}

// Lets held closes go should the test stop waiting first (a close that waits on the caller's
// thread never returns otherwise): the test then fails on what it finds, instead of hanging.
class close_watchdog {
public:
    explicit close_watchdog(fake_state& s)
        : s_(s), t_([this] {
              std::unique_lock<std::mutex> lock(m_);
              // Gives up after ten seconds only if done_ is still false. Testing done_ in the wait
              // covers a destructor that ran before this thread began to wait, as well as a wake
              // without cause.
              if (!cv_.wait_for(lock, std::chrono::seconds(10), [this] { return done_; })) s_.release_closes();
          }) {}
    ~close_watchdog() {
        {
            // Changed under the lock, so the change cannot fall between the thread's test of done_
            // and its sleep, where the notification would be lost.
            std::lock_guard<std::mutex> lock(m_);
            done_ = true;
        }
        cv_.notify_all();
        // The thread uses s_, so it has to end before this object and the state it refers to.
        t_.join();
    }

private:
    fake_state& s_;
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    // Declared last, because the thread starts during construction and uses the mutex, the
    // condition and the flag above at once.
    std::thread t_;
};

// Leaving a session whose close waits on another computer returns at once; the next session
// has a transport of its own, chosen, hosted and talked on while the old one still delivers;
// how the old one ended is logged when it ends.
TEST_F(net_manager_fake, ALeftSessionDeliversBehindWhileTheNextOneGoesOn) {
    ready();
    ASSERT_EQ(manager.host(8, "First"), 0);
    {
        // Set before close(), as the closing thread reads both values under this lock.
        std::lock_guard<std::mutex> g(state->lock);
        state->hold_closes = true;
        state->close_rc = pn::err_timeout;
    }
    log_capture log;
    {
        close_watchdog watchdog(*state);
        // Returns although the transport's close is held, so the waiting is done by another
        // thread.
        ASSERT_EQ(manager.close(), 0);
        EXPECT_EQ(manager.countclosing(), 1) << "the close was waited for";
        // Under way (the fakes share one queue, which a close empties).
        ASSERT_TRUE(eventually([&] { return state->waiting_closes() == 1; }));
        EXPECT_TRUE(log.has("\nnet_manager::close: leaving \"First\"; what was sent there is delivered in the "
                            "background."));
        EXPECT_TRUE(manager.getplayers().empty());
        EXPECT_FALSE(manager.ishost());

        ASSERT_EQ(manager.setserviceprovider(manager.getserviceproviders()[1]), 0);
        ASSERT_EQ(manager.host(4, "Second"), 0);
        net_player me{0, "Me", "", true};
        ASSERT_EQ(manager.addplayer(me), 0);
        mgr_test_bytes m = bytes_message({5});
        ASSERT_EQ(manager.send(&m, -1, -1, true), 0);
        // Addressed to the id the fake has just given, not to a fixed 100: the ids go on counting
        // from the first session's player.
        state->arrive({{7, me.m_id, own(4901, {6}), false}});
        std::vector<std::unique_ptr<net_message>> got = take(manager, 1);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(dynamic_cast<mgr_test_bytes*>(got[0].get())->m_bytes, (std::vector<unsigned char>{6}));
        EXPECT_EQ(state->waiting_closes(), 1) << "the first session still delivers";
        // The serial number of the newest transport shows that the message did not go out on the
        // one being closed.
        EXPECT_EQ(state->taken_sends().back().transport, state->transports_made);
        // One transport is still delivering for the first session and the other serves the second.
        EXPECT_EQ(state->alive(), 2);
        // The line logged on leaving says "leaving", which this text does not match; the result
        // line must not appear before the close has ended.
        EXPECT_FALSE(log.has("net_manager::close: left"));
    }
    state->release_closes();
    ASSERT_TRUE(eventually([&] { return manager.countclosing() == 0; }));
    EXPECT_TRUE(log.has("\nnet_manager::close: left \"First\", but not everything sent there was delivered, reason:"));
    EXPECT_TRUE(log.has("Reason: 887700f0 (DPERR_TIMEOUT)"));
    // The old transport was destroyed with its close, and the second session keeps its own.
    EXPECT_EQ(state->alive(), 1);
    EXPECT_TRUE(manager.ishost()); // of the second
}

TEST_F(net_manager_fake, TheLogSaysHowALeftSessionEnded) {
    ready();
    const struct {
        int rc;
        const char* line;
        const char* reason;
    } cases[] = {
        {pn::ok, "\nnet_manager::close: left \"Game\"; everything sent there was delivered.", nullptr},
        {pn::err_timeout, "\nnet_manager::close: left \"Game\", but not everything sent there was delivered, reason:",
         "Reason: 887700f0 (DPERR_TIMEOUT)"},
        {pn::err_connection_lost,
         "\nnet_manager::close: left \"Game\", but not everything sent there was delivered, reason:",
         "Reason: 88770168 (DPERR_CONNECTIONLOST)"},
    };
    // Closes are not held here, so each one ends by itself as soon as its thread gets to run.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.rc);
        log_capture log;
        state->close_rc = k.rc;
        // Needed in every round, because the close() before it forgot the provider.
        ASSERT_EQ(manager.setserviceprovider(manager.getserviceproviders()[0]), 0);
        ASSERT_EQ(manager.host(2, "Game"), 0);
        ASSERT_EQ(manager.close(), 0);
        ASSERT_TRUE(eventually([&] { return manager.countclosing() == 0; }));
        // One result line per session, either delivered or not; the earlier "leaving" line does
        // not match this text.
        EXPECT_EQ(log.count("net_manager::close: left"), 1);
        EXPECT_TRUE(log.has(k.line));
        if (k.reason) {
            EXPECT_TRUE(log.has(k.reason));
        }
    }
    // Closing with no session open hands nothing on and says nothing of it.
    log_capture log;
    // The state still holds the last row's error, but with no session open there is no close whose
    // result could be logged.
    ASSERT_EQ(manager.close(), 0);
    EXPECT_EQ(manager.countclosing(), 0);
    EXPECT_FALSE(log.has("net_manager::close:"));
}

// The program's exit waits for a session left while it delivers, as long as the bound, and then
// goes without it, saying so; the session's thread, let go, ends on its own later and touches
// nothing of the manager.
TEST_F(net_manager_fake, TheExitWaitsForASessionLeftWithinItsBound) {
    for (bool ends : {true, false}) {
        SCOPED_TRACE(ends ? "it ends while the exit waits" : "it goes on delivering");
        // The second argument is how long uninit() may wait, in milliseconds: 60000 is more than
        // the test needs, while 50 runs out at once. The manager is on the heap so that it can be
        // destroyed halfway through the test.
        auto quick = std::make_unique<net_manager>([s = state] { return std::make_unique<fake_transport>(s); },
                                                   ends ? 60000 : 50);
        ASSERT_EQ(quick->init(app_guid), 0);
        ASSERT_EQ(quick->setserviceprovider(quick->getserviceproviders()[0]), 0);
        // A default session has no name, which is why the log line checked further down says that
        // "" was left.
        ASSERT_EQ(quick->join(net_session{}), 0);
        net_player me{0, "Me", "", true};
        ASSERT_EQ(quick->addplayer(me), 0);
        {
            std::lock_guard<std::mutex> g(state->lock);
            state->hold_closes = true;
            state->close_rc = pn::ok;
        }
        log_capture log;
        // Its ten seconds are shorter than the bound of 60000 ms, so if the thread below never
        // releases the close, uninit() still ends well before its own limit.
        close_watchdog watchdog(*state);
        // The computer that takes nothing comes back while the exit waits.
        std::thread back;
        if (ends)
            back = std::thread([&] {
                // Waits for uninit()'s own line, so that the release comes while the exit is
                // waiting and not before it has started.
                if (eventually([&] { return log.has("net_manager::uninit(): waiting up to 60000 ms for 1 session"); }))
                    state->release_closes();
            });
        EXPECT_EQ(quick->uninit(), 0);
        // The thread refers to log and state, and exists in the first round alone; joining a
        // thread that was not started would throw.
        if (back.joinable()) back.join();
        EXPECT_TRUE(log.has("\nnet_manager::uninit(): exited function..."));
        const std::string gone = "\nnet_manager::uninit(): 1 session(s) left still delivering after 50 ms; going "
                                 "without them: what they had not delivered is lost.";
        if (ends) {
            EXPECT_TRUE(log.has("\nnet_manager::close: left \"\"; everything sent there was delivered."));
            EXPECT_FALSE(log.has("still delivering after"));
            EXPECT_EQ(state->alive(), 0);
        } else {
            EXPECT_TRUE(log.has(gone));
            // The close is still held, so the exit really did go without it.
            EXPECT_EQ(state->waiting_closes(), 1);
            // Destroys the manager while its session's thread is still blocked inside the
            // transport's close(), the case in which that thread must not touch the manager again.
            quick.reset();
            // A late wake of the transport let go finds nothing freed.
            state->arrive({});
            state->release_closes();
            // The transport goes when the thread is done with it, so this shows that the thread
            // ended after its manager did.
            EXPECT_TRUE(eventually([&] { return state->alive() == 0; }));
            // Once let go, the session reports no result, even though its close succeeded.
            EXPECT_FALSE(log.has("net_manager::close: left"));
        }
    }
}

TEST(net_computername, IsShortAndCanBeSetPerCopy) {
    EXPECT_LE(net_getcomputername().getlength(), 15);
    EXPECT_GT(net_getcomputername().getlength(), 0);
    ::setenv("MARBLETIDE_COMPUTERNAME", "a-rather-long-computer-name", 1);
    // Cut to the first 15 characters. The calls above already asked for the name, so the variable
    // is read anew and not remembered from the first call.
    EXPECT_EQ(net_getcomputername(), "a-rather-long-c");
    ::unsetenv("MARBLETIDE_COMPUTERNAME");
    EXPECT_EQ(net_getipaddress(), "???.???.???.???");
}

// Several managers in one session on the in-process hub.
class net_manager_hub : public ::testing::Test {
protected:
    // Owns its manager, so it can be moved but not copied. The id stays 0 until addme() has a
    // player created.
    struct computer {
        std::unique_ptr<net_manager> m;
        int id = 0;
        const char* name = "";
    };

    computer make(const char* name) {
        computer c;
        c.name = name;
        // All computers of a test share one hub, and each transport made for them joins that same
        // hub, which is what lets them see each other's sessions.
        c.m = std::make_unique<net_manager>([h = hub] { return std::make_unique<pn::HubTransport>(h); });
        // EXPECT instead of ASSERT, because ASSERT returns without a value and this function has
        // to return a computer.
        EXPECT_EQ(c.m->init(app), 0);
        EXPECT_EQ(c.m->setserviceprovider(c.m->getserviceproviders().at(0)), 0);
        return c;
    }
    void addme(computer& c) {
        net_player me{0, c.name, "???.???.???.???", true};
        ASSERT_EQ(c.m->addplayer(me), 0);
        c.id = me.m_id;
    }
    computer hosting(const char* name) {
        computer c = make(name);
        // The session is opened before addme(), since the player is created in the session that is
        // open.
        EXPECT_EQ(c.m->host(64, uti_string(name) + "'s game"), 0);
        addme(c);
        return c;
    }
    computer joining(const char* name) {
        computer c = make(name);
        std::vector<net_session> found;
        EXPECT_EQ(c.m->searchforsessions(found), 0);
        EXPECT_EQ(found.size(), 1u);
        // EXPECT does not stop the helper, so an empty result must be kept away from found[0].
        if (!found.empty()) {
            EXPECT_EQ(c.m->join(found[0]), 0);
        }
        addme(c);
        return c;
    }
    // What team configuration does with player messages: keeps the list of the others.
    void apply(computer& c, std::vector<std::unique_ptr<net_message>>& got) {
        for (auto& msg : got) {
            if (auto* cp = dynamic_cast<net_message_createplayerorgroup*>(msg.get())) {
                net_player p;
                // Makes the player a remote one, so addplayer() lists it without creating it on
                // the transport. The messages themselves stay owned by got.
                p.setfrommessage(*cp);
                c.m->addplayer(p);
            } else if (auto* dp = dynamic_cast<net_message_destroyplayerorgroup*>(msg.get())) {
                c.m->removeplayer(dp->getplayerid());
            }
        }
    }

    std::shared_ptr<pn::Hub> hub = std::make_shared<pn::Hub>();
    plat::Guid app = plat::create_guid();
};

TEST_F(net_manager_hub, ThreeComputersPlayChatAndHandTheHostOn) {
    computer a = hosting("A");
    computer b = joining("B");
    computer c = joining("C");
    for (computer* x : {&a, &b, &c}) {
        // Each computer hears of the two others, whether they were there before or came later: B
        // gets A from its join and C as a newcomer. With its own player, listed by addme(), that
        // makes three.
        auto got = take(*x->m, 2);
        ASSERT_EQ(got.size(), 2u) << x->name;
        apply(*x, got);
        EXPECT_EQ(x->m->getplayers().size(), 3u) << x->name;
    }
    EXPECT_EQ(b.m->getplayername(a.id), "A");
    EXPECT_EQ(c.m->getplayername(b.id), "B");
    EXPECT_TRUE(a.m->ishost());
    EXPECT_FALSE(b.m->ishost());

    for (int i = 0; i < 100; ++i) {
        mgr_test_bytes m = bytes_message({uint8_t(i)});
        ASSERT_EQ(a.m->send(&m, -1, -1, true), 0);
    }
    ASSERT_EQ(b.m->sendchatmessage("hello", -1, -1), 0);
    for (computer* x : {&b, &c}) {
        // A message to everyone does not come back to its sender. B therefore gets A's hundred, C
        // gets those and B's chat, and A gets the chat alone.
        auto got = take(*x->m, x == &c ? 101 : 100);
        ASSERT_EQ(got.size(), x == &c ? 101u : 100u) << x->name;
        for (int i = 0; i < 100; ++i) {
            auto* m = dynamic_cast<mgr_test_bytes*>(got[size_t(i)].get());
            ASSERT_TRUE(m);
            // The byte is the loop counter at the time of sending, so this checks the order as
            // well as the contents.
            EXPECT_EQ(m->m_bytes[0], uint8_t(i));
            EXPECT_EQ(m->getfrom(), a.id);
            // Sent to everyone, but it arrives addressed to the player who receives it.
            EXPECT_EQ(m->getto(), x->id);
        }
        if (x == &c) {
            auto* chat = dynamic_cast<net_message_chat*>(got[100].get());
            ASSERT_TRUE(chat);
            EXPECT_EQ(chat->gettext(), "hello");
            EXPECT_EQ(c.m->getplayername(chat->getfrom()), "B"); // the chat box can name its sender
        }
    }
    auto at_a = take(*a.m, 1);
    ASSERT_EQ(at_a.size(), 1u);
    EXPECT_TRUE(dynamic_cast<net_message_chat*>(at_a[0].get()));

    // The host leaves: B, which joined first, hosts now; both see A's player go.
    a.m->close();
    EXPECT_TRUE(eventually([&] { return b.m->ishost(); }));
    for (computer* x : {&b, &c}) {
        auto got = take(*x->m, 1);
        // At least one, because take() empties the queue and B may have its host notice by now as
        // well. The player's leaving has to come first.
        ASSERT_GE(got.size(), 1u);
        auto* gone = dynamic_cast<net_message_destroyplayerorgroup*>(got[0].get());
        ASSERT_TRUE(gone) << x->name;
        EXPECT_EQ(gone->getplayerid(), a.id);
        EXPECT_EQ(gone->getname(), "A");
    }
    EXPECT_FALSE(c.m->ishost());
}

TEST_F(net_manager_hub, APlayerThatCouldNotBeCreatedSendsNothing) {
    computer a = hosting("A");
    computer b = make("B");
    std::vector<net_session> found;
    ASSERT_EQ(b.m->searchforsessions(found), 0);
    ASSERT_EQ(b.m->join(found.at(0)), 0);
    // Switched on after A has its player and B has joined, so that creating B's player is the one
    // step that fails.
    hub->set_fail_create_player(true);
    net_player me{0, "B", "", true};
    EXPECT_EQ(b.m->addplayer(me), -2);
    EXPECT_TRUE(b.m->getplayers().empty());
    mgr_test_bytes m = bytes_message({1});
    // B is in the session but has no local player, so -1 finds no sender. The same rule holds for
    // chat.
    EXPECT_EQ(b.m->send(&m, -1, -1, true), -3);
    EXPECT_EQ(b.m->sendchatmessage("x", -1, -1), -3);
    // Nothing should come, so the whole wait is spent each time the test passes; 50 ms keeps it
    // short.
    auto at_a = take(*a.m, 1, 50);
    EXPECT_TRUE(at_a.empty());
}

} // namespace
