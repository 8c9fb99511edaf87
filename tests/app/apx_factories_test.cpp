// The program's network transport: headless copies of the program must reach each other.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

#include "app/apx_factories.h"
#include "engine/net/net_manager.h"
#include "engine/net/net_message_chat.h"
#include "platform/core/process.h"
#include "platform/net/hub_transport.h"
#include "platform/net/socket_transport.h"

namespace {

// A transport is created four times in one process under changing settings, so the choice must be
// made from the environment as it stands at each call, not once and remembered.
TEST(ProgramTransport, IsSocketsUnlessTheHubIsAskedFor) {
    plat::set_backend(plat::Backend::headless);
    struct Case {
        const char* net; // null: unset
        bool sockets;
    };
    // Only "hub" selects the hub. An unset variable and an unknown value such as "other" both fall
    // back to sockets.
    for (Case c : {Case{nullptr, true}, {"socket", true}, {"hub", false}, {"other", true}}) {
        SCOPED_TRACE(c.net ? c.net : "(unset)");
        if (c.net)
            setenv("MARBLETIDE_NET", c.net, 1);
        else
            unsetenv("MARBLETIDE_NET");
        std::unique_ptr<plat::net::Transport> t = apx_createtransport();
        // Both casts are checked so that a null transport fails in every case: it would satisfy
        // the line expecting no match but not the one expecting a match.
        EXPECT_EQ(dynamic_cast<plat::net::SocketTransport*>(t.get()) != nullptr, c.sockets);
        EXPECT_EQ(dynamic_cast<plat::net::HubTransport*>(t.get()) != nullptr, !c.sockets);
    }
    unsetenv("MARBLETIDE_NET");
}

const plat::Guid application = plat::Guid::from_bytes(
    std::array<uint8_t, 16>{0x4d, 0x54, 0x66, 0x72, 0x61, 0x6d, 0x65, 0x01, 1, 2, 3, 4, 5, 6, 7, 8}.data());

// One copy of the program's network side, as a process: the host waits for a chat line and
// answers it; the other finds the session, joins and says hello. 0 when its part worked.
int copy(bool hosting) {
    plat::set_backend(plat::Backend::headless);
    std::unique_ptr<net_manager> m = apx_factories::defaults().net();
    // The order matters: init comes first, and the list is tested for being empty before its first
    // entry is used. Each failing step from here on returns its own number, 10 to 17, which the
    // parent shows as the exit status.
    if (m->init(application) != 0 || m->getserviceproviders().empty() ||
        m->setserviceprovider(m->getserviceproviders()[0]) != 0)
        return 10;
    if (hosting) {
        if (m->host(4, "frame test") != 0) return 11;
    } else {
        std::vector<net_session> found;
        // The host may not answer yet, so the guest searches up to 20 times and stops at the first
        // search that finds something.
        for (int tries = 0; found.empty() && tries < 20; ++tries) m->searchforsessions(found);
        if (found.empty()) return 12;
        if (m->join(found[0]) != 0) return 13;
    }
    net_player me{0, hosting ? "host" : "guest", net_getipaddress(), true};
    if (m->addplayer(me) != 0) return 14;
    if (!hosting && m->sendchatmessage("hello", -1, -1) != 0) return 15;
    // The deadline keeps a lost message from hanging the parent, which waits without a limit;
    // running out of time returns 17.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        // The caller owns each message taken, so the text is compared before the delete and only
        // the two flags are used afterwards. Messages that are not chat lines leave both flags
        // false and are dropped.
        while (net_message* msg = m->takemessage()) {
            auto* chat = dynamic_cast<net_message_chat*>(msg);
            const bool hello = chat && std::string(chat->gettext().c_str()) == "hello";
            const bool answer = chat && std::string(chat->gettext().c_str()) == "welcome";
            delete msg;
            if (hosting && hello) {
                if (m->sendchatmessage("welcome", -1, -1) != 0) return 16;
                // Stay until the guest has the answer and leaves.
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                m->uninit();
                return 0;
            }
            if (!hosting && answer) {
                m->uninit();
                return 0;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 17;
}

TEST(ProgramTransport, TwoHeadlessCopiesMeetOverLoopback) {
    std::random_device rd;
    char loopback[32];
    // A random address makes it unlikely that two runs at once find each other's session. The
    // parts lie in 1 to 254, 0 to 255 and 1 to 254, so draws of 253, 256 and 0 give 127.254.0.1.
    std::snprintf(loopback, sizeof loopback, "127.%u.%u.%u", 1 + rd() % 254, rd() % 256, 1 + rd() % 254);
    // The variables are set before the fork so that both children inherit the same values.
    setenv("MARBLETIDE_NET_LOOPBACK", loopback, 1);
    setenv("MARBLETIDE_NET_ADDRESS", loopback, 1);
    setenv("MARBLETIDE_NET_SEARCH_MS", "500", 1);
    unsetenv("MARBLETIDE_NET");
    pid_t pids[2];
    for (int i = 0; i < 2; ++i) {
        pids[i] = fork();
        ASSERT_GE(pids[i], 0);
        // _exit ends the child here, without running the parent's exit handlers or flushing its
        // copied output buffers, and keeps it from going on with the tests. The first child hosts.
        if (pids[i] == 0) _exit(copy(i == 0));
        // The host gets a head start before the guest is forked; the guest's repeated searches
        // cover a slower start.
        if (i == 0) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    for (int i = 0; i < 2; ++i) {
        int status = 0;
        waitpid(pids[i], &status, 0);
        // A child killed by a signal has no exit status, so this is checked before the status is
        // read.
        ASSERT_TRUE(WIFEXITED(status)) << (i == 0 ? "host" : "guest");
        EXPECT_EQ(WEXITSTATUS(status), 0) << (i == 0 ? "host" : "guest");
    }
    unsetenv("MARBLETIDE_NET_LOOPBACK");
    unsetenv("MARBLETIDE_NET_ADDRESS");
    unsetenv("MARBLETIDE_NET_SEARCH_MS");
}

} // namespace
