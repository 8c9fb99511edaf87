/*
 * Checks that lines from several threads, or from inside the hook itself, arrive whole and in
 * order. Numbered lines are logged in parallel by logfrom, collected from the hook, buffer or
 * file, and handed to checklines. The remaining tests use hooks that log again, or hold the log's
 * lock by hand to show that it is re-entrant for its owner and shuts other threads out.
 */
#include "engine/uti/uti_log.h"

#include <atomic>
#include <cstdio>
#include <thread>

#include "engine/uti_log/log_fixture.h"
#include "platform/core/clock.h"

namespace {

// Each line names its thread and number; checks that every line arrived whole and each
// thread's lines in order.
void checklines(const std::vector<std::string>& lines, int threads, int perthread) {
    std::vector<int> next(static_cast<size_t>(threads), 0);
    for (const std::string& l : lines) {
        int t = -1, n = -1;
        char tail = 0;
        // The trailing %c detects extra text: a result of 2 means both numbers were read and
        // nothing followed them, while 3 would mean that something ran on behind the line.
        ASSERT_EQ(std::sscanf(l.c_str(), "\nthread %d line %d%c", &t, &n, &tail), 2) << l;
        ASSERT_TRUE(t >= 0 && t < threads) << l;
        EXPECT_EQ(n, next[static_cast<size_t>(t)]) << l;
        next[static_cast<size_t>(t)] = n + 1;
    }
    for (int t = 0; t < threads; ++t) EXPECT_EQ(next[static_cast<size_t>(t)], perthread) << "thread " << t;
}

std::vector<std::string> splitlines(const std::string& text) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < text.size()) {
        // Lines begin with their newline, so the search starts one past it: "\na\nb" splits into
        // "\na" and "\nb".
        size_t end = text.find('\n', pos + 1);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    return out;
}

void logfrom(int threads, int perthread) {
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([t, perthread] {
            for (int i = 0; i < perthread; ++i) uti_log(6, "\nthread %d line %d", t, i);
        });
    for (auto& th : pool) th.join();
}

TEST_F(LogTest, TwoThreadsLoggingThroughAHook) {
    uti_setloghook(capture);
    logfrom(2, 10000);
    EXPECT_EQ(captured().size(), 20000u);
    checklines(captured(), 2, 10000);
}

TEST_F(LogTest, TwoThreadsLoggingIntoTheBufferAndTheFile) {
    uti_setfilelogging(true);
    uti_loginitbuffer();
    std::atomic<bool> done{false};
    // A reader copying the buffer meanwhile, as the console's start does.
    std::thread reader([&] {
        std::string s;
        while (!done.load()) uti_getlogbuffer(s);
    });
    logfrom(2, 1000);
    done = true;
    reader.join();
    // 2000 lines of at most 18 bytes make no more than 36,000, so the buffer isn't emptied on the
    // way.
    checklines(splitlines(buffertext()), 2, 1000);
    checklines(splitlines(filetext()), 2, 1000);
}

// Logs once more from inside the hook, as a console that reports its own trouble would.
void logginghook(const char* text) {
    capture(text);
    int n = 0;
    // An inner line doesn't match the pattern, so the nesting stops after one level.
    if (std::sscanf(text, "\nouter %d", &n) == 1) uti_log(6, "\ninner %d", n);
}

TEST_F(LogTest, HookThatLogsKeepsBothLinesWhole) {
    uti_setfilelogging(true);
    uti_setloghook(logginghook);
    uti_log(6, "\nouter %d", 1);
    EXPECT_EQ(captured(), (std::vector<std::string>{"\nouter 1", "\ninner 1"}));
    // The inner line is delivered first; the outer one was not overwritten by it.
    EXPECT_EQ(filetext(), "\ninner 1\nouter 1");
}

TEST_F(LogTest, HookThatLogsFromTwoThreadsDoesNotDeadlock) {
    uti_setloghook(logginghook);
    std::vector<std::thread> pool;
    for (int t = 0; t < 2; ++t)
        pool.emplace_back([t] {
            // The two threads use separate numbers, 0 to 1999 and 10000 to 11999, so a mixed-up
            // pair would show.
            for (int i = 0; i < 2000; ++i) uti_log(6, "\nouter %d", t * 10000 + i);
        });
    for (auto& th : pool) th.join();
    ASSERT_EQ(captured().size(), 8000u);
    // Each inner line follows its outer line at once: the hook runs under the lock.
    for (size_t i = 0; i < captured().size(); i += 2) {
        int a = -1, b = -2;
        ASSERT_EQ(std::sscanf(captured()[i].c_str(), "\nouter %d", &a), 1) << captured()[i];
        ASSERT_EQ(std::sscanf(captured()[i + 1].c_str(), "\ninner %d", &b), 1) << captured()[i + 1];
        EXPECT_EQ(a, b);
    }
}

// Logs on every call with no end condition of its own, so the log has to limit the nesting.
void echohook(const char* text) {
    capture(text);
    uti_log(6, "%s", text);
}

TEST_F(LogTest, HookThatLogsEveryLineEnds) {
    uti_setloghook(echohook);
    uti_log(6, "\nagain");
    ASSERT_FALSE(captured().empty());
    EXPECT_LT(captured().size(), 16u);
    for (const std::string& l : captured()) EXPECT_EQ(l, "\nagain");
}

TEST_F(LogTest, HolderOfTheLogLockKeepsOtherThreadsOut) {
    uti_setloghook(capture);
    std::atomic<bool> started{false};
    // Declared outside the block so that it is joined after the lock is released; joining while
    // holding it would wait forever.
    std::thread other;
    {
        std::lock_guard<plat::Lock> hold(uti_getloglock());
        other = std::thread([&] {
            started = true;
            uti_log(6, "\nfrom the other thread");
        });
        while (!started.load()) std::this_thread::yield();
        // Gives the other thread time to reach the log and wait there, as started is set just
        // before that call.
        plat::sleep_ms(20);
        EXPECT_TRUE(captured().empty());
        uti_log(6, "\nholder"); // re-entrant for the holder
    }
    other.join();
    EXPECT_EQ(captured(), (std::vector<std::string>{"\nholder", "\nfrom the other thread"}));
}

} // namespace
