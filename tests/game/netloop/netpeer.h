#pragma once
// The parts of the two-process game's peer program: its options, the computer that plays, the
// machine that only sends damaged and forged messages, and the session's socket settings.
#include <cstdint>
#include <string>
#include "platform/core/guid.h"
#include "platform/net/socket_transport.h"

namespace netloop {

struct options {
    int role = -1;
    std::string dir;        // where the digests go
    plat::Guid application; // the session's, so that no other run's search finds it
    std::string scenario = "play";
    uint32_t seed = 1;   // of the grids' and players' GUIDs
    uint16_t port = 0;   // the host's search port (join and intruder)
    int hold = -1;       // a computer waits at this frame for the intruder's last message
    int frames = 0;      // a fixed length of game (0: until every grid has ended its game)
    bool digests = true; // write the digest file
};

// Sockets on 127.0.0.1 with one search port: the one given, or (port 0, for a host) one the
// system has free.
plat::net::SocketConfig socketconfig(uint16_t port);
// A free UDP port on 127.0.0.1, or 0.
uint16_t freeport();
// Whether a search on the port finds the session of the application.
bool findable(uint16_t port, const plat::Guid& application);

int playcomputer(const options& o);
int playintruder(const options& o);

// "fail <what>" on standard output, and the exit code to end with.
int fail(const std::string& what, int code = 2);
void say(const std::string& line);

} // namespace netloop
