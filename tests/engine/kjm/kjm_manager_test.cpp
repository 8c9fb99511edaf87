/*
 * Drives the input manager through start-up, repeated reading, device loss and shut-down against
 * the scripted backend. Tests set device states or queue failures with plat::input().fail(), whose
 * arguments after the error code are how many calls fail, how many succeed first and, optionally,
 * the device kind; later start-up, refresh or poll calls then run into them. Results are checked
 * through the manager's state, the return codes and the captured log. A failure meant for the
 * manager's construction has to be queued before open().
 */
#include "engine/kjm/kjm_manager.h"

#include <gtest/gtest.h>

#include "engine/kjm/kjm_controlset.h"
#include "engine/kjm/kjm_fixture.h"
#include "platform/input/input_context.h"
#include "platform/input/key_codes.h"

namespace {

using plat::DeviceKind;
using plat::InputOp;
namespace ir = plat::ir;
namespace key = plat::key;

using KjmManager = KjmTest;

// Runs kjm_init repeatedly on one manager with a different step failing each time. Start-up goes
// context, keyboard, mouse, joysticks, and the code tells how far it got: -4 is the last keyboard
// step, -7 the last mouse step.
TEST_F(KjmManager, StartUpFailuresGiveTheirCodeAndText) {
    struct Case {
        InputOp op;
        DeviceKind kind;
        int times;
        int code;
        const char* text;
    };
    // The context needs two failures, since one only leads to the older interface, which then
    // succeeds.
    const Case cases[] = {
        {InputOp::create_context, DeviceKind::none, 2, -1, "failed!"},
        {InputOp::create_device, DeviceKind::keyboard, 1, -2, "\nkjm_init: CreateDevice failed for keyboard."},
        {InputOp::set_data_format, DeviceKind::keyboard, 1, -3, "\nkjm_init: SetDataFormat failed for keyboard."},
        {InputOp::set_cooperative_level, DeviceKind::keyboard, 1, -4,
         "\nkjm_init: SetCooperativeLevel failed for keyboard."},
        {InputOp::create_device, DeviceKind::mouse, 1, -5, "\nkjm_init: CreateDevice for mouse failed."},
        {InputOp::set_data_format, DeviceKind::mouse, 1, -6, "\nkjm_init: SetDataFormat for mouse failed."},
        {InputOp::set_cooperative_level, DeviceKind::mouse, 1, -7, "\nkjm_init: SetCooperativeLevel for mouse failed."},
    };
    open(false);
    src().attach_joystick("Pad", "Maker");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        lines().clear();
        plat::input().fail(c.op, ir::generic, c.times, 0, c.kind);
        EXPECT_EQ(kjm->kjm_init(nullptr, nullptr), c.code);
        EXPECT_TRUE(logged(c.text));
        EXPECT_EQ(kjm->getjoystickcount(), 0) << "joysticks are looked for last";
        // Whatever is missing reads zero, and refreshing never fails.
        src().set_key(key::a, true);
        src().set_mouse_button(0, true);
        frame();
        // From -5 on the keyboard was set up before the mouse failed, so its keys are not expected
        // to read 0.
        if (c.code >= -4) {
            EXPECT_EQ(kjm->getkeystate(key::a), 0);
        }
        EXPECT_EQ(kjm->getmousestate().buttons[0], 0);
        src().release_keys();
        src().set_mouse_button(0, false);
    }
    lines().clear();
    // With no failure queued the same manager starts fully, so the failed attempts leave nothing
    // behind that blocks it, and the pad attached after open() is found.
    EXPECT_EQ(kjm->kjm_init(nullptr, nullptr), 0);
    EXPECT_EQ(kjm->getjoystickcount(), 1);
}

TEST_F(KjmManager, FallsBackToTheOlderInterface) {
    plat::input().fail(InputOp::create_context, ir::generic, 1);
    open(false);
    EXPECT_EQ(logtext(), "\nkjm_init: DirectInputCreate failed.Reason: 80004005 (DDERR_GENERIC))"
                         "\nkjm_init: fallback to Direct Input v3.00...success!"
                         "");
    ASSERT_NE(kjm->getdirectinput(), nullptr);
    src().set_key(key::q, true);
    frame();
    EXPECT_EQ(kjm->getkeystate(key::q), 0x80);
}

