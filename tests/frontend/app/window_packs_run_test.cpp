// The real program, headless, on copies of the title archive the build made, each with one of
// its window packs zeroed: driven to the screen or dialog that the pack lays out, the program
// says in a box that title.brx is damaged and names the pack, and the player can still leave
// (the box answered, the way back and the title screen's Exit end the program).
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app_copies.h"
#include "app_data.h"
#include "multiplayer_scripts.h"
#include "support/temp_folder.h"
#include "tools/lib/archive_writer.h"
#include "tools/lib/world_writer.h"

namespace {

using app_test::changed;
using app_test::Copy;
using app_test::Picture;
using app_test::readfile;

// The line of the script's last click or key press, where a program that ends on it stops the
// script; 1 for a script without one.
int lastinputline(const std::string& script) {
    int line = 0, last = 1;
    for (size_t at = 0; at < script.size(); at = script.find('\n', at) + 1) {
        ++line;
        if (script.compare(at, 11, "mouse click") == 0 || script.compare(at, 9, "key press") == 0) last = line;
        if (script.find('\n', at) == std::string::npos) break;
    }
    return last;
}

bool iswindowpack(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".sre") == 0;
}

// Where the scripts reach things on the 800 x 600 screens.
const std::string settled = mp_test::settled;
const std::string practice = "mouse click 680 64\n";
const std::string adventure = "mouse click 680 104\nsettle 10\n";
const std::string multiplayer = mp_test::multiplayer;
const std::string statistics = "mouse click 680 184\nsettle 10\n";
const std::string editplayer = "mouse click 680 280\nsettle 10\n";
// The player setup window's Controls and Cancel; the control-set list's Edit and OK; the
// editor's first action and Cancel.
const std::string controls = "mouse click 597 266\nsettle 10\n";
const std::string setupcancel = "mouse click 625 370\nsettle 10\n";
const std::string editset = "mouse click 517 257\nsettle 10\n";
const std::string setsok = "mouse click 517 401\nsettle 10\n";
const std::string editorcancel = "mouse click 557 449\nsettle 10\n";
// The connection dialog's loopback row and OK; team configuration's New team for the selected
// player, the new-team dialog's Create, Ready and Leave.
const std::string connection = std::string(mp_test::loopbackrow) + mp_test::connectionok;
const std::string localgame = "mouse click 450 397\n";
const std::string inconfig = "waitlog state_titlescreen::gototeamconfig within 60\nsettle 10\n";
const std::string newteam = std::string(mp_test::newteam) + mp_test::createteam;
const std::string ready = "mouse click 700 528\n";
const std::string leaveconfig = "mouse click 700 568\nsettle 10\n";
// A team for each of the two players of the list, and Ready.
const std::string twoteams = newteam + "mouse click 648 233\n" + newteam + ready;
// Hosting alone: the sessions dialog's Host, the host dialog's Host, the teams; the game starts
// when the countdown ends.
const std::string hosted =
    multiplayer + connection + mp_test::hostbutton + "settle 10\n" + mp_test::hostok + inconfig + twoteams;
const std::string gamestarted = "waitlog state_game::init():  Entered... within 120\n";
// The game's windows are up, past the skins' loading.
const std::string playing = gamestarted + "wait 300\n";
// A practice game ends on its summary: Go back.
const std::string summarygoback = "waitlog colstats.sre is up within 120\nsettle 10\nmouse click 252 512\nsettle 10\n";
const std::string results = std::string(mp_test::resultsshown) + "settle 10\n";
// World select, on a new adventure; its planets never stand still.
const std::string worldselect =
    adventure + "mouse click 144 436\nwaitlog Entered state_worldselect::init within 60\nwait 30\n";
const std::string quitworlds = "mouse click 684 560\nwait 30\nsettle 10\n";
// The custom world, the only one in the folder, played; the map's Back. Its places pulse.
const std::string tour =
    adventure + "mouse click 544 198\nmouse click 460 436\nwaitlog Entered state_map::init within 60\nwait 30\n";
const std::string mapback = "mouse click 732 32\nwait 30\nsettle 10\n";
// The title screen's Exit, and the results screen's in the same place: the program ends there,
// before the script does.
const std::string leave = "mouse click 680 568\nwait 30\nmark late\n";

