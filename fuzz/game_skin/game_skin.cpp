// Reads arbitrary bytes as the resource tree "skinedit.tmp" of a skin that also holds a few
// good files its keys may name ("a.s16" and "b.s16" pictures, "w.brx" a window pack, "s.wav" a
// sound), then a team of one grid and player reads the skin and applies it, as a game starts,
// and takes it away again. A skin is a file a player may add, so nothing it holds may crash
// the game.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/snd/snd_manager.h"
#include "engine/spr/spr_manager.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "game/game_engine.h"
#include "game/game_grid.h"
#include "game/game_gridpainter.h"
#include "game/game_player.h"
#include "game/game_team.h"
#include "game/game_teamlist.h"
#include "platform/audio/headless_audio.h"
#include "platform/core/process.h"
#include "platform/video/video_system.h"
#include "tools/lib/archive_writer.h"
#include "tools/lib/sprite_writer.h"

namespace {

void quiet(const char*) {}

std::string scratch() { return "/dev/shm/mt-fuzz-skin-" + std::to_string(getpid()) + ".skn"; }

mtools::Bytes wave() {
    mtools::Bytes b;
    auto tag = [&b](const char* t) { mtools::put_bytes(b, t, 4); };
    auto u16 = [&b](int v) {
        b.push_back(uint8_t(v & 0xFF));
        b.push_back(uint8_t(v >> 8));
    };
    tag("RIFF");
    mtools::put_int(b, 36 + 64);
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
    mtools::put_int(b, 64);
    b.resize(b.size() + 64, 0x10);
    return b;
}

struct World {
    std::unique_ptr<vga_manager> vga;
    std::unique_ptr<spr_manager> spr;
    std::unique_ptr<snd_manager> snd;
    mtools::ArchiveWriter files;
    World() {
        uti_setloghook(&quiet);
        plat::set_backend(plat::Backend::headless);
        plat::video().reset(plat::Backend::headless);
        plat::HeadlessAudio::reset();
        vga = std::make_unique<vga_manager>(96, 96, 16, 0, nullptr);
        spr = std::make_unique<spr_manager>(vga.get(), nullptr, "", 0);
        snd = std::make_unique<snd_manager>(nullptr);
        game_getengine().vga = vga.get();
        game_getengine().spr = spr.get();
        game_getengine().snd = snd.get();
        mtools::SpriteWriter a, b;
        a.add(mtools::SpriteFrame(7, 7, 0x0000C0FF));
        b.add(mtools::SpriteFrame(5, 9, 0x00FFFFFF));
        b.add(mtools::SpriteFrame(9, 5, 0x0000FF00));
        mtools::ArchiveWriter pack;
        pack.add("winedit.tmp", std::string("Kite Foundry Window File 1.1\0\0\0\0", 32));
        files.add("a.s16", a.bytes());
        files.add("b.s16", b.bytes());
        files.add_archive("w.brx", pack);
        files.add("s.wav", wave());
    }
};

World& world() {
    static World w;
    return w;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& w = world();
    mtools::ArchiveWriter skin = w.files;
    skin.add("skinedit.tmp", mtools::Bytes(data, data + size));
    const std::string path = scratch();
    if (!skin.save(path)) return 0;
    {
        game_teamlist list;
        game_team* team = list.addteam();
        game_grid* grid = team->addgrid();
        grid->rules.width = 4;
        grid->rules.height = 5;
        auto painter = std::make_unique<game_gridpainter>(*grid, w.vga.get(), w.spr.get());
        painter->setrect(uti_rect(8, 8, 72, 88));
        auto* player = static_cast<game_player*>(grid->addplayer(std::make_unique<game_player>()));
        player->attach(grid);
        if (team->loadskin(path.c_str()) == 0 && team->applyskintogrids() == 0) {
            painter->repaint();
            painter->draw();
            team->unloadskin();
        }
        painter.reset(); // the grid's view goes before the grid
        list.clear();
    }
    std::remove(path.c_str());
    return 0;
}