// Each step lists all keys held for one read, and a key is new when it is down now but was up at
// the previous read. In the sixth step D is found although the lower S is held too, because S was
// already down.
TEST_F(KjmManager, LastNewKeyIsTheLowestNewlyPressedOtherThanShift) {
    open(false);
    struct Step {
        std::vector<int> down;
        int consume; // set the last new key to this before the refresh (-1 leaves it)
        int want;
    };
    const Step steps[] = {
        {{}, -1, 0},
        {{key::s, key::a}, -1, key::a},                  // both in one frame: the lower
        {{key::s, key::a, key::left_shift}, -1, key::a}, // shift is never new
        {{key::s, key::a, key::left_shift}, 0, 0},       // consumed, nothing new since
        {{key::s, key::a, key::left_shift, key::right_shift}, -1, 0},
        {{key::s, key::left_shift, key::d}, -1, key::d}, // A released, D pressed
        {{key::s, key::left_shift, key::d, key::escape}, -1, key::escape},
        {{}, -1, key::escape}, // releases keep it
        {{key::del}, -1, key::del},
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(n++);
        // Keys listed again are set before the manager reads, so a key in two successive steps
        // counts as held, not as pressed again.
        src().release_keys();
        for (int k : s.down) src().set_key(k, true);
        if (s.consume >= 0) kjm->setlastnewkey(s.consume);
        kjm->refreshkeys();
        EXPECT_EQ(kjm->getlastnewkey(), s.want);
        for (int k : s.down) EXPECT_EQ(kjm->getkeystate(k), 0x80);
    }
    EXPECT_EQ(kjm->getkeystate(-1), 0);
    EXPECT_EQ(kjm->getkeystate(256), 0);
}

// Each read of the keys is counted, and the last new key carries the read that found it, so
// that a reader can tell a key pressed now from one kept since an earlier read.
TEST_F(KjmManager, TheLastNewKeyCarriesTheReadThatFoundIt) {
    // Opening does not count as a read: the first refreshkeys() is number 1.
    open(false);
    struct Step {
        std::vector<int> down;
        int key;       // the last new key after the read
        uint64_t read; // the read that found it
    };
    const Step steps[] = {
        {{}, 0, 0},                    // read 1: nothing yet
        {{key::s}, key::s, 2},         // read 2 finds S
        {{key::s}, key::s, 2},         // held: still the key of read 2
        {{}, key::s, 2},               // released: kept, still of read 2
        {{key::s}, key::s, 5},         // pressed again: found by read 5
        {{key::s, key::a}, key::a, 6}, // A joins it
    };
    uint64_t reads = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(reads + 1);
        src().release_keys();
        for (int k : s.down) src().set_key(k, true);
        kjm->refreshkeys();
        EXPECT_EQ(kjm->getkeyreads(), ++reads);
        EXPECT_EQ(kjm->getlastnewkey(), s.key);
        EXPECT_EQ(kjm->getlastnewkeyread(), s.read);
    }
    // A read that fails still counts; a key a reader sets counts as of the latest read.
    plat::input().fail(InputOp::get_state, ir::out_of_memory, 1, 0, DeviceKind::keyboard);
    kjm->refreshkeys();
    EXPECT_EQ(kjm->getkeyreads(), ++reads);
    // The count is 7 by now, six steps and the failed read, and D is stamped 7 although no read
    // found it.
    kjm->setlastnewkey(key::d);
    EXPECT_EQ(kjm->getlastnewkeyread(), reads);
}

