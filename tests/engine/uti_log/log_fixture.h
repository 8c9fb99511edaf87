#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/uti/uti_log.h"
#include "support/temp_folder.h"

// Lines handed to the hook; the log calls it with its lock held.
inline std::vector<std::string>& captured() {
    static std::vector<std::string> lines;
    return lines;
}
inline void capture(const char* text) { captured().push_back(text); }

// Each test starts with no buffer, no hook, no file logging, and "C:\" in a fresh folder.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset();
        folder_ = std::make_unique<mt_test::TempFolder>("mt-logtest");
        dir_ = folder_->path();
        ASSERT_FALSE(dir_.empty());
        setenv("MARBLETIDE_DRIVE_C", dir_.c_str(), 1);
    }
    void TearDown() override {
        reset();
        unsetenv("MARBLETIDE_DRIVE_C");
        folder_.reset();
    }
    static void reset() {
        uti_setloghook(nullptr);
        uti_logfreebuffer();
        uti_setfilelogging(false);
        captured().clear();
    }
    std::string logfile() const { return dir_ + "/OPAL.LOG"; }
    bool fileexists() const { return std::filesystem::exists(logfile()); }
    std::string filetext() const {
        std::ifstream f(logfile(), std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    static std::string buffertext() {
        std::string s;
        EXPECT_TRUE(uti_getlogbuffer(s));
        return s;
    }

    std::unique_ptr<mt_test::TempFolder> folder_;
    std::string dir_;
};
