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
// set that changes a value (inside a Batch, once for all its sets), atomically (temporary file +
// rename), so the file is never half-written; a set of the value already stored writes nothing. The file is text, one "[key]" line per key and one
// "name=type:data" line per value, each ending in a line break; a line that cannot be read is
// skipped with a log line. Strings round-trip any bytes (zeros and line breaks are escaped as
// %HH); binary values are hex.
//
// A file that does not read back whole (a line skipped, the last line cut short, or a value its
// owner finds damaged) is copied beside itself, as "<file>.damaged", before anything can be
// written over it; when no copy can be made, or the file cannot be read at all (or is anything
// but a regular file), the store writes nothing. Nor does it write over a file this user may
// not write (plat::may_write), and such a file, damaged or not, is copied nowhere: nothing of it
// can be lost.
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

    // The values set while a batch is open are stored together, in one write of the file when
    // it commits: all of them or, when a set is refused or the write fails, none, and the store
    // then holds what it held when the batch began. A set inside a batch returns true once the
    // value is taken for the write. Batches nest: the outermost one writes. For one thread.
    class Batch {
    public:
        explicit Batch(Settings& store);
        // Without a commit, the values go back to what they were.
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // True when every value of the batch is stored (and on disk); a nested batch's values
        // are written by the outermost commit.
        bool commit();

    private:
        Settings& store_;
        bool open_ = true;
    };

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

    // How the file read on first use.
    struct ReadReport {
        bool whole = true;      // every line was read, or there was no file yet
        int badlines = 0;       // lines skipped
        std::string first;      // what could not be read first, for people ("line 2: ...")
        std::string kept;       // the copy of the file as it was; empty when none was made
        bool saving = true;     // false: nothing is written, the file stays as it is
        bool readonly = false;  // the file reads, but this user may not write it: nothing is
        std::string unwritable; // written, and this says why ("it is read-only")
    };
    ReadReport read_report();

    // The owner of a value found it damaged (what: for people, "the high scores ..."): the
    // file counts as not read whole, and is kept beside as above unless that happened already.
    // Before anything is written, so the copy holds the file as it was.
    void report_damage(const std::string& what);

    // Why the last set that failed could not be stored, for people ("the disk is full", "it
    // is read-only"); empty when none failed.
    std::string write_problem();

    // Values of the file that stood under no key that could be read (the key line damaged, or
    // missing) become values of this key, unless it has a value of that name already. The
    // program that keeps all its values under one key claims them; nothing is written here.
    // Every store claims them for the key named by claim_unkeyed_settings as it reads its file.
    void claim_unkeyed(const std::string& key);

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
    void problem_locked(int line, const char* what);
    void claim_locked(const std::string& key);
    bool keep_copy_locked(const std::string& text);
    std::string serialize() const;
    bool store_locked();
    void begin_batch();
    bool end_batch(bool commit);

    std::mutex mutex_;
    std::string path_;
    bool loaded_ = false;
    bool writable_ = true;
    // The file as it was read, for a copy kept beside when a damage is found later.
    std::string text_;
    bool fileread_ = false;
    // The file holds other than the values (it did not read back whole, or values outside any
    // key were claimed): the next write is due even when no value changes.
    bool mend_ = false;
    std::string write_problem_;
    std::vector<Entry> entries_;
    std::vector<Entry> unkeyed_;
    // An open batch: how deep, the values before it, and whether a set of it was refused.
    int batch_ = 0;
    std::vector<Entry> before_;
    bool batchfailed_ = false;
    bool batchchanged_ = false;
    ReadReport report_;
};

// The process-wide store. Its file is MARBLETIDE_SETTINGS when that is set, otherwise
// ${XDG_CONFIG_HOME:-~/.config}/marbletide/settings; under the headless backend without
// MARBLETIDE_SETTINGS it is in memory, so tests never touch the user's settings.
Settings& settings();
// Replaces the process-wide store (tests); nullptr restores the default one.
void set_settings(Settings* s);

// Names the key that claims the values outside any key (Settings::claim_unkeyed): each store
// read from then on hands them over once, as it reads its file. The program names it before it
// reads its settings. Empty: no key claims them.
void claim_unkeyed_settings(const std::string& key);
// Where the default store lives; empty means in memory.
std::string default_settings_path();

} // namespace plat
