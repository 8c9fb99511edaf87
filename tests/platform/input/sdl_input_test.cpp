/*
 * Built only when MT_INPUT_SDL is defined, these tests push events into SDL's queue, or move a
 * virtual joystick, and read the result through the same devices the game uses. Several of them
 * queue a whole burst before the first read, because a read does not simply apply everything that
 * waits: it stops so that a press and its release are not merged into nothing. The number and
 * order of reads therefore matter as much as the events, and a test has to read until its burst is
 * used up.
 */
#ifdef MT_INPUT_SDL
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/input/input_context.h"
#include "platform/input/input_system.h"
#include "platform/input/key_codes.h"
#include "platform/input/sdl_input.h"
#include "platform/input/sdl_keymap.h"

namespace {

using namespace plat;

// The SDL source under SDL's dummy video driver, fed with pushed events.
class SdlInputTest : public ::testing::Test {
protected:
    // The driver name has to be set before the source starts, because SDL looks at it when video
    // is initialised. The dummy driver needs no display. A null headless() then confirms that the
    // SDL source is the one in use.
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        input().reset(Backend::sdl);
        ASSERT_EQ(input().create_context(ctx), ir::ok) << SDL_GetError();
        ASSERT_EQ(input().headless(), nullptr);
        ASSERT_EQ(ctx->create_keyboard(kb), ir::ok);
        ASSERT_EQ(kb->set_data_format(DeviceKind::keyboard), ir::ok);
        ASSERT_EQ(kb->acquire(), ir::ok);
        ASSERT_EQ(ctx->create_mouse(mouse), ir::ok);
        ASSERT_EQ(mouse->set_data_format(DeviceKind::mouse), ir::ok);
        ASSERT_EQ(mouse->acquire(), ir::ok);
    }
    // The devices and the context go first, so that none of them still uses the SDL source when
    // the reset replaces it with the headless one.
    void TearDown() override {
        kb.reset();
        mouse.reset();
        ctx.reset();
        input().reset(Backend::headless);
    }

