/*
 * Checks how fio_file resolves names and reads bytes from disk files, archives, archives within
 * archives and the global archive. Most tests build small archives with ArchiveWriter in a
 * temporary working folder, open them by name and compare the text read with what was put in. The
 * Fixture opens title.brx as the global archive before a test and closes it afterwards, since that
 * archive is shared by the whole process. Other tests damage the archive bytes on purpose, or
 * check the archive name list and the wording of error messages.
 */
#include "engine/fio/fio_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "temp_dir.h"
#include "tools/lib/archive_writer.h"

using mtools::ArchiveWriter;
using mtools::Bytes;

namespace {

// Reads up to n bytes from the current position and trims the string to what arrived. A failed
// read looks the same as an empty one.
std::string readtext(fio_file& f, int n = 1000) {
    std::string s(static_cast<size_t>(n), '\0');
    int got = f.read(s.data(), n);
    s.resize(static_cast<size_t>(got < 0 ? 0 : got));
    return s;
}

// title.brx: sound.wav, panel.s16; skins.brx: panel.s16, inner.brx (c.txt), ~ name lookup;
// a.brx|b.brx|c.txt three levels deep.
struct Fixture : ::testing::Test {
    // Makes a fresh folder the working directory before SetUp runs, so the relative names below
    // stay inside it.
    TempDir dir;
    void SetUp() override {
        ArchiveWriter title;
        title.add("sound.wav", std::string("RIFF-title-sound"));
        title.add("shared.txt", std::string("from the title"));
        ASSERT_TRUE(title.save("title.brx"));

        ArchiveWriter inner;
        inner.add("c.txt", std::string("deep text"));
        inner.add("shared.txt", std::string("inner shared"));
        ArchiveWriter skins;
        skins.add("panel.s16", std::string("0123456789"));
        skins.add("next.bin", std::string("NEXTNEXTNEXT"));
        // Differs from the first entry only in case. Lookups ignore case, so this is a duplicate
        // that must stay hidden behind the first.
        skins.add("PANEL.S16", std::string("second of the same name"));
        skins.add_archive("inner.brx", inner);
        skins.add("shared.txt", std::string("outer shared"));
        ASSERT_TRUE(skins.save("skins.brx"));

        ArchiveWriter b;
        // The same inner archive is stored here under another name, so c.txt can be reached as
        // skins.brx|inner.brx|c.txt and as a.brx|b.brx|c.txt.
        b.add_archive("b.brx", inner);
        ASSERT_TRUE(b.save("a.brx"));
        ASSERT_TRUE(mtools::write_file_atomically("plain.txt", Bytes{'h', 'e', 'l', 'l', 'o'}));
        ASSERT_GE(fio_globalarchive().open("title.brx"), 0);
    }
    // Google Test calls this even when an ASSERT in SetUp has failed, so the shared archive does
    // not stay open for the next test.
    void TearDown() override { fio_globalarchive().close(); }
};

} // namespace