// The box that names the pack, answered with Enter; over a screen that moves, frames pass in
// place of the picture settling.
std::string told(const std::string& entry, bool still = true, const std::string& answer = "key press Enter\n") {
    const std::string after = still ? "settle 10\n" : "wait 2\n";
    return "waitlog is damaged: " + entry + " in it does not load within 120\n" + after + "screenshot told.png\n" +
           answer + after + "screenshot answered.png\n";
}
// The window system's own box, which stands in for the skinned one, answers its OK alone. A
// longer folder name in its text moves OK down by half a line for each line it adds.
const std::string ownboxok = "mouse click 400 377\n";
// The title screen's own pack: the box, and the program ends when it is answered.
const char* const notitle = "Marbletide cannot show its title screen: newdesktop2.sre of title.brx in ";

// Clicks beside the sun over half an orbit of the first planet choose it.
std::string firstplanet() {
    std::string s;
    for (int i = 0; i <= 64 * 5 / 2; ++i) s += "mouse click 315 300\n";
    return s;
}

// What the copy of a route holds besides the game data and the player Ada.
enum class Holds { player, noplayer, twoplayers, tour };

struct Route {
    const char* entry;
    std::string script;
    Holds holds = Holds::player;
    // What the log says of the pack, when not that it is damaged; the program's exit code.
    const char* said = nullptr;
    int code = 3;
    // The gallery tool lays itself out from a pack of the title archive too.
    bool gallery = false;
};

// Every way to a window pack of the title archive. A pack the archive gains has none, and fails.
std::vector<Route> routes() {
    return {
        // The title screen and its dialogs.
        {"newdesktop2.sre",
         settled + "waitlog " + notitle + "within 120\nsettle 10\nscreenshot told.png\nkey press Enter\nwait 30\n" +
             "mark late\n",
         Holds::player, notitle, 253},
        {"msgbox.sre", settled + told("msgbox.sre", true, ownboxok) + leave},
        {"welcome.sre", settled + told("welcome.sre") + leave, Holds::noplayer},
        {"delplyr.sre", settled + "mouse click 680 320\n" + told("delplyr.sre") + leave},
        {"stats.sre", settled + statistics + told("stats.sre") + leave},
        {"allgames.sre", settled + statistics + "mouse click 350 369\n" + told("allgames.sre") +
                             "mouse click 470 369\nsettle 10\n" + leave},
        {"highscr.sre", settled + "mouse click 680 416\n" + told("highscr.sre") + leave},
        {"credits.sre", settled + "mouse click 680 456\n" + told("credits.sre") + leave},
        {"config.sre", settled + "mouse click 680 376\n" + told("config.sre") + leave},
        {"mussound.sre", settled + "key press Escape (ESC)\n" + told("mussound.sre") + leave},
        {"psetup.sre", settled + "mouse click 680 240\n" + told("psetup.sre") + leave},
        {"gsetup.sre", settled + editplayer + "mouse click 597 234\n" + told("gsetup.sre") + setupcancel + leave},
        {"chooseport.sre",
         settled + editplayer + "mouse click 597 162\n" + told("chooseport.sre") + setupcancel + leave},
        {"controlsetup.sre", settled + editplayer + controls + told("controlsetup.sre") + setupcancel + leave},
        {"editcontrolset.sre",
         settled + editplayer + controls + editset + told("editcontrolset.sre") + setsok + setupcancel + leave},
        {"bind.sre", settled + editplayer + controls + editset + "mouse click 250 286\nmouse click 245 449\n" +
                         told("bind.sre") + editorcancel + setsok + setupcancel + leave},
        // The adventure.
        {"splayer.sre", settled + adventure + told("splayer.sre") + leave},
        {"world.sre", settled + adventure + "mouse click 144 436\n" + told("world.sre") +
                          "mouse click 658 433\nsettle 10\n" + leave},
        {"savegame.sre",
         settled + worldselect + "mouse click 684 512\n" + told("savegame.sre", false) + quitworlds + leave},
        {"map.sre",
         settled + worldselect + firstplanet() + "mouse click 684 464\n" + told("map.sre", false) + quitworlds + leave},
        // The custom world: its start, the shop beside it and, past that, its final place.
        {"buypwr.sre",
         settled + tour + "mouse click 348 498\nwait 200\nmouse click 464 32\n" + told("buypwr.sre", false) + mapback +
             leave,
         Holds::tour},
        {"wrldcomp.sre", settled + tour + "mouse click 548 148\n" + told("wrldcomp.sre", false) + mapback + leave,
         Holds::tour},
        // Multiplayer.
        {"netconn.sre", settled + "mouse click 680 144\n" + told("netconn.sre") + leave},
        {"mplayer.sre", settled + multiplayer + connection + told("mplayer.sre") + leave},
        {"hostgame.sre", settled + multiplayer + connection +
                             "waitlog sessions found within 60\nsettle 10\nmouse click 429 425\n" +
                             told("hostgame.sre") + "mouse click 573 425\nsettle 10\n" + leave},
        {"teamcfg.sre", settled + multiplayer + localgame + told("teamcfg.sre") + leave},
        {"newteam.sre", settled + multiplayer + localgame + inconfig + "mouse click 648 360\n" + told("newteam.sre") +
                            leaveconfig + leave},
        // Ready again stops the countdown, and Leave goes.
        {"10sec.sre", settled + hosted + told("10sec.sre") + leaveconfig + leaveconfig + leave, Holds::twoplayers},
        {"popup_chat.sre",
         settled + hosted + playing + "key press Enter\n" + told("popup_chat.sre", false) + results + leave,
         Holds::twoplayers},
        {"gcomp.sre", settled + hosted + gamestarted + told("gcomp.sre") + leave, Holds::twoplayers},
        // A game: its skins' progress, its menu and its summary; and the controls of two players.
        {"skinload.sre", settled + practice + told("skinload.sre", false) + summarygoback + leave},
        {"ingame.sre",
         settled + practice + playing + "key press Escape (ESC)\n" + told("ingame.sre", false) + summarygoback + leave},
        {"colstats.sre", settled + practice + told("colstats.sre") + leave},
        // The menu's Controls; Escape then closes the menu.
        {"chooseplayer.sre",
         settled + multiplayer + localgame + inconfig + twoteams + playing +
             "key press Escape (ESC)\nwait 30\nmouse click 397 313\n" + told("chooseplayer.sre", false) +
             "key press Escape (ESC)\n" + results + leave,
         Holds::twoplayers},
        {"gallery.sre", settled + "wait 30\nmark late\n", Holds::player, "title.brx|gallery.sre does not load", 1,
         true},
    };
}

