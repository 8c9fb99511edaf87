/*
 * Holds typed values in memory and mirrors them in a text file. The first access reads the file
 * through load_locked and parse, which also note what could not be read; after that, getters
 * answer from entries_. A set changes entries_ first, then serialize turns the whole list into
 * text and store_locked replaces the file, and the change is undone when that fails. The _locked
 * methods, find, parse and serialize rely on their caller holding mutex_, which is not recursive.
 */
#include "platform/core/settings.h"

#include "platform/core/atomic_file.h"
#include "platform/core/log.h"
#include "platform/core/process.h"
#include "platform/core/byte_order.h"
#include "platform/core/file_open.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

// The key named by claim_unkeyed_settings.
std::mutex g_claimantmutex;
std::string g_claimant;

// load_locked calls this with a store's mutex_ held, so the lock order is store first, claimant
// second. Code that holds g_claimantmutex must not call into a store.
std::string unkeyed_claimant() {
    std::lock_guard<std::mutex> lock(g_claimantmutex);
    return g_claimant;
}

// A settings file is a few kilobytes; anything far larger is not ours.
constexpr size_t max_file_size = 16u << 20;

char fold(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool equal_nocase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

const char hexdigits[] = "0123456789abcdef";
const char upperhex[] = "0123456789ABCDEF";

int hexval(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %HH for the escape character, control bytes and the given structural characters.
std::string escape(const std::string& s, const char* special) {
    // With the special characters of a name, "a=50%" becomes "a%3D50%25". Bytes from 0x80 up pass
    // unchanged, so UTF-8 text stays readable in the file.
    std::string out;
    out.reserve(s.size());
    for (char ch : s) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == '%' || c < 0x20 || c == 0x7F || (c && std::strchr(special, ch))) {
            out += '%';
            out += upperhex[c >> 4];
            out += upperhex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

bool unescape(const std::string& s, std::string& out) {
    out.clear();
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // Both digits must lie inside the string: "%4" at the end is refused, while "%41" gives
        // "A".
        if (i + 2 >= s.size()) return false;
        int hi = hexval(s[i + 1]), lo = hexval(s[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += char(hi << 4 | lo);
        i += 2;
    }
    return true;
}

const char key_special[] = "[]";
// A name ends at the first '=', and a line starting with '[', '#' or ';' is read as a key line or
// a comment, so these must be escaped for the line to come back as a value.
const char name_special[] = "=[#;";
const char text_special[] = "";

// Ten digits are enough for the largest value, 4294967295, and keep the sum well inside 64 bits.
// "4294967296" passes the length test and is refused by the range test. On failure out is left
// untouched.
bool parse_dword(const std::string& s, uint32_t& out) {
    if (s.empty() || s.size() > 10) return false;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + uint64_t(c - '0');
    }
    if (v > 0xFFFFFFFFull) return false;
    out = uint32_t(v);
    return true;
}

bool parse_hex(const std::string& s, std::string& out) {
    if (s.size() % 2) return false;
    out.clear();
    out.reserve(s.size() / 2);
    for (size_t i = 0; i < s.size(); i += 2) {
        int hi = hexval(s[i]), lo = hexval(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out += char(hi << 4 | lo);
    }
    return true;
}

std::string dword_bytes(uint32_t v) {
    std::string b(4, '\0');
    store_le32(b.data(), v);
    return b;
}

// Needs four bytes. Dword entries get theirs from dword_bytes, in parse and in set_dword, so the
// length is not tested here.
uint32_t bytes_dword(const std::string& b) { return load_le32(b.data()); }

// mkdir -p for the folder of a file path.
bool make_parent_folders(const std::string& path) {
    size_t slash = path.find_last_of('/');
    // The recursion ends at a path without a folder part or directly under the root. For
    // "/a/b/settings" it looks at "/a/b", then "/a", and creates the lacking ones from the outside
    // in.
    if (slash == std::string::npos || slash == 0) return true;
    std::string dir = path.substr(0, slash);
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) errno = ENOTDIR;
        return S_ISDIR(st.st_mode);
    }
    if (!make_parent_folders(dir)) return false;
    // Mode 0700 keeps new folders to their owner. EEXIST counts as success because another process
    // may have made the folder since the stat.
    return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

} // namespace

// Marked as loaded from the start, so load_locked returns at once and fileread_ stays false; with
// an empty path store_locked reports success without a write.
Settings::Settings() : loaded_(true) {}

// The file is not touched until the first access. path_ is declared before loaded_, so
// path_.empty() tests the path that was just moved in.
Settings::Settings(std::string path) : path_(std::move(path)), loaded_(path_.empty()) {}

namespace {

enum class ReadResult { ok, missing, failed };

// The whole file; on failure `error` says why.
ReadResult read_text(const std::string& path, std::string& text, std::string& error) {
    text.clear();
    int fd = open_regular(path, O_RDONLY, &error);
    if (fd < 0) return errno == ENOENT ? ReadResult::missing : ReadResult::failed;
    char buf[4096];
    ReadResult result = ReadResult::ok;
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = file_problem(errno);
            result = ReadResult::failed;
            break;
        }
        if (n == 0) break;
        // Tested before the append, so text never grows past the limit. The bytes read are
        // counted, not a size asked for beforehand, so a file that grows meanwhile is caught too.
        if (text.size() + size_t(n) > max_file_size) {
            error = "larger than " + std::to_string(max_file_size) + " bytes";
            result = ReadResult::failed;
            break;
        }
        text.append(buf, size_t(n));
    }
    ::close(fd);
    return result;
}

// The program writes no raw control byte: one in a line is damage.
bool has_control_bytes(const std::string& line) {
    for (char ch : line) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) return true;
    }
    return false;
}

} // namespace

