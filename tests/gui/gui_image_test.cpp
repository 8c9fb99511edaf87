// Pictures, colour sets, frame images, the caret and the module's shared state.
#include <cstring>

#include "engine/fio/fio_file.h"
#include "engine/spr/spr_sprite.h"
#include "engine/uti/uti_byteblob.h"
#include "gui/gui_caret.h"
#include "gui/gui_colorset.h"
#include "gui/gui_frameimages.h"
#include "gui/gui_image.h"
#include "gui_fixture.h"
#include "tools/lib/archive_writer.h"

namespace {

// Copies everything from the blob's data pointer up to its size, so a saved record can be compared
// as a whole or written to a file.
mtools::Bytes bytesof(const uti_byteblob& b) { return mtools::Bytes(b.getdataptr(), b.getdataptr() + b.getsize()); }

// A sprite file of n frames, frame i solid in its own colour and size.
mtools::Bytes spritefile(int n) {
    mtools::SpriteWriter w;
    // Frame i measures 4 + i by 3 + i and only its red changes, in steps of 8 that a 16-bit
    // display keeps apart. Frame 2, for example, is 6 x 5 in rgb(56, 200, 96), the values the
    // drawing test looks for.
    for (int i = 0; i < n; ++i) w.add(mtools::SpriteFrame(4 + i, 3 + i, guitest::rgb(40 + 8 * i, 200, 96)));
    return w.bytes();
}

} // namespace

using GuiImage = GuiTest;

TEST_F(GuiImage, FramesRunThroughTheRangeByTheCounter) {
    gui_image image;
    image.setframes(2, 5);
    // The range 2 to 5 holds four frames, so counter 7 gives 2 + 7 mod 4 = 5. Counter -1 must wrap
    // back to the last frame; a plain C++ remainder would give 2 - 1 = 1 instead.
    struct Case {
        int counter, frame;
    } cases[] = {{0, 2}, {1, 3}, {4, 2}, {7, 5}, {-1, 5}};
    for (const Case& c : cases) EXPECT_EQ(image.framefor(c.counter), c.frame) << c.counter;
    // A range whose end lies before its start has no length to divide by, and the answer is then
    // frame 0.
    image.setframes(5, 2);
    EXPECT_EQ(image.framefor(3), 0);
}

TEST_F(GuiImage, DrawingUsesTheGuiCounterAndSavesTheBackgroundWhenClipped) {
    ASSERT_TRUE(mtools::write_file_atomically("anim.s16", spritefile(4)));
    spr_sprite* s = sprites->loadsprite("anim.s16", 0, nullptr);
    ASSERT_NE(s, nullptr);
    gui_image image;
    // Taking a sprite sets the range to all its frames, here 0 to 3, so a narrower range has to be
    // set after this call.
    image.setsprite(s);
    EXPECT_EQ(image.getfirst(), 0);
    EXPECT_EQ(image.getlast(), 3);
    EXPECT_EQ(image.getwidth(), 4 + 3 + 1); // the largest frame, plus one as sprites measure
    image.setframes(1, 3);
    module->setframecounter(4); // 1 + 4 mod 3 = frame 2
    image.setdrawmode(GUI_IMAGE_PLAIN);
    spr_erasearray erasers;
    erasers.createarray(1, 20, 20, display.get(), "test");
    // The -1 stands for no counter of its own, so the module's counter picks the frame; the tint
    // test passes 0 instead. Drawing also leaves the chosen frame current in the sprite, which is
    // checked next.
    image.draw(30, 40, -1, true, &erasers);
    EXPECT_EQ(s->getcurframe(), 2);
    EXPECT_TRUE(is(30, 40, guitest::rgb(56, 200, 96)));
    // The 6 x 5 frame drawn at 30,40 ends at 35,44. This pixel must still be painted, while 36,40,
    // the first column past it, must stay black.
    EXPECT_TRUE(is(30 + 6 - 1, 40 + 5 - 1, guitest::rgb(56, 200, 96)));
    EXPECT_TRUE(is(30 + 6, 40, 0));
    erasers.restoreall();
    EXPECT_TRUE(is(30, 40, 0));
}

