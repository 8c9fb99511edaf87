/*
 * Gives each test its own temporary working directory, a fixed date and a buffer of the log lines.
 * SetUp moves into the folder, empties the buffer and hooks the log; TearDown undoes this in an
 * order that leaves the folder before deleting it.
 */
#pragma once
// A working directory of its own for tests that put player files on disk, a fixed date, and
// the log lines written meanwhile.
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>
#include "engine/uti/uti_log.h"
#include "game/records/record_bytes.h"
#include "platform/core/localdate.h"
#include "support/temp_folder.h"

namespace records_test {

// A static inside an inline function is one string shared by all the source files that include
// this, so SetUp must clear it between tests.
inline std::string& loglines() {
    static std::string lines;
    return lines;
}

inline void capturelog(const char* text) { loglines() += text; }

class workdir : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = std::filesystem::current_path();
        folder_ = std::make_unique<mt_test::TempFolder>("mt-records");
        dir_ = folder_->path();
        ASSERT_FALSE(dir_.empty());
        std::filesystem::current_path(dir_);
        loglines().clear();
        uti_setloghook(capturelog);
    }
    void TearDown() override {
        uti_setloghook(nullptr);
        std::filesystem::current_path(old_);
        std::error_code ec;
        // A test may have taken rights away from the folder, which could stop its removal. The
        // error code keeps a failure here from throwing.
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        folder_.reset();
    }

    static bytes readfile(const std::string& name) {
        std::ifstream f(name, std::ios::binary);
        return bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    // Writes the first n bytes only, which makes cut files easy.
    static void writefile(const std::string& name, const bytes& b, size_t n) {
        std::ofstream f(name, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(n));
    }
    static void writefile(const std::string& name, const bytes& b) { writefile(name, b, b.size()); }
    static std::vector<std::string> files() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(".")) names.push_back(e.path().filename().string());
        // Directory iteration has no fixed order.
        std::sort(names.begin(), names.end());
        return names;
    }

    plat::ScopedDate date_{"08/15/02"};

private:
    std::filesystem::path old_;
    std::unique_ptr<mt_test::TempFolder> folder_;
    std::filesystem::path dir_;
};

} // namespace records_test
