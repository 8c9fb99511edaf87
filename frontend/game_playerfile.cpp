#include "frontend/game_playerfile.h"
#include <sys/stat.h>
#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include "engine/fio/fio_file.h"
#include "engine/fio/fio_reader.h"
#include "engine/spr/spr_manager.h"
#include "engine/fio/fio_writer.h"
#include "engine/uti/uti_byteblob.h"
#include "engine/uti/uti_log.h"
#include "game/game_recordreader.h"
#include "platform/core/fdio.h"
#include "platform/core/file_open.h"
#include "platform/core/localdate.h"
#include "platform/fs/file.h"
#include "platform/fs/path.h"
#include "platform/fs/scan.h"

const char game_playerfile::magic[] = "marbletyde player v0.99.  do not edit.\n\n\x1a";
static_assert(sizeof game_playerfile::magic == game_playerfile::magiclength + 1);

namespace {

// A file of the name that this user may not write; why says so for people.
bool refusedfile(const std::string& native, std::string& why) {
    struct stat st {};
    return ::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !plat::may_write(native, &why);
}

// The whole file, through the checked open, which says why a file cannot be read before
// anything is asked of writing it. Logs why not, and says it for people in why; unwritable
// says why the file read may not be written, empty when it may.
bool readwhole(const uti_string& name, std::vector<unsigned char>& out, bool& exists, uti_string& why,
               uti_string& unwritable) {
    exists = plat::file_exists(name.c_str());
    unwritable = uti_string();
    std::string problem;
    const int fd = plat::open_file(name.c_str(), plat::OpenMode::read, &problem);
    if (fd < 0) {
        uti_log(3, "\ngame_playerfile::load: cannot open %s (%s).", name.c_str(), problem.c_str());
        why = problem.c_str();
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok) {
        why = plat::file_problem(errno).c_str();
    } else if (st.st_size < 0 || st.st_size > game_playerfile::maxfilesize) {
        uti_log(3, "\ngame_playerfile::load: %s is too large for a player file.", name.c_str());
        why = "it is larger than a player file can be";
        ok = false;
    }
    if (ok) {
        out.resize(static_cast<size_t>(st.st_size));
        const ssize_t got = plat::read_full(fd, out.data(), out.size());
        out.resize(got > 0 ? static_cast<size_t>(got) : 0);
    }
    ::close(fd);
    if (ok && refusedfile(plat::resolve_path(name.c_str()), problem)) {
        uti_log(3, "\ngame_playerfile::load: %s may not be written (%s); it is read and left as it is.", name.c_str(),
                problem.c_str());
        unwritable = problem.c_str();
    }
    return ok;
}

// The saved adventures' damage told in this run, and who tells a write-back.
std::mutex g_toldlock;
std::set<std::string> g_told;
game_playerfile::teller g_teller = nullptr;

} // namespace

game_playerfile::game_playerfile() : magictext(magic) { clear(); }

game_playerfile::~game_playerfile() { clear(); }

void game_playerfile::freeportrait() {
    if (m_portrait && m_portraitmanager) m_portraitmanager->deletesprite(m_portrait);
    m_portrait = nullptr;
    m_portraitmanager = nullptr;
}

int game_playerfile::loadportrait(spr_manager& sprites) {
    freeportrait();
    m_portraitmanager = &sprites;
    m_portrait = sprites.loadsprite(portraitfile, SPR_LOAD_SYSMEM, &fio_globalarchive());
    if (!m_portrait) m_portrait = sprites.loadsprite(defaultportrait, SPR_LOAD_SYSMEM, &fio_globalarchive());
    return 0;
}

void game_playerfile::clear() {
    freeportrait();
    adventures.clear();
    results.clear();
    creationdate = plat::local_date().c_str();
    profile.setdefaults();
    filename = uti_string();
    portraitfile = uti_string();
}

int game_playerfile::load(fio_reader& reader, int64_t available) {
    game_recordreader r(reader, available);
    const int rc = read(r);
    if (rc < 0 && m_problem.getlength() == 0) m_problem = r.endedearly() ? "it ends early" : "it is damaged";
    return rc;
}

