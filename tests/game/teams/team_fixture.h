#pragma once
// Teams on the headless display and sound device: skins made in code with every part the game
// reads, windows that record what the skin gives them, a progress bar that counts its steps,
// and the application's hooks recording the end of a game.
#include <memory>
#include <string>
#include <vector>
#include "engine/fio/fio_file.h"
#include "engine/snd/snd_manager.h"
#include "game/game_gameresult.h"
#include "game/game_grid.h"
#include "game/game_gridview.h"
#include "game/game_nextpieceview.h"
#include "game/game_player.h"
#include "game/game_powerupshop.h"
#include "game/game_skinprogress.h"
#include "game/game_team.h"
#include "game/game_teamlist.h"
#include "game/game_teamlisthooks.h"
#include "platform/audio/headless_audio.h"
#include "platform/core/process.h"
#include "tests/game/draw/draw_fixture.h"

namespace team_test {

using namespace draw_test;

// What a window was given as its style: the marker its pack's "winedit.tmp" holds ("" for a
// pack that is not open).
inline std::string packmarker(fio_file* pack) {
    if (!pack || !pack->isopen()) return "";
    fio_file entry("winedit.tmp", pack);
    std::vector<unsigned char> bytes;
    if (entry.readall(bytes) < 0) return "?";
    return std::string(bytes.begin(), bytes.end());
}

// A pack whose style entry is only a marker: the recording windows read it back.
inline mtools::ArchiveWriter markerpack(const std::string& marker) {
    mtools::ArchiveWriter pack;
    pack.add("winedit.tmp", marker);
    return pack;
}

// A short 16-bit mono PCM WAVE file.
inline mtools::Bytes wave(int samples) {
    mtools::Bytes data;
    for (int i = 0; i < samples; ++i) {
        const int16_t v = int16_t((i % 20 - 10) * 300);
        data.push_back(uint8_t(v & 0xFF));
        data.push_back(uint8_t(uint16_t(v) >> 8));
    }
    mtools::Bytes b;
    auto tag = [&b](const char* t) { mtools::put_bytes(b, t, 4); };
    auto u16 = [&b](int v) {
        b.push_back(uint8_t(v & 0xFF));
        b.push_back(uint8_t(v >> 8));
    };
    tag("RIFF");
    mtools::put_int(b, int32_t(36 + data.size()));
    tag("WAVE");
    tag("fmt ");
    mtools::put_int(b, 16);
    u16(1);
    u16(1);
    mtools::put_int(b, 22050);
    mtools::put_int(b, 44100);
    u16(2);
    u16(16);
    tag("data");
    mtools::put_int(b, int32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// The parts of a skin a test may leave out.
enum skinpart : unsigned {
    part_explosions = 1,
    part_misc = 2,
    part_sounds = 4,
    part_packs = 8,
    part_balls = 16,
    part_all = 31,
};

// A skin with every part the team reads: balls of `ball` pixels in `tint`, explosions, the
// overlays, a scroll-bar node, the six window packs (marked with the skin's name) and two sounds.
inline void fullskin(skinbuilder& skin, const std::string& name, unsigned parts = part_all, int ball = 16) {
    if (parts & part_balls) addballs(skin, ball);
    if (parts & part_explosions)
        for (int i = 1; i <= 5; ++i)
            skin.picture("Explosion Resources", "Explo " + std::to_string(i), "explo" + std::to_string(i) + ".s16",
                         solid(9 + i, 9 + i, {rgb(248, 160, 8), rgb(248, 248, 8)}, 50));
    if (parts & part_misc) {
        const struct {
            const char* key;
            int w, h;
        } misc[] = {{"Game Over", 99, 39}, {"Level Complete", 99, 39}, {"Fake", 15, 15}, {"Powerup Select", 23, 23},
                    {"Sparkle", 7, 7},     {"Ready", 79, 29},          {"Begin", 79, 29}};
        int n = 0;
        for (const auto& m : misc) {
            skin.picture("Misc. Resources", m.key, "misc" + std::to_string(n) + ".s16",
                         solid(m.w, m.h, {rgb(40 * n, 200, 8)}));
            ++n;
        }
        skin.picture("Misc. Resources\\Vert Scrollbars\\Slider", "Body", "sbody.s16", solid(11, 11, {rgb(8, 8, 200)}));
    }
    if (parts & part_packs)
        for (const char* window :
             {"Main Window", "Powerup Window", "Next Piece Window", "BG Window", "Score Window", "Stat Window"}) {
            const std::string entry = std::string(window) + ".brx";
            skin.archive.add_archive(entry, markerpack(name + ":" + window));
            skin.key(std::string("Window Resources\\") + window, "WindowPack", entry, 3);
        }
    if (parts & part_sounds) {
        skin.archive.add("paused.wav", wave(200));
        skin.archive.add("drop.wav", wave(300));
        skin.key("Sound Effects", "Voice: Paused", "paused.wav", 5);
        skin.key("Sound Effects", "Piece Drop", "drop.wav", 5);
    }
    skin.key("General Info", "Skin Name", name, 1);
}

// The grid window, recording what the skin gives it.
class recview : public game_gridview {
public:
    game_gridskin skin;
    std::vector<std::string> styles;
    int skins = 0, releases = 0, environments = 0;
    void setskin(const game_gridskin& s) override {
        skin = s;
        ++skins;
    }
    int loadstyle(fio_file* pack) override {
        styles.push_back(packmarker(pack));
        return 0;
    }
    void releaseskin() override { ++releases; }
    void clearfx() override { ++environments; } // once in every set-up of a game
};

class recshop : public game_powerupshop {
public:
    game_shopskin skin;
    std::vector<std::string> styles;
    int skins = 0, releases = 0;
    int loadstyle(fio_file* pack) override {
        styles.push_back(packmarker(pack));
        return 0;
    }
    void setskin(const game_shopskin& s) override {
        skin = s;
        ++skins;
    }
    void releaseskin() override { ++releases; }
};

class recnextpiece : public game_nextpieceview {
public:
    game_player* player = nullptr;
    std::vector<std::string> styles;
    int releases = 0;
    void setplayer(game_player* p) override { player = p; }
    int loadstyle(fio_file* pack) override {
        styles.push_back(packmarker(pack));
        return 0;
    }
    void releaseskin() override { ++releases; }
};

// Counts the steps of every progress bar made while it is installed.
struct progresscount {
    int range = -1, steps = 0, bars = 0;
    std::string caption;
};

class recprogress : public game_skinprogress {
public:
    explicit recprogress(progresscount& c) : c_(c) { ++c_.bars; }
    void setrange(int count, const uti_string& text) override {
        c_.range = count;
        c_.caption = text.c_str();
    }
    void step() override { ++c_.steps; }

private:
    progresscount& c_;
};

// The application as the team list sees it.
class rechooks : public game_teamlisthooks {
public:
    bool isarcade = false;
    bool hasadventure = false;
    std::vector<std::string> events;
    int32_t storedinventory[64] = {};
    int storedfunds = -1;
    std::vector<std::string> appended; // player files
    std::vector<int> appendedscores;
    std::string summaryname;
    std::vector<std::string> failures;

    bool arcade() override { return isarcade; }
    void showresults() override { events.push_back("results"); }
    void storeadventure(const int32_t (&counts)[64], int funds) override {
        events.push_back("adventure");
        std::copy(std::begin(counts), std::end(counts), storedinventory);
        storedfunds = funds;
    }
    void appendresult(const uti_string& file, const game_gameresult& result) override {
        events.push_back("append");
        appended.push_back(file.c_str());
        appendedscores.push_back(result.score);
    }
    void showsummary(gui_window*, const uti_string& name, const uti_string&, const game_gameresult&, bool) override {
        events.push_back("summary");
        summaryname = name.c_str();
    }
    void reportskinfailure(const uti_string& text) override { failures.push_back(text.c_str()); }
    void gototitle() override { events.push_back("title"); }
};

// The display, sprites and sound device, with the teams' set-up helpers.
class TeamTest : public DrawTest {
protected:
    // How the display opens (vga_manager flags); a suite sets them in its constructor.
    int displayflags = 0;

    void SetUp() override {
        DrawTest::SetUp();
        plat::set_backend(plat::Backend::headless);
        plat::HeadlessAudio::reset();
        plat::HeadlessAudio::set_manual(true);
        open(displayflags);
        snd = std::make_unique<snd_manager>(nullptr);
        game_getengine().snd = snd.get();
        game_setskinprogressmaker([this] { return std::make_unique<recprogress>(progress); });
    }
    void TearDown() override {
        game_setskinprogressmaker(nullptr);
        list.clear();
        views.clear();
        shops.clear();
        snd.reset();
        plat::HeadlessAudio::reset();
        DrawTest::TearDown();
    }

    // A grid of the team with recording windows and `players` players.
    game_grid& addgrid(game_team& team, int players = 1, int columns = 6, int rows = 8) {
        game_grid* g = team.addgrid();
        g->rules.width = columns;
        g->rules.height = rows;
        g->rules.fillpercent = 0;
        views.push_back(std::make_unique<recview>());
        shops.push_back(std::make_unique<recshop>());
        g->setview(views.back().get());
        g->setshop(shops.back().get());
        for (int i = 0; i < players; ++i) addplayer(*g, "P" + std::to_string(i));
        return *g;
    }
    game_player& addplayer(game_grid& g, const std::string& name) {
        auto* p = static_cast<game_player*>(g.addplayer(std::make_unique<game_player>()));
        p->attach(&g);
        p->name = name.c_str();
        p->setnextpiecewindow(std::make_unique<recnextpiece>());
        return *p;
    }
    static recnextpiece& nextpiece(game_grid& g, int i = 0) {
        return *static_cast<recnextpiece*>(g.players.at(i)->getnextpieceview());
    }
    recview& view(game_grid& g) { return static_cast<recview&>(g.getview()); }
    recshop& shop(game_grid& g) { return static_cast<recshop&>(g.getshop()); }

    std::unique_ptr<snd_manager> snd;
    progresscount progress;
    rechooks hooks;
    game_teamlist list;
    std::vector<std::unique_ptr<recview>> views;
    std::vector<std::unique_ptr<recshop>> shops;
};

} // namespace team_test