void Settings::load_locked() {
    if (loaded_) return;
    // Set before the read, so a file that fails to read is tried once and not again on each
    // access.
    loaded_ = true;
    std::string text, error;
    const ReadResult r = read_text(path_, text, error);
    if (r == ReadResult::missing) return; // a first run: nothing stored yet
    if (r == ReadResult::failed) {
        // Rewriting the file from a partial read would lose what could not be read.
        log_line("\nplat::Settings: cannot read \"%s\": %s; settings will not be saved", path_.c_str(), error.c_str());
        writable_ = false;
        report_.whole = false;
        report_.first = error;
        report_.saving = false;
        return;
    }
    if (text.empty()) log_line("\nplat::Settings: \"%s\" is empty", path_.c_str());
    std::string unwritable;
    if (!may_write(path_, &unwritable)) {
        // Someone made it so, or it is someone else's: it is read, and left as it is.
        log_line("\nplat::Settings: \"%s\" may not be written (%s); settings will not be saved", path_.c_str(),
                 unwritable.c_str());
        writable_ = false;
        report_.readonly = true;
        report_.unwritable = unwritable;
        report_.saving = false;
    }
    text_ = text;
    fileread_ = true;
    parse(text);
    // Comes after parse has filled both lists, so that a value already standing under the claiming
    // key wins.
    claim_locked(unkeyed_claimant());
    mend_ = mend_ || !report_.whole;
    // Nothing will be written over a file that may not be written: no copy is needed.
    if (report_.whole || report_.readonly) return;
    if (!keep_copy_locked(text)) {
        log_line("\nplat::Settings: no copy of \"%s\" could be kept; settings will not be saved", path_.c_str());
        writable_ = false;
        report_.saving = false;
    }
}

void Settings::report_damage(const std::string& what) {
    std::lock_guard<std::mutex> lock(mutex_);
    load_locked();
    log_line("\nplat::Settings: \"%s\": %s", path_.c_str(), what.c_str());
    // Nothing to keep without a file that was read; a damage found before has its copy already.
    if (!fileread_ || !report_.whole) return;
    report_.whole = false;
    report_.first = what;
    ++report_.badlines;
    mend_ = true;
    // The copy is made from text_, not from the disk, since earlier sets may have replaced the
    // file by now.
    if (report_.readonly || keep_copy_locked(text_)) return;
    log_line("\nplat::Settings: no copy of \"%s\" could be kept; settings will not be saved", path_.c_str());
    writable_ = false;
    report_.saving = false;
}

std::string Settings::write_problem() {
    std::lock_guard<std::mutex> lock(mutex_);
    return write_problem_;
}

bool Settings::keep_copy_locked(const std::string& text) {
    // A copy of the same bytes made by an earlier run is kept, not made again; another file
    // of the name is someone's and is left alone.
    for (int i = 1; i <= 9; ++i) {
        const std::string name = path_ + ".damaged" + (i > 1 ? "." + std::to_string(i) : "");
        std::string there, error;
        const ReadResult r = read_text(name, there, error);
        if (r == ReadResult::ok && there == text) {
            report_.kept = name;
            return true;
        }
        if (r != ReadResult::missing) continue;
        if (!write_file_atomically(name, text.data(), text.size())) return false;
        log_line("\nplat::Settings: \"%s\" did not read back whole; it is kept as \"%s\"", path_.c_str(), name.c_str());
        report_.kept = name;
        return true;
    }
    return false;
}

