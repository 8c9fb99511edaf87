#include "engine/fio/fio_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unistd.h>

#include "engine/uti/uti_log.h"
#include "platform/fs/file.h"

const char fio_archivemagic[] = "BRX File Archive v1.00. Do not edit!";

struct fio_file::disk {
    int fd = -1;
    long long size = 0;
    ~disk() {
        if (fd >= 0) ::close(fd);
    }
};

namespace {

const char kglobalprefix[] = "~\\";

int findglobal(const uti_string& name) { return name.find(kglobalprefix); }

std::string upper(const uti_string& s) {
    std::string u(s.c_str(), static_cast<size_t>(s.getlength()));
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return u;
}

} // namespace

fio_file::fio_file() = default;

fio_file::fio_file(const uti_string& name) { open(name, nullptr); }

fio_file::fio_file(const uti_string& name, fio_file* container) { open(name, container); }

fio_file::~fio_file() { close(); }

fio_file* fio_file::outermost() {
    fio_file* f = this;
    while (f->m_container) f = f->m_container;
    return f;
}

void fio_file::adddependent(fio_file* f) { m_dependents.push_back(f); }

void fio_file::removedependent(fio_file* f) {
    auto it = std::find(m_dependents.begin(), m_dependents.end(), f);
    if (it != m_dependents.end()) m_dependents.erase(it);
}

void fio_file::detach() {
    if (m_container) m_container->removedependent(this);
    m_container = nullptr;
}

void fio_file::close() {
    m_directory.clear();
    m_index.clear();
    detach();
    // Entries opened on this file outlive it only as readers of the shared descriptor.
    for (fio_file* d : m_dependents) d->m_container = nullptr;
    m_dependents.clear();
    m_disk.reset();
    m_handle = -1;
    m_base = 0;
    m_size = 0;
    m_pos = 0;
    m_nested.clear();
    m_ahead.clear();
    m_aheadat = -1;
}

int fio_file::open(const uti_string& name, fio_file* container) {
    // "|" cannot occur in a disk name, so a path of nested names opens through its archives.
    if (!container && name.find("|") >= 0) return openpath(name);
    // Resolve the container first: closing this file may release the nested archives on the way.
    fio_file* chosen = container;
    uti_string lookup = name;
    bool global = findglobal(name) >= 0;
    if (global) lookup = fio_stripglobalprefix(name);

    if (!chosen) {
        if (global) {
            fio_file& g = fio_globalarchive();
            if (!g.isopen() || &g == this) {
                close();
                m_problem = "the title archive is not open";
                return -1;
            }
            chosen = &g;
        } else {
            close();
            m_fullname = name;
            std::string why;
            int fd = plat::open_file(name.c_str(), plat::OpenMode::read, &why);
            if (fd < 0) {
                m_problem = why.c_str();
                // Something else under a file's name was put there, or a link went wrong.
                if (errno != ENOENT) uti_log(3, "\nfio_file::open: %s is refused: %s.", name.c_str(), why.c_str());
                return -1;
            }
            off_t end = ::lseek(fd, 0, SEEK_END);
            if (end < 0 || end > INT_MAX) {
                uti_log(3, "\nfio_file::open: %s is not a readable file of at most 2 GiB", name.c_str());
                ::close(fd);
                m_problem = "it is larger than 2 GiB";
                return -1;
            }
            m_disk = std::make_shared<disk>();
            m_disk->fd = fd;
            m_disk->size = end;
            m_handle = fd;
            m_size = static_cast<int>(end);
            m_pos = 0;
            readdirectory();
            m_problem = uti_string();
            return m_handle;
        }
    } else if (global) {
        fio_file* outer = chosen->outermost();
        if (outer->findentry(lookup))
            chosen = outer;
        else if (fio_globalarchive().isopen())
            chosen = &fio_globalarchive();
    } else {
        lookup = name;
    }

    const fio_entry* e = chosen->isopen() ? chosen->findentry(lookup) : nullptr;
    if (!e) {
        uti_string why;
        if (chosen->isopen())
            why.format(chosen->m_directorycut ? "it is not in %s, which ends early" : "it is not in %s",
                       chosen->getleafname().c_str());
        else
            why = chosen->getproblem().getlength() ? chosen->getproblem() : uti_string("its archive is not open");
        if (chosen != this) close();
        m_problem = why;
        return -1;
    }
    // Copy what is needed before this file's own state changes (the container may be nested in it).
    std::shared_ptr<disk> d = chosen->m_disk;
    long long base = chosen->m_base + e->offset;
    int size = e->size;
    uti_string full = global ? name : uti_string_concatsz(chosen->m_fullname, "|") + lookup;
    if (chosen == this) return -1;
    std::vector<std::unique_ptr<fio_file>> keep;
    bool nestedchosen = false;
    for (auto& n : m_nested)
        if (n.get() == chosen) nestedchosen = true;
    if (nestedchosen) keep.swap(m_nested);
    close();
    if (nestedchosen) m_nested.swap(keep);

    m_disk = d;
    m_handle = d->fd;
    m_base = base;
    m_size = size;
    m_pos = 0;
    m_fullname = full;
    m_container = chosen;
    chosen->adddependent(this);
    readdirectory();
    m_problem = uti_string();
    return m_handle;
}

