#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// A fresh folder made the working directory for one test, removed afterwards.
class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/mt-fio-XXXXXX";
        path_ = mkdtemp(tmpl);
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~TempDir() {
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(path_);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::filesystem::path old_;
};
