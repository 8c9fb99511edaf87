// Two computers of one network game as two processes over the socket transport on 127.0.0.1:
// after every frame each copy of a grid equals the grid it mirrors on the other process (both
// write digests, compared here frame by frame), a bomb bought for the other computer's grid acts
// on that machine and shows on the buyer's, and neither a third process sending damaged and
// forged messages nor one computer killed mid-game stops the other's game.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>
#include "game/game_gridstate.h"
#include "game/netloop/netloop_process.h"
#include "game/netloop/netloop_wire.h"

namespace {

using namespace netloop;

constexpr int minute = 60 * 1000;

class tempdir {
public:
    tempdir() {
        const char* t = std::getenv("TMPDIR");
        std::string pattern = std::string(t && *t ? t : "/tmp") + "/netloop_XXXXXX";
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~tempdir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

// A word's value in a line of words: "summary frames 12 sent 3" has frames 12.
long long field(const std::string& line, const std::string& name) {
    std::istringstream in(line);
    for (std::string w; in >> w;)
        if (w == name && in >> w) return std::atoll(w.c_str());
    return -1;
}
std::string wordafter(const std::string& line, const std::string& name) {
    std::istringstream in(line);
    for (std::string w; in >> w;)
        if (w == name && in >> w) return w;
    return "";
}

using digests = std::map<std::pair<int, int>, digest>; // (frame, grid)

digests readdigests(const std::string& path) {
    digests out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        digest d;
        unsigned long long follow = 0, cells = 0;
        if (std::sscanf(line.c_str(), "%d %d %d %d %llu %llu %d %d", &d.frame, &d.grid, &d.remote, &d.marked, &follow,
                        &cells, &d.state, &d.ended) != 8)
            continue; // a line the end of a killed process cut
        d.follow = follow;
        d.cells = cells;
        out[{d.frame, d.grid}] = d;
    }
    return out;
}

// Holds every copy of the grid on one side to the original on the other, at every frame where
// the copy's computer had the original's messages of that frame: the state, scores and next
// pieces as the original had them when both had taken in the frame's messages; the cells after
// the step as the original had them one frame before (the frame a message takes), or, once both
// have ended their games, as it has them now. Empty when all agree, else the first difference;
// compared counts the frames held.
std::string follows(const digests& original, const digests& copies, int grid, int& compared) {
    compared = 0;
    for (const auto& [key, copy] : copies) {
        if (key.second != grid || key.first < 0 || !copy.marked) continue;
        const auto now = original.find(key), before = original.find({key.first - 1, grid});
        if (now == original.end() || before == original.end()) continue;
        const std::string at = "frame " + std::to_string(key.first) + ", grid " + std::to_string(grid) + ": ";
        if (copy.remote == now->second.remote) return at + "both sides call it theirs";
        if (copy.follow != now->second.follow) return at + "state, score or next piece differ";
        if (copy.ended && now->second.ended) {
            if (copy.cells != now->second.cells) return at + "cells differ after both games ended";
        } else if (copy.state != game_gridstate_finished && before->second.state != game_gridstate_finished) {
            if (copy.cells != before->second.cells) return at + "cells differ from the frame before";
        }
        ++compared;
    }
    return "";
}

class game {
public:
    game() {
        std::random_device rd;
        for (int i = 0; i < 32; ++i) app += "0123456789abcdef"[rd() % 16];
        seed = std::to_string(rd() % 100000);
    }
    std::unique_ptr<peerprocess> start(const std::string& role, std::vector<std::string> extra) {
        std::vector<std::string> args = {
            std::string(MT_BINARY_DIR) + "/bin/game_netpeer", role, "--dir", dir.path, "--app", app, "--seed", seed};
        args.insert(args.end(), extra.begin(), extra.end());
        return std::make_unique<peerprocess>(args, dir.path + "/" + role + ".log");
    }
    // The host, then the joiner on the port it took.
    bool pair(const std::vector<std::string>& extra) {
        host = start("host", extra);
        const std::string ready = host->waitfor("ready ", minute);
        if (ready.empty()) return false;
        std::vector<std::string> j = extra;
        j.insert(j.end(), {"--port", ready.substr(6)});
        join = start("join", j);
        return host->started() && join->started();
    }
    std::string log(const std::string& role) {
        std::ifstream in(dir.path + "/" + role + ".log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static std::string said(peerprocess& p) {
        std::string all;
        for (const std::string& l : p.lines("fail")) all += l + "\n";
        return all;
    }
    // Ended with exit code 0 within the limit.
    static bool exitsclean(peerprocess& p, int ms = 3 * minute) {
        const int status = p.finish(ms);
        return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    std::string summaryof(peerprocess& p, const std::string& prefix) {
        const auto l = p.lines(prefix);
        return l.empty() ? "" : l.front();
    }

    tempdir dir;
    std::string app, seed;
    std::unique_ptr<peerprocess> host, join;
};

TEST(NetworkGameOverSockets, TwoProcessesPlayTheSameGameAndEveryCopyFollowsItsGridEveryFrame) {
    game g;
    ASSERT_TRUE(g.pair({"--scenario", "play"}));
    ASSERT_TRUE(game::exitsclean(*g.host)) << game::said(*g.host) << g.log("host");
    ASSERT_TRUE(game::exitsclean(*g.join)) << game::said(*g.join) << g.log("join");

    const digests host = readdigests(g.dir.path + "/host.digest");
    const digests join = readdigests(g.dir.path + "/join.digest");
    const long long frames = field(g.summaryof(*g.host, "summary"), "frames");
    EXPECT_EQ(field(g.summaryof(*g.join, "summary"), "frames"), frames);
    EXPECT_GT(frames, 60 * 1000 / 16); // the shortest game lasts a minute
    // Grids 0 and 1 are the host's, 2 and 3 the joiner's; every frame of both games is held.
    for (int grid = 0; grid < 4; ++grid) {
        const bool hosts = grid < 2;
        int compared = 0;
        EXPECT_EQ(follows(hosts ? host : join, hosts ? join : host, grid, compared), "");
        EXPECT_EQ(compared, frames - 1) << grid;
    }
    for (peerprocess* p : {g.host.get(), g.join.get()}) {
        EXPECT_EQ(field(g.summaryof(*p, "summary"), "dropped"), 0);
        EXPECT_GT(field(g.summaryof(*p, "summary"), "sent"), 0);
        for (const std::string& l : p->lines("grid ")) EXPECT_EQ(field(l, "ended"), 1) << l;
    }
    // Balls exploded, and each copy exploded them as its original did.
    for (int grid = 0; grid < 4; ++grid) {
        const std::string mine = g.host->lines("grid ")[size_t(grid)];
        const std::string theirs = g.join->lines("grid ")[size_t(grid)];
        EXPECT_EQ(field(mine, "explosions"), field(theirs, "explosions")) << grid;
        EXPECT_EQ(wordafter(mine, "board"), wordafter(theirs, "board")) << grid;
    }
    EXPECT_GT(field(g.host->lines("grid ")[0], "explosions"), 0);
}

TEST(NetworkGameOverSockets, ABombBoughtForTheOtherComputersGridActsThereAndShowsOnTheBuyers) {
    game g;
    ASSERT_TRUE(g.pair({"--scenario", "bomb", "--frames", "900"}));
    ASSERT_TRUE(game::exitsclean(*g.host)) << game::said(*g.host) << g.log("host");
    ASSERT_TRUE(game::exitsclean(*g.join)) << game::said(*g.join) << g.log("join");

    // The buyer's copy shows the bomb at once, where it was put.
    const std::string bought = g.summaryof(*g.host, "bought");
    ASSERT_NE(bought, "");
    EXPECT_EQ(field(bought, "shown"), 1);
    const long long money = field(bought, "money");
    // It fell, went off and cleared balls on the target's own machine, and the buyer's copy did
    // the same; both boards end alike.
    const std::string target = g.join->lines("grid ").at(1), shown = g.host->lines("grid ").at(1);
    EXPECT_EQ(field(target, "remote"), 0);
    EXPECT_EQ(field(target, "bombs"), 1);
    EXPECT_GE(field(target, "explosions"), 2);
    EXPECT_EQ(field(shown, "bombs"), 1);
    EXPECT_GE(field(shown, "explosions"), 2);
    EXPECT_EQ(wordafter(shown, "board"), wordafter(target, "board"));
    // Paid once, on the buyer's machine, and known on both.
    for (peerprocess* p : {g.host.get(), g.join.get()}) {
        const std::string buyer = g.summaryof(*p, "player 0 0 ");
        EXPECT_EQ(field(buyer, "score"), money);
        EXPECT_EQ(field(buyer, "benevolent"), 1);
        EXPECT_EQ(field(g.summaryof(*p, "summary"), "dropped"), 0);
    }
}

// Which computer dies, after an intruder's messages have reached both.
class NetworkGameOverSocketsLosingOne : public testing::TestWithParam<const char*> {};

TEST_P(NetworkGameOverSocketsLosingOne, AForgingIntruderAndAKilledComputerLeaveTheOtherPlayingToItsEnd) {
    const bool hostdies = std::string(GetParam()) == "host";
    game g;
    // The intro lasts 375 frames: the intruder's messages come while every grid plays.
    const int hold = 450;
    ASSERT_TRUE(g.pair({"--scenario", "play", "--hold", std::to_string(hold)}));
    peerprocess& victim = hostdies ? *g.host : *g.join;
    peerprocess& survivor = hostdies ? *g.join : *g.host;
    const std::string port = g.host->waitfor("ready ", minute).substr(6);
    // The intruder comes once the game runs; both computers wait for its last message at the hold.
    ASSERT_NE(survivor.waitfor("frame 400", minute), "") << game::said(survivor);
    auto intruder = g.start("intruder", {"--port", port});
    ASSERT_TRUE(game::exitsclean(*intruder, minute)) << game::said(*intruder) << g.log("intruder");
    const long long forged = field(g.summaryof(*intruder, "sent"), "forged");
    ASSERT_GT(forged, 0);
    for (peerprocess* p : {g.host.get(), g.join.get()}) ASSERT_NE(p->waitfor("intruder done", minute), "");

    ASSERT_NE(victim.waitfor("frame " + std::to_string(hold + 300), minute), "") << game::said(victim);
    victim.kill();
    const int status = victim.finish(minute);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_TRUE(game::exitsclean(survivor)) << game::said(survivor) << g.log(hostdies ? "join" : "host");

    // The survivor heard of the death, played its own games to their end, and dropped every
    // forged message; the damaged ones never became messages.
    const std::string summary = g.summaryof(survivor, "summary");
    EXPECT_GT(field(summary, "peergone"), hold);
    EXPECT_EQ(field(summary, "dropped"), forged);
    for (const std::string& l : survivor.lines("grid ")) {
        if (field(l, "remote") == 0) {
            EXPECT_EQ(field(l, "ended"), 1) << l;
        }
    }
    EXPECT_NE(field(g.summaryof(survivor, "player 0 0 "), "score"), 1000000);
    // The forgeries name the host's first grid: a copy on the joiner, the original on the host.
    const char* const aboutthegrid = hostdies ? "the grid is not the sender's" : "the grid is one of this machine's";
    const std::pair<const char*, int> lines[] = {{"construct message ID 4196", 40},
                                                 {"construct message ID 4321", 20},
                                                 {aboutthegrid, 20},
                                                 {"no player has the GUID", 20}};
    for (const auto& [text, least] : lines) {
        long long n = -1;
        for (const std::string& x : survivor.lines("log "))
            if (x.find(text) != std::string::npos) n = std::atoll(x.c_str() + 4);
        EXPECT_GE(n, least) << text;
    }
    // Until the death every copy followed its grid, on both sides.
    const digests host = readdigests(g.dir.path + "/host.digest");
    const digests join = readdigests(g.dir.path + "/join.digest");
    for (int grid = 0; grid < 4; ++grid) {
        const bool hosts = grid < 2;
        int compared = 0;
        EXPECT_EQ(follows(hosts ? host : join, hosts ? join : host, grid, compared), "");
        EXPECT_GE(compared, hold + 300) << grid;
        const auto athold = (hosts ? host : join).find({hold, grid});
        ASSERT_NE(athold, (hosts ? host : join).end());
        EXPECT_EQ(athold->second.state, game_gridstate_playing) << grid;
    }
}

INSTANTIATE_TEST_SUITE_P(EitherComputer, NetworkGameOverSocketsLosingOne, testing::Values("host", "join"),
                         [](const testing::TestParamInfo<const char*>& i) { return std::string(i.param) + "Dies"; });

} // namespace