TEST_F(Fixture, NamesOpenFromDiskArchivesNestedArchivesAndTheGlobalArchive) {
    struct Case {
        const char* name;
        const char* full;
        const char* leaf;
        const char* text;
    } cases[] = {
        {"~\\Sound.WAV", "~\\Sound.WAV", "~\\Sound.WAV", "RIFF-title-sound"},
        {"skins.brx|panel.s16", "skins.brx|panel.s16", "panel.s16", "0123456789"},
        {"SKINS.BRX|Panel.S16", "SKINS.BRX|Panel.S16", "Panel.S16", "0123456789"},
        {"a.brx|b.brx|c.txt", "a.brx|b.brx|c.txt", "c.txt", "deep text"},
        {"skins.brx|inner.brx|c.txt", "skins.brx|inner.brx|c.txt", "c.txt", "deep text"},
        {"plain.txt", "plain.txt", "plain.txt", "hello"},
        {"PLAIN.TXT", "PLAIN.TXT", "PLAIN.TXT", "hello"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fio_file f;
        ASSERT_GE(f.openpath(c.name), 0);
        EXPECT_TRUE(f.isopen());
        EXPECT_STREQ(f.getname().c_str(), c.full);
        EXPECT_STREQ(f.getleafname().c_str(), c.leaf);
        EXPECT_EQ(readtext(f), c.text);
        EXPECT_TRUE(f.eof());
    }
}

// Each name that does not open says why, for people; one that opens says nothing.
TEST_F(Fixture, MissingNamesFailLeaveTheFileClosedAndSayWhy) {
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here. The two
    // pipe cases therefore finish only if the pipe is recognised without such a wait.
    ASSERT_EQ(::mkfifo("pipe.brx", 0644), 0);
    struct Case {
        const char* name;
        const char* why;
    };
    const Case cases[] = {
        {"skins.brx|nothing.s16", "it is not in skins.brx"},
        {"nothing.brx|panel.s16", "it does not exist"},
        {"missing.txt", "it does not exist"},
        {"~\\missing.wav", "it is not in title.brx"},
        {"a.brx|b.brx|missing.txt", "it is not in b.brx"},
        {"plain.txt|x", "it is not in plain.txt"},
        {"pipe.brx", "it is a pipe, not a file"},
        {"pipe.brx|panel.s16", "it is a pipe, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fio_file f;
        EXPECT_EQ(f.openpath(c.name), -1);
        EXPECT_FALSE(f.isopen());
        char b[4];
        EXPECT_EQ(f.read(b, 4), 0);
        EXPECT_STREQ(f.getproblem().c_str(), c.why);
        // The same object must recover from the failure: a successful open also clears the old
        // problem text.
        EXPECT_GE(f.openpath("skins.brx|panel.s16"), 0);
        EXPECT_STREQ(f.getproblem().c_str(), "");
    }
    // Entries past the end of a cut archive are not in it, and it says so.
    Bytes skins;
    ASSERT_TRUE(mtools::read_file("skins.brx", skins));
    // Takes the end off shared.txt, the last entry added. The lookup then has to tell a name that
    // is absent from one that may have been lost with the missing bytes.
    skins.resize(skins.size() - 20);
    ASSERT_TRUE(mtools::write_file_atomically("cut.brx", skins));
    fio_file cut;
    EXPECT_EQ(cut.openpath("cut.brx|shared.txt"), -1);
    EXPECT_STREQ(cut.getproblem().c_str(), "it is not in cut.brx, which ends early");
    // With no global archive open, the reason is about the archive and not the entry. TearDown
    // closes it a second time, which has to be harmless.
    fio_globalarchive().close();
    fio_file f;
    EXPECT_EQ(f.open("~\\sound.wav"), -1);
    EXPECT_STREQ(f.getproblem().c_str(), "the title archive is not open");
}

TEST_F(Fixture, FirstOfTwoEqualNamesWins) {
    fio_file f("skins.brx|panel.s16");
    EXPECT_EQ(readtext(f), "0123456789");
    fio_file skins("skins.brx");
    // The count covers both spellings of panel.s16, and inner.brx counts as one entry whatever it
    // holds: panel.s16, next.bin, PANEL.S16, inner.brx and shared.txt make 5.
    EXPECT_EQ(skins.getentrycount(), 5);
}

TEST_F(Fixture, GlobalNamesInsideAContainerLookInTheOutermostArchiveFirst) {
    fio_file skins("skins.brx");
    fio_file inner("inner.brx", &skins);
    ASSERT_TRUE(inner.isopen());
    // Title, skins.brx and inner.brx each have a shared.txt. The search goes to the outermost
    // container, skins.brx, before the global archive, and passes over inner.brx although that is
    // the direct container.
    fio_file a("~\\shared.txt", &inner);
    EXPECT_EQ(readtext(a), "outer shared");
    EXPECT_STREQ(a.getname().c_str(), "~\\shared.txt");
    // skins.brx has no sound.wav, so the lookup falls back to title.brx.
    fio_file b("~\\sound.wav", &inner);
    EXPECT_EQ(readtext(b), "RIFF-title-sound");
    // Without the prefix the name belongs to the direct container, and the full name is then built
    // from the whole chain of containers.
    fio_file c("shared.txt", &inner);
    EXPECT_EQ(readtext(c), "inner shared");
    EXPECT_STREQ(c.getname().c_str(), "skins.brx|inner.brx|shared.txt");
}

TEST_F(Fixture, EntryReadsStopAtTheEntryEnd) {
    fio_file skins("skins.brx");
    fio_file a("panel.s16", &skins);
    fio_file b("next.bin", &skins);
    // panel.s16 holds 10 bytes, so this goes to 10 - 4 = 6, counted from the start of the entry
    // and not of the archive.
    EXPECT_EQ(a.seek(a.getsize() - 4, 0), 6);
    char buf[100];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(a.read(buf, 100), 4);
    // The fifth character is still the filler, so the read wrote nothing beyond the 4 bytes it
    // reported, although next.bin follows in the archive.
    EXPECT_EQ(std::string(buf, 5), "6789x");
    EXPECT_EQ(a.read(buf, 100), 0);
    // Two entries over one handle keep their own positions.
    EXPECT_EQ(readtext(b, 4), "NEXT");
    a.seek(0, 0);
    EXPECT_EQ(readtext(a, 3), "012");
    // b continues at its own offset 4 even though a has moved and read in between.
    EXPECT_EQ(readtext(b, 4), "NEXT");
    EXPECT_EQ(a.seek(2, 1), 5);
    // From the end the offset is subtracted: 10 - 3 = 7. fio_diskserializer adds it instead, so
    // the same place there needs -3.
    EXPECT_EQ(a.seek(3, 2), 7);
    EXPECT_EQ(a.seek(-1, 0), -1);
    // The refused seek to -1 left the position at 7, which is why three characters remain.
    EXPECT_EQ(readtext(a), "789");
}

// An entry ends where its bytes do, though its archive goes on; asking reads nothing.
TEST_F(Fixture, AtTheEndOfAnEntryOrADiskFile) {
    fio_file skins("skins.brx");
    fio_file panel("panel.s16", &skins);
    fio_file plain("plain.txt");
    for (fio_file* f : {&panel, &plain}) {
        SCOPED_TRACE(f->getname().c_str());
        EXPECT_FALSE(f->atend());
        EXPECT_EQ(f->getposition(), 0);
        // One byte before the end, so a single further read separates not at the end from at the
        // end.
        f->seek(f->getsize() - 1, 0);
        EXPECT_FALSE(f->atend());
        EXPECT_EQ(readtext(*f).size(), 1u);
        EXPECT_TRUE(f->atend());
    }
    // Reading panel to its end must not move the container's own position.
    EXPECT_FALSE(skins.atend());
    fio_file closed;
    // A file that was never opened counts as at its end, so a loop that reads until atend stops at
    // once.
    EXPECT_TRUE(closed.atend());
}

TEST_F(Fixture, EntriesOutliveAContainerThatClosesFirst) {
    auto skins = std::make_unique<fio_file>("skins.brx");
    fio_file a("panel.s16", skins.get());
    // Destroys the container object while an entry opened through it is still in use. The entry
    // must keep what it needs alive and not point back into the container object.
    skins.reset();
    EXPECT_EQ(readtext(a), "0123456789");
}

TEST_F(Fixture, FileWithoutMagicHasNoEntriesAndCloseTwiceIsHarmless) {
    fio_file f("plain.txt");
    EXPECT_TRUE(f.isopen());
    // Without the archive magic the file is still open and readable as plain data; it just has no
    // directory.
    EXPECT_EQ(f.getentrycount(), 0);
    EXPECT_EQ(f.getsize(), 5);
    f.close();
    EXPECT_FALSE(f.isopen());
    f.close();
    EXPECT_FALSE(f.isopen());
}

TEST_F(Fixture, ReadAllAndStoredPrimitives) {
    Bytes rec;
    // A rectangle is stored as left, right, top, bottom. The values 1, 3, 2, 4 are all different,
    // so reading them as left, top, right, bottom would show.
    mtools::put_int(rec, 1);
    mtools::put_int(rec, 3);
    mtools::put_int(rec, 2);
    mtools::put_int(rec, 4);
    mtools::put_int(rec, 7);
    mtools::put_int(rec, 8);
    // Far longer than the other fields, so the string read has to cope with a body of some size.
    mtools::put_string(rec, std::string(5000, 'q'));
    mtools::put_int(rec, 100); // a string length with nothing behind it is cut short
    ArchiveWriter w;
    w.add("rec.bin", rec);
    ASSERT_TRUE(w.save("rec.brx"));
    fio_file f("rec.brx|rec.bin");
    uti_rect r;
    ASSERT_EQ(f.readrect(r), 0);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.right, 3);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.bottom, 4);
    uti_point p;
    ASSERT_EQ(f.readpoint(p), 0);
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(p.y, 8);
    uti_string s;
    ASSERT_EQ(f.readstring(s), 0);
    EXPECT_EQ(s.getlength(), 5000);
    // The length 100 can be read but no body follows, so the call succeeds with an empty string
    // and the 5000 characters held before are gone. The next call does not even find a length and
    // returns -1.
    EXPECT_EQ(f.readstring(s), 0); // a body cut short keeps what was there: nothing
    EXPECT_EQ(s.getlength(), 0);
    EXPECT_EQ(f.readstring(s), -1);
    EXPECT_EQ(f.readrect(r), -1);

    unsigned char* all = nullptr;
    // The position is at the end by now, yet readall returns the entry from its first byte. It
    // allocates the buffer, and the caller has to release it with free.
    EXPECT_EQ(f.readall(all), static_cast<int>(rec.size()));
    EXPECT_EQ(std::memcmp(all, rec.data(), rec.size()), 0);
    std::free(all);
}

