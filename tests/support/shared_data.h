#pragma once
// Data that many test processes need and that is slow to make (the game's fonts, skins, worlds,
// a run of the authoring tool), made once per test pass and handed to every later process as
// the same folder. ctest runs each test in a process of its own, so a suite-wide static would
// make it once per test.
//
// The folders live in "<$TMPDIR>/mt-shared/<name>-<hash of the program's path>/": one slot per
// maker and program, holding the lock file, the program's path, and one finished folder named
// by the key (the program's identity, the inputs' sizes and times, the options). A folder is
// made under the slot's exclusive lock into "<key>.part-XXXXXX" and renamed into place only when
// the maker succeeded, so a process that crashes mid-way leaves nothing taken as done. Each
// process holds "<key>.lock" shared while it lives, so a folder in use is never removed; whoever
// makes a new one removes the slot's others that nobody holds (an older build's, half-made
// ones), and the slots of programs that no longer exist. A maker that fails is not kept: every
// process tries again and reports the failure itself.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace mt_test {

struct SharedDataMaker {
    std::string name;                // names the slot: "gamedata", "paperskin", ...
    std::string program;             // whose code makes the data; empty: this test program
    std::vector<std::string> inputs; // files and folders the maker reads (folders in full)
    std::string options;             // anything else the data depends on
    // Fills the empty folder given; empty on success, else what went wrong.
    std::function<std::string(const std::string& folder)> make;
};

struct SharedData {
    std::string folder; // empty when the data could not be made
    std::string error;
};

namespace shared_data_detail {

inline uint64_t fnv(const std::string& s, uint64_t h = 1469598103934665603ull) {
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

inline std::string hex(uint64_t v) {
    char b[17];
    std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(v));
    return b;
}

// A file's path, size, modification time and inode: what a rebuild or an edit changes.
inline std::string identity(const std::filesystem::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return p.string() + " missing\n";
    std::ostringstream s;
    s << p.string() << ' ' << st.st_size << ' ' << st.st_mtim.tv_sec << '.' << st.st_mtim.tv_nsec << ' ' << st.st_ino
      << '\n';
    return s.str();
}

// The identities of a file, or of every file under a folder in name order.
inline std::string inputidentity(const std::string& input) {
    std::error_code ec;
    if (!std::filesystem::is_directory(input, ec)) return identity(input);
    std::vector<std::filesystem::path> files;
    for (auto it = std::filesystem::recursive_directory_iterator(input, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(it->path());
    std::sort(files.begin(), files.end());
    std::string out = ec ? input + " unreadable\n" : std::string();
    for (const auto& f : files) out += identity(f);
    return out;
}

inline std::string programpath(const std::string& program) {
    std::error_code ec;
    const auto p = std::filesystem::canonical(program.empty() ? "/proc/self/exe" : program, ec);
    return ec ? program : p.string();
}

inline std::string tempbase() {
    const char* base = std::getenv("TMPDIR");
    return base && *base ? base : "/tmp";
}

inline std::string readtext(const std::string& path) {
    std::ifstream in(path);
    std::string s;
    std::getline(in, s);
    return s;
}

// Takes the lock on the file without waiting; -1 when it is held (or cannot be opened).
inline int trylock(const std::string& path, int how) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0 && ::flock(fd, how | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// With the slot locked: removes its half-made folders and the finished ones other than `keep`
// that no process holds. True when nothing but `keep` is left.
inline bool removeothers(const std::string& slot, const std::string& keep) {
    std::error_code ec;
    bool alone = true;
    for (const auto& e : std::filesystem::directory_iterator(slot, ec)) {
        const std::string n = e.path().filename().string();
        if (n == keep || n == keep + ".lock" || n == "lock" || n == "program") continue;
        if (n.find(".part-") != std::string::npos) { // nobody makes while the slot is locked
            std::filesystem::remove_all(e.path(), ec);
            continue;
        }
        const std::string folder = n.size() > 5 && n.ends_with(".lock") ? n.substr(0, n.size() - 5) : n;
        const int fd = trylock(slot + "/" + folder + ".lock", LOCK_EX);
        if (fd < 0) {
            alone = false;
            continue;
        }
        std::filesystem::remove_all(slot + "/" + folder, ec);
        std::filesystem::remove(slot + "/" + folder + ".lock", ec);
        ::close(fd);
    }
    return alone;
}

// Removes the slots of programs that are gone (an old clone's, a removed build's), but no
// folder a process still holds.
inline void removeorphans(const std::string& root, const std::string& own) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(root, ec)) {
        if (e.path() == own || !e.is_directory(ec)) continue;
        const std::string slot = e.path().string();
        const std::string program = readtext(slot + "/program");
        if (program.empty() || std::filesystem::exists(program, ec)) continue;
        const int fd = trylock(slot + "/lock", LOCK_EX);
        if (fd < 0) continue;
        if (removeothers(slot, std::string())) std::filesystem::remove_all(slot, ec);
        ::close(fd);
    }
}

// Makes the data into a fresh folder beside the slot's and renames it into place.
inline std::string makeinto(const std::string& slot, const std::string& key, const SharedDataMaker& m) {
    std::string part = slot + "/" + key + ".part-XXXXXX";
    if (!::mkdtemp(part.data())) return "cannot make a folder in " + slot;
    std::string error = m.make(part);
    if (error.empty() && ::rename(part.c_str(), (slot + "/" + key).c_str()) != 0)
        error = "cannot rename " + part + " into place";
    std::error_code ec;
    if (!error.empty()) std::filesystem::remove_all(part, ec);
    return error;
}

// The locks this process holds on the folders it uses, shared until it ends, so that no maker
// of a newer key removes them meanwhile.
inline std::vector<int>& heldlocks() {
    static std::vector<int> locks;
    return locks;
}

// Closes the descriptor when it goes.
struct FileLock {
    int fd = -1;
    ~FileLock() {
        if (fd >= 0) ::close(fd);
    }
};

} // namespace shared_data_detail

// The folder holding the maker's data for its current key: made by the first process that
// asks, while the others wait for it. The folder is shared: a test that changes files works on
// a copy of its own.
inline SharedData shared_data(const SharedDataMaker& m) {
    namespace d = shared_data_detail;
    const std::string program = d::programpath(m.program);
    std::string key = d::identity(program) + m.options + '\n';
    for (const std::string& in : m.inputs) key += d::inputidentity(in);
    const std::string root = d::tempbase() + "/mt-shared";
    const std::string slot = root + "/" + m.name + "-" + d::hex(d::fnv(program)).substr(0, 12);
    const std::string name = d::hex(d::fnv(key));
    const std::string done = slot + "/" + name;
    std::error_code ec;
    std::filesystem::create_directories(slot, ec);
    d::FileLock slotlock{::open((slot + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)};
    // Held while the data is looked for or made: the others wait for the first.
    if (slotlock.fd < 0 || ::flock(slotlock.fd, LOCK_EX) != 0) return {std::string(), "cannot lock " + slot};
    if (!std::filesystem::is_directory(done, ec)) {
        std::ofstream(slot + "/program") << program << '\n';
        d::removeothers(slot, name);
        d::removeorphans(root, slot);
        if (std::string error = d::makeinto(slot, name, m); !error.empty()) return {std::string(), error};
    }
    const int held = ::open((done + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (held < 0 || ::flock(held, LOCK_SH) != 0) {
        if (held >= 0) ::close(held);
        return {std::string(), "cannot lock " + done};
    }
    d::heldlocks().push_back(held);
    return {done, std::string()};
}

} // namespace mt_test
