#ifdef MT_INPUT_SDL
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "engine/kjm/kjm_fixture.h"
#include "engine/kjm/kjm_keynames.h"
#include "platform/input/key_codes.h"
#include "platform/input/sdl_keymap.h"

namespace {

// Every key SDL can report lands on a code the player can see named, and no two keys share a
// code unless they are the same key.
TEST(KjmSdlKeys, MappedKeysHaveNamesAndDistinctCodes) {
    std::set<int> seen;
    const std::set<int> unnamed = {plat::key::iso_extra, plat::key::ro, plat::key::pause};
    const std::set<int> aliases = {SDL_SCANCODE_NONUSHASH, SDL_SCANCODE_SYSREQ};
    int mapped = 0;
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        const int code = plat::key_from_sdl_scancode(sc);
        if (!code) continue;
        ++mapped;
        const char* what = SDL_GetScancodeName(SDL_Scancode(sc));
        if (!unnamed.count(code)) {
            EXPECT_STRNE(kjm_getkeyname(code), "**UNKNOWN**") << what;
        }
        if (!aliases.count(sc)) {
            EXPECT_TRUE(seen.insert(code).second) << what;
        }
    }
    EXPECT_GE(mapped, 104) << "a full-size keyboard";
    // Every key of the default control set can be pressed.
    for (const char* name : {"Up Arrow", "Left Arrow", "Right Arrow", "Down Arrow", "Right Control", "Numeric Pad 0",
                             "Right Shift", "Escape (ESC)", "Enter"})
        EXPECT_TRUE(seen.count(kjm_getkeybyname(name))) << name;
}

class KjmSdl : public KjmTest {
protected:
    void SetUp() override {
        KjmTest::SetUp();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        plat::input().reset(plat::Backend::sdl);
    }
    static void push_key(SDL_Scancode sc, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = sc;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
};

// A frame notices one new key, with the shift keys as they were at its press.
TEST_F(KjmSdl, SyntheticKeyEventReachesTheManagerAsItsCode) {
    open(false);
    ASSERT_NE(kjm->getdirectinput(), nullptr) << logtext();
    push_key(SDL_SCANCODE_LSHIFT, true);
    push_key(SDL_SCANCODE_SEMICOLON, true);
    kjm->refreshkeys();
    EXPECT_TRUE(kjm->isshiftdown());
    EXPECT_EQ(kjm->getkeystate(39), 0) << "the second press waits for the next frame";
    kjm->refreshkeys();
    EXPECT_EQ(kjm->getkeystate(39), 0x80);
    EXPECT_EQ(kjm->getlastnewkey(), 39);
    EXPECT_TRUE(kjm->isshiftdown());
    EXPECT_EQ(kjm->getcharfromkey(kjm->getlastnewkey(), kjm->isshiftdown()), ':');
    push_key(SDL_SCANCODE_SEMICOLON, false);
    push_key(SDL_SCANCODE_LSHIFT, false);
    kjm->refreshkeys();
    EXPECT_EQ(kjm->getkeystate(39), 0);
    EXPECT_FALSE(kjm->isshiftdown());
}

} // namespace
#endif