TEST_F(GuiImage, TheTintSpriteIsDrawnFirstWhenTheFlagIsSet) {
    ASSERT_TRUE(mtools::write_file_atomically("tint.s16", spritefile(1)));
    spr_sprite* tint = sprites->loadsprite("tint.s16", 0, nullptr);
    module->settint(tint);
    gui_image image;
    // The image has no sprite of its own, so whatever appears comes from the tint. The 10 x 10
    // rect at 50,50 takes in the tested pixel 52,52.
    image.setrect(uti_rect(0, 0, 10, 10));
    image.draw(50, 50, 0, false, nullptr);
    EXPECT_TRUE(is(52, 52, 0));
    image.setflag(1);
    image.draw(50, 50, 0, false, nullptr);
    EXPECT_FALSE(is(52, 52, 0)); // stretched over the image's rect
}

TEST_F(GuiImage, AnImageRecordLoadsFromItsPackAndSavesBackByteForByte) {
    mtools::ArchiveWriter pack;
    pack.add("pic.s16", spritefile(3));
    ASSERT_TRUE(pack.save("pack.brx"));
    fio_file packfile("pack.brx");
    ASSERT_TRUE(packfile.isopen());

    // The stored mode is the sprite's and is translated to the image's own. A value with no
    // counterpart, such as 7, makes the image plain, yet the sprite still keeps the 7, so that
    // saving can write it back.
    struct Case {
        int storedmode;
        uint8_t imagemode;
    } cases[] = {{DRAWMODE_CENTER, GUI_IMAGE_CENTRE},
                 {DRAWMODE_TILE, GUI_IMAGE_TILE},
                 {DRAWMODE_STRETCH, GUI_IMAGE_STRETCH},
                 {7, GUI_IMAGE_PLAIN}};
    for (const Case& c : cases) {
        // A record as a writer made it: stale frames and size, which the sprite replaces.
        uti_byteblob record;
        // Ten integers come before the name. The lone 1 returns as the flag and the last value as
        // the draw mode; the 99s must give way to the sprite's real last frame, 2.
        for (int v : {0, 99, 0, 99, 1, 7, 8, 50, 60, c.storedmode}) record.writeint(v);
        record.writestring("pic.s16");
        ASSERT_TRUE(mtools::write_file_atomically("record.bin", bytesof(record)));
        fio_file in("record.bin");
        gui_image image;
        spr_sprite* slot = nullptr;
        // The slot goes in null and comes back pointing at the sprite that load made, which is the
        // same one the image now holds.
        ASSERT_EQ(image.load(in, slot, &packfile, false), 0);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(image.getsprite(), slot);
        EXPECT_EQ(image.getdrawmode(), c.imagemode);
        EXPECT_EQ(slot->getdrawmode(), c.storedmode);
        EXPECT_EQ(image.getflag(), 1);
        EXPECT_EQ(image.getfirst(), 0);
        EXPECT_EQ(image.getlast(), 2);
        EXPECT_EQ(image.getrect().right, slot->getwidth());

        // Saved with the pack's names, then loaded and saved again: the same bytes.
        fio_archivenames names;
        // Ties the file name the loaded sprite carries to its entry in the pack. Without this
        // pair, save would make up a new archive name, and the second load would not find that
        // name in the pack.
        names.add(slot->getfilename(), "pic.s16");
        uti_byteblob first;
        ASSERT_EQ(image.save(first, &names), 0);
        ASSERT_TRUE(mtools::write_file_atomically("again.bin", bytesof(first)));
        fio_file again("again.bin");
        gui_image copy;
        spr_sprite* slot2 = nullptr;
        ASSERT_EQ(copy.load(again, slot2, &packfile, false), 0);
        uti_byteblob second;
        ASSERT_EQ(copy.save(second, &names), 0);
        EXPECT_EQ(bytesof(first), bytesof(second));
        // The sprites live in the manager, so each round gives back both of its own. The images
        // still point at them here and must not be drawn or saved after this.
        sprites->deletesprite(slot);
        sprites->deletesprite(slot2);
    }
}

