#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/fio/fio_reader.h"
#include "engine/uti/uti_rect.h"
#include "engine/uti/uti_string.h"

// The 36 characters (no terminator) that start every archive.
extern const char fio_archivemagic[];
constexpr int fio_archivemagiclength = 36;

// One entry of an archive's directory.
struct fio_entry {
    uti_string name;
    int offset = 0; // data offset inside the container
    int size = 0;
};

// The engine's readable file: a disk file, or an entry of an archive (itself a disk file or an
// entry). A file that starts with the archive magic exposes its entries by name. Names that
// contain "~\" are looked up in the global title archive; 'a|b|c' opens entry c of archive b
// inside archive a.
//
// Entries share their container's descriptor and read at their own absolute offset, so any
// number of them can be open over one archive at once. A container that closes first detaches
// the entries opened on it (they stay readable: the descriptor lives as long as one of them).
class fio_file final : public fio_reader {
public:
    fio_file();
    explicit fio_file(const uti_string& name);
    fio_file(const uti_string& name, fio_file* container);
    ~fio_file();
    fio_file(const fio_file&) = delete;
    fio_file& operator=(const fio_file&) = delete;

    // The handle (not negative), or -1 when nothing could be opened.
    int open(const uti_string& name, fio_file* container = nullptr);
    int openin(const uti_string& name, fio_file* container);
    int openpath(const uti_string& path);
    void close();

    uti_string getleafname() const;
    bool isopen() const { return m_handle != -1; }
    bool eof() const;
    bool atend() override { return eof(); }
    int getsize() const { return m_size; }
    uti_string getname() const { return m_fullname; }
    int getposition() const { return m_pos; }
    // The archive this entry was opened in; null for a disk file (and once the container closed).
    fio_file* getcontainer() const { return m_container; }
    // Why the last open failed, for people ("it does not exist", "it is a pipe, not a file",
    // "it is not in title.brx"); empty after an open that worked.
    const uti_string& getproblem() const { return m_problem; }
    // An archive whose directory ran past the file's end: the entries after that are lost.
    bool iscut() const { return m_directorycut; }

    // The bytes read; 0 when not open or at the end.
    int read(void* buffer, int n) override;
    // The new position (entries: from the end means size - offset), -1 when it would be negative.
    int seek(int offset, int whence) override;
    // 0, or -1 when the length is cut short or negative (string empty, nothing more consumed).
    int readstring(uti_string& s) override;
    int readrect(uti_rect& r);
    int readpoint(uti_point& p);
    // Reads the whole file or entry from its start into a malloc'ed buffer the caller frees;
    // the byte count, or -1.
    int readall(unsigned char*& out);
    int readall(std::vector<unsigned char>& out);

    // The archive directory, in file order (empty for a file without the magic).
    int getentrycount() const { return static_cast<int>(m_directory.size()); }
    const fio_entry& getentry(int i) const { return m_directory[static_cast<size_t>(i)]; }
    // The first entry of that name (ASCII case-insensitive), or null.
    const fio_entry* findentry(const uti_string& name) const;

private:
    struct disk;
    void readdirectory();
    void detach();
    void adddependent(fio_file* f);
    void removedependent(fio_file* f);
    fio_file* outermost();
    int readdisk(char* out, int n, long long at);

    int m_handle = -1;
    std::shared_ptr<disk> m_disk;
    long long m_base = 0; // absolute offset of this file's first byte on disk
    std::vector<fio_entry> m_directory;
    bool m_directorycut = false; // the directory ran past the file's end
    // Upper-cased name -> the first entry of that name.
    std::unordered_map<std::string, int> m_index;
    fio_file* m_container = nullptr;
    std::vector<fio_file*> m_dependents;
    int m_size = 0;
    int m_pos = 0;
    uti_string m_fullname;
    uti_string m_problem;
    std::vector<std::unique_ptr<fio_file>> m_nested;
    // Small reads are served from a block read ahead of them: loaders that read field by field
    // make one system call a block instead of one a field.
    static constexpr int readaheadsize = 4096;
    // While the directory is read: its entries' headers lie between their data, so a full
    // block would be read (and mostly skipped) for every entry.
    static constexpr int directoryaheadsize = 256;
    int m_aheadsize = readaheadsize;
    std::vector<char> m_ahead;
    long long m_aheadat = -1; // absolute disk offset of m_ahead's first byte
};

// How the program says that a file it reads cannot be: "The <what> <name> could not be read
// (<why>)." and, when given, what follows from it ("The new player starts with ...").
uti_string fio_cannotread(const char* what, const uti_string& name, const uti_string& why, const char* then = nullptr);
// The same inside a sentence: "<what> <name> could not be read (<why>)", what with its article
// ("the skin", "its rules file"); without a why, nothing in brackets.
uti_string fio_couldnotread(const char* what, const uti_string& name, const uti_string& why);
// How the program says that a file it keeps cannot be written: "The <what> <name> could not be
// written (<why>)." and, when given, what follows from it ("The new high score is not kept.").
// As for reading, a file without a name is named by its kind alone, and without a why nothing
// stands in brackets.
uti_string fio_cannotwrite(const char* what, const uti_string& name, const uti_string& why, const char* then = nullptr);

// The global title archive ("~\" names): closed until the front end opens "title.brx" into it.
fio_file& fio_globalarchive();

bool fio_isinglobalarchive(const uti_string& name);
uti_string fio_getglobalprefix();
uti_string fio_stripglobalprefix(const uti_string& name);

// File names and the archive they are to be packed into, for saving windows and images.
class fio_archivenames {
public:
    // -1 for a global ("~\") name; an empty archive name means the file name itself.
    int add(const uti_string& filename, const uti_string& archivename);
    // The first "%010d" number that no archive name takes (any letter case); empty when none.
    uti_string makeuniquename() const;
    int getcount() const { return static_cast<int>(m_files.size()); }
    const uti_string& getfilename(int i) const { return m_files[static_cast<size_t>(i)]; }
    const uti_string& getarchivename(int i) const { return m_archives[static_cast<size_t>(i)]; }

private:
    std::vector<uti_string> m_files;
    std::vector<uti_string> m_archives;
};
