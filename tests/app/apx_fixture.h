#pragma once
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/apx_application.h"
#include "engine/cns/cns_console.h"
#include "engine/fsm/fsm_state.h"
#include "engine/fsm/fsm_statemachine.h"
#include "engine/uti/uti_log.h"
#include "platform/core/clock.h"
#include "platform/core/message_box.h"
#include "platform/core/message_queue.h"
#include "platform/core/process.h"
#include "platform/core/settings.h"
#include "platform/input/input_system.h"
#include "platform/video/video_system.h"

// A state that counts what the frame calls, and runs a step of the test's in its process.
class recordingstate : public fsm_state {
public:
    int processes = 0, renders = 0, inits = 0, uninits = 0, musics = 0;
    std::function<void()> onprocess;

    void fadeout(float) override {}
    void fadein(float) override {}
    void init() override { ++inits; }
    void uninit() override { ++uninits; }
    int process() override {
        ++processes;
        if (onprocess) onprocess();
        return 0;
    }
    int render() override {
        ++renders;
        return 0;
    }
    void musicfinished() override { ++musics; }
};

// An application whose three operations are the test's: it counts them, sets the menus'
// display mode, and init goes to the first state (when one is given).
class testapp : public apx_application {
public:
    int preinitresult = 0, initresult = 0;
    int preinits = 0, inits = 0, uninits = 0;
    int displayflags = 0;
    bool initthrows = false;
    fsm_state* first = nullptr;
    std::function<void()> oninit;

    int preinit(const char*) override {
        ++preinits;
        apx_setproductkey("Marbletide");
        setdisplay(800, 600, 16, displayflags);
        settitle("Marbletide");
        setclassname("Marbletide");
        return preinitresult;
    }
    int init() override {
        ++inits;
        if (initthrows) throw 7;
        if (first && getstatemachine()) getstatemachine()->gotostate(first);
        if (oninit) oninit();
        return initresult;
    }
    int uninit() override {
        ++uninits;
        return 0;
    }
};

// The frame on the headless platform: a clock that moves only when told, an empty message
// queue, a scratch folder that is the working directory and "C:\", settings in memory, error
// boxes recorded instead of shown, and network managers on the in-process hub.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::set_backend(plat::Backend::headless);
        plat::video().reset(plat::Backend::headless);
        plat::input().reset(plat::Backend::headless);
        plat::main_queue().clear();
        plat::set_clock(&clock);
        const char* tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/mt-frame-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        old = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        setenv("MARBLETIDE_DRIVE_C", dir.c_str(), 1);
        setenv("MARBLETIDE_NET", "hub", 1);
        plat::set_settings(&settings);
        plat::set_message_box_hook([this](const char* title, const char* text, plat::MessageKind) {
            boxes.push_back(text);
            EXPECT_STREQ(title, "Kite Foundry Opal Toolbox");
        });
        uti_setloghook(nullptr);
        uti_logfreebuffer();
        uti_setfilelogging(false);
    }
    void TearDown() override {
        app.reset();
        uti_setfilelogging(false);
        uti_setloghook(nullptr);
        uti_logfreebuffer();
        plat::set_message_box_hook(nullptr);
        plat::set_settings(nullptr);
        plat::set_clock(nullptr);
        plat::main_queue().clear();
        plat::input().reset(plat::Backend::headless);
        plat::video().reset(plat::Backend::headless);
        unsetenv("MARBLETIDE_NET");
        unsetenv("MARBLETIDE_DRIVE_C");
        std::filesystem::current_path(old);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // preinit, the window and the toolbox, as the entry sequence runs them; the toolbox's result.
    int start() {
        if (!app) app = std::make_unique<testapp>();
        app->preinit("");
        plat::Window* w = nullptr;
        EXPECT_EQ(app->initwindow(nullptr, 1, w), 0);
        return app->inittoolbox(w, nullptr);
    }
    // Every line logged from now on also goes to "C:\OPAL.LOG".
    void logtofile() { uti_setfilelogging(true); }
    std::string logtext() const { return readfile(dir + "/OPAL.LOG"); }
    static std::string readfile(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    // The ids waiting in the queue, oldest first, as letters: T timer, S size, Q quit, A activate,
    // M move, C close; the queue is left as it was.
    static std::string queued() {
        std::vector<plat::Message> all;
        plat::Message m;
        while (plat::main_queue().peek(m, true)) all.push_back(m);
        std::string out;
        for (const plat::Message& x : all) {
            plat::main_queue().post(x.id, x.wparam, x.lparam);
            switch (x.id) {
            case plat::msg_timer: out += 'T'; break;
            case plat::msg_size: out += 'S'; break;
            case plat::msg_quit: out += 'Q'; break;
            case plat::msg_activate: out += 'A'; break;
            case plat::msg_move: out += 'M'; break;
            case plat::msg_close: out += 'C'; break;
            default: out += '?'; break;
            }
        }
        return out;
    }

    plat::FakeClock clock{1000};
    plat::Settings settings;
    std::vector<std::string> boxes;
    std::string dir;
    std::filesystem::path old;
    std::unique_ptr<testapp> app;
};