// Offsets in these archives: the entry count is at 36 and the first entry at 40, made of a 4-byte
// name length, the 3 letters of "one", a 4-byte data size at 47 and the data from 51.
TEST(FioArchive, DamagedDirectoriesKeepTheGoodEntriesAndFinishQuickly) {
    TempDir dir;
    ArchiveWriter w;
    w.add("one", std::string("1111"));
    w.add("two", std::string("2222"));
    Bytes good = w.bytes();
    auto withcount = [&](int32_t count) {
        Bytes b = good;
        std::memcpy(&b[36], &count, 4);
        return b;
    };
    auto withsize = [&](int32_t size) { // the first entry's data size
        Bytes b = good;
        std::memcpy(&b[36 + 4 + 4 + 3], &size, 4);
        return b;
    };
    // entries is how many must survive. The directory is read until it stops making sense: a count
    // of millions still gives the 2 entries present, a count of 1 hides the second, and a bad size
    // in the first entry gives 0 because the next one cannot be located. Cutting at 50 falls
    // inside the first size field, while dropping the last 2 bytes costs just the second entry.
    struct Case {
        const char* what;
        Bytes bytes;
        int entries;
    } cases[] = {
        {"good", good, 2},
        {"count of millions", withcount(0x7fffffff), 2},
        {"negative count", withcount(-5), 0},
        {"count too small", withcount(1), 1},
        {"negative size", withsize(-8), 0},
        {"size past the end", withsize(1000), 0},
        {"cut in the middle", Bytes(good.begin(), good.begin() + 50), 0},
        {"cut in the second entry", Bytes(good.begin(), good.end() - 2), 1},
        {"magic only", Bytes(good.begin(), good.begin() + 36), 0},
        {"empty", Bytes(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(mtools::write_file_atomically("bad.brx", c.bytes));
        fio_file f("bad.brx");
        // Damage to the directory, or even an empty file, does not make the open itself fail.
        EXPECT_TRUE(f.isopen());
        EXPECT_EQ(f.getentrycount(), c.entries);
        if (c.entries > 0) {
            // A directory with some bad entries must still serve the good ones.
            fio_file e("one", &f);
            EXPECT_EQ(readtext(e), "1111");
        }
    }
}

TEST(FioArchiveNames, UniqueNamesAndGlobalNames) {
    fio_archivenames names;
    // A name with the global prefix is refused and takes no place in the list, so c.win, the third
    // name accepted, is at index 2.
    EXPECT_EQ(names.add("~\\title.win", ""), -1);
    EXPECT_EQ(names.add("a.win", "0000000000"), 0);
    EXPECT_EQ(names.add("b.win", "0000000002"), 0);
    EXPECT_EQ(names.add("c.win", ""), 0);
    EXPECT_STREQ(names.getarchivename(2).c_str(), "c.win");
    // 0000000000 and 0000000002 are taken, so the gap between them is used before any higher
    // number.
    EXPECT_STREQ(names.makeuniquename().c_str(), "0000000001");
    EXPECT_TRUE(fio_isinglobalarchive("~\\x"));
    // The tilde counts only as part of the prefix at the start of a name.
    EXPECT_FALSE(fio_isinglobalarchive("x~"));
    EXPECT_STREQ(fio_stripglobalprefix("~\\x.wav").c_str(), "x.wav");
    EXPECT_STREQ(fio_stripglobalprefix("x.wav").c_str(), "x.wav");
    EXPECT_STREQ(fio_getglobalprefix().c_str(), "~\\");
}

TEST_F(Fixture, ReadsOfEverySizeAndPlaceGiveTheBytesOfTheFileAndStopAtAnEntrysEnd) {
    // Two entries larger than the block small reads are served from, one after the other.
    std::string first(9000, '\0'), second(7000, '\0');
    // The periods 23 and 19 do not divide 4096, so data fetched from a neighbouring block would
    // not match. Lower case here and upper case in the second entry make bytes leaking across the
    // border visible.
    for (size_t i = 0; i < first.size(); ++i) first[i] = char('a' + i % 23);
    for (size_t i = 0; i < second.size(); ++i) second[i] = char('A' + i % 19);
    ArchiveWriter big;
    big.add("first.bin", first);
    big.add("second.bin", second);
    ASSERT_TRUE(big.save("big.brx"));
    fio_file f("big.brx|first.bin");
    ASSERT_TRUE(f.isopen());
    const struct {
        // All reads use the same open file, so each starts with whatever the one before left
        // buffered. The places lie on both sides of offset 4096, at the end of the entry, and back
        // near the start after the end was reached.
        int at, n;
    } reads[] = {{0, 4}, {4, 4092}, {4090, 12}, {8990, 40}, {100, 5000}, {4095, 1}, {0, 9000}, {8999, 1}, {3, 7}};
    for (const auto& r : reads) {
        ASSERT_EQ(f.seek(r.at, 0), r.at);
        std::string got(size_t(r.n), '\0');
        const int n = f.read(got.data(), r.n);
        // Cut off at the end of the entry: at 8990, 40 bytes are asked for but 9000 - 8990 = 10
        // are expected.
        const int expected = std::min(r.n, int(first.size()) - r.at);
        ASSERT_EQ(n, expected) << r.at << "+" << r.n;
        EXPECT_EQ(got.substr(0, size_t(n)), first.substr(size_t(r.at), size_t(n))) << r.at << "+" << r.n;
        EXPECT_EQ(f.getposition(), r.at + n);
    }
    // Field by field to the end, as a loader reads: nothing of the next entry comes along.
    f.seek(0, 0);
    std::string all;
    char c[3];
    // 9000 divides evenly by 3, so the last full read ends exactly at the entry's end and the next
    // must return 0 instead of starting on second.bin.
    for (int n; (n = f.read(c, 3)) > 0;) all.append(c, size_t(n));
    EXPECT_EQ(all, first);
    fio_file s("big.brx|second.bin");
    EXPECT_EQ(readtext(s, 10), second.substr(0, 10));
}

// How a file that cannot be read or written is said: a file without a name is named by its kind
// alone, and without a why nothing stands in brackets.
TEST(FioTexts, AFileThatCannotBeReadOrWrittenIsNamedWithWhy) {
    const struct {
        const char* name;
        const char* why;
        const char* read;
        const char* written;
    } cases[] = {
        {"P00000.PLR", "the disk is full", "The player file P00000.PLR could not be read (the disk is full).",
         "The player file P00000.PLR could not be written (the disk is full)."},
        {"", "it has no name", "The player file could not be read (it has no name).",
         "The player file could not be written (it has no name)."},
        {"P00000.PLR", "", "The player file P00000.PLR could not be read.",
         "The player file P00000.PLR could not be written."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(fio_cannotread("player file", c.name, c.why).c_str(), c.read);
        EXPECT_STREQ(fio_cannotwrite("player file", c.name, c.why).c_str(), c.written);
    }
    // The fourth argument is added as a sentence of its own after the full stop.
    EXPECT_STREQ(fio_cannotwrite("player file", "P00000.PLR", "it is read-only", "Then.").c_str(),
                 "The player file P00000.PLR could not be written (it is read-only). Then.");
}