    // The event only waits in SDL's queue until a later read takes it. SDL_PushEvent gives 1 when
    // the event was added, 0 when a filter dropped it and a negative number on error, so the check
    // is for exactly 1.
    static void push_key(SDL_Scancode sc, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = sc;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // Each call is a read and may move on through the queued events, so a test that looks at
    // several keys of one moment has to keep the result.
    KeyboardState keys() {
        KeyboardState st{};
        EXPECT_EQ(kb->get_state(st), ir::ok);
        return st;
    }

    std::shared_ptr<InputContext> ctx;
    std::shared_ptr<KeyboardDevice> kb;
    std::shared_ptr<MouseDevice> mouse;
};

TEST_F(SdlInputTest, KeyEventsGiveTheirKeyCodes) {
    struct Case {
        SDL_Scancode sc;
        uint8_t code;
    };
    // The codes are written as numbers and not as key constants, so a wrong constant would not go
    // unnoticed. Keys with the same meaning stay apart: return is 28, keypad enter 156.
    const Case cases[] = {
        {SDL_SCANCODE_A, 30},         {SDL_SCANCODE_ESCAPE, 1},      {SDL_SCANCODE_RETURN, 28},
        {SDL_SCANCODE_KP_ENTER, 156}, {SDL_SCANCODE_RCTRL, 157},     {SDL_SCANCODE_LEFT, 203},
        {SDL_SCANCODE_KP_0, 82},      {SDL_SCANCODE_RSHIFT, 54},     {SDL_SCANCODE_F12, 88},
        {SDL_SCANCODE_PAUSE, 197},    {SDL_SCANCODE_KP_DIVIDE, 181}, {SDL_SCANCODE_APPLICATION, 221},
    };
    for (const Case& c : cases) {
        push_key(c.sc, true);
        KeyboardState st = keys();
        EXPECT_EQ(st[c.code], 0x80) << SDL_GetScancodeName(c.sc);
        // Exactly one entry may be set. This catches a press that marks a second key, and a key
        // left down by the case before.
        int down = 0;
        for (uint8_t b : st) down += b != 0;
        EXPECT_EQ(down, 1) << SDL_GetScancodeName(c.sc);
        push_key(c.sc, false);
        EXPECT_EQ(keys()[c.code], 0) << SDL_GetScancodeName(c.sc);
    }
}

// Events that come between two reads (a quick tap, typed text, keys pressed together) are read
// in order, each new press in a read of its own with the keys held then, so none is lost.
TEST_F(SdlInputTest, EventsOfOneFrameApplyInOrderWithoutLosingAPress) {
    struct Case {
        const char* what;
        std::vector<std::pair<SDL_Scancode, bool>> events;
        std::vector<std::string> reads; // the keys of a, s, d and (^) left shift held at each read
    };
    const SDL_Scancode a = SDL_SCANCODE_A, s = SDL_SCANCODE_S, d = SDL_SCANCODE_D, shift = SDL_SCANCODE_LSHIFT;
    // The rows run on without a reset, so each begins with the keys the one before left down.
    // "keys pressed together" ends with a, s and d held, which is why the repeat of a reads "asd"
    // and the next row lets all three go. Rows must not be moved or removed alone.
    const Case cases[] = {
        {"a tap", {{a, true}, {a, false}}, {"a", ""}},
        {"typed text", {{a, true}, {a, false}, {s, true}, {s, false}, {a, true}, {a, false}}, {"a", "s", "a", ""}},
        {"the same key twice", {{a, true}, {a, false}, {a, true}, {a, false}}, {"a", "", "a", ""}},
        // The order a capital letter is typed in by a tool that sends it as one chord.
        {"a shifted letter", {{shift, true}, {a, true}, {shift, false}, {a, false}}, {"^", "a^", ""}},
        {"keys pressed together", {{a, true}, {s, true}, {d, true}}, {"a", "as", "asd"}},
        {"a repeat", {{a, true}}, {"asd"}},
        {"keys let go together", {{a, false}, {s, false}, {d, false}}, {""}},
        {"a press, its repeat, a key without a code", {{s, true}, {s, true}, {SDL_SCANCODE_UNKNOWN, true}}, {"s"}},
        {"a release and another key's press", {{s, false}, {a, true}}, {"a"}},
        {"a last release", {{a, false}}, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [sc, down] : c.events) push_key(sc, down);
        // In "typed text" the release of a and the press of s share a read, giving "a" then "s".
        // The same key twice needs an empty read between, or the two presses would look like one
        // long one. In "a shifted letter" the releases hold no new press, so both fall into the
        // last read.
        for (const std::string& want : c.reads) {
            const KeyboardState st = keys();
            std::string held;
            // Names are added in the order of this list, not in the order of the presses, so shift
            // followed by a gives "a^".
            for (const auto& [code, name] :
                 {std::pair{key::a, 'a'}, {key::s, 's'}, {key::d, 'd'}, {key::left_shift, '^'}})
                if (st[code] == 0x80) held += name;
            // Counting every entry shows up keys outside the four named ones, such as one set by
            // the unknown scancode.
            int down = 0;
            for (uint8_t b : st) down += b != 0;
            EXPECT_EQ(held, want);
            EXPECT_EQ(down, int(held.size())) << "keys without a code change nothing";
        }
    }
}

// A click as a fast pointer or a touchpad's tap gives it, down and up before the next read, and
// a double click within one frame: each press is read as held once, at its own position.
TEST_F(SdlInputTest, ClicksWithinOneFrameAreEachReadOnce) {
    for (const uint8_t sdlbutton : {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE}) {
        // The index can be -1 for a button without a place, which this cast would turn into a huge
        // number. The three buttons used here all have one.
        const size_t index = size_t(SdlInput::mouse_button_index(sdlbutton));
        SCOPED_TRACE(index);
        // All four events of the two clicks, at x 10 and then at x 20, are queued before the first
        // read.
        for (const int x : {10, 20})
            for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
                SDL_Event e{};
                e.type = type;
                e.button.button = sdlbutton;
                e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
                e.button.x = x;
                e.button.y = 5;
                ASSERT_EQ(SDL_PushEvent(&e), 1);
            }
        // One entry for each read: the x of a press that should be held, or 0 for a read that
        // should find the button up.
        for (const int x : {10, 0, 20, 0}) {
            MouseState ms;
            ASSERT_EQ(mouse->get_state(ms), ir::ok);
            EXPECT_EQ(ms.buttons[index], x ? 0x80 : 0);
            int32_t cx = 0, cy = 0;
            // Asked after get_state, because that read is what moves on to the press. At the first
            // press it has to give 10, although the event at 20 is already waiting.
            ASSERT_EQ(ctx->cursor_position(cx, cy), ir::ok);
            if (x) {
                EXPECT_EQ(cx, x) << "where the press was";
            }
        }
    }
}

TEST_F(SdlInputTest, MouseEventsGiveMovementButtonsWheelAndPosition) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 120;
    e.motion.y = 45;
    e.motion.xrel = 7;
    e.motion.yrel = -3;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    e.motion.x = 125;
    e.motion.y = 40;
    e.motion.xrel = 5;
    e.motion.yrel = -5;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    // SDL_Event is a union, so bytes left from the motion event would be taken for button fields.
    // The same goes for the wheel event below.
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.state = SDL_PRESSED;
    e.button.x = 125;
    e.button.y = 40;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 2;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    // Only the changed fields are set again; the type is still that of the wheel event. The
    // flipped direction turns the sign round, so this counts as -1.
    e.wheel.y = 1;
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    ASSERT_EQ(SDL_PushEvent(&e), 1);

    MouseState ms;
    // A single press needs no splitting, so one read takes all five events. Movement adds up to 7
    // + 5 = 12 and -3 - 5 = -8, and the wheel to 2 - 1 = 1 notch. The position is the last one
    // given, not a sum.
    ASSERT_EQ(mouse->get_state(ms), ir::ok);
    EXPECT_EQ(ms.dx, 12);
    EXPECT_EQ(ms.dy, -8);
    EXPECT_EQ(ms.dz, wheel_delta);
    EXPECT_EQ(ms.buttons[0], 0);
    EXPECT_EQ(ms.buttons[1], 0x80) << "SDL's right button is button 1";
    int32_t x = 0, y = 0;
    ASSERT_EQ(ctx->cursor_position(x, y), ir::ok);
    EXPECT_EQ(x, 125);
    EXPECT_EQ(y, 40);

    e = {};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_RIGHT;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    // The totals were taken by the first read, so this one has only the release to show.
    ASSERT_EQ(mouse->get_state(ms), ir::ok);
    EXPECT_EQ(ms.dx, 0);
    EXPECT_EQ(ms.dz, 0);
    EXPECT_EQ(ms.buttons[1], 0);
}

