#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace mt_test {

// Where tests make their scratch folders: $TMPDIR, or /tmp when it is unset.
inline std::string temp_base() {
    const char* base = std::getenv("TMPDIR");
    return base && *base ? base : "/tmp";
}

// The variables naming the user's home and XDG folders.
inline constexpr const char* khomevars[] = {"HOME",          "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                            "XDG_DATA_HOME", "XDG_STATE_HOME",  "XDG_RUNTIME_DIR"};

// Points them all at `dir`: for a program a test starts, between fork and exec.
inline void point_home_at(const std::string& dir) {
    for (const char* var : khomevars) ::setenv(var, dir.c_str(), 1);
}

// A shell prefix giving a program that a test runs its own home and XDG folders, made in `dir`,
// so that nothing it or the tools it starts keep (caches, runtime files) lands in the user's.
inline std::string private_home_env(const std::string& dir) {
    const std::string home = dir + "/home";
    std::error_code ec;
    std::filesystem::create_directories(home, ec);
    ::chmod(home.c_str(), 0700); // a runtime folder must be the user's alone
    std::string env;
    for (const char* var : khomevars) env += std::string(var) + "='" + home + "' ";
    return env;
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

// For a test program whose code starts other programs: while the program's tests run, HOME and
// the XDG folders are a TempFolder of its own, so what those programs keep lands there.
// Registered at namespace scope with ::testing::AddGlobalTestEnvironment(new PrivateHome).
class PrivateHome : public ::testing::Environment {
public:
    void SetUp() override {
        folder_ = std::make_unique<TempFolder>("mt-home");
        if (folder_->path().empty()) return;
        for (const char* var : khomevars) {
            const char* old = std::getenv(var);
            old_.emplace_back(var, old ? std::optional<std::string>(old) : std::nullopt);
            ::setenv(var, folder_->path().c_str(), 1);
        }
    }
    void TearDown() override {
        for (const auto& [var, value] : old_)
            if (value)
                ::setenv(var, value->c_str(), 1);
            else
                ::unsetenv(var);
        old_.clear();
        folder_.reset();
    }

private:
    std::unique_ptr<TempFolder> folder_;
    std::vector<std::pair<const char*, std::optional<std::string>>> old_;
};

} // namespace mt_test
