// The frame's console commands.
#include <cstring>

#include "apx_fixture.h"
#include "engine/snd/snd_manager.h"
#include "engine/snd/snd_soundeffect.h"
#include "engine/vga/vga_manager.h"

namespace {

// Starts the toolbox before each test, because the commands belong to the console it makes, and
// sends the log to a file so that a test can look for a command's message with logtext().
class FrameCommands : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        ASSERT_EQ(start(), apx_ok);
        logtofile();
    }
    // Gives back what execute returns: the tests expect 0 from the mouse, fps and full-screen
    // commands and 1 from the sound commands.
    int run(const char* line) { return app->getconsole()->execute(line); }
};

// A short mono 16-bit WAVE file.
void writewave(const std::string& path) {
    const int samples = 64;
    std::string d;
    // The helpers append the value's bytes as they lie in memory, which on a little-endian host is
    // the order a WAVE file needs.
    auto u32 = [&d](uint32_t v) { d.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&d](uint16_t v) { d.append(reinterpret_cast<const char*>(&v), 2); };
    d += "RIFF";
    // The RIFF size leaves out its own 8-byte header: 36 bytes of headers after it plus 64 * 2 =
    // 128 bytes of samples make 164, in a file of 172.
    u32(36 + samples * 2);
    d += "WAVEfmt ";
    u32(16);
    // Format 1 is PCM and the second 1 is the channel count. The byte rate below follows from the
    // rest: 22050 samples * 2 bytes = 44100.
    u16(1);
    u16(1);
    u32(22050);
    u32(44100);
    u16(2);
    u16(16);
    d += "data";
    u32(samples * 2);
    d.append(size_t(samples * 2), '\0');
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and can be loaded as soon as the function returns.
    std::ofstream(path, std::ios::binary) << d;
}

TEST_F(FrameCommands, MouseCommandsSetTheCursorFlag) {
    struct Case {
        const char* line;
        bool shown;
        const char* text;
    };
    // The last two lines show that case does not matter in a command's name and that a further
    // word after it does not stop the command.
    const Case cases[] = {{"showmouse", true, "Windows mouse cursor now shown."},
                          {"hidemouse", false, "Windows mouse cursor now hidden."},
                          {"SHOWMOUSE", true, "Windows mouse cursor now shown."},
                          {"HideMouse now", false, "Windows mouse cursor now hidden."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run(c.line), 0);
        EXPECT_EQ(app->getshowcursor(), c.shown);
        EXPECT_NE(logtext().rfind(c.text), std::string::npos);
    }
}

TEST_F(FrameCommands, TogglefpsFlipsTheFlagAndSaysSo) {
    EXPECT_FALSE(app->getshowfps());
    EXPECT_EQ(run("togglefps"), 0);
    EXPECT_TRUE(app->getshowfps());
    EXPECT_NE(logtext().find("FPS counter now shown."), std::string::npos);
    EXPECT_EQ(run("togglefps"), 0);
    EXPECT_FALSE(app->getshowfps());
    EXPECT_NE(logtext().find("FPS counter now hidden."), std::string::npos);
}

TEST_F(FrameCommands, PlaysndPlaysOnlyAnEffectOfTheList) {
    writewave(dir + "/beep.wav");
    // The only sound loaded by the test, which makes it number 0 for playsnd below.
    snd_soundeffect* beep = app->getsndmanager()->loadsoundfile("beep.wav", nullptr, 1, 0);
    ASSERT_NE(beep, nullptr);
    EXPECT_EQ(run("playsnd 99"), 1) << "a number outside the list plays nothing";
    EXPECT_EQ(run("playsnd -1"), 1);
    // Checked before the valid number is played, so that the flag seen afterwards can only come
    // from "playsnd 0".
    EXPECT_FALSE(beep->playedthisframe());
    EXPECT_EQ(run("playsnd 0"), 1);
    EXPECT_TRUE(beep->playedthisframe());
    EXPECT_EQ(run("sndstat"), 1);
    EXPECT_TRUE(app->isrunning());

    // Run without their console, the sound commands refuse.
    for (const auto& cmd : app->getconsole()->getcommands()) {
        if (!cmd->matches("playsnd") && !cmd->matches("sndstat")) continue;
        // The copy carries the name only and is not tied to a console, so the handler has nothing
        // to work through and answers -1 where the same command gave 1 above.
        cns_command copy;
        copy.name = cmd->name;
        EXPECT_EQ(cmd->handler(&copy), -1) << cmd->name.c_str();
    }
}

TEST_F(FrameCommands, TogglefullscreenSwitchesTheDisplayAndBack) {
    vga_manager* vga = app->getvgamanager();
    ASSERT_FALSE(vga->isfullscreen());
    EXPECT_EQ(run("togglefullscreen"), 0);
    EXPECT_TRUE(vga->isfullscreen());
    EXPECT_TRUE(plat::video().window().fullscreen());
    EXPECT_EQ(run("togglefullscreen"), 0);
    EXPECT_FALSE(vga->isfullscreen());
    // Returning to the window must also bring back the 800 pixel wide screen rectangle, not just
    // clear the flag.
    EXPECT_EQ(vga->getscreenrect().right, 800);
}

} // namespace
