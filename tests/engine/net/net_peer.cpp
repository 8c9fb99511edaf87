// A computer of a network game for the multi-process test: hosts or joins a session over the
// socket transport, reports on standard output what arrives, and obeys commands on standard input.
//
//   net_peer host <name> <application guid as 32 hex digits>
//   net_peer join <name> <application guid>
//
// Output lines: "me <id>", "create <id> <name>", "destroy <id> <name>", "chat <from> <text>",
// "msg <from> <to> <seq> <size> <ok|bad>", "host", "lost", "sent", "closed", "closing <count>",
// "fail <what>", and with NET_PEER_LOG=1 "log <line>" for every line of the log.
// Commands: "send <to or -1> <count> <size>", "chat <text>", "close", "host <session name>" (after
// a close: hosts anew, with a player of the same name), "closing" (sessions left that still
// deliver), "quit". NET_PEER_EXITWAIT_MS sets how long quitting waits for those.
#include <poll.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "engine/net/net_manager.h"
#include "engine/net/net_message_chat.h"
#include "engine/net/net_message_createplayerorgroup.h"
#include "engine/net/net_message_destroyplayerorgroup.h"
#include "engine/net/net_message_host.h"
#include "engine/net/net_message_maker.h"
#include "engine/net/net_message_sessionlost.h"
#include "engine/net/net_payloadreader.h"
#include "engine/uti/uti_log.h"
#include "platform/core/log.h"

namespace {

// seq, size, then bytes that follow from seq.
class peer_message : public net_message {
public:
    int m_seq = 0;
    int m_size = 0;
    bool m_intact = false;