TEST_F(GuiImage, SavingGivesEachFileOneUniqueArchiveName) {
    ASSERT_TRUE(mtools::write_file_atomically("a.s16", spritefile(1)));
    spr_sprite* s = sprites->loadsprite("a.s16", 0, nullptr);
    gui_image one, two;
    one.setsprite(s);
    two.setsprite(s);
    fio_archivenames names;
    uti_byteblob b1, b2;
    one.save(b1, &names);
    two.save(b2, &names);
    EXPECT_EQ(names.getcount(), 1);
    // The first file without a known name gets a ten-digit one counted from zero. The second save
    // finds the same file already listed and reuses the entry, which is why both records match.
    EXPECT_EQ(names.getarchivename(0), "0000000000");
    EXPECT_EQ(bytesof(b1), bytesof(b2));
    // Without a sprite: mode 0 and no name.
    gui_image empty;
    uti_byteblob b3;
    empty.save(b3, &names);
    // Ten integers of four bytes plus the four-byte length of an empty name make 44 bytes.
    EXPECT_EQ(b3.getsize(), 4 * 10 + 4);
}

TEST_F(GuiImage, ARecordCutShortOrAMissingPictureFailsCleanly) {
    uti_byteblob record;
    for (int v : {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}) record.writeint(v);
    // Only the length is written and no characters follow, so reading the name runs into the end
    // of the file and load must return -1 with the slot still null.
    record.writeint(1000); // a name longer than the file
    ASSERT_TRUE(mtools::write_file_atomically("short.bin", bytesof(record)));
    fio_file in("short.bin");
    gui_image image;
    spr_sprite* slot = nullptr;
    EXPECT_EQ(image.load(in, slot, nullptr, false), -1);
    EXPECT_EQ(slot, nullptr);

    uti_byteblob missing;
    for (int v : {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}) missing.writeint(v);
    missing.writestring("nothere.s16");
    ASSERT_TRUE(mtools::write_file_atomically("missing.bin", bytesof(missing)));
    fio_file in2("missing.bin");
    // The record itself is complete, so load reports success even though the picture is absent. A
    // caller has to check the sprite as well as the result, since the only other sign is the log
    // line.
    EXPECT_EQ(image.load(in2, slot, nullptr, false), 0);
    EXPECT_EQ(image.getsprite(), nullptr);
    EXPECT_TRUE(logged("\ngui_image::load: nothere.s16 not found!"));
}

TEST_F(GuiImage, AStyleRecordClampsItsFramesAndRoundTrips) {
    uti_byteblob record;
    // The frames -3 and -1 lie below zero and both become 0. The mode 0x102 keeps only its low
    // byte, 2.
    for (int v : {12, 14, -3, -1, 0x102}) record.writeint(v);
    const uint8_t bytes[3 + gui_image::stylereserved] = {1, GUI_ALIGN_CENTRE, GUI_ALIGN_END};
    record.writebytes(bytes, sizeof bytes);
    record.writestring("piece.s16");
    ASSERT_TRUE(mtools::write_file_atomically("style.bin", bytesof(record)));
    fio_file in("style.bin");
    gui_image image;
    ASSERT_EQ(image.loadstyle(in, nullptr, false), 0);
    EXPECT_EQ(image.getfirst(), 0);
    EXPECT_EQ(image.getlast(), 0);
    EXPECT_EQ(image.getdrawmode(), 2); // the low byte only
    EXPECT_EQ(image.gethalign(), GUI_ALIGN_CENTRE);
    EXPECT_EQ(image.getvalign(), GUI_ALIGN_END);
    EXPECT_EQ(image.getfilename(), "piece.s16"); // no sprite yet: only the name
    uti_byteblob out;
    ASSERT_EQ(image.savestyle(out), 0);
    EXPECT_EQ(out.getsize(), record.getsize());
    // Only the leading 12 and 14 are compared, because the frame range that follows was clamped on
    // loading and no longer matches the record.
    EXPECT_EQ(std::memcmp(out.getdataptr(), record.getdataptr(), 8), 0);
}

