#pragma once
// Collects every log line while it lives (the log's hook), from any thread.
#include <mutex>
#include <string>
#include <vector>

#include "engine/uti/uti_log.h"

class log_capture {
public:
    log_capture() {
        {
            std::lock_guard<std::mutex> lock(mutex());
            lines().clear();
        }
        // Outside the capture's own lock: the hook takes it inside the log's lock.
        uti_setloghook(&hook);
    }
    ~log_capture() { uti_setloghook(nullptr); }
    log_capture(const log_capture&) = delete;
    log_capture& operator=(const log_capture&) = delete;

    std::vector<std::string> all() const {
        std::lock_guard<std::mutex> lock(mutex());
        return lines();
    }
    // Lines that contain the text.
    int count(const std::string& text) const {
        int n = 0;
        for (const std::string& l : all())
            if (l.find(text) != std::string::npos) ++n;
        return n;
    }
    bool has(const std::string& text) const { return count(text) > 0; }
    // Index of the first line that contains the text, or -1.
    int index(const std::string& text) const {
        std::vector<std::string> l = all();
        for (size_t i = 0; i < l.size(); ++i)
            if (l[i].find(text) != std::string::npos) return int(i);
        return -1;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex());
        lines().clear();
    }

private:
    static void hook(const char* text) {
        std::lock_guard<std::mutex> lock(mutex());
        lines().push_back(text);
    }
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& lines() {
        static std::vector<std::string> l;
        return l;
    }
};