    int serialize(unsigned char*& data, int& length) const override {
        length = m_size < 8 ? 8 : m_size;
        data = static_cast<unsigned char*>(std::malloc(size_t(length)));
        if (!data) return -1;
        std::memcpy(data, &m_seq, 4);
        std::memcpy(data + 4, &length, 4);
        for (int i = 8; i < length; ++i) data[i] = static_cast<unsigned char>(m_seq + i);
        return 0;
    }
    int deserialize(const unsigned char* data, int length) override {
        net_payloadreader r(data, length);
        if (!r.readint(m_seq) || !r.readint(m_size)) return -1;
        m_intact = m_size == length;
        for (int i = 8; m_intact && i < length; ++i) m_intact = data[i] == static_cast<unsigned char>(m_seq + i);
        return 0;
    }
};

net_message_makerfor<peer_message> g_peermaker(4900);

void say(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void say(const char* fmt, ...) {
    // Whole lines, whichever thread says them (the log's come from the transports' too).
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    va_list args;
    va_start(args, fmt);
    std::vfprintf(stdout, fmt, args);
    va_end(args);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

bool parse_guid(const char* hex, plat::Guid& g) {
    if (std::strlen(hex) != 32) return false;
    uint8_t b[16];
    for (int i = 0; i < 16; ++i) {
        char two[3] = {hex[2 * i], hex[2 * i + 1], 0};
        char* end;
        b[i] = uint8_t(std::strtoul(two, &end, 16));
        if (*end) return false;
    }
    g = plat::Guid::from_bytes(b);
    return true;
}

void drain(net_manager& m) {
    while (net_message* msg = m.takemessage()) {
        if (auto* c = dynamic_cast<net_message_createplayerorgroup*>(msg)) {
            net_player p;
            p.setfrommessage(*c);
            m.addplayer(p);
            say("create %d %s", c->getplayerid(), c->getname().c_str());
        } else if (auto* d = dynamic_cast<net_message_destroyplayerorgroup*>(msg)) {
            m.removeplayer(d->getplayerid());
            say("destroy %d %s", d->getplayerid(), d->getname().c_str());
        } else if (auto* ch = dynamic_cast<net_message_chat*>(msg)) {
            say("chat %d %s", ch->getfrom(), ch->gettext().c_str());
        } else if (auto* pm = dynamic_cast<peer_message*>(msg)) {
            say("msg %d %d %d %d %s", pm->getfrom(), pm->getto(), pm->m_seq, pm->m_size, pm->m_intact ? "ok" : "bad");
        } else if (dynamic_cast<net_message_host*>(msg)) {
            say("host");
        } else if (dynamic_cast<net_message_sessionlost*>(msg)) {
            say("lost");
        }
        delete msg;
    }
}

void logline(const char* text) {
    // One output line per line of the log.
    std::string line = text;
    for (char& c : line)
        if (c == '\n') c = ' ';
    say("log%s%s", line.empty() || line[0] != ' ' ? " " : "", line.c_str());
}

// This computer's player in the session just opened.
bool addme(net_manager& m, const char* name) {
    net_player me{0, name, net_getipaddress(), true};
    if (m.addplayer(me) != 0) {
        say("fail addplayer");
        return false;
    }
    say("me %d", me.m_id);
    return true;
}

bool hostsession(net_manager& m, const std::string& session, const char* name) {
    if (m.host(64, session.c_str()) != 0) {
        say("fail host");
        return false;
    }
    return addme(m, name);
}

} // namespace

int main(int argc, char** argv) {
    plat::Guid app;
    if (argc != 4 || !parse_guid(argv[3], app)) {
        std::fprintf(stderr, "usage: net_peer host|join <name> <guid hex>\n");
        return 2;
    }
    const bool hosting = std::strcmp(argv[1], "host") == 0;
    const char* name = argv[2];
    if (const char* v = std::getenv("NET_PEER_LOG"); v && std::strcmp(v, "1") == 0) {
        plat::set_log_function([](const char* line) { uti_log(6, "%s", line); });
        uti_setloghook(&logline);
    }
    uint32_t exitwait = net_manager::exitwait_ms;
    if (const char* v = std::getenv("NET_PEER_EXITWAIT_MS")) exitwait = uint32_t(std::strtoul(v, nullptr, 10));
    net_manager m([] { return std::unique_ptr<plat::net::Transport>(plat::net::create_transport()); }, exitwait);
    if (m.init(app) != 0 || m.getserviceproviders().empty() || m.setserviceprovider(m.getserviceproviders()[0]) != 0) {
        say("fail init");
        return 1;
    }
    if (hosting) {
        if (!hostsession(m, std::string(name) + "'s game", name)) return 1;
    } else {
        std::vector<net_session> found;
        for (int tries = 0; found.empty() && tries < 30; ++tries) m.searchforsessions(found);
        if (found.empty() || m.join(found[0]) != 0) {
            say("fail join");
            return 1;
        }
        if (!addme(m, name)) return 1;
    }

    std::string pending;
    for (;;) {
        drain(m);
        pollfd p{0, POLLIN, 0};
        if (::poll(&p, 1, 1) != 1) continue;
        char buf[4096];
        ssize_t n = ::read(0, buf, sizeof buf);
        if (n <= 0) break; // the test went away
        pending.append(buf, size_t(n));
        size_t eol;
        while ((eol = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, eol);
            pending.erase(0, eol + 1);
            int to, count, size;
            if (std::sscanf(line.c_str(), "send %d %d %d", &to, &count, &size) == 3) {
                for (int i = 0; i < count; ++i) {
                    peer_message pm;
                    pm.m_seq = i;
                    pm.m_size = size;
                    if (m.send(&pm, -1, to, true) != 0) say("fail send %d", i);
                }
                say("sent");
            } else if (line.rfind("chat ", 0) == 0) {
                if (m.sendchatmessage(line.substr(5).c_str(), -1, -1) != 0) say("fail chat");
            } else if (line == "close") {
                m.close();
                say("closed");
            } else if (line.rfind("host ", 0) == 0) {
                if (m.setserviceprovider(m.getserviceproviders()[0]) != 0)
                    say("fail provider");
                else
                    hostsession(m, line.substr(5), name);
            } else if (line == "closing") {
                say("closing %d", m.countclosing());
            } else if (line == "quit") {
                m.uninit();
                // A session let go may still log as the process ends: not into what has gone.
                uti_setloghook(nullptr);
                plat::set_log_function(nullptr);
                return 0;
            }
        }
    }
    m.uninit();
    return 0;
}