TEST_F(KjmManager, ShiftIsEitherShiftKey) {
    open(false);
    // Each key is tried alone after a read with none held, so neither can pass on the strength of
    // the other.
    for (int k : {int(key::left_shift), int(key::right_shift)}) {
        src().release_keys();
        kjm->refreshkeys();
        EXPECT_FALSE(kjm->isshiftdown());
        src().set_key(k, true);
        kjm->refreshkeys();
        EXPECT_TRUE(kjm->isshiftdown());
    }
}

TEST_F(KjmManager, KeyboardReadFailures) {
    open(false);
    src().set_key(key::a, true);
    kjm->refreshkeys();
    ASSERT_EQ(kjm->getkeystate(key::a), 0x80);

    // Lost, acquired again and read in the same refresh.
    lines().clear();
    plat::input().lose_devices();
    // Loss is handled inside refreshkeys(): it acquires the keyboard and reads again, so the
    // caller sees neither a gap nor a log line.
    kjm->refreshkeys();
    EXPECT_EQ(kjm->getkeystate(key::a), 0x80);
    EXPECT_TRUE(lines().empty());

    // Lost and cannot be acquired (another program has it): zeros, quietly.
    plat::input().lose_devices();
    plat::input().fail(InputOp::acquire, ir::generic, 1, 0, DeviceKind::keyboard);
    kjm->refreshkeys();
    EXPECT_EQ(kjm->getkeystate(key::a), 0);
    EXPECT_TRUE(lines().empty());

    // Back, and A counts as new again.
    kjm->setlastnewkey(0);
    // The failed read left zeros, and those are the previous state this read compares with, so A,
    // held all along, looks freshly pressed.
    kjm->refreshkeys();
    EXPECT_EQ(kjm->getkeystate(key::a), 0x80);
    EXPECT_EQ(kjm->getlastnewkey(), key::a);

    // Any other failure: zeros and the reason.
    plat::input().fail(InputOp::get_state, ir::out_of_memory, 1, 0, DeviceKind::keyboard);
    kjm->refreshkeys();
    EXPECT_EQ(kjm->getkeystate(key::a), 0);
    EXPECT_EQ(logtext(), "kjm_manager::refreshkeys: failed,Reason: 8007000e (DIERR_OUTOFMEMORY)");
}

// The position is the running sum of the movements, held within 0 to 64 and 0 to 48; both ends can
// be reached, so x can be one more than the last column's index. Movement itself is reported
// unclamped, as with dx -1000 at x 0, and the wheel sum may go negative: 120 - 240 = -120.
TEST_F(KjmManager, FullScreenMouseAddsMovementAndClampsToTheScreenInclusive) {
    open(true);
    EXPECT_TRUE(src().relative_mouse() == false) << "relative only once acquired";
    struct Step {
        int dx, dy, dz;
        int x, y, z;
    };
    const Step steps[] = {
        {10, 5, 0, 10, 5, 0},
        {-3, 2, 120, 7, 7, 120},
        {-1000, 0, 0, 0, 7, 120},
        {1000, 1000, -240, screenw, screenh, -120},
        {-1, -1, 0, screenw - 1, screenh - 1, -120},
    };
    kjm->refreshmouse(); // acquires; movement starts counting from here
    for (const Step& s : steps) {
        src().move_mouse(s.dx, s.dy, s.dz);
        kjm->refreshmouse();
        const kjm_mousestate& m = kjm->getmousestate();
        EXPECT_EQ(m.dx, s.dx);
        EXPECT_EQ(m.dy, s.dy);
        EXPECT_EQ(m.dz, s.dz);
        EXPECT_EQ(m.x, s.x);
        EXPECT_EQ(m.y, s.y);
        EXPECT_EQ(m.z, s.z);
    }
    EXPECT_TRUE(src().relative_mouse()) << "a full-screen mouse is exclusive";
}