// whole is still true only at the first problem, so first keeps the earliest line while badlines
// counts on. That test must come before whole is cleared.
void Settings::problem_locked(int line, const char* what) {
    log_line("\nplat::Settings: \"%s\" line %d skipped: %s", path_.c_str(), line, what);
    if (report_.whole) report_.first = "line " + std::to_string(line) + ": " + what;
    report_.whole = false;
    ++report_.badlines;
}

// A line that fails is reported and the rest is still read. have_key stands apart from key because
// "[]" is a readable key line with an empty key.
void Settings::parse(const std::string& text) {
    bool have_key = false;
    std::string key;
    int number = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // Every line is written with its line break: a last line without one was cut short.
        const bool cut = end == std::string::npos;
        if (cut) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        ++number;
        // Line breaks of CR LF are accepted. The CR must go before the control-byte test, which
        // would take it for damage.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (has_control_bytes(line)) {
            problem_locked(number, "damaged bytes");
            // What follows a damaged key line belongs to no key that can be read.
            if (line[0] == '[') have_key = false;
            continue;
        }
        if (cut) {
            problem_locked(number, "cut short (no line break at its end)");
            continue;
        }
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;

        const char* problem = nullptr;
        if (line[0] == '[') {
            std::string k;
            if (line.back() != ']' || line.size() < 2 || !unescape(line.substr(1, line.size() - 2), k)) {
                problem = "a key line that cannot be read";
                // Otherwise the values that follow would land under the previous key; now they go
                // to unkeyed_.
                have_key = false;
            } else {
                key = std::move(k);
                have_key = true;
            }
        } else {
            size_t eq = line.find('=');
            // Searched from the '=' on, so colons may stand in the name and in the data:
            // "a:b=string:c:d" has the name "a:b", the type "string" and the data "c:d".
            size_t colon = eq == std::string::npos ? eq : line.find(':', eq);
            std::string name, data;
            Type type = Type::string;
            if (colon == std::string::npos || !unescape(line.substr(0, eq), name)) {
                problem = "not a value";
            } else {
                std::string tag = line.substr(eq + 1, colon - eq - 1);
                std::string raw = line.substr(colon + 1);
                if (tag == "string") {
                    type = Type::string;
                    if (!unescape(raw, data)) problem = "a bad escape";
                } else if (tag == "dword") {
                    type = Type::dword;
                    uint32_t v = 0;
                    if (parse_dword(raw, v))
                        data = dword_bytes(v);
                    else
                        problem = "not a 32-bit number";
                } else if (tag == "binary") {
                    type = Type::binary;
                    if (!parse_hex(raw, data)) problem = "bad hex";
                } else {
                    problem = "an unknown type";
                }
            }
            if (!problem) {
                // Kept aside for the key that claims them.
                std::vector<Entry>& into = have_key ? entries_ : unkeyed_;
                // Set only after the value passed its checks: the value is kept in unkeyed_, yet
                // the line counts as a problem, so the file is treated as not read whole.
                if (!have_key) problem = "a value outside any key";
                // A repeated name: the later line wins, as if it had been set later.
                bool replaced = false;
                for (Entry& e : into) {
                    if ((!have_key || equal_nocase(e.key, key)) && equal_nocase(e.name, name)) {
                        e.type = type;
                        e.data = std::move(data);
                        replaced = true;
                        break;
                    }
                }
                if (!replaced) into.push_back({have_key ? key : std::string(), std::move(name), type, std::move(data)});
            }
        }
        if (problem) problem_locked(number, problem);
    }
}

Settings::ReadReport Settings::read_report() {
    std::lock_guard<std::mutex> lock(mutex_);
    load_locked();
    return report_;
}

void Settings::claim_unkeyed(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    load_locked();
    claim_locked(key);
}