int fio_file::openin(const uti_string& name, fio_file* container) {
    if (container) return openpath(uti_string_concatsz(container->getname(), "|") + name);
    return open(name, nullptr);
}

int fio_file::openpath(const uti_string& path) {
    close();
    uti_string rest = path;
    std::vector<std::unique_ptr<fio_file>> chain;
    fio_file* prev = nullptr;
    while (rest.find("|") >= 0) {
        uti_string part = rest.poptoken("|");
        auto f = std::make_unique<fio_file>();
        if (f->open(part, prev) < 0) {
            m_problem = f->getproblem();
            return -1;
        }
        prev = f.get();
        chain.push_back(std::move(f));
    }
    m_nested = std::move(chain);
    int r = open(rest, prev);
    if (r < 0) m_nested.clear();
    return r;
}

void fio_file::readdirectory() {
    struct smallblocks {
        int& size;
        explicit smallblocks(int& s) : size(s) { size = directoryaheadsize; }
        ~smallblocks() { size = readaheadsize; }
    } blocks(m_aheadsize);
    m_directory.clear();
    m_index.clear();
    m_directorycut = false;
    m_pos = 0;
    char magic[fio_archivemagiclength] = {};
    if (m_size < fio_archivemagiclength + 4 || read(magic, fio_archivemagiclength) != fio_archivemagiclength ||
        std::memcmp(magic, fio_archivemagic, fio_archivemagiclength) != 0) {
        m_pos = 0;
        return;
    }
    int count = 0;
    if (readint(count) < 0 || count < 0) {
        uti_log(3, "\nfio_file::readdirectory: %s has a bad entry count", m_fullname.c_str());
        m_pos = 0;
        return;
    }
    // Every entry takes at least 8 bytes, so a count the file cannot hold stops at its end.
    for (int i = 0; i < count; ++i) {
        fio_entry e;
        int namelength = 0;
        int start = m_pos;
        if (readint(namelength) < 0 || namelength < 0 || namelength > m_size - m_pos) {
            uti_log(3, "\nfio_file::readdirectory: %s: entry %d of %d runs past the end", m_fullname.c_str(), i, count);
            m_directorycut = true;
            break;
        }
        m_pos = start;
        if (readstring(e.name) < 0) break;
        int size = 0;
        if (readint(size) < 0 || size < 0 || size > m_size - m_pos) {
            uti_log(3, "\nfio_file::readdirectory: %s: entry %d of %d runs past the end", m_fullname.c_str(), i, count);
            m_directorycut = true;
            break;
        }
        e.offset = m_pos;
        e.size = size;
        m_pos += size;
        m_index.emplace(upper(e.name), static_cast<int>(m_directory.size()));
        m_directory.push_back(std::move(e));
    }
    m_pos = 0;
}

const fio_entry* fio_file::findentry(const uti_string& name) const {
    auto it = m_index.find(upper(name));
    return it == m_index.end() ? nullptr : &m_directory[static_cast<size_t>(it->second)];
}

uti_string fio_file::getleafname() const {
    uti_string s = m_fullname;
    int last = -1;
    for (int i = 0; i < s.getlength(); ++i)
        if (s.getat(i) == '|') last = i;
    return last < 0 ? s : s.mid(last + 1);
}

bool fio_file::eof() const { return m_pos >= m_size; }

