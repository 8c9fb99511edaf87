// Start and stop of the managers: their order, the log, and what each failure does.
#include <stdexcept>

#include "apx_fixture.h"
#include "engine/cns/cns_console.h"
#include "engine/d3d/d3d_manager.h"
#include "engine/kjm/kjm_manager.h"
#include "engine/net/net_manager.h"
#include "engine/snd/snd_manager.h"
#include "engine/spr/spr_manager.h"
#include "engine/tim/tim_manager.h"
#include "engine/vga/vga_manager.h"

namespace {

// The expected texts are compared whole with what the message box receives, so spacing and the
// closing comma count as well.
const char* const displaytext = "There was an error initializing the display driver.  Ensure your display settings and "
                                "DirectDraw drivers are OK, then try again,";
const char* const d3dtext = "There was an error initializing your 3D card via the Direct3D drivers.  Ensure your "
                            "Direct3D settings are correct, and try again.";
const char* const gametext = "There was an error initializing the game.  Ensure your display settings and DirectDraw "
                             "drivers are OK, then try again,";

// The real makers, each first noting its name and throwing when it is the one to fail.
class Toolbox : public FrameTest {
protected:
    // The application is made here, ahead of start(), because the makers must be replaced before
    // the toolbox uses them.
    void SetUp() override {
        FrameTest::SetUp();
        app = std::make_unique<testapp>();
        apx_factories real = apx_factories::defaults();
        apx_factories f = real;
        // The wrappers outlive this function, so they hold their own copy of the real makers; a
        // reference to the local would dangle by the time start() runs.
        f.vga = [this, real](int w, int h, int d, int flags, plat::Window* win) {
            made("vga");
            // Reached only if made() did not throw, so the flags keep their old value when the
            // display is the maker that fails.
            vgaflags = flags;
            return real.vga(w, h, d, flags, win);
        };
        f.d3d = [this, real] {
            made("d3d");
            return real.d3d();
        };
        f.spr = [this, real](vga_manager* v, d3d_manager* d, const uti_string& font, int flags) {
            made("spr");
            EXPECT_STREQ(font.c_str(), "system.fnt");
            return real.spr(v, d, font, flags);
        };
        f.net = [this, real] {
            made("net");
            return real.net();
        };
        f.kjm = [this, real](vga_manager* v, plat::Window* w, void* i) {
            made("kjm");
            return real.kjm(v, w, i);
        };
        f.cns = [this, real](spr_manager* s, kjm_manager* k) {
            made("cns");
            return real.cns(s, k);
        };
        f.tim = [this, real](plat::MessageQueue* q, float target) {
            made("tim");
            // The target is the length of a frame in milliseconds at 70 frames a second, about
            // 14.29.
            EXPECT_FLOAT_EQ(target, 1000.0f / 70.0f);
            return real.tim(q, target);
        };
        f.fsm = [this, real] {
            made("fsm");
            return real.fsm();
        };
        f.gui = [this, real](spr_manager* s, kjm_manager* k, cns_console* c, fsm_statemachine* m,
                             const apx_framefunction& frame) {
            made("gui");
            EXPECT_TRUE(frame) << "the GUI is handed the frame for its nested loops";
            return real.gui(s, k, c, m, frame);
        };
        f.snd = [this, real](plat::Window* w) {
            made("snd");
            return real.snd(w);
        };
        app->setfactories(f);
    }
    // The name is noted before the throw, so a failing maker is the last entry in order; the
    // failure test relies on that to show that nothing was made after it.
    void made(const std::string& name) {
        order.push_back(name);
        if (name == failing) throw std::runtime_error(name + " cannot be made");
    }
    // The state machine is left out on purpose, as it survives the stopping of the toolbox.
    void expectnomanagers() {
        EXPECT_EQ(app->getvgamanager(), nullptr);
        EXPECT_EQ(app->getd3dmanager(), nullptr);
        EXPECT_EQ(app->getsprmanager(), nullptr);
        EXPECT_EQ(app->getnetmanager(), nullptr);
        EXPECT_EQ(app->getkjmmanager(), nullptr);
        EXPECT_EQ(app->getconsole(), nullptr);
        EXPECT_EQ(app->gettimmanager(), nullptr);
        EXPECT_EQ(app->getguimanager(), nullptr);
        EXPECT_EQ(app->getsndmanager(), nullptr);
    }

