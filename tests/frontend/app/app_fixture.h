#pragma once
// The headless platform for the application object: a scratch folder that is the working
// directory and "C:\", a settings file of its own, error boxes and log lines recorded.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/apx_application.h"
#include "engine/uti/uti_log.h"
#include "platform/core/clock.h"
#include "platform/core/message_box.h"
#include "platform/core/message_queue.h"
#include "platform/core/process.h"
#include "platform/core/settings.h"
#include "platform/input/input_system.h"
#include "platform/video/video_system.h"

namespace app_test {

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::set_backend(plat::Backend::headless);
        plat::video().reset(plat::Backend::headless);
        plat::input().reset(plat::Backend::headless);
        plat::main_queue().clear();
        plat::set_clock(&clock);
        const char* tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/mt-appobj-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        old = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        setenv("MARBLETIDE_DRIVE_C", dir.c_str(), 1);
        setenv("MARBLETIDE_NET", "hub", 1);
        settingspath = dir + "/config/settings";
        reopensettings();
        plat::set_message_box_hook([this](const char*, const char* text, plat::MessageKind) { boxes.push_back(text); });
        uti_setloghook(nullptr);
        uti_logfreebuffer();
        // The console takes the log over once it exists; the file gets every line.
        uti_setfilelogging(true);
    }
    void TearDown() override {
        uti_setfilelogging(false);
        uti_setloghook(nullptr);
        uti_logfreebuffer();
        plat::set_message_box_hook(nullptr);
        plat::set_settings(nullptr);
        store.reset();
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

    // The store read back from its file, as the next run of the program sees it.
    void reopensettings() {
        plat::set_settings(nullptr);
        store = std::make_unique<plat::Settings>(settingspath);
        plat::set_settings(store.get());
    }
    // What was logged since the start or the last clearlog.
    std::string logtext() const { return readfile(dir + "/OPAL.LOG"); }
    void clearlog() const { std::filesystem::remove(dir + "/OPAL.LOG"); }
    std::string readsettings() const { return readfile(settingspath); }
    void writesettings(const std::string& text) const {
        std::ofstream(settingspath, std::ios::binary | std::ios::trunc) << text;
    }
    static std::string readfile(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }

    plat::FakeClock clock{1000};
    std::unique_ptr<plat::Settings> store;
    std::string settingspath;
    std::vector<std::string> boxes;
    std::string dir;
    std::filesystem::path old;
};

// A frame with nothing of its own, for what needs only the settings and the error box.
class bareapp : public apx_application {
public:
    bareapp() { apx_setproductkey("Marbletide"); }
    int init() override { return 0; }
    int uninit() override { return 0; }
    int preinit(const char*) override { return 0; }
};

inline const std::string regkey = "Software\\Kite Foundry\\Marbletide";

} // namespace app_test