int game_playerfile::read(game_recordreader& r) {
    m_problem = uti_string();
    char head[64] = {};
    if (r.read(head, magiclength) != magiclength || std::memcmp(head, magic, magiclength) != 0) {
        uti_log(3, "\ngame_playerfile::load: not a player file.");
        m_problem = "it is not a player file";
        return -1;
    }
    if (r.readstring(creationdate) < 0 || r.readstring(portraitfile) < 0) {
        uti_log(3, "\ngame_playerfile::load: the record ends after its magic.");
        return -1;
    }
    if (profile.load(r) < 0) return -1;
    int n = 0;
    if (r.readcount(n, game_advsavegame::fixedsize, INT32_MAX) < 0) {
        uti_log(3, "\ngame_playerfile::load: bad saved-adventure count.");
        return -1;
    }
    for (int i = 0; i < n; ++i) {
        auto a = std::make_unique<game_advsavegame>();
        if (a->load(r) < 0) {
            uti_log(3, "\ngame_playerfile::load: saved adventure %d of %d is cut short.", i + 1, n);
            return -1;
        }
        adventures.push_back(std::move(a));
    }
    int m = 0;
    if (r.readcount(m, game_gameresult::fixedsize, INT32_MAX) < 0) {
        uti_log(3, "\ngame_playerfile::load: bad game-result count.");
        return -1;
    }
    for (int i = 0; i < m; ++i) {
        auto g = std::make_unique<game_gameresult>();
        if (g->load(r) < 0) {
            uti_log(3, "\ngame_playerfile::load: game result %d of %d is cut short.", i + 1, m);
            return -1;
        }
        g->bringinside("game_playerfile::load");
        results.push_back(std::move(g));
    }
    if (r.failed()) return -1;
    // The next save would cut off what follows: it is not the record's, nor is the record sure.
    if (!r.atend()) {
        uti_log(3, "\ngame_playerfile::load: %lld bytes follow the record.", static_cast<long long>(r.remaining()));
        m_problem = fio_morefollows;
        return -1;
    }
    return 0;
}

int game_playerfile::load(const uti_string& name) {
    clear();
    if (name.getlength() > 0) filename = name;
    const uti_string path = filename;
    std::vector<unsigned char> bytes;
    bool exists = false;
    uti_string why = "it has no name";
    uti_string unwritable;
    bool ok = path.getlength() > 0 && readwhole(path, bytes, exists, why, unwritable);
    if (ok) {
        uti_byteblob blob;
        blob.setdata(bytes.data(), static_cast<int>(bytes.size()));
        uti_string heading;
        heading.format("\ngame_playerfile::load: %s holds values outside their limits; they are used brought inside:",
                       path.c_str());
        // A sound read logs nothing but what it brought inside; a failed one's lines go as they are.
        ok = uti_logmendingonce(path.c_str(), heading.c_str(),
                                [&] { return load(blob, static_cast<int64_t>(bytes.size())) == 0; });
        why = m_problem;
        if (!ok)
            uti_log(3, "\ngame_playerfile::load: %s is damaged (%s); it is left as it is.", path.c_str(), why.c_str());
    }
    if (ok) {
        m_refused.clear();
        m_readfrom = plat::resolve_path(path.c_str());
        m_problem = uti_string();
        m_writeproblem = unwritable;
        return 0;
    }
    // What was read of a damaged file goes; the defaults and the name stay.
    clear();
    filename = path;
    m_problem = why;
    m_writeproblem = uti_string();
    if (exists) m_refused = plat::resolve_path(path.c_str());
    return -1;
}

int game_playerfile::save(fio_writer& w) const {
    bool ok = w.write(magic, magiclength) >= 0;
    ok &= w.writestring(creationdate) >= 0;
    ok &= w.writestring(portraitfile) >= 0;
    ok &= profile.save(w) >= 0;
    ok &= w.writeint(static_cast<int>(adventures.size())) >= 0;
    for (const auto& a : adventures) ok &= a->save(w) >= 0;
    ok &= w.writeint(static_cast<int>(results.size())) >= 0;
    for (const auto& g : results) ok &= g->save(w) >= 0;
    return ok ? 0 : -1;
}