    std::vector<std::string> order;
    std::string failing;
    // The -1 stands for a display maker that has not run yet.
    int vgaflags = -1;
};

// Copies the names in the console's own order, which the test of the last six commands depends on.
std::vector<std::string> commandnames(cns_console* c) {
    std::vector<std::string> out;
    for (const auto& cmd : c->getcommands()) out.push_back(cmd->name.c_str());
    return out;
}

TEST_F(Toolbox, MakesTheManagersInOrderAndLogsEachStep) {
    logtofile();
    std::vector<std::string> told;
    // The listener is called once the managers are made and again before they are taken down, so
    // the console must exist both times.
    app->settoolboxlistener([&](apx_application& a, bool started) {
        told.push_back(started ? "started" : "stopping");
        EXPECT_NE(a.getconsole(), nullptr) << "the listener sees every manager";
    });
    ASSERT_EQ(start(), apx_ok);
    // There is no "d3d" here because the test chose no 3D device; the log line about d3d not being
    // used below goes with it.
    EXPECT_EQ(order, (std::vector<std::string>{"vga", "spr", "net", "kjm", "cns", "tim", "fsm", "gui", "snd"}));
    EXPECT_EQ(vgaflags, VGA_3DBUFFERS) << "a window, with 3D buffers";
    EXPECT_TRUE(app->istoolboxinitialised());
    EXPECT_NE(app->getguimanager(), nullptr) << "the window system is made";
    EXPECT_EQ(told, (std::vector<std::string>{"started"}));

    const std::string log = logtext();
    // Each search starts where the previous line was found, so a line that appears too early
    // counts as missing. After a miss the position stays, and the remaining lines are still
    // checked.
    size_t at = 0;
    for (const char* line :
         {"\ninittoolbox:  newing vga...", "\ninittoolbox:  d3d not being used...", "\ninittoolbox:  newing spr...",
          "\ninittoolbox:  CoInitilize...", "\ninittoolbox:  newing net...", "\ninittoolbox:  newing kjm...",
          "\ninittoolbox:  newing cns...", "\ninittoolbox:  newing tim..."}) {
        size_t found = log.find(line, at);
        EXPECT_NE(found, std::string::npos) << "missing or out of order: " << line;
        if (found != std::string::npos) at = found;
    }

    // The frame's commands come after the console's own.
    std::vector<std::string> names = commandnames(app->getconsole());
    // Stops the test before end() - 6, which would reach outside a shorter list.
    ASSERT_GE(names.size(), 6u);
    EXPECT_EQ(
        std::vector<std::string>(names.end() - 6, names.end()),
        (std::vector<std::string>{"showmouse", "hidemouse", "sndstat", "playsnd", "togglefullscreen", "togglefps"}));

    // Kept from before the stop, to show that the same machine remains and not a new one in its
    // place.
    fsm_statemachine* machine = app->getstatemachine();
    EXPECT_EQ(app->uninittoolbox(), 0);
    expectnomanagers();
    EXPECT_FALSE(app->istoolboxinitialised());
    EXPECT_EQ(app->getstatemachine(), machine) << "the state machine stays";
    EXPECT_EQ(told, (std::vector<std::string>{"started", "stopping"}));
    std::string buffer;
    EXPECT_FALSE(uti_getlogbuffer(buffer)) << "the pre-console buffer is freed";
}

TEST_F(Toolbox, ASwitchToAWindowClearsFullScreenAndA3DDeviceIsMadeAfterTheDisplay) {
    logtofile();
    app->displayflags = apx_fullscreen;
    // The switch is found inside a longer word and overrides the full-screen flag set just above,
    // so only the 3D buffers flag reaches the display maker.
    app->setcommandline("x/windowx");
    // Choosing a device is what brings the d3d maker into the start, right after the display and
    // before the sprites that are handed both.
    app->setd3dguid(plat::device3d_hal_guid);
    ASSERT_EQ(start(), apx_ok);
    EXPECT_EQ(order, (std::vector<std::string>{"vga", "d3d", "spr", "net", "kjm", "cns", "tim", "fsm", "gui", "snd"}));
    EXPECT_EQ(vgaflags, VGA_3DBUFFERS);
    ASSERT_NE(app->getd3dmanager(), nullptr);
    EXPECT_TRUE(app->getd3dmanager()->isinitialised());
    EXPECT_NE(logtext().find("\ninittoolbox:  newing d3d..."), std::string::npos);
    EXPECT_EQ(logtext().find("d3d not being used"), std::string::npos);
}

TEST_F(Toolbox, EachFailureHasItsBoxAndItsEnd) {
    struct Case {
        const char* failing;
        int result;
        const char* box;
    };
    // Only d3d lets the start succeed after its box. A failing display has a result and a text of
    // its own, and the other makers share one pair.
    const Case cases[] = {
        {"vga", apx_nodisplay, displaytext}, {"d3d", apx_ok, d3dtext},      {"spr", apx_nogame, gametext},
        {"net", apx_nogame, gametext},       {"kjm", apx_nogame, gametext}, {"cns", apx_nogame, gametext},
        {"tim", apx_nogame, gametext},       {"fsm", apx_nogame, gametext}, {"gui", apx_nogame, gametext},
        {"snd", apx_nogame, gametext},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        failing = c.failing;
        order.clear();
        boxes.clear();
        // Clears what the round before left, which after the d3d case is a complete running
        // toolbox. In the first round nothing has been started yet and the call must cope with
        // that.
        app->uninittoolbox();
        // Without a device the d3d maker would not be called and its case could not fail.
        app->setd3dguid(plat::device3d_hal_guid);
        // A fresh log for the round, so that the box text found below cannot come from an earlier
        // case with the same text.
        std::remove((dir + "/OPAL.LOG").c_str());
        logtofile();
        EXPECT_EQ(start(), c.result);
        // Comparing the whole list also shows that one failure brings up just one box.
        EXPECT_EQ(boxes, (std::vector<std::string>{c.box}));
        EXPECT_NE(logtext().find(std::string("\napx_application::messagebox(): ") + c.box), std::string::npos);
        if (c.result == apx_ok) {
            // The program goes on without 3D.
            EXPECT_EQ(app->getd3dmanager(), nullptr);
            EXPECT_NE(app->getsndmanager(), nullptr);
            EXPECT_TRUE(app->istoolboxinitialised());
        } else {
            expectnomanagers();
            EXPECT_FALSE(app->istoolboxinitialised());
            // The first maker to throw ends the start, so its name must be the last one noted.
            EXPECT_EQ(order.back(), c.failing) << "nothing is made after the failure";
        }
    }
}

TEST_F(Toolbox, ASecondStartOnlyRenewsTheWindowTheCursorAndTheBuffer) {
    ASSERT_EQ(start(), apx_ok);
    vga_manager* vga = app->getvgamanager();
    cns_console* cns = app->getconsole();
    // Set to the opposite of what the second start should leave, so that the false below shows a
    // real reset.
    app->setshowcursor(true);
    order.clear();
    EXPECT_EQ(app->inittoolbox(app->getwindow(), nullptr), apx_ok);
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(app->getvgamanager(), vga);
    EXPECT_EQ(app->getconsole(), cns);
    EXPECT_FALSE(app->getshowcursor());
    std::string buffer;
    // True with an empty text means that a buffer exists again; after a stop the same call returns
    // false.
    EXPECT_TRUE(uti_getlogbuffer(buffer));
    EXPECT_EQ(buffer, "") << "a fresh, empty pre-console buffer";
}

TEST_F(Toolbox, AnUnexpectedExceptionWritesTheCrashLog) {
    app->settoolboxlistener([](apx_application&, bool started) {
        // Thrown when every manager has been made, so it is no maker's failure and ends in the
        // general result instead of one of the game or display errors.
        if (started) throw std::logic_error("unexpected");
    });
    EXPECT_EQ(start(), apx_unexpected);
    EXPECT_EQ(boxes, (std::vector<std::string>{"apx_application::initOpal(): caught unhandled exception, error log "
                                               "generated at C:\\opalinit.log."}));
    // The box names a path on drive C, while the file itself is read back from the test's
    // directory.
    const std::string crash = readfile(dir + "/OPALINIT.LOG");
    // Searching backwards from position 0 can match only at the very start, so the crash log must
    // begin with the first step of the start.
    EXPECT_EQ(crash.rfind("\ninittoolbox:  newing vga...", 0), 0u) << crash.substr(0, 80);
    EXPECT_NE(crash.find("\ninittoolbox:  newing cns..."), std::string::npos);
}

} // namespace