TEST_F(GuiImage, AStyleRecordWithAGlobalNameLoadsFromTheTitleArchive) {
    mtools::ArchiveWriter title;
    title.add("shared.s16", spritefile(2));
    ASSERT_TRUE(title.save("title.brx"));
    // The name's "~\" prefix sends the lookup to this shared archive, so it must be open before
    // loadstyle runs; no pack is passed in.
    fio_globalarchive().open("title.brx");
    uti_byteblob record;
    for (int v : {0, 0, 0, 1, int(GUI_IMAGE_TILE)}) record.writeint(v);
    const uint8_t zeros[3 + gui_image::stylereserved] = {};
    record.writebytes(zeros, sizeof zeros);
    record.writestring("~\\shared.s16");
    ASSERT_TRUE(mtools::write_file_atomically("style.bin", bytesof(record)));
    fio_file in("style.bin");
    gui_image image;
    spr_sprite* s = sprites->newsprite();
    // With a sprite already in place, loadstyle fills it with the picture. Without one it would
    // merely remember the name, as in the test above.
    image.setsprite(s);
    ASSERT_EQ(image.loadstyle(in, nullptr, false), 0);
    EXPECT_EQ(s->getframecount(), 2);
    EXPECT_EQ(s->getfilename(), "~\\shared.s16");
    // The archive is shared by the whole process, so it is closed to keep later tests from finding
    // its entries.
    fio_globalarchive().close();
}

using GuiColorset = GuiTest;

TEST_F(GuiColorset, TheStoredFormOrdersTheColoursAndLoadsBackAsSaved) {
    gui_colorset set;
    set.setdefaults(true);
    uti_byteblob out;
    ASSERT_EQ(set.save(out), 0);
    ASSERT_EQ(out.getsize(), gui_colorset::storedsize);
    const uint8_t head[] = {0x00, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80, 0x00};
    EXPECT_EQ(std::memcmp(out.getdataptr(), head, sizeof head), 0);
    // Six colours of four bytes fill bytes 0 to 23, and the rest up to byte 63 must be written as
    // zeros.
    for (int i = 24; i < 64; ++i) EXPECT_EQ(out.getdataptr()[i], 0) << i;

    // Every role in its own place: a window file keeps the colours it was saved with.
    gui_colorset custom;
    // Each role gets a different value, so two roles swapped in saving or loading would show up.
    for (int i = 0; i < GUI_COLOR_COUNT; ++i) custom.set(i, 0x123456u + uint32_t(i));
    uti_byteblob stored;
    custom.save(stored);
    gui_colorset loaded;
    EXPECT_EQ(loaded.get(GUI_COLOR_BODY), 0x200000u); // a new set holds the inactive defaults
    // Saving leaves the blob positioned behind the data, and load reads from the current position,
    // so it has to be rewound first.
    stored.seek(0, 0);
    ASSERT_EQ(loaded.load(stored), 0);
    EXPECT_EQ(loaded, custom);
    uti_byteblob again;
    loaded.save(again);
    EXPECT_EQ(std::memcmp(again.getdataptr(), stored.getdataptr(), gui_colorset::storedsize), 0);

    uti_byteblob cut;
    cut.writeint(1);
    gui_colorset untouched;
    EXPECT_EQ(untouched.load(cut), -1);
    EXPECT_EQ(untouched.get(GUI_COLOR_BODY), 0x200000u);
}