class WindowPacksRun : public app_test::ProgramCopies {
protected:
    // Copies at once: the machine is shared, and the copies that play wait on nothing else.
    static constexpr size_t together = 4;

    // A custom world of the sample's pictures and levels: its start, a shop and a final level
    // beside it, to be walked to from the start.
    static bool writetour(const std::string& path) {
        mtools::Bytes sample;
        if (!mtools::read_file(app_test::gamedata() + "/sample.mcw", sample)) return false;
        mtools::WorldWriter w;
        w.set_title("Tour");
        w.add_node({40, 520, "landing", "", mtools::WorldWriter::waiting, mtools::WorldWriter::start});
        w.add_node({220, 470, "market", "market.med", mtools::WorldWriter::shop, 0});
        w.add_node({420, 120, "summit", "lvl04.med", mtools::WorldWriter::level, mtools::WorldWriter::final});
        w.add_link(0, 1);
        w.add_link(1, 2);
        bool any = false;
        for (const auto& [name, data] : app_test::entries(sample))
            if (name != "medit.tmp") {
                w.entries().add(name, data);
                any = true;
            }
        return any && w.archive().save(path);
    }
    // The copy's title archive with the route's pack zeroed, and what else the route needs.
    void prepare(Copy& c, const Route& r) {
        EXPECT_TRUE(app_test::zeroentry(c.file("title.brx"), r.entry));
        if (r.holds == Holds::noplayer) std::filesystem::remove(c.file("P00000.PLR"));
        if (r.holds == Holds::tour) {
            EXPECT_TRUE(writetour(c.file("tour.mcw")));
        }
        if (r.holds == Holds::twoplayers) writeplayer(c, "P00001.PLR", "Brian", "", gameseconds, 0, "PORT0002.s16");
    }
    // The gallery tool started on the copy's folder with the script, as the game is.
    static void startgallery(Copy& c, const std::string& script) {
        std::ofstream(c.file("run.txt")) << script;
        const std::string exe = std::string(MT_BINARY_DIR) + "/bin/gui_gallery";
        const pid_t parent = getpid();
        c.pid = fork();
        if (c.pid == 0) {
            app_test::RunGuard::diewithparent(parent);
            if (chdir(c.dir.c_str()) != 0 || !std::freopen("stderr.txt", "w", stderr)) _exit(126);
            setenv("MARBLETIDE_PLATFORM", "headless", 1);
            setenv("MARBLETIDE_SCRIPT", c.file("run.txt").c_str(), 1);
            setenv("MARBLETIDE_SETTINGS", c.file("settings").c_str(), 1);
            setenv("MARBLETIDE_DRIVE_C", c.dir.c_str(), 1);
            setenv("MT_GAME_DIR", c.dir.c_str(), 1);
            mt_test::point_home_at(c.dir);
            execl(exe.c_str(), exe.c_str(), "/DEBUG", static_cast<char*>(nullptr));
            _exit(127);
        }
        if (c.pid > 0) c.guard = std::make_unique<app_test::RunGuard>(c.pid);
    }
    // Runs the copies, a few at a time, each until it ends; one that its guard stops (a run that
    // spins or waits for ever) fails on its exit code.
    void runall(const std::vector<std::pair<Copy*, const Route*>>& jobs) {
        std::vector<Copy*> live;
        size_t next = 0;
        while (next < jobs.size() || !live.empty()) {
            while (live.size() < together && next < jobs.size()) {
                auto [c, r] = jobs[next++];
                if (r->gallery)
                    startgallery(*c, r->script);
                else
                    start(*c, r->script);
                live.push_back(c);
            }
            for (auto it = live.begin(); it != live.end();) {
                Copy& c = **it;
                if (c.pid > 0 && c.guard)
                    if (const std::string why = c.guard->exceeded(); !why.empty()) {
                        ADD_FAILURE() << c.name << " was stopped: " << why;
                        stop(c);
                    }
                it = running(c) ? std::next(it) : live.erase(it);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    static constexpr int gameseconds = 3;
};

TEST_F(WindowPacksRun, EveryWindowPackThatDoesNotLoadIsToldAndThePlayerCanLeave) {
    mtools::Bytes archive;
    ASSERT_TRUE(mtools::read_file(app_test::gamedata() + "/title.brx", archive));
    std::vector<std::string> packs;
    for (const auto& [name, data] : app_test::entries(archive))
        if (iswindowpack(name)) packs.push_back(name);
    ASSERT_FALSE(packs.empty()) << "the built title.brx holds no window pack";
    const std::vector<Route> all = routes();
    std::map<std::string, const Route*> byentry;
    for (const Route& r : all) byentry[r.entry] = &r;

    std::vector<std::pair<Copy*, const Route*>> jobs;
    for (const std::string& pack : packs) {
        const auto found = byentry.find(pack);
        if (found == byentry.end()) {
            ADD_FAILURE() << "no way is known to the window that " << pack << " lays out";
            continue;
        }
        const Route& r = *found->second;
        Copy& c = add(pack.substr(0, pack.size() - 4), "Ada", "", gameseconds);
        prepare(c, r);
        jobs.emplace_back(&c, &r);
        byentry.erase(found);
    }
    for (const auto& [entry, r] : byentry)
        ADD_FAILURE() << entry << " has a way, but the built title.brx has no " << entry;
    runall(jobs);

    for (const auto& [cp, rp] : jobs) {
        const Copy& c = *cp;
        const Route& r = *rp;
        SCOPED_TRACE(r.entry);
        const std::string err = readfile(c.file("stderr.txt"));
        const std::string said =
            r.said ? r.said : "The file title.brx in " + c.dir + " is damaged: " + r.entry + " in it does not load (";
        EXPECT_NE((r.gallery ? err : c.log() + err).find(said), std::string::npos) << "not said: " << said << "\n"
                                                                                   << err;
        // Out at the last click, before the script's end.
        EXPECT_EQ(c.status, r.code) << err;
        EXPECT_FALSE(c.exists("late")) << "the program went on past the way out";
        const std::string ended = "run.txt:" + std::to_string(lastinputline(readfile(c.file("run.txt")))) +
                                  ": the program ended before the script did";
        EXPECT_NE(err.find(ended), std::string::npos) << err;
        if (!c.exists("answered.png")) continue;
        EXPECT_GT(changed(c.picture("told.png"), c.picture("answered.png"), 150, 240, 650, 360), 1000) << "the box";
    }
}

} // namespace