// Hands the values over once: unkeyed_ is emptied at the end, and a value whose name the key
// already has is dropped. With "x" and "y" unkeyed and "X" present under the key, only "y" moves
// and claimed is 1. With an empty key the values stay where they are.
void Settings::claim_locked(const std::string& key) {
    if (unkeyed_.empty() || key.empty()) return;
    int claimed = 0;
    for (Entry& u : unkeyed_) {
        bool taken = false;
        for (const Entry& e : entries_) taken = taken || (equal_nocase(e.key, key) && equal_nocase(e.name, u.name));
        if (taken) continue;
        u.key = key;
        entries_.push_back(std::move(u));
        ++claimed;
    }
    unkeyed_.clear();
    // The file holds them where no key claims them: it is written again with their key.
    if (claimed > 0) mend_ = true;
    log_line("\nplat::Settings: %d values of \"%s\" outside any key are taken as values of \"%s\"", claimed,
             path_.c_str(), key.c_str());
}

// Groups entries by key without regard to case: A/x, B/y and a/z give "[A]" with x and z, then
// "[B]" with y. The first spelling of a key heads its group, so z reads back under "A". Only
// entries_ is written, so other comments and blank lines of the file are not carried over.
std::string Settings::serialize() const {
    std::string out = "# Marbletide settings, written by the program.\n";
    std::vector<bool> done(entries_.size(), false);
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (done[i]) continue;
        out += '[' + escape(entries_[i].key, key_special) + "]\n";
        for (size_t j = i; j < entries_.size(); ++j) {
            if (done[j] || !equal_nocase(entries_[j].key, entries_[i].key)) continue;
            done[j] = true;
            const Entry& e = entries_[j];
            out += escape(e.name, name_special);
            switch (e.type) {
            case Type::string: out += "=string:" + escape(e.data, text_special); break;
            case Type::dword: out += "=dword:" + std::to_string(bytes_dword(e.data)); break;
            case Type::binary:
                out += "=binary:";
                for (char ch : e.data) {
                    unsigned char c = static_cast<unsigned char>(ch);
                    out += hexdigits[c >> 4];
                    out += hexdigits[c & 15];
                }
                break;
            }
            out += '\n';
        }
    }
    return out;
}

// Success clears mend_, since the file now matches entries_. On failure entries_ still holds the
// new values, and the caller must put the old ones back.
bool Settings::store_locked() {
    if (path_.empty()) return true;
    if (!make_parent_folders(path_)) {
        write_problem_ = file_problem(errno);
        log_line("\nplat::Settings: cannot create the folder of \"%s\": %s", path_.c_str(), std::strerror(errno));
        return false;
    }
    std::string text = serialize();
    std::string why;
    if (write_file_atomically(path_, text.data(), text.size(), &why)) {
        mend_ = false;
        return true;
    }
    write_problem_ = why;
    return false;
}

// entries_ changes before the write because serialize works from that list; a failed write takes
// the change back. Inside a batch the write is left to end_batch, and so is the way back, through
// before_.
bool Settings::set(const std::string& key, const std::string& name, Type type, std::string data) {
    std::lock_guard<std::mutex> lock(mutex_);
    load_locked();
    const std::vector<Entry>::iterator at = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return equal_nocase(e.key, key) && equal_nocase(e.name, name);
    });
    // What the file holds already is not written again, whoever may write it; a file that did
    // not read back whole is written whole at the first chance.
    if (at != entries_.end() && at->type == type && at->data == data && (!mend_ || !writable_)) return true;
    if (!writable_) {
        write_problem_ = report_.readonly ? report_.unwritable : "it could not be read, so nothing is written over it";
        log_line("\nplat::Settings: \"%s\" %s, so \"%s\" is not saved", path_.c_str(),
                 report_.readonly ? "may not be written" : "could not be read", name.c_str());
        if (batch_) batchfailed_ = true;
        return false;
    }
    if (batch_) batchchanged_ = true;
    if (at == entries_.end()) {
        entries_.push_back({key, name, type, std::move(data)});
        if (batch_ || store_locked()) return true;
        entries_.pop_back();
        return false;
    }
    Entry old = *at;
    at->type = type;
    at->data = std::move(data);
    if (batch_ || store_locked()) return true;
    *at = std::move(old);
    return false;
}

// Only the outermost batch takes the snapshot and resets the flags; if a nested one did, values
// set before it could not be undone. The lock is released between sets, so a set from another
// thread would join the open batch.
void Settings::begin_batch() {
    std::lock_guard<std::mutex> lock(mutex_);
    load_locked();
    if (batch_++ > 0) return;
    before_ = entries_;
    batchfailed_ = false;
    batchchanged_ = false;
}

