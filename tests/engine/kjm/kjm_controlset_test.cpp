/*
 * Checks a set of control bindings as stored bytes, as a list, and as values and texts taken from
 * devices. The storage tests share one hand-built byte string, compared with what saving produces
 * and given back to loading, whole or cut short. The device tests open a manager through the
 * fixture, script key, mouse and joystick states, call frame() to read the devices and then
 * refresh the set, which turns that reading into a value for each binding.
 */
#include "engine/kjm/kjm_controlset.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/kjm/kjm_fixture.h"
#include "engine/uti/uti_byteblob.h"
#include "platform/input/key_codes.h"
#include "support/temp_folder.h"

namespace {

namespace key = plat::key;

std::string bytes(const uti_byteblob& b) {
    return std::string(reinterpret_cast<const char*>(b.getdataptr()), static_cast<size_t>(b.getsize()));
}
uti_byteblob blobof(const std::string& s) {
    uti_byteblob b;
    b.setdata(s.data(), static_cast<int>(s.size()));
    return b;
}
// Puts the lowest byte first whatever the byte order of the machine, so 203 becomes CB 00 00 00
// and index -1 four FF bytes.
std::string le32(uint32_t u) { return std::string{char(u), char(u >> 8), char(u >> 16), char(u >> 24)}; }

// "P1": Move Left on the left arrow key, Fire on joystick index -1 (stored as read) pointing up.
const std::string fixture = le32(2) + "P1" + le32(2) +                                      //
                            "\x03" + le32(0) + "\x01" + le32(203) + le32(9) + "Move Left" + //
                            "\x01" + le32(0xFFFFFFFFu) + "\x01" + le32(100) + le32(4) + "Fire";

// Builds the set that the fixture string spells out: name length and name, count, then for each
// binding a type byte, index, subtype byte, code, name length and name. addcontrol returns the new
// binding's index, hence 0 and 1. A failed ASSERT leaves only this function, so the calling test
// would go on with a partly filled set.
void fill(kjm_controlset& set) {
    set.setname("P1");
    ASSERT_EQ(set.addcontrol("Move Left", KJM_KEYBOARD, 0, KJM_BUTTON, 203), 0);
    ASSERT_EQ(set.addcontrol("Fire", KJM_JOYSTICK, -1, KJM_BUTTON, KJM_JOYUP), 1);
}

TEST(KjmControlSet, StoredFormIsExact) {
    kjm_controlset set;
    fill(set);
    uti_byteblob out;
    ASSERT_EQ(set.save(out), 0);
    EXPECT_EQ(bytes(out), fixture);

    kjm_controlset empty;
    empty.setname("none");
    uti_byteblob eout;
    ASSERT_EQ(empty.save(eout), 0);
    EXPECT_EQ(bytes(eout), le32(4) + "none" + le32(0));
}

TEST(KjmControlSet, LoadsAndSavesBackByteForByte) {
    kjm_controlset set;
    // Gives the load something to replace; a load that appended would end with three bindings.
    set.addcontrol("old", KJM_MOUSE, 0, KJM_BUTTON, 1);
    uti_byteblob in = blobof(fixture);
    ASSERT_EQ(set.load(in), 0);
    EXPECT_EQ(set.getname(), "P1");
    ASSERT_EQ(set.getcount(), 2) << "loading replaces what was there";
    const kjm_control* c = set.getcontrol(1);
    EXPECT_EQ(c->getname(), "Fire");
    EXPECT_EQ(c->getdevicetype(), KJM_JOYSTICK);
    EXPECT_EQ(c->getdeviceindex(), -1);
    EXPECT_EQ(c->getsubtype(), KJM_BUTTON);
    EXPECT_EQ(c->getcode(), KJM_JOYUP);
    EXPECT_EQ(c->getvalue(), 0);
    uti_byteblob out;
    ASSERT_EQ(set.save(out), 0);
    EXPECT_EQ(bytes(out), fixture);

    // Unusual fields are kept as read too.
    const std::string odd =
        le32(0) + le32(1) + "\xC8" + le32(0x7FFFFFFF) + std::string(1, '\0') + le32(0x80000000u) + le32(0);
    // Type byte 200, the largest positive index, subtype 0, code 0x80000000 and two empty names:
    // loading neither rejects nor clamps them. The zero subtype is written as std::string(1, '\0')
    // because a plain literal holding a zero would be appended as an empty string.
    uti_byteblob oddin = blobof(odd);
    ASSERT_EQ(set.load(oddin), 0);
    uti_byteblob oddout;
    ASSERT_EQ(set.save(oddout), 0);
    EXPECT_EQ(bytes(oddout), odd);
}

TEST(KjmControlSet, RoundTripThroughAFileHandle) {
    mt_test::TempFolder dir("mt-kjm");
    std::string path = dir.file("controls-XXXXXX");
    const int fd = mkstemp(path.data());
    ASSERT_GE(fd, 0);
    kjm_controlset set;
    fill(set);
    ASSERT_EQ(set.save(fd), 0);
    ASSERT_EQ(set.save(fd), 0) << "two sets back to back, as in a player file";
    ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
    // Each load has to stop at the end of its own set. The fixture is 51 bytes long, so a first
    // load that read further would make the second start in the wrong place.
    kjm_controlset a, b;
    EXPECT_EQ(a.load(fd), 0);
    EXPECT_EQ(b.load(fd), 0);
    close(fd);
    unlink(path.c_str());
    for (kjm_controlset* s : {&a, &b}) {
        uti_byteblob out;
        ASSERT_EQ(s->save(out), 0);
        EXPECT_EQ(bytes(out), fixture);
    }
    EXPECT_EQ(set.save(-1), -1) << "a failed write is reported";
    EXPECT_EQ(a.load(-1), -1);
}

TEST(KjmControlSet, BadStoredFormsFailWithoutReadingPastTheData) {
    // Name and count take 10 bytes, a binding 14 and its name. A stored string cut short keeps
    // what is there, so a binding counts as read once its name's length is.
    const int first_read = 10 + 14;
    // 24 + 9 + 14 = 47; from this length on only the last name's text can be short.
    const int names_at = first_read + 9 + 14; // where the second action name's text starts
    for (size_t n = 0; n < fixture.size(); ++n) {
        kjm_controlset set;
        uti_byteblob in = blobof(fixture.substr(0, n));
        const int rc = set.load(in);
        if (int(n) < names_at) {
            EXPECT_EQ(rc, -1) << n;
            const int whole = int(n) >= first_read ? 1 : 0;
            EXPECT_EQ(set.getcount(), whole) << "bindings read whole are kept; " << n;
        } else {
            EXPECT_EQ(rc, 0) << n;
            ASSERT_EQ(set.getcount(), 2);
            // With 49 bytes the name reads "Fi". Going through c_str() compares up to the first
            // zero character, so whatever the string may hold after one is not compared.
            EXPECT_EQ(std::string(set.getcontrol(1)->getname().c_str()), std::string("Fire").substr(0, n - names_at));
        }
    }

    struct Case {
        const char* what;
        std::string data;
        int count;
    };
    // substr(10) drops the fixture's own name and count and leaves its two bindings. A negative
    // count reads neither of them; a count of 1000000000 keeps both, and the load fails at the
    // third, for which no data is left.
    const Case cases[] = {
        {"negative count", le32(0) + le32(0xFFFFFFFFu) + fixture.substr(10), 0},
        {"count far beyond the data", le32(2) + "P1" + le32(1000000000) + fixture.substr(10), 2},
        {"no count", le32(2) + "P1", 0},
    };
    for (const Case& c : cases) {
        kjm_controlset set;
        uti_byteblob in = blobof(c.data);
        EXPECT_EQ(set.load(in), -1) << c.what;
        EXPECT_EQ(set.getcount(), c.count) << c.what;
    }
}

TEST(KjmControlSet, BindingsByIndexCopiesAndClearing) {
    kjm_controlset set;
    fill(set);
    EXPECT_EQ(set.getcontrol(-1), nullptr);
    EXPECT_EQ(set.getcontrol(2), nullptr) << "the index equal to the count";
    ASSERT_NE(set.getcontrol(1), nullptr);

    kjm_controlset copy;
    copy.setname("mine");
    copy.addcontrol("gone", KJM_MOUSE, 0, KJM_BUTTON, 0);
    ASSERT_EQ(copy.copyfrom(set), 0);
    EXPECT_EQ(copy.getname(), "mine") << "only the bindings are copied";
    ASSERT_EQ(copy.getcount(), 2);
    set.getcontrol(0)->setcode(1);
    EXPECT_EQ(copy.getcontrol(0)->getcode(), 203) << "copies, not shared bindings";
    EXPECT_EQ(copy.getcontrol(1)->getdeviceindex(), -1);

    // Copying replaces the target's bindings, so a set that is its own source must not lose them
    // before they are read.
    ASSERT_EQ(copy.copyfrom(copy), 0);
    EXPECT_EQ(copy.getcount(), 2) << "copying a set onto itself keeps it";

    EXPECT_EQ(copy.clear(), 0);
    EXPECT_EQ(copy.getcount(), 0);
    EXPECT_EQ(copy.getcontrol(0), nullptr);
}

using KjmBindings = KjmTest;

// Runs 21 bindings through four frames. A want row holds one value for each binding in the order
// of the bindings table, so the two must be changed together. Pressed keys and buttons give 128,
// stick directions 1, mouse axes the pointer position and stick axes -1000 to 1000.
TEST_F(KjmBindings, ValuesFollowTheDevicesFrameByFrame) {
    src().attach_joystick("Pad", "Maker");
    src().attach_joystick("Broken", "Maker");
    // Lets two range calls, x and y of the first pad, succeed and fails the third. It must come
    // before open(), which builds the manager and so sets up the joysticks.
    plat::input().fail(plat::InputOp::set_range, plat::ir::generic, 1, 2); // the second pad's x range
    open(true);
    auto set = kjm->newcontrolset();
    struct Binding {
        const char* name;
        int type, index, sub, code;
    };
    const Binding bindings[] = {
        {"key A", KJM_KEYBOARD, 0, KJM_BUTTON, key::a},
        {"key 300", KJM_KEYBOARD, 0, KJM_BUTTON, 300},
        {"key -1", KJM_KEYBOARD, 0, KJM_BUTTON, -1},
        {"key as axis", KJM_KEYBOARD, 0, KJM_XAXIS, key::a},
        {"mouse 0", KJM_MOUSE, 0, KJM_BUTTON, 0},
        {"mouse 4", KJM_MOUSE, 0, KJM_BUTTON, 4},
        {"mouse x", KJM_MOUSE, 0, KJM_XAXIS, 0},
        {"mouse y", KJM_MOUSE, 0, KJM_YAXIS, 0},
        {"left", KJM_JOYSTICK, 0, KJM_BUTTON, KJM_JOYLEFT},
        {"right", KJM_JOYSTICK, 0, KJM_BUTTON, KJM_JOYRIGHT},
        {"up", KJM_JOYSTICK, 0, KJM_BUTTON, KJM_JOYUP},
        {"down", KJM_JOYSTICK, 0, KJM_BUTTON, KJM_JOYDOWN},
        {"button 0", KJM_JOYSTICK, 0, KJM_BUTTON, 0},
        {"button 32", KJM_JOYSTICK, 0, KJM_BUTTON, 32},
        {"joy x", KJM_JOYSTICK, 0, KJM_XAXIS, 0},
        {"joy y", KJM_JOYSTICK, 0, KJM_YAXIS, 0},
        {"index 7", KJM_JOYSTICK, 7, KJM_BUTTON, 0},    // reads slot 0
        {"index -3", KJM_JOYSTICK, -3, KJM_XAXIS, 0},   // reads slot 0
        {"broken pad", KJM_JOYSTICK, 1, KJM_BUTTON, 0}, // uninitialised slot
        {"empty slot", KJM_JOYSTICK, 2, KJM_BUTTON, 0},
        {"joy sub 99", KJM_JOYSTICK, 0, KJM_UNBOUND, 0},
    };
    for (const Binding& b : bindings) set->addcontrol(b.name, b.type, b.index, b.sub, b.code);

    struct Frame {
        bool a, mouse0;
        int dx, dy;
        int jx, jy; // raw
        bool jbutton;
        std::vector<int> want;
    };
    // Mouse x goes 10, then 110 held at 64, then 64 - 4 = 60, so later movement starts from the
    // clamped position; y goes 5, then -15 held at 0, then 48. Stick value 24575 reads 500 and not
    // 750, its share of the full travel, because the part beyond the dead zone is stretched over
    // the whole range.
    const Frame frames[] = {
        // Pressed: A, mouse button, full left, y inside the dead zone, a button.
        {true, true, 10, 5, -32768, 8000, true, {128, 0,   0, 0,     128, 0,   10,    5, 1, 0, 0,
                                                 0,   128, 0, -1000, 0,   128, -1000, 0, 0, 0}},
        // Held; the mouse runs off the screen; halfway right beyond the dead zone, full up.
        {true, true, 100, -20, 24575, -32768, false, {128, 0, 0, 0,   128,   0, screenw, 0, 0, 1, 1,
                                                      0,   0, 0, 500, -1000, 0, 500,     0, 0, 0}},
        // Released; the stick rests inside the dead zone on both axes.
        {false, false, 0, 0, 16000, 16000, false, {0, 0, 0, 0, 0, 0, screenw, 0, 0, 0, 0,
                                                   0, 0, 0, 0, 0, 0, 0,       0, 0, 0}},
        // Down beyond the dead zone.
        {false, false, -4, 48, 0, 32767, false, {0, 0, 0, 0, 0,    0, screenw - 4, screenh, 0, 0, 0,
                                                 1, 0, 0, 0, 1000, 0, 0,           0,       0, 0}},
    };
    frame(); // acquires: movement counts from here
    for (size_t f = 0; f < std::size(frames); ++f) {
        const Frame& fr = frames[f];
        src().set_key(key::a, fr.a);
        src().set_mouse_button(0, fr.mouse0);
        src().move_mouse(fr.dx, fr.dy);
        src().set_joystick_axes(0, fr.jx, fr.jy);
        src().set_joystick_button(0, 0, fr.jbutton);
        src().set_joystick_axes(1, fr.jx, fr.jy);
        // Held on the second pad in all frames, so the 0 expected of "broken pad" comes from its
        // failed set-up, not from an idle button.
        src().set_joystick_button(1, 0, true);
        frame();
        // Gives 1 even though some codes and subtypes mean nothing to their device; those bindings
        // read 0 without counting as a failure.
        ASSERT_EQ(set->refresh(), 1);
        for (size_t i = 0; i < std::size(bindings); ++i)
            EXPECT_EQ(set->getcontrol(int(i))->getvalue(), fr.want[i]) << "frame " << f << ": " << bindings[i].name;
    }
}

TEST_F(KjmBindings, RefreshResults) {
    open(false);
    kjm_controlset unbound;
    unbound.addcontrol("key", KJM_KEYBOARD, 0, KJM_BUTTON, key::a);
    EXPECT_EQ(unbound.refresh(), -1) << "no manager";

    auto set = kjm->newcontrolset();
    EXPECT_EQ(set->refresh(), 1) << "no bindings";
    set->addcontrol("key", KJM_KEYBOARD, 0, KJM_BUTTON, key::a);
    set->addcontrol("nothing", KJM_UNBOUND, 0, KJM_UNBOUND, 0);
    set->addcontrol("mouse", KJM_MOUSE, 0, KJM_BUTTON, 0);
    src().set_key(key::a, true);
    src().set_mouse_button(0, true);
    // A leftover for refresh to overwrite; otherwise the 0 expected below could just be the
    // starting value.
    set->getcontrol(1)->setvalue(55);
    frame();
    EXPECT_EQ(set->refresh(), 0) << "an unknown device type";
    EXPECT_EQ(set->getcontrol(0)->getvalue(), 128) << "the others are still evaluated";
    EXPECT_EQ(set->getcontrol(1)->getvalue(), 0);
    EXPECT_EQ(set->getcontrol(2)->getvalue(), 128);
}

// A description is the part, " on " and the device. Joystick buttons are shown from 1, so code 0
// is "Button 1", and 0x7FFFFFFF gives 2147483648 without wrapping to a negative number. Index 9
// falls back to slot 0, while index 1 is a valid slot with no pad, so its names are blank.
TEST_F(KjmBindings, Descriptions) {
    src().attach_joystick("Pad", "Maker");
    open(false);
    struct Case {
        int type, index, sub, code;
        const char* text;
    };
    const Case cases[] = {
        {KJM_KEYBOARD, 0, KJM_BUTTON, 30, "\"A\" on Keyboard"},
        {KJM_KEYBOARD, 0, KJM_BUTTON, 1, "\"Escape (ESC)\" on Keyboard"},
        {KJM_KEYBOARD, 0, KJM_BUTTON, 300, "\"**UNKNOWN**\" on Keyboard"},
        {KJM_MOUSE, 0, KJM_BUTTON, 1, " on Mouse"},
        {KJM_MOUSE, 0, KJM_XAXIS, 0, " on Mouse"},
        {KJM_JOYSTICK, 0, KJM_BUTTON, 0, "Button 1 on Pad (Maker)"},
        {KJM_JOYSTICK, 0, KJM_BUTTON, 31, "Button 32 on Pad (Maker)"},
        {KJM_JOYSTICK, 0, KJM_BUTTON, KJM_JOYUP, "Up on Pad (Maker)"},
        {KJM_JOYSTICK, 0, KJM_BUTTON, KJM_JOYDOWN, "Down on Pad (Maker)"},
        {KJM_JOYSTICK, 0, KJM_BUTTON, KJM_JOYLEFT, "Left on Pad (Maker)"},
        {KJM_JOYSTICK, 0, KJM_BUTTON, KJM_JOYRIGHT, "Right on Pad (Maker)"},
        {KJM_JOYSTICK, 0, KJM_XAXIS, 0, "Left/Right (X) Axis on Pad (Maker)"},
        {KJM_JOYSTICK, 0, KJM_YAXIS, 0, "Up/Down (Y) Axis on Pad (Maker)"},
        {KJM_JOYSTICK, 0, KJM_UNBOUND, 0, "None on Pad (Maker)"},
        {KJM_JOYSTICK, 9, KJM_BUTTON, 2, "Button 3 on Pad (Maker)"},
        {KJM_JOYSTICK, 1, KJM_BUTTON, 0x7FFFFFFF, "Button 2147483648 on  ()"},
        {KJM_UNBOUND, 0, KJM_UNBOUND, 0, " on "},
    };
    for (const Case& c : cases) {
        kjm_control b("action", c.type, c.index, c.sub, c.code);
        EXPECT_EQ(b.getdescription(kjm.get()), c.text);
    }
    kjm_control pad("action", KJM_JOYSTICK, 0, KJM_BUTTON, 0);
    EXPECT_EQ(pad.getdescription(nullptr), "Button 1 on ") << "no manager, no joystick name";
}

} // namespace
