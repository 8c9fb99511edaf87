#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace mt_test {

// Where tests make their scratch folders: $TMPDIR, or /tmp when it is unset.
inline std::string temp_base() {
    const char* base = std::getenv("TMPDIR");
    return base && *base ? base : "/tmp";
}

// A fresh folder "<$TMPDIR>/<prefix>-XXXXXX" for one test, removed with everything in it when
// the object goes. An empty path() (with a test failure) when it cannot be made.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "mt-test") {
        std::string tmpl = temp_base() + "/" + prefix + "-XXXXXX";
        if (::mkdtemp(tmpl.data()))
            path_ = tmpl;
        else
            ADD_FAILURE() << "cannot make a temporary folder " << tmpl;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A TempFolder that is the working directory while it lives; the old one comes back after.
class TempWorkingFolder {
public:
    explicit TempWorkingFolder(const std::string& prefix = "mt-test") : folder_(prefix) {
        std::error_code ec;
        old_ = std::filesystem::current_path(ec);
        if (!folder_.path().empty()) std::filesystem::current_path(folder_.path(), ec);
        if (ec) ADD_FAILURE() << "cannot enter " << folder_.path() << ": " << ec.message();
    }
    ~TempWorkingFolder() {
        std::error_code ec;
        if (!old_.empty()) std::filesystem::current_path(old_, ec);
    }
    TempWorkingFolder(const TempWorkingFolder&) = delete;
    TempWorkingFolder& operator=(const TempWorkingFolder&) = delete;

    const std::string& path() const { return folder_.path(); }
    std::string file(const std::string& name) const { return folder_.file(name); }

private:
    TempFolder folder_;
    std::filesystem::path old_;
};

} // namespace mt_test