TEST_F(KjmManager, WindowMouseFollowsTheCursor) {
    open(false);
    struct Step {
        int cx, cy, x, y;
    };
    // The position comes from the cursor and not from the movement, which is still reported in dx.
    // A cursor past the right or bottom edge is limited on that axis alone, so (500, 10) gives
    // (64, 10), but a negative coordinate on either axis sends both to the far corner: (-1, 10)
    // gives (64, 48).
    const Step steps[] = {
        {20, 30, 20, 30},
        {0, 0, 0, 0},
        {-1, 10, screenw, screenh},
        {10, -1, screenw, screenh},
        {500, 10, screenw, 10},
        {10, 500, 10, screenh},
        {screenw, screenh, screenw, screenh},
    };
    kjm->refreshmouse();
    for (const Step& s : steps) {
        src().set_cursor(s.cx, s.cy);
        src().move_mouse(3, 3);
        kjm->refreshmouse();
        EXPECT_EQ(kjm->getmousestate().x, s.x) << s.cx << "," << s.cy;
        EXPECT_EQ(kjm->getmousestate().y, s.y) << s.cx << "," << s.cy;
        EXPECT_EQ(kjm->getmousestate().dx, 3);
    }
    EXPECT_FALSE(src().relative_mouse());
}

TEST_F(KjmManager, MouseButtonsAndReadFailures) {
    open(true);
    kjm->refreshmouse();
    src().set_mouse_button(0, true);
    src().set_mouse_button(3, true);
    src().move_mouse(5, 5);
    kjm->refreshmouse();
    // A reference to the manager's own state, so later refreshes show through m without fetching
    // it again.
    const kjm_mousestate& m = kjm->getmousestate();
    EXPECT_EQ(m.buttons[0], 0x80);
    EXPECT_EQ(m.buttons[1], 0);
    EXPECT_EQ(m.buttons[3], 0x80);

    // A failed read: no movement, no buttons, the position stays; the reason is logged.
    lines().clear();
    src().move_mouse(7, 7);
    plat::input().fail(InputOp::get_state, ir::generic, 1, 0, DeviceKind::mouse);
    kjm->refreshmouse();
    EXPECT_EQ(m.dx, 0);
    EXPECT_EQ(m.buttons[0], 0);
    EXPECT_EQ(m.x, 5);
    EXPECT_EQ(logtext(), "kjm_manager::refreshmouse fails,Reason: 80004005 (DDERR_GENERIC))");

    // Lost and re-acquired: movement made while lost is gone, the buttons are back.
    lines().clear();
    plat::input().lose_devices(DeviceKind::mouse);
    // The order counts: this movement happens while the device is lost. Movement is relative and
    // gone, whereas a button is a state, so the one still held is back with the first good read.
    src().move_mouse(1, 1);
    kjm->refreshmouse();
    EXPECT_EQ(m.dx, 0);
    EXPECT_EQ(m.buttons[0], 0x80);
    EXPECT_TRUE(lines().empty());
}

TEST_F(KjmManager, NoDisplayNoMouse) {
    // Built by hand, because open() supplies a display. Without one the mouse stays at zero even
    // though movement and a pressed button are waiting.
    kjm = std::make_unique<kjm_manager>(nullptr, nullptr, nullptr);
    src().move_mouse(5, 5);
    src().set_mouse_button(0, true);
    kjm->refreshmouse();
    EXPECT_EQ(kjm->getmousestate().x, 0);
    EXPECT_EQ(kjm->getmousestate().buttons[0], 0);
}

