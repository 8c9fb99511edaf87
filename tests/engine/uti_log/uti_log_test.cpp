/*
 * Checks where a logged line goes and in what shape: to the hook if one is set, otherwise to the
 * memory buffer if there is one, and also to the file while file logging is on. The tests switch
 * these outputs on and off, starting from the state LogTest resets, then compare the exact text
 * received. They also cover the length limit, a full buffer, a file that can't be opened, a
 * throwing hook, and uti_loghold, which delays one thread's lines.
 */
#include "engine/uti/uti_log.h"

#include <stdexcept>
#include <thread>

#include "engine/uti_log/log_fixture.h"

namespace {

// Logs plain text of exactly n bytes (in lines of at most 4000) into the buffer.
void fillbuffer(int n) {
    while (n > 0) {
        // Pieces stay under the 4096-byte cut, so nothing is lost: 63,990 becomes fifteen lines of
        // 4000 and one of 3990.
        int k = n > 4000 ? 4000 : n;
        uti_log(6, "%s", std::string(static_cast<size_t>(k), 'a').c_str());
        n -= k;
    }
}

TEST_F(LogTest, PercentSignsReachBufferHookAndFileUnchanged) {
    uti_setfilelogging(true);
    uti_loginitbuffer();
    // After formatting the line holds "%", "%s" and "%n": formatting it again would misprint or crash.
    uti_log(6, "\nx: %d%s done", 50, "%");
    uti_log(6, "\nx: %s", "100%s%n%d");
    EXPECT_EQ(buffertext(), "\nx: 50% done\nx: 100%s%n%d");

    uti_setloghook(capture);
    uti_log(6, "\nx: %d%s done", 50, "%");
    uti_log(6, "\nx: %s", "100%s%n%d");
    EXPECT_EQ(captured(), (std::vector<std::string>{"\nx: 50% done", "\nx: 100%s%n%d"}));
    EXPECT_EQ(buffertext(), "\nx: 50% done\nx: 100%s%n%d"); // untouched while the hook is set

    // The file has both pairs, since it is written whether the buffer or the hook took the line.
    EXPECT_EQ(filetext(), "\nx: 50% done\nx: 100%s%n%d\nx: 50% done\nx: 100%s%n%d");
}

TEST_F(LogTest, BufferIsEmptiedWhenTheLineLeavesNoRoomForTheZero) {
    struct Case {
        int fill;
        int len;
        bool emptied;
    };
    const Case cases[] = {
        {63990, 20, true},  // 64,010 bytes
        {63979, 20, false}, // 63,999 plus the zero: fits exactly
        {63980, 20, true},  // 64,000 would leave no room for the zero
        {59903, 4096, false}, {59904, 4096, true}, {0, 4096, false},
        {63998, 1, false},    {63999, 0, false}, // an empty line changes nothing
    };
    for (const Case& c : cases) {
        uti_loginitbuffer();
        fillbuffer(c.fill);
        ASSERT_EQ(buffertext().size(), static_cast<size_t>(c.fill));
        // The newline counts towards len, so 20 means 19 b's; 0 needs its own branch because -1
        // cast to size_t would be a huge length.
        std::string line = c.len ? "\n" + std::string(static_cast<size_t>(c.len - 1), 'b') : "";
        uti_log(6, "%s", line.c_str());
        // When emptied, the old text goes entirely and the new line is kept whole: 63,980 + 20
        // leaves just the 20.
        std::string want = c.emptied ? line : std::string(static_cast<size_t>(c.fill), 'a') + line;
        EXPECT_EQ(buffertext(), want) << "fill " << c.fill << " len " << c.len;
        if (c.emptied) { // the next line goes on after the survivor
            uti_log(6, "\nz");
            EXPECT_EQ(buffertext(), line + "\nz") << "fill " << c.fill << " len " << c.len;
        }
    }
}

TEST_F(LogTest, BufferHoldsTheLinesInOrderBetweenInitAndHook) {
    uti_log(6, "\nbefore the buffer"); // dropped: nowhere to go
    // Starts non-empty to show that a failed uti_getlogbuffer also clears the string.
    std::string s = "x";
    EXPECT_FALSE(uti_getlogbuffer(s));
    EXPECT_EQ(s, "");

    uti_loginitbuffer();
    EXPECT_EQ(buffertext(), "");
    uti_log(6, "\na::b: %d", 1);
    uti_log(6, "\nc::d: %s", "two");
    uti_log(6, " and more");
    EXPECT_EQ(buffertext(), "\na::b: 1\nc::d: two and more");

    uti_setloghook(capture);
    uti_log(6, "\nto the hook");
    EXPECT_EQ(buffertext(), "\na::b: 1\nc::d: two and more");
    uti_setloghook(nullptr);
    uti_log(6, "\nback");
    EXPECT_EQ(buffertext(), "\na::b: 1\nc::d: two and more\nback");
    EXPECT_EQ(captured(), std::vector<std::string>{"\nto the hook"});

    // A second init gives a fresh, empty buffer.
    uti_loginitbuffer();
    EXPECT_EQ(buffertext(), "");
    uti_logfreebuffer();
    EXPECT_FALSE(uti_getlogbuffer(s));
    EXPECT_FALSE(fileexists());
}

TEST_F(LogTest, LongLinesAreCutAt4096Everywhere) {
    uti_setfilelogging(true);
    uti_loginitbuffer();
    const std::string big(5000, 'q');
    uti_log(6, "\n%s", big.c_str());
    // The newline takes one of the 4096 bytes, leaving 4095 of the 5000 q's.
    const std::string cut = "\n" + big.substr(0, 4095);
    EXPECT_EQ(buffertext(), cut);
    uti_setloghook(capture);
    uti_log(6, "\n%s", big.c_str());
    ASSERT_EQ(captured().size(), 1u);
    EXPECT_EQ(captured()[0], cut);
    EXPECT_EQ(filetext(), cut + cut);
}

TEST_F(LogTest, NullFormatDoesNothing) {
    uti_setfilelogging(true);
    uti_loginitbuffer();
    uti_setloghook(capture);
    const char* none = nullptr;
// A null format on purpose: the log must take it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
    uti_log(6, none);
#pragma GCC diagnostic pop
    EXPECT_TRUE(captured().empty());
    EXPECT_FALSE(fileexists());
}

TEST_F(LogTest, FileGetsLinesOnlyWhileFileLoggingIsOn) {
    uti_loginitbuffer();
    uti_log(6, "\nnot in the file");
    EXPECT_FALSE(fileexists());
    uti_setfilelogging(true);
    EXPECT_TRUE(uti_getfilelogging());
    uti_log(6, "\none");
    uti_setloghook(capture);
    uti_log(6, "\ntwo");
    uti_setfilelogging(false);
    uti_log(6, "\nthree");
    EXPECT_EQ(filetext(), "\none\ntwo");
    // Appends to what is there.
    uti_logtofile("\nmore");
    EXPECT_EQ(filetext(), "\none\ntwo\nmore");
}

// With opal.log already present, both uti_log and uti_logtofile must find it despite its case;
// where file names are case-sensitive, the last check shows that no second OPAL.LOG was made
// beside it.
TEST_F(LogTest, AnExistingLogFileInAnotherLetterCaseIsAppendedTo) {
    { std::ofstream(dir_ + "/opal.log") << "old"; }
    uti_setfilelogging(true);
    uti_log(6, "\nnew");
    uti_logtofile("\nmore");
    std::ifstream f(dir_ + "/opal.log", std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    EXPECT_EQ(ss.str(), "old\nnew\nmore");
    EXPECT_FALSE(fileexists());
}

TEST_F(LogTest, UnopenableFileIsSkipped) {
    setenv("MARBLETIDE_DRIVE_C", (dir_ + "/missing/folder").c_str(), 1);
    uti_setfilelogging(true);
    uti_loginitbuffer();
    uti_log(6, "\nstill buffered");
    uti_logtofile("\nnowhere");
    EXPECT_EQ(buffertext(), "\nstill buffered");
    // Failing to open the file must not create the missing folders either, and the buffer still
    // gets its line.
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/missing"));
}

// Records the line before throwing, so the test can see that the hook was called again after its
// first failure.
void throwinghook(const char* text) {
    capture(text);
    throw std::runtime_error("console gone");
}

TEST_F(LogTest, HookThatThrowsIsSwallowedAndTheFileStillGetsTheLine) {
    uti_setfilelogging(true);
    uti_setloghook(throwinghook);
    EXPECT_NO_THROW(uti_log(6, "\nfirst"));
    EXPECT_NO_THROW(uti_log(6, "\nsecond"));
    EXPECT_EQ(captured(), (std::vector<std::string>{"\nfirst", "\nsecond"}));
    EXPECT_EQ(filetext(), "\nfirst\nsecond");
}

// A hold keeps this thread's lines back, not another's: taken, they are gone; let go or left at
// its end, they are delivered in order as written, through the hold around it first.
TEST_F(LogTest, AHoldKeepsThisThreadsLinesUntilItLetsThemGo) {
    using lines = std::vector<std::string>;
    uti_setfilelogging(true);
    uti_setloghook(capture);
    {
        uti_loghold outer;
        uti_log(6, "\none %s", "100%");
        {
            uti_loghold inner;
            uti_log(6, "\ntaken");
            // Joined at once, so this line is delivered before the checks below; it bypasses both
            // holds because they belong to the test's thread.
            std::thread([] { uti_log(6, "\nelsewhere"); }).join();
            EXPECT_EQ(inner.take(), lines{"\ntaken"});
            // Written after take(), so it is still in the inner hold when that ends, and moves to
            // the outer one behind "one".
            uti_log(6, "\ntwo");
        }
        EXPECT_EQ(captured(), lines{"\nelsewhere"}) << "the inner hold's end gives its lines to the outer";
        outer.release();
        EXPECT_EQ(captured(), (lines{"\nelsewhere", "\none 100%", "\ntwo"}));
        uti_log(6, "\nthree");
        EXPECT_EQ(captured().size(), 3u) << "still held after a release";
    }
    uti_log(6, "\nfour");
    EXPECT_EQ(captured(), (lines{"\nelsewhere", "\none 100%", "\ntwo", "\nthree", "\nfour"}));
    // The file follows the order of delivery, not the order of the calls, and the taken line is
    // missing there too.
    EXPECT_EQ(filetext(), "\nelsewhere\none 100%\ntwo\nthree\nfour");
}

} // namespace