int game_playerfile::save(const uti_string& name) {
    if (name.getlength() > 0) filename = name;
    if (filename.getlength() == 0) {
        uti_log(3, "\ngame_playerfile::save: no file name.");
        m_problem = "it has no name";
        return -1;
    }
    const std::string native = plat::resolve_path(filename.c_str());
    if (std::string refused; refusedfile(native, refused)) {
        uti_log(3, "\ngame_playerfile::save: %s may not be written (%s).", filename.c_str(), refused.c_str());
        m_problem = refused.c_str();
        return -1;
    }
    if (!m_refused.empty() && native == m_refused) {
        uti_log(3, "\ngame_playerfile::save: %s did not load; it is not written over.", filename.c_str());
        m_problem = "it could not be read, so it is not written over";
        return -1;
    }
    uti_byteblob blob;
    if (save(blob) < 0 || blob.getsize() == 0) {
        uti_log(3, "\ngame_playerfile::save: out of memory for %s.", filename.c_str());
        m_problem = "there is not enough memory";
        return -1;
    }
    std::string why;
    if (!plat::save_file_atomically(filename.c_str(), blob.getdataptr(), static_cast<size_t>(blob.getsize()), &why)) {
        uti_log(3, "\ngame_playerfile::save: cannot write %s (%s); the file is as it was.", filename.c_str(),
                why.c_str());
        m_problem = why.c_str();
        return -1;
    }
    m_problem = uti_string();
    tellwrittenback();
    return 0;
}

bool game_playerfile::tellonce(const game_advsavegame& adventure) {
    if (adventure.getmended().getlength() == 0) return false;
    std::string key = m_readfrom;
    for (const uti_string* part : {&adventure.name, &adventure.description, &adventure.getmended()})
        key.append(1, '\0').append(part->c_str());
    std::lock_guard<std::mutex> hold(g_toldlock);
    return g_told.insert(key).second;
}

void game_playerfile::setteller(teller tell) { g_teller = tell; }

uti_string game_playerfile::writtenback(const game_advsavegame& adventure) const {
    uti_string text;
    text.format("The saved adventure \"%s\" of %s was damaged. To go on, %s; the player file now keeps it so.",
                (adventure.description.getlength() > 0 ? adventure.description : adventure.name).c_str(),
                profile.name.c_str(), adventure.getmended().c_str());
    return text;
}

void game_playerfile::tellwrittenback() {
    if (!g_teller) return;
    for (const auto& a : adventures)
        if (tellonce(*a)) g_teller(writtenback(*a));
}

int game_playerfile::appendresult(const uti_string& name, const game_gameresult& result, uti_string* why) {
    game_playerfile file;
    if (file.load(name) < 0) {
        uti_log(3, "\ngame_playerfile::appendresult: %s did not load; the result is not added.", name.c_str());
        if (why) *why = fio_cannotread("player file", name, file.getproblem());
        return -1;
    }
    auto copy = std::make_unique<game_gameresult>();
    copy->copy(result);
    file.results.push_back(std::move(copy));
    if (file.save(name) == 0) return 0;
    if (why) *why = fio_cannotwrite("player file", name, file.getproblem());
    return -1;
}

void game_playerfile::makenewfilename() {
    std::set<std::string> taken;
    for (std::string n : plat::scan_directory("P?????.PLR")) {
        for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        taken.insert(n);
    }
    char candidate[24];
    for (int n = 0; n < 99999; ++n) {
        std::snprintf(candidate, sizeof candidate, "P%05d.PLR", n);
        // The scan sees files only; anything else of that name is found by the lookup.
        if (!taken.count(candidate) && !plat::file_exists(candidate)) {
            filename = candidate;
            return;
        }
    }
    filename = "PERROR.PLR";
}