TEST_F(KjmManager, FourJoystickSlotsAndFailedOnesKeepTheirSlot) {
    for (int i = 0; i < 5; ++i) src().attach_joystick("Pad " + std::to_string(i), "Maker");
    // The second joystick's x range cannot be set (each joystick sets x, then y).
    plat::input().fail(InputOp::set_range, ir::generic, 1, 2);
    // Pad 0 uses up two range calls, so the third, x of pad 1, is the one that fails. The failed
    // slot still counts towards the total, and set-up goes on with pads 2 and 3 in the slots after
    // it.
    open(false);
    EXPECT_EQ(kjm->getjoystickcount(), 4);
    EXPECT_FALSE(src().joystick_open(4)) << "the fifth is not taken";
    EXPECT_FALSE(src().joystick_open(1)) << "a failed set-up lets go of the device";
    EXPECT_TRUE(logged("kjm_joystick::initfromdirectinput: can't set x-axis range!"));
    EXPECT_TRUE(logged("\nkjm_joystick: init successful on \"Pad 0 (Maker)\""));
    EXPECT_TRUE(logged("\nkjm_joystick: init successful on \"Pad 3 (Maker)\""));
    EXPECT_FALSE(logged("\nkjm_joystick: init successful on \"Pad 1 (Maker)\""));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(kjm->getjoystick(i)->initialised, i == 1 ? 0 : 1) << i;
    EXPECT_EQ(kjm->getjoystick(1)->getdescription(), "Pad 1 (Maker)") << "the names are kept";
    EXPECT_EQ(kjm->getjoystick(4), nullptr);
    EXPECT_EQ(kjm->getjoystick(-1), nullptr);

    // Resets the counters so that the 3 below covers this one refresh: four slots less the one
    // that was not set up.
    plat::input().clear_calls();
    for (int i = 0; i < 4; ++i) src().set_joystick_axes(i, -32768, 32767);
    kjm->refreshjoysticks();
    EXPECT_EQ(plat::input().calls(InputOp::poll), 3) << "the uninitialised slot is never polled";
    EXPECT_EQ(kjm->getjoystick(0)->x, -1000);
    EXPECT_EQ(kjm->getjoystick(0)->y, 1000);
    EXPECT_EQ(kjm->getjoystick(1)->x, 0);
}

// Code -6 stands for three different steps, so the log text is what tells them apart. An after
// value of 1 lets the x call pass and fails the y call.
TEST_F(KjmManager, JoystickStartUpFailuresGiveTheirCodes) {
    struct Case {
        InputOp op;
        int after;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {InputOp::create_device, 0, -1, "\nkjm_joystick::initfromdirectinput: can't create device!"},
        {InputOp::set_data_format, 0, -2, "\nkjm_joystick::initfromdirectinput: can't set data format."},
        {InputOp::set_cooperative_level, 0, -3, "\nkjm_joystick::initfromdirectinput: can't set cooperative level."},
        {InputOp::acquire, 0, -4, "\nkjm_joystick::initfromdirectinput: can't acquire device."},
        {InputOp::set_range, 0, -5, "kjm_joystick::initfromdirectinput: can't set x-axis range!"},
        {InputOp::set_range, 1, -6, "kjm_joystick::initfromdirectinput: can't set y-axis range!"},
        {InputOp::set_deadzone, 0, -6, "kjm_joystick::initfromdirectinput: can't set x-axis deadzone!"},
        {InputOp::set_deadzone, 1, -6, "kjm_joystick::initfromdirectinput: can't set y-axis deadzone!"},
    };
    src().attach_joystick("Pad", "Maker");
    open(false);
    std::vector<plat::JoystickInfo> list;
    kjm->getdirectinput()->enumerate_joysticks(list);
    ASSERT_EQ(list.size(), 1u);
    // The manager already holds the pad; letting go of it first makes joystick_open(0) speak for j
    // alone.
    kjm->getjoystick(0)->release();
    ASSERT_FALSE(src().joystick_open(0));
    // One object serves all cases, so each failure must leave it fit for another attempt.
    kjm_joystick j;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        lines().clear();
        plat::input().fail(c.op, ir::generic, 1, c.after, DeviceKind::joystick);
        EXPECT_EQ(j.initfromdirectinput(kjm.get(), list[0]), c.code);
        EXPECT_TRUE(logged(c.text));
        EXPECT_EQ(j.initialised, 0);
        EXPECT_EQ(j.device, nullptr);
        EXPECT_FALSE(src().joystick_open(0));
    }
    EXPECT_EQ(j.initfromdirectinput(kjm.get(), list[0]), 0);
    EXPECT_EQ(j.initfromdirectinput(nullptr, list[0]), -1) << "no manager, no device";
}

