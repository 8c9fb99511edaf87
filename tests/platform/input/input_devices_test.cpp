/*
 * Drives the input layer through its headless source: tests put key, mouse and joystick changes
 * into src, read them back through devices made by ctx, and compare both the state and the result
 * code. A device needs a data format and then an acquire before a read succeeds, and a lost device
 * has to be acquired again. input() is shared by the whole process, so the fixture resets it on
 * both sides of each test. The table for JoystickDevice::scale needs no device at all.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/input/headless_input.h"
#include "platform/input/input_context.h"
#include "platform/input/input_system.h"
#include "platform/input/key_codes.h"

namespace {

using namespace plat;

class InputDevices : public ::testing::Test {
protected:
    void SetUp() override {
        input().reset(Backend::headless);
        ASSERT_EQ(input().create_context(ctx), ir::ok);
        src = input().headless();
        ASSERT_NE(src, nullptr);
    }
    void TearDown() override { input().reset(Backend::headless); }

    // Gives a keyboard that is ready to read. The ASSERT macros return without a value and cannot
    // be used in a function that returns one, so a failed step here is recorded and the helper
    // goes on.
    std::shared_ptr<KeyboardDevice> keyboard() {
        std::shared_ptr<KeyboardDevice> k;
        EXPECT_EQ(ctx->create_keyboard(k), ir::ok);
        EXPECT_EQ(k->set_data_format(DeviceKind::keyboard), ir::ok);
        EXPECT_EQ(k->acquire(), ir::ok);
        return k;
    }
    // index is a position in the list of joysticks attached at the moment, so attach them before
    // the call. at() throws if it is too large.
    std::shared_ptr<JoystickDevice> joystick(int index) {
        std::vector<JoystickInfo> list;
        EXPECT_EQ(ctx->enumerate_joysticks(list), ir::ok);
        std::shared_ptr<JoystickDevice> j;
        EXPECT_EQ(ctx->create_joystick(list.at(size_t(index)), j), ir::ok);
        EXPECT_EQ(j->set_data_format(DeviceKind::joystick), ir::ok);
        EXPECT_EQ(j->acquire(), ir::ok);
        return j;
    }

    std::shared_ptr<InputContext> ctx;
    // Belongs to the source made in SetUp. After another reset, input().headless() has to be asked
    // again.
    HeadlessInput* src = nullptr;
};

TEST_F(InputDevices, ReadsNeedAFormatAndAcquisition) {
    std::shared_ptr<KeyboardDevice> k;
    ASSERT_EQ(ctx->create_keyboard(k), ir::ok);
    KeyboardState st;
    // 7 is neither 0 nor 0x80, the values a key reads as below, so a buffer that was cleared or
    // written by the failed read would show.
    st.fill(7);
    EXPECT_EQ(k->acquire(), ir::invalid_params) << "no data format yet";
    EXPECT_EQ(k->set_data_format(DeviceKind::mouse), ir::invalid_params);
    EXPECT_EQ(k->set_data_format(DeviceKind::keyboard), ir::ok);
    EXPECT_EQ(k->get_state(st), ir::not_acquired);
    EXPECT_EQ(st[0], 7) << "a failed read leaves the target alone";
    EXPECT_EQ(k->acquire(), ir::ok);
    EXPECT_EQ(k->acquire(), ir::ok) << "acquiring twice is harmless";
    src->set_key(key::a, true);
    ASSERT_EQ(k->get_state(st), ir::ok);
    EXPECT_EQ(st[key::a], 0x80);
    EXPECT_EQ(st[key::s], 0);
    EXPECT_EQ(k->unacquire(), ir::ok);
    EXPECT_EQ(k->get_state(st), ir::not_acquired);
}

TEST_F(InputDevices, LostInputFailsOnceThenNeedsAcquiring) {
    auto k = keyboard();
    KeyboardState st;
    // The loss is reported by the next read, which also leaves the device unacquired. The read
    // after that gives not_acquired instead of input_lost.
    input().lose_devices();
    EXPECT_EQ(k->get_state(st), ir::input_lost);
    EXPECT_FALSE(k->acquired());
    EXPECT_EQ(k->get_state(st), ir::not_acquired);
    EXPECT_EQ(k->acquire(), ir::ok);
    EXPECT_EQ(k->get_state(st), ir::ok);

    // Loss by kind spares the others; an unacquired device has nothing to lose.
    std::shared_ptr<MouseDevice> m;
    ASSERT_EQ(ctx->create_mouse(m), ir::ok);
    ASSERT_EQ(m->set_data_format(DeviceKind::mouse), ir::ok);
    ASSERT_EQ(m->acquire(), ir::ok);
    input().lose_devices(DeviceKind::mouse);
    MouseState ms;
    EXPECT_EQ(k->get_state(st), ir::ok);
    EXPECT_EQ(m->get_state(ms), ir::input_lost);
    // If a loss were remembered for an unacquired keyboard, the read after acquiring would give
    // input_lost.
    k->unacquire();
    input().lose_devices();
    ASSERT_EQ(k->acquire(), ir::ok);
    EXPECT_EQ(k->get_state(st), ir::ok);
}

TEST_F(InputDevices, InjectedFailuresHitTheChosenCallAndKind) {
    auto k = keyboard();
    std::shared_ptr<MouseDevice> m;
    ASSERT_EQ(ctx->create_mouse(m), ir::ok);
    ASSERT_EQ(m->set_data_format(DeviceKind::mouse), ir::ok);
    ASSERT_EQ(m->acquire(), ir::ok);

    // The second keyboard read fails; mouse reads neither count nor fail.
    input().fail(InputOp::get_state, ir::generic, 1, 1, DeviceKind::keyboard);
    KeyboardState st;
    MouseState ms;
    // Mouse reads are placed around the first keyboard read to show that they do not use up the
    // failure. The keyboard gives ok, then generic, then ok again, as the failure is spent after
    // one call.
    EXPECT_EQ(m->get_state(ms), ir::ok);
    EXPECT_EQ(k->get_state(st), ir::ok);
    EXPECT_EQ(m->get_state(ms), ir::ok);
    EXPECT_EQ(k->get_state(st), ir::generic);
    EXPECT_EQ(k->get_state(st), ir::ok);

    // With no further arguments the very next call fails, and only that one. The output pointer
    // stays null.
    input().fail(InputOp::create_context, ir::out_of_memory);
    std::shared_ptr<InputContext> c2;
    EXPECT_EQ(input().create_context(c2), ir::out_of_memory);
    EXPECT_EQ(c2, nullptr);
    EXPECT_EQ(input().create_context(c2), ir::ok);
    // These are the call in SetUp, the one made to fail and the one after it.
    EXPECT_GE(input().calls(InputOp::create_context), 3);
}

TEST_F(InputDevices, MouseMovementAddsUpUntilReadAndIsDroppedWhileUnacquired) {
    std::shared_ptr<MouseDevice> m;
    ASSERT_EQ(ctx->create_mouse(m), ir::ok);
    ASSERT_EQ(m->set_data_format(DeviceKind::mouse), ir::ok);
    src->move_mouse(50, 50);
    ASSERT_EQ(m->acquire(), ir::ok);
    src->move_mouse(3, -4, wheel_delta);
    src->move_mouse(1, 1);
    src->set_mouse_button(1, true);
    MouseState ms;
    // The two moves since acquiring add up: 3 + 1 = 4 and -4 + 1 = -3. The wheel turned only in
    // the first, so its total is one wheel_delta. Reading takes the totals away, which is why the
    // second read gives 0, but a button is a state and stays.
    ASSERT_EQ(m->get_state(ms), ir::ok);
    EXPECT_EQ(ms.dx, 4) << "movement before acquiring is dropped";
    EXPECT_EQ(ms.dy, -3);
    EXPECT_EQ(ms.dz, wheel_delta);
    EXPECT_EQ(ms.buttons[0], 0);
    EXPECT_EQ(ms.buttons[1], 0x80);
    ASSERT_EQ(m->get_state(ms), ir::ok);
    EXPECT_EQ(ms.dx, 0);
    EXPECT_EQ(ms.dz, 0);
    EXPECT_EQ(ms.buttons[1], 0x80) << "buttons stay until released";

    int32_t x = 0, y = 0;
    // The cursor position comes from the context, needs no mouse read before it, and may be
    // negative.
    src->set_cursor(-5, 17);
    ASSERT_EQ(ctx->cursor_position(x, y), ir::ok);
    EXPECT_EQ(x, -5);
    EXPECT_EQ(y, 17);
}

TEST_F(InputDevices, ExclusiveMouseIsRelativeOnlyWhileAcquired) {
    std::shared_ptr<MouseDevice> m;
    ASSERT_EQ(ctx->create_mouse(m), ir::ok);
    ASSERT_EQ(m->set_data_format(DeviceKind::mouse), ir::ok);
    // Choosing the exclusive level changes nothing by itself; relative mode begins with acquire.
    // The test then ends it in three ways, by unacquire, by loss and by releasing the device,
    // because a way that missed it would leave the user without a cursor.
    ASSERT_EQ(m->set_cooperative_level(CooperativeLevel::exclusive_foreground), ir::ok);
    EXPECT_FALSE(src->relative_mouse());
    ASSERT_EQ(m->acquire(), ir::ok);
    EXPECT_TRUE(src->relative_mouse());
    m->unacquire();
    EXPECT_FALSE(src->relative_mouse());
    ASSERT_EQ(m->acquire(), ir::ok);
    input().lose_devices();
    MouseState ms;
    EXPECT_EQ(m->get_state(ms), ir::input_lost);
    EXPECT_FALSE(src->relative_mouse()) << "a lost mouse gives the cursor back";
    ASSERT_EQ(m->acquire(), ir::ok);
    m.reset();
    EXPECT_FALSE(src->relative_mouse()) << "releasing an acquired mouse gives the cursor back";
}

TEST(JoystickScale, RangeAndDeadZone) {
    struct Case {
        int32_t raw, min, max, dz, want;
    };
    // The dead zone is in ten-thousandths of the way from the centre to the end, and what lies
    // beyond it is stretched over the full half range. With 5000 the zone ends at about 16383, so
    // 24575 gives (24575 - 16383) / (32767 - 16383) = 0.5, or 500 of 1000. The negative side is
    // one step longer, so its halfway point is -24576. At 10000 even a full push gives the centre.
    const Case cases[] = {
        {0, -1000, 1000, 5000, 0},         {32767, -1000, 1000, 5000, 1000}, {-32768, -1000, 1000, 5000, -1000},
        {16383, -1000, 1000, 5000, 0},                                      // just inside the dead zone
        {-16383, -1000, 1000, 5000, 0},    {24575, -1000, 1000, 5000, 500}, // halfway beyond it
        {-24576, -1000, 1000, 5000, -500}, {16384, -1000, 1000, 0, 500},     {32767, 0, 65535, 0, 65535},
        {-32768, 0, 65535, 0, 0},          {100, -1000, 1000, 10000, 0},     {32767, -1000, 1000, 10000, 0}, // all dead
    };
    for (const Case& c : cases)
        EXPECT_EQ(JoystickDevice::scale(c.raw, c.min, c.max, c.dz), c.want)
            << "raw " << c.raw << " range " << c.min << ".." << c.max << " dz " << c.dz;
}

TEST_F(InputDevices, JoystickPollsSnapshotsWithRangeAndDeadZone) {
    src->attach_joystick("Pad one", "Pad product");
    src->attach_joystick("Pad two", "Pad product");
    auto j = joystick(1);
    EXPECT_EQ(j->info().instance_name, "Pad two");
    EXPECT_TRUE(src->joystick_open(1));
    EXPECT_FALSE(src->joystick_open(0));
    // A range has to run upwards and a dead zone may not pass 10000. The setters refuse such
    // values with an error and do not adjust them.
    EXPECT_EQ(j->set_range(JoystickAxis::x, 1000, -1000), ir::invalid_params);
    EXPECT_EQ(j->set_deadzone(JoystickAxis::y, 10001), ir::invalid_params);
    for (JoystickAxis a : {JoystickAxis::x, JoystickAxis::y}) {
        ASSERT_EQ(j->set_range(a, -1000, 1000), ir::ok);
        ASSERT_EQ(j->set_deadzone(a, 5000), ir::ok);
    }
    src->set_joystick_axes(1, 40000, -8000); // x clamps to full right; y inside the dead zone
    src->set_joystick_button(1, 31, true);
    JoystickState st;
    // get_state gives the snapshot of the last poll, so the axes and the button set above do not
    // show until poll is called.
    ASSERT_EQ(j->get_state(st), ir::ok);
    EXPECT_EQ(st.x, 32768) << "before the first poll: the centre of the default range";
    ASSERT_EQ(j->poll(), ir::ok);
    ASSERT_EQ(j->get_state(st), ir::ok);
    EXPECT_EQ(st.x, 1000);
    EXPECT_EQ(st.y, 0);
    EXPECT_EQ(st.buttons[31], 0x80);
    EXPECT_EQ(st.buttons[0], 0);

    // Pulled out: the poll fails, and so does acquiring it again.
    src->detach_joystick(1);
    // For a joystick the loss comes out at the poll, which also ends the acquisition.
    EXPECT_EQ(j->poll(), ir::input_lost);
    EXPECT_FALSE(j->acquired());
    EXPECT_NE(j->acquire(), ir::ok);
    std::vector<JoystickInfo> list;
    ASSERT_EQ(ctx->enumerate_joysticks(list), ir::ok);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].instance_name, "Pad one");

    j.reset();
    EXPECT_FALSE(src->joystick_open(1)) << "a released joystick is closed";
}

TEST_F(InputDevices, UnknownJoystickCannotBeCreated) {
    JoystickInfo ghost;
    // This test attaches no joystick, so no id can be known to the context.
    ghost.id = 3;
    std::shared_ptr<JoystickDevice> j;
    EXPECT_EQ(ctx->create_joystick(ghost, j), ir::invalid_params);
    EXPECT_EQ(j, nullptr);
}

TEST_F(InputDevices, ResetGivesAFreshSourceAndKeepsOldDevicesSafe) {
    auto k = keyboard();
    src->set_key(key::escape, true);
    // The reset has to drop this failure too, because keyboard() below expects its acquire to
    // succeed.
    input().fail(InputOp::acquire, ir::generic, 5);
    input().reset(Backend::headless);
    HeadlessInput* fresh = input().headless();
    ASSERT_NE(fresh, nullptr);
    KeyboardState st;
    EXPECT_EQ(k->get_state(st), ir::ok) << "the old device still reads its own source";
    EXPECT_EQ(st[key::escape], 0x80);
    // keyboard() makes its device from ctx, so ctx has to be replaced before k2 can read the fresh
    // source. The older k keeps working beside it.
    ASSERT_EQ(input().create_context(ctx), ir::ok);
    auto k2 = keyboard();
    ASSERT_EQ(k2->get_state(st), ir::ok);
    EXPECT_EQ(st[key::escape], 0) << "injections and state are gone";
}

} // namespace