// A nested batch that ends without a commit sets batchfailed_, and the outermost commit then
// returns false too and restores before_. A call with no batch open returns false and changes
// nothing.
bool Settings::end_batch(bool commit) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (batch_ <= 0) return false;
    if (!commit) batchfailed_ = true;
    if (--batch_ > 0) return !batchfailed_;
    // A batch that changed nothing leaves the file as it is.
    const bool stored = !batchfailed_ && ((!batchchanged_ && !mend_) || store_locked());
    if (!stored) entries_ = std::move(before_);
    before_.clear();
    return stored;
}

Settings::Batch::Batch(Settings& store) : store_(store) { store_.begin_batch(); }

Settings::Batch::~Batch() {
    if (open_) store_.end_batch(false);
}

// open_ is cleared first, so that neither the destructor nor a second commit ends the batch again,
// which would lower the depth of an enclosing one.
bool Settings::Batch::commit() {
    if (!open_) return false;
    open_ = false;
    return store_.end_batch(true);
}

// The pointer leads into entries_ and holds only until that list changes, so the getters copy the
// value before they release the lock.
const Settings::Entry* Settings::find(const std::string& key, const std::string& name) {
    load_locked();
    for (const Entry& e : entries_)
        if (equal_nocase(e.key, key) && equal_nocase(e.name, name)) return &e;
    return nullptr;
}

bool Settings::set_string(const std::string& key, const std::string& name, const std::string& text) {
    return set(key, name, Type::string, text);
}

bool Settings::set_dword(const std::string& key, const std::string& name, uint32_t value) {
    return set(key, name, Type::dword, dword_bytes(value));
}

bool Settings::set_binary(const std::string& key, const std::string& name, const void* data, size_t size) {
    if (!data && size) return false;
    return set(key, name, Type::binary, std::string(static_cast<const char*>(data), size));
}

std::optional<std::string> Settings::get_string(const std::string& key, const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Entry* e = find(key, name);
    if (!e || e->type != Type::string) return std::nullopt;
    return e->data;
}

std::optional<uint32_t> Settings::get_dword(const std::string& key, const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Entry* e = find(key, name);
    if (!e || e->type != Type::dword) return std::nullopt;
    return bytes_dword(e->data);
}

std::optional<std::vector<uint8_t>> Settings::get_binary(const std::string& key, const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Entry* e = find(key, name);
    if (!e || e->type != Type::binary) return std::nullopt;
    return std::vector<uint8_t>(e->data.begin(), e->data.end());
}

std::string Settings::get_string(const std::string& key, const std::string& name, const std::string& def) {
    return get_string(key, name).value_or(def);
}

uint32_t Settings::get_dword(const std::string& key, const std::string& name, uint32_t def) {
    return get_dword(key, name).value_or(def);
}

std::string default_settings_path() {
    const char* e = std::getenv("MARBLETIDE_SETTINGS");
    if (e && *e) return e;
    if (backend() == Backend::headless) return "";
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative path is passed over, since the file's place would then depend on the working
    // folder.
    if (xdg && *xdg == '/') return std::string(xdg) + "/marbletide/settings";
    const char* home = std::getenv("HOME");
    std::string h = home && *home ? home : "";
    if (h.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) h = pw->pw_dir;
    }
    if (h.empty()) {
        log_line("\nplat::Settings: no home folder, settings are kept in memory only");
        return "";
    }
    return h + "/.config/marbletide/settings";
}

namespace {
std::atomic<Settings*> g_override{nullptr};
}

// The default store is built on the first call without an override, once even when several threads
// arrive together. Its path is fixed then: later changes of the environment or the backend do not
// move it.
Settings& settings() {
    if (Settings* s = g_override.load(std::memory_order_acquire)) return *s;
    static Settings store(default_settings_path());
    return store;
}

// Only the pointer is kept, so the store must outlive its use here, and references handed out
// earlier still lead to the former store. The release pairs with the acquire in settings(), so a
// thread that sees the pointer also sees the constructed store.
void set_settings(Settings* s) { g_override.store(s, std::memory_order_release); }

// A store that has loaded already is not affected, for it asks for this key once, inside
// load_locked.
void claim_unkeyed_settings(const std::string& key) {
    std::lock_guard<std::mutex> lock(g_claimantmutex);
    g_claimant = key;
}

} // namespace plat