int fio_file::readdisk(char* out, int n, long long at) {
    int got = 0;
    while (got < n) {
        ssize_t r = ::pread(m_disk->fd, out + got, static_cast<size_t>(n - got), at + got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<int>(r);
    }
    return got;
}

int fio_file::read(void* buffer, int n) {
    if (!isopen() || n <= 0 || m_pos < 0 || m_pos >= m_size) return 0;
    const int want = std::min(n, m_size - m_pos);
    const long long at = m_base + m_pos;
    char* out = static_cast<char*>(buffer);
    if (want >= m_aheadsize) {
        const int got = readdisk(out, want, at);
        m_pos += got;
        return got;
    }
    if (m_aheadat < 0 || at < m_aheadat || at + want > m_aheadat + static_cast<long long>(m_ahead.size())) {
        // The block never reaches past this file's end, so an entry reads nothing of the next.
        m_ahead.resize(static_cast<size_t>(std::min(m_aheadsize, m_size - m_pos)));
        m_ahead.resize(static_cast<size_t>(readdisk(m_ahead.data(), static_cast<int>(m_ahead.size()), at)));
        m_aheadat = at;
    }
    const int got = std::min(want, static_cast<int>(m_ahead.size() - static_cast<size_t>(at - m_aheadat)));
    if (got <= 0) return 0;
    std::memcpy(out, m_ahead.data() + (at - m_aheadat), static_cast<size_t>(got));
    m_pos += got;
    return got;
}

int fio_file::seek(int offset, int whence) {
    long long p;
    switch (whence) {
    case 0: p = offset; break;
    case 1: p = static_cast<long long>(m_pos) + offset; break;
    case 2:
        // A disk file counts from its end like the runtime; an entry counts back from its size.
        p = m_container ? static_cast<long long>(m_size) - offset : static_cast<long long>(m_size) + offset;
        break;
    default: return -1;
    }
    if (p < 0 || p > INT_MAX) return -1;
    m_pos = static_cast<int>(p);
    return m_pos;
}

int fio_file::readstring(uti_string& s) { return s.read(*this); }

int fio_file::readrect(uti_rect& r) {
    int l = 0, rt = 0, t = 0, b = 0;
    if (readint(l) < 0 || readint(rt) < 0 || readint(t) < 0 || readint(b) < 0) return -1;
    r = uti_rect(l, t, rt, b);
    return 0;
}

int fio_file::readpoint(uti_point& p) {
    int x = 0, y = 0;
    if (readint(x) < 0 || readint(y) < 0) return -1;
    p = uti_point(x, y);
    return 0;
}

int fio_file::readall(unsigned char*& out) {
    out = nullptr;
    if (!isopen()) return -1;
    seek(0, 0);
    out = static_cast<unsigned char*>(std::malloc(m_size > 0 ? static_cast<size_t>(m_size) : 1));
    if (!out) return -1;
    return read(out, m_size);
}

int fio_file::readall(std::vector<unsigned char>& out) {
    out.clear();
    if (!isopen()) return -1;
    seek(0, 0);
    out.resize(static_cast<size_t>(m_size));
    int got = read(out.data(), m_size);
    out.resize(static_cast<size_t>(got));
    return got;
}

namespace {

// "<what> <name> could not be <done> (<why>)": a file without a name is only its kind, and
// without a why nothing stands in brackets.
uti_string couldnot(const char* what, const uti_string& name, const char* done, const uti_string& why) {
    std::string text = what;
    if (name.getlength() > 0) text = text + " " + name.c_str();
    text = text + " could not be " + done;
    if (why.getlength() > 0) text = text + " (" + why.c_str() + ")";
    return uti_string(text.c_str());
}

} // namespace

uti_string fio_couldnotread(const char* what, const uti_string& name, const uti_string& why) {
    return couldnot(what, name, "read", why);
}

uti_string fio_cannotread(const char* what, const uti_string& name, const uti_string& why, const char* then) {
    uti_string text = uti_string_concatsz(fio_couldnotread((std::string("The ") + what).c_str(), name, why), ".");
    if (then && *then) text = uti_string_concatsz(text, " ") + uti_string(then);
    return text;
}

uti_string fio_cannotwrite(const char* what, const uti_string& name, const uti_string& why, const char* then) {
    uti_string text = uti_string_concatsz(couldnot((std::string("The ") + what).c_str(), name, "written", why), ".");
    if (then && *then) text = uti_string_concatsz(text, " ") + uti_string(then);
    return text;
}

fio_file& fio_globalarchive() {
    static fio_file global;
    return global;
}

bool fio_isinglobalarchive(const uti_string& name) { return findglobal(name) >= 0; }

uti_string fio_getglobalprefix() { return uti_string(kglobalprefix); }

uti_string fio_stripglobalprefix(const uti_string& name) {
    int at = findglobal(name);
    // The name is what follows the prefix (a name of ours always starts with it).
    return at < 0 ? name : name.mid(at + 2);
}

int fio_archivenames::add(const uti_string& filename, const uti_string& archivename) {
    if (fio_isinglobalarchive(filename)) return -1;
    m_files.push_back(filename);
    m_archives.push_back(archivename.getlength() ? archivename : filename);
    return 0;
}

uti_string fio_archivenames::makeuniquename() const {
    for (int i = 0; i <= 999999999; ++i) {
        uti_string candidate;
        candidate.format("%010d", i);
        bool taken = false;
        for (const uti_string& a : m_archives)
            if (a.comparenocase(candidate.c_str()) == 0) {
                taken = true;
                break;
            }
        if (!taken) return candidate;
    }
    return uti_string();
}
