#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "engine/cns/cns_console.h"
#include "engine/kjm/kjm_manager.h"
#include "engine/spr/spr_manager.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "platform/input/input_system.h"
#include "platform/video/video_system.h"

namespace {

// Empty, "main echo", or one of the numbered lines with its four digits.
bool whole(const std::string& row) {
    if (row.empty() || row == "main echo") return true;
    for (const std::string prefix : {"worker line ", "main line "}) {
        if (row.size() != prefix.size() + 4 || row.compare(0, prefix.size(), prefix) != 0) continue;
        bool digits = true;
        for (size_t i = prefix.size(); i < row.size(); ++i) digits = digits && row[i] >= '0' && row[i] <= '9';
        if (digits) return true;
    }
    return false;
}

// The network receive thread logs while the main thread prints, types and draws the
// console: every row must hold one whole line, never parts of two.
TEST(CnsThread, LoggingFromASecondThreadWhileTheConsoleDraws) {
    plat::video().reset(plat::Backend::headless);
    plat::input().reset(plat::Backend::headless);
    uti_setloghook(nullptr);
    {
        vga_manager display(400, 300, 16, 0, nullptr);
        kjm_manager kjm(&display, nullptr, nullptr);
        spr_manager sprites(&display, nullptr, "nofont.fnt", 0);
        cns_console console(&sprites, &kjm);
        console.show();
        console.home();

        constexpr int lines = 3000;
        std::atomic<bool> go{false}, done{false};
        std::thread worker([&] {
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < lines; ++i) uti_log(3, "\nworker line %04d", i);
            done = true;
        });
        go = true;
        // At least as long as the worker runs.
        for (int i = 0; i < 400 || !done.load(); ++i) {
            console.print("\nmain line %04d", i % 10000);
            if (i % 50 == 0) console.execute("echo \nmain echo");
            console.draw();
        }
        worker.join();
        console.draw();

        for (int r = 0; r < cns_console::rows; ++r) {
            const std::string row = console.getrow(r).c_str();
            EXPECT_TRUE(whole(row)) << "row " << r << ": " << row;
        }
        uti_log(3, "\nlast");
        EXPECT_STREQ(console.getrow(24).c_str(), "last");
    }
    EXPECT_EQ(cns_console::get(), nullptr);
    uti_setloghook(nullptr);
    plat::input().reset(plat::Backend::headless);
    plat::video().reset(plat::Backend::headless);
}

} // namespace
