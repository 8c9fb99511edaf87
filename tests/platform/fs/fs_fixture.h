/*
 * Gives each filesystem test a new, empty temporary folder and makes it the working directory of
 * the process, so that relative names in the tests and helpers land there. The drive C variable is
 * cleared before and after each test, since it too belongs to the whole process. The helpers
 * write, read and list files with standard library calls, independent of the plat functions being
 * tested.
 */
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/temp_folder.h"

// A scratch folder that is also the working directory (and drive C) for one test.
struct FsTest : ::testing::Test {
    std::filesystem::path dir, old_cwd;

    void SetUp() override {
        std::string t = mt_test::temp_base() + "/mt_fs_XXXXXX";
        // mkdtemp replaces the X characters in place, so t has the real name only after this call.
        ASSERT_NE(mkdtemp(t.data()), nullptr);
        dir = t;
        old_cwd = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        unsetenv("MARBLETIDE_DRIVE_C");
    }
    void TearDown() override {
        // Step out first, or the process would be left standing in a deleted folder.
        std::filesystem::current_path(old_cwd);
        std::filesystem::remove_all(dir);
        unsetenv("MARBLETIDE_DRIVE_C");
    }

    static void put(const std::string& rel, const std::string& bytes) {
        std::filesystem::path p(rel);
        if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
        std::ofstream(rel, std::ios::binary) << bytes;
    }
    // A file that cannot be opened reads as an empty string, just like an empty file.
    static std::string slurp(const std::string& rel) {
        std::ifstream f(rel, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    // Names in a folder of the scratch folder, in byte order.
    std::vector<std::string> listing(const std::string& rel = ".") const {
        std::vector<std::string> v;
        for (auto& e : std::filesystem::directory_iterator(dir / rel)) v.push_back(e.path().filename().string());
        std::sort(v.begin(), v.end());
        return v;
    }
};