TEST_F(GuiColorset, SixColourWordsParseAndAnythingElseLeavesTheSet) {
    const struct {
        const char* text;
        bool parsed;
    } cases[] = {
        {"0x1 0x2 0x3 0x4 0x5 0x6", true},
        {" 1,2, 3 ,4\t5 6 ", true}, // hexadecimal with or without "0x", spaces, commas and tabs between
        {"0xffffff 0 0 0 0 0", true},
        {"1 2 3 4 5", false},
        {"1 2 3 4 5 6 7", false},
        {"0x1000000 2 3 4 5 6", false}, // more than a colour
        {"1 2 3 4 5 -6", false},
        {"1 2 3 4 5 6x", false},
        {"1 2 3 4 5 green", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        gui_colorset set;
        EXPECT_EQ(set.parse(c.text), c.parsed);
        if (!c.parsed) {
            // Several bad rows begin with five valid words. Comparing with a new set shows that
            // none of them is stored unless the whole text parses.
            EXPECT_EQ(set, gui_colorset());
        }
    }
    gui_colorset set;
    ASSERT_TRUE(set.parse("0x10 0x20 0x30 0x40 0x50 0xabcdef"));
    for (int role = 0; role < GUI_COLOR_COUNT; ++role)
        EXPECT_EQ(set.get(role), role == 5 ? 0xabcdefu : 0x10u * (role + 1));
}

using GuiCaret = GuiTest;

TEST_F(GuiCaret, TheCaretFlipsEachTimeTheCounterPassesThePeriod) {
    gui_caret caret;
    EXPECT_EQ(caret.colour, 0xffffffu);
    int flips = 0;
    uint8_t last = caret.visible;
    std::vector<int> at;
    for (int frame = 1; frame <= 64; ++frame) {
        caret.tick();
        // Notes the frame of each change and keeps last in step with the caret, so that the checks
        // after the loop start from its present state.
        if (caret.visible != last) at.push_back(frame), ++flips, last = caret.visible;
    }
    EXPECT_EQ(at, (std::vector<int>{16, 32, 48, 64}));
    caret.blinkperiod = 2;
    // Starts the count afresh for the shorter period. With a period of 2, two ticks change nothing
    // and the third flips, because the counter has to go past the period and not just reach it.
    caret.counter = 0;
    caret.tick();
    caret.tick();
    EXPECT_EQ(caret.visible, last);
    caret.tick();
    EXPECT_NE(caret.visible, last);
}

using GuiModule = GuiTest;

TEST_F(GuiModule, TheFrameCounterRestartsAfterItsMaximum) {
    // The maximum is itself a valid count: one step from just below it reaches it, and the next
    // goes back to 0.
    module->setframecounter(gui_module::framecountermax - 1);
    module->advanceframecounter();
    EXPECT_EQ(module->getframecounter(), gui_module::framecountermax);
    module->advanceframecounter();
    EXPECT_EQ(module->getframecounter(), 0);
}

TEST_F(GuiModule, TheWidgetSpriteAndTheCursorAreTwoCopies) {
    EXPECT_NE(module->getwidgets(), module->getcursor());
    EXPECT_EQ(module->getwidgets()->getframecount(), 9);
    EXPECT_EQ(module->getcursor()->getframecount(), 9);
    EXPECT_NE(module->gettint(), nullptr);
    EXPECT_EQ(module->getcursorerasers().getcount(), gui_module::cursorerasercount);
    EXPECT_EQ(gui_module::get(), module.get());
    const int before = sprites->getspritecount();
    module.reset();
    // The module gives back three sprites: widgets, cursor and tint. It needs the sprite manager
    // for that, so it has to go first, and the shared pointer to it is cleared as well.
    EXPECT_EQ(sprites->getspritecount(), before - 3);
    EXPECT_EQ(gui_module::get(), nullptr);
}

TEST_F(GuiModule, FrameImagesMakeTheirSpritesThroughTheManagerAndReleaseThem) {
    const int before = sprites->getspritecount();
    {
        // The set is given no manager; it reaches the sprite manager through the module, which
        // must therefore exist while sprites are made or released.
        gui_frameimages images;
        images.createsprites(false);
        EXPECT_EQ(sprites->getspritecount(), before + gui_frameimages::slots);
        EXPECT_EQ(images.image(3).getsprite(), images.sprite(3));
        images.createsprites(false); // only empty slots get one
        EXPECT_EQ(sprites->getspritecount(), before + gui_frameimages::slots);
        images.releasesprites();
        EXPECT_EQ(sprites->getspritecount(), before);
        EXPECT_EQ(images.sprite(3), nullptr);
        // These sprites are deliberately left unreleased, so the count after the block shows that
        // the destructor gives them back.
        images.createsprites(true);
    }
    EXPECT_EQ(sprites->getspritecount(), before);
}