TEST_F(KjmManager, JoystickPollFailures) {
    src().attach_joystick("Pad", "Maker");
    open(false);
    kjm_joystick& j = *kjm->getjoystick(0);
    src().set_joystick_axes(0, 32767, 0);
    src().set_joystick_button(0, 5, true);
    ASSERT_EQ(j.poll(), 0);
    EXPECT_EQ(j.x, 1000);
    EXPECT_EQ(j.buttons[5], 0x80);

    // One failed poll is retried after acquiring; two fail and clear the values.
    plat::input().fail(InputOp::poll, ir::generic, 1);
    EXPECT_EQ(j.poll(), 0);
    EXPECT_EQ(j.x, 1000);
    plat::input().fail(InputOp::poll, ir::generic, 2);
    EXPECT_EQ(j.poll(), -1);
    EXPECT_EQ(j.x, 0);
    EXPECT_EQ(j.buttons[5], 0);

    // The state cannot be read: -2 and zeros; a loss is acquired again for the next frame.
    plat::input().fail(InputOp::get_state, ir::input_lost, 1, 0, DeviceKind::joystick);
    // Unlike a failed poll, a failed state read is not repeated in the same call: this one returns
    // -2 with zeros, and the next succeeds.
    EXPECT_EQ(j.poll(), -2);
    EXPECT_EQ(j.x, 0);
    EXPECT_EQ(j.poll(), 0);
    EXPECT_EQ(j.x, 1000);

    // Pulled out.
    src().detach_joystick(0);
    // With the pad gone the retry fails as well, hence -1; refreshjoysticks() meets the same
    // condition and leaves zeros.
    EXPECT_EQ(j.poll(), -1);
    kjm->refreshjoysticks();
    EXPECT_EQ(j.x, 0);
}

TEST_F(KjmManager, DeactivationReleasesTheDevicesUntilTheNextRefresh) {
    src().attach_joystick("Pad", "Maker");
    open(true);
    src().set_key(key::a, true);
    src().set_mouse_button(0, true);
    frame();
    ASSERT_TRUE(src().relative_mouse());

    kjm->setactive(false);
    EXPECT_FALSE(src().relative_mouse()) << "an inactive program gives the cursor back";
    // While another program has the input, acquiring fails and everything reads zero.
    plat::input().fail(InputOp::acquire, ir::generic, 3);
    // The three queued failures cover one attempt each by keyboard, mouse and joystick during this
    // frame().
    frame();
    EXPECT_EQ(kjm->getkeystate(key::a), 0);
    EXPECT_EQ(kjm->getmousestate().buttons[0], 0);

    kjm->setactive(true);
    // Checked before any refresh, so setactive(true) itself takes the mouse back.
    EXPECT_TRUE(src().relative_mouse());
    frame();
    EXPECT_EQ(kjm->getkeystate(key::a), 0x80);
    EXPECT_EQ(kjm->getmousestate().buttons[0], 0x80);
}

TEST_F(KjmManager, ShutDownLogsAndLetsGoOfEverything) {
    src().attach_joystick("Pad", "Maker");
    open(false);
    ASSERT_TRUE(src().joystick_open(0));
    lines().clear();
    // Destroys the manager inside the test so that its log can be examined; TearDown then finds
    // the pointer empty. The joined text shows uninit() running inside the destructor.
    kjm.reset();
    EXPECT_EQ(logtext(), "kjm_manager::~kjm_manager():  entered function."
                         "kjm_manager::uninit():  entered function."
                         "kjm_manager::uninit():  exited function."
                         "kjm_manager::~kjm_manager():  exited function.");
    EXPECT_FALSE(src().joystick_open(0));
}

TEST_F(KjmManager, NewControlSetIsEmptyAndBound) {
    open(false);
    auto set = kjm->newcontrolset();
    ASSERT_NE(set, nullptr);
    // The set refers to this manager from the start; without one its refresh() would return -1.
    EXPECT_EQ(set->getmanager(), kjm.get());
    EXPECT_EQ(set->getcount(), 0);
    EXPECT_EQ(set->getname(), "");
}

} // namespace
