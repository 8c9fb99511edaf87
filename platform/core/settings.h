#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace plat {

// The program's persistent settings, in place of a system registry: values under keys given as
// paths ("Software\Kite Foundry\Marbletide"), each a string, a 32-bit number or binary bytes.
// Keys and names match case-insensitively (ASCII) and keep the spelling of their first write.
//
// A file-backed store reads its file on first use and writes the whole file through on every
// set, atomically (temporary file + rename), so the file is never half-written. The file is
// text, one "[key]" line per key and one "name=type:data" line per value; a line that cannot be
// read is skipped with a log line. Strings round-trip any bytes (zeros and line breaks are
// escaped as %HH); binary values are hex.
class Settings {
public:
    enum class Type { string, dword, binary };

    // In memory only: nothing is read or written.
    Settings();
    // Backed by the file at a native path; its folder is created when the first value is set.
    explicit Settings(std::string path);
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // True when the value is stored (and, for a file-backed store, on disk). On failure the
    // store keeps its previous value.
    bool set_string(const std::string& key, const std::string& name, const std::string& text);
    bool set_dword(const std::string& key, const std::string& name, uint32_t value);
    bool set_binary(const std::string& key, const std::string& name, const void* data, size_t size);

    // The stored value; nothing when it is missing or stored with another type. Lengths are not
    // limited here: callers that read into a fixed buffer (1024 bytes for registry strings and
    // binary values) cut the result themselves.
    std::optional<std::string> get_string(const std::string& key, const std::string& name);
    std::optional<uint32_t> get_dword(const std::string& key, const std::string& name);
    std::optional<std::vector<uint8_t>> get_binary(const std::string& key, const std::string& name);

    // Convenience forms: the default when the value is missing.
    std::string get_string(const std::string& key, const std::string& name, const std::string& def);
    uint32_t get_dword(const std::string& key, const std::string& name, uint32_t def);

    // The backing file, empty in memory.
    const std::string& path() const { return path_; }

private:
    struct Entry {
        std::string key, name;
        Type type;
        std::string data; // string bytes, 4 little-endian bytes, or binary bytes
    };

    bool set(const std::string& key, const std::string& name, Type type, std::string data);
    const Entry* find(const std::string& key, const std::string& name);
    void load_locked();
    void parse(const std::string& text);
    std::string serialize() const;
    bool store_locked();

    std::mutex mutex_;
    std::string path_;
    bool loaded_ = false;
    bool writable_ = true;
    std::vector<Entry> entries_;
};

// The process-wide store. Its file is MARBLETIDE_SETTINGS when that is set, otherwise
// ${XDG_CONFIG_HOME:-~/.config}/marbletide/settings; under the headless backend without
// MARBLETIDE_SETTINGS it is in memory, so tests never touch the user's settings.
Settings& settings();
// Replaces the process-wide store (tests); nullptr restores the default one.
void set_settings(Settings* s);
// Where the default store lives; empty means in memory.
std::string default_settings_path();

} // namespace plat
