/*
 * Checks that a player record loads the portrait it names, falls back to port0000.s16, and frees
 * its sprite when reloaded, cleared or destroyed. A test first calls title() to build and open the
 * archive, then loads through the shared sprite manager, whose sprite count shows what is still
 * held.
 */
#include <gtest/gtest.h>
#include "engine/fio/fio_file.h"
#include "engine/spr/spr_manager.h"
#include "engine/vga/vga_manager.h"
#include "frontend/game_playerfile.h"
#include "frontend/records/records_fixture.h"
#include "platform/video/video_system.h"
#include "tools/lib/archive_writer.h"
#include "tools/lib/sprite_writer.h"

using namespace records_test;

namespace {

// A headless display, its sprite manager and a title archive with two portraits.
class Portrait : public workdir {
protected:
    void SetUp() override {
        workdir::SetUp();
        plat::video().reset(plat::Backend::headless);
        plat::video().config().drivers[0].modes.push_back({64, 48, 16});
        display = std::make_unique<vga_manager>(64, 48, 16, 0, nullptr);
        sprites = std::make_unique<spr_manager>(display.get(), nullptr, "system.fnt", 0);
    }
    void TearDown() override {
        fio_globalarchive().close();
        // The sprite manager was given a raw pointer to the display, so it goes first.
        sprites.reset();
        display.reset();
        plat::video().reset(plat::Backend::headless);
        workdir::TearDown();
    }
    static mtools::Bytes portrait(int w, int h) {
        mtools::SpriteWriter s;
        // One frame of a chosen size: its width later tells which portrait was loaded.
        s.add(mtools::SpriteFrame(w, h, 0x00102030));
        return s.bytes();
    }
    void title(bool withfallback) {
        mtools::ArchiveWriter a;
        if (withfallback) a.add("port0000.s16", portrait(2, 2));
        // Stored in capitals but asked for as port0003.s16, so the lookup has to ignore letter
        // case.
        a.add("PORT0003.s16", portrait(3, 5));
        ASSERT_TRUE(a.save("title.brx"));
        fio_globalarchive().close();
        ASSERT_GE(fio_globalarchive().open("title.brx"), 0);
    }

    std::unique_ptr<vga_manager> display;
    std::unique_ptr<spr_manager> sprites;
};

TEST_F(Portrait, NamedPortraitOrTheFallback) {
    title(true);
    struct row {
        const char* file;
        int width; // of the loaded frame
    };
    // Width 3 is the named portrait and width 2 the fallback, which an empty name gets too.
    for (const row& c : {row{"port0003.s16", 3}, row{"missing.s16", 2}, row{"", 2}}) {
        game_playerfile f;
        f.setportraitfile(c.file);
        EXPECT_EQ(f.loadportrait(*sprites), 0);
        ASSERT_NE(f.getportrait(), nullptr) << c.file;
        ASSERT_EQ(f.getportrait()->getframecount(), 1);
        EXPECT_EQ(f.getportrait()->getframe(0)->getwidth(), c.width) << c.file;
        EXPECT_EQ(sprites->getspritecount(), 1);
    }
    EXPECT_EQ(sprites->getspritecount(), 0); // each record freed its portrait
}

TEST_F(Portrait, ReloadingAndClearingFreeTheOldSprite) {
    title(false);
    game_playerfile f;
    f.setportraitfile("port0003.s16");
    f.loadportrait(*sprites);
    // The second load must free the first sprite, or the count would be 2.
    f.loadportrait(*sprites);
    EXPECT_EQ(sprites->getspritecount(), 1);
    f.clear();
    EXPECT_EQ(f.getportrait(), nullptr);
    EXPECT_EQ(sprites->getspritecount(), 0);

    f.setportraitfile("missing.s16");
    // A portrait that can't be found is no error: the result is still 0 and the pointer stays
    // null.
    EXPECT_EQ(f.loadportrait(*sprites), 0); // neither loads
    EXPECT_EQ(f.getportrait(), nullptr);
}

} // namespace