// Typed text and then a click (a name, then OK): frame by frame, as the game reads the keyboard
// and then the mouse, the click comes no sooner than the last letter.
TEST_F(SdlInputTest, AClickAfterTypedTextComesAfterTheText) {
    push_key(SDL_SCANCODE_A, true);
    push_key(SDL_SCANCODE_A, false);
    push_key(SDL_SCANCODE_S, true);
    push_key(SDL_SCANCODE_S, false);
    for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    struct Frame {
        uint8_t key; // held, if any
        bool clicked;
    };
    for (const Frame f : {Frame{key::a, false}, Frame{key::s, true}, Frame{0, false}}) {
        const KeyboardState st = keys();
        MouseState ms;
        ASSERT_EQ(mouse->get_state(ms), ir::ok);
        EXPECT_EQ(st[key::a], f.key == key::a ? 0x80 : 0);
        EXPECT_EQ(st[key::s], f.key == key::s ? 0x80 : 0);
        EXPECT_EQ(ms.buttons[0], f.clicked ? 0x80 : 0);
    }
}

// SDL counts left, middle, right from 1, so the index is not the SDL number less one: right and
// middle change places. The second extra button has no place and gives -1, which a caller has to
// check before using it as an index.
TEST(SdlMouseButtons, MiddleComesAfterRight) {
    EXPECT_EQ(SdlInput::mouse_button_index(SDL_BUTTON_LEFT), 0);
    EXPECT_EQ(SdlInput::mouse_button_index(SDL_BUTTON_RIGHT), 1);
    EXPECT_EQ(SdlInput::mouse_button_index(SDL_BUTTON_MIDDLE), 2);
    EXPECT_EQ(SdlInput::mouse_button_index(SDL_BUTTON_X1), 3);
    EXPECT_EQ(SdlInput::mouse_button_index(SDL_BUTTON_X2), -1);
}

TEST_F(SdlInputTest, VirtualJoystickReadsWithRangeAndDeadZone) {
    // Two axes, 32 buttons and one hat. The result is a device index, which is not the instance id
    // SDL uses for an open joystick.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 32, 1);
    ASSERT_GE(index, 0) << SDL_GetError();
    std::vector<JoystickInfo> list;
    ASSERT_EQ(ctx->enumerate_joysticks(list), ir::ok);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_FALSE(list[0].product_name.empty());

    std::shared_ptr<JoystickDevice> j;
    ASSERT_EQ(ctx->create_joystick(list[0], j), ir::ok);
    ASSERT_EQ(j->set_data_format(DeviceKind::joystick), ir::ok);
    ASSERT_EQ(j->acquire(), ir::ok);
    for (JoystickAxis a : {JoystickAxis::x, JoystickAxis::y}) {
        ASSERT_EQ(j->set_range(a, -1000, 1000), ir::ok);
        ASSERT_EQ(j->set_deadzone(a, 5000), ir::ok);
    }
    // SDL finds a joystick by instance id only once it is open, so this has to come after the
    // device is made. The handle is borrowed from j and is not closed here.
    SDL_Joystick* handle = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(handle, 0, -32768), 0);
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(handle, 1, 8000), 0);
    ASSERT_EQ(SDL_JoystickSetVirtualButton(handle, 0, SDL_PRESSED), 0);
    // SDL applies the virtual values at its next joystick update, and get_state shows only what a
    // poll took in. Full left becomes -1000, while 8000 lies below the dead zone's edge at about
    // 16383.
    ASSERT_EQ(j->poll(), ir::ok);
    JoystickState st;
    ASSERT_EQ(j->get_state(st), ir::ok);
    EXPECT_EQ(st.x, -1000);
    EXPECT_EQ(st.y, 0) << "inside the dead zone";
    EXPECT_EQ(st.buttons[0], 0x80);

    // The device is released first, so that it closes the joystick while SDL still has it
    // attached.
    j.reset();
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
}

TEST(SdlKeymap, CodesOutsideTheTableAreZero) {
    // These are the first values past either end, so both bounds are tested. 0 is the answer for
    // no key.
    EXPECT_EQ(key_from_sdl_scancode(-1), 0);
    EXPECT_EQ(key_from_sdl_scancode(SDL_NUM_SCANCODES), 0);
    EXPECT_EQ(key_from_sdl_scancode(SDL_SCANCODE_UNKNOWN), 0);
    // Two scancodes may share one key code: this one gives backslash as well.
    EXPECT_EQ(key_from_sdl_scancode(SDL_SCANCODE_NONUSHASH), key::backslash);
}

} // namespace
#endif
