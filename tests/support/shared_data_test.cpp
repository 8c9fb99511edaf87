// Data made once for many test processes: the first makes it while the others wait, a failed or
// crashed making is never taken as done, and old folders do not pile up.
#include "support/shared_data.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string readall(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Points TMPDIR at a folder of the test's own, so that shared_data() builds its slots there and
// entries() sees no other test's.
class SharedData : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("TMPDIR");
        // Unset and empty are both kept as "", and TearDown unsets the variable for either;
        // tempbase() treats the two alike.
        oldtmp_ = old ? old : "";
        ::setenv("TMPDIR", tmp_.path().c_str(), 1);
        fs::create_directories(inputs());
        std::ofstream(inputs() + "/a.txt") << "one";
        // Never run: shared_data() uses only its path and its stat data, so any file will do.
        std::ofstream(program()) << "program";
    }
    void TearDown() override {
        if (oldtmp_.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", oldtmp_.c_str(), 1);
    }
    std::string inputs() const { return folder_.file("data"); }
    std::string program() const { return folder_.file("program"); }
    // Beside the inputs folder, not in it: every file in there is part of the key, so counting a
    // run would change the key for the next call.
    std::string counter() const { return folder_.file("made.txt"); }
    // A maker that counts its runs, takes a while, and writes one file.
    mt_test::SharedDataMaker maker(const std::string& name = "thing") const {
        const std::string count = counter();
        return {name, program(), {inputs()}, "opt", [count](const std::string& out) {
                    std::ofstream(count, std::ios::app) << "made\n";
                    // Keeps the slot locked long enough for the other processes to arrive while
                    // the data is still being made.
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                    std::ofstream(out + "/result.txt") << "made";
                    return std::string();
                }};
    }
    // One line per run, whichever process made it; 0 while the file does not exist, since
    // readall() then gives an empty string.
    int makes() const {
        const std::string s = readall(counter());
        return int(std::count(s.begin(), s.end(), '\n'));
    }
    // The folders of the slots, each as "slot/entry".
    std::set<std::string> entries() const {
        std::set<std::string> out;
        std::error_code ec;
        // With the error code, a root that does not exist yet gives an empty set instead of
        // throwing.
        for (const auto& slot : fs::directory_iterator(tmp_.path() + "/mt-shared", ec))
            for (const auto& e : fs::directory_iterator(slot.path()))
                if (e.is_directory()) out.insert(slot.path().filename().string() + "/" + e.path().filename().string());
        return out;
    }
    // Runs the function in a child process; its exit code.
    static int inchild(const std::function<int()>& f) {
        const pid_t pid = fork();
        // Leaves without returning into the test runner's copy in the child. Its end also drops
        // the shared lock that shared_data() took there.
        if (pid == 0) _exit(f());
        int st = 0;
        waitpid(pid, &st, 0);
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    void changeinput() {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The file grows from 3 to 7 bytes, so the key changes by size as well as by time.
        std::ofstream(inputs() + "/a.txt", std::ios::app) << "more";
    }

    mt_test::TempFolder tmp_{"mt-shared-tmp"}, folder_{"mt-shared-test"};

private:
    std::string oldtmp_;
};

TEST_F(SharedData, TheFirstProcessMakesItWhileTheOthersWaitAndAllTakeTheSameFolder) {
    constexpr int count = 4;
    std::vector<pid_t> children;
    for (int i = 0; i < count; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            const mt_test::SharedData d = mt_test::shared_data(maker());
            // The temporary stream is closed at the end of this statement, which matters because
            // _exit flushes nothing.
            std::ofstream(folder_.file("child" + std::to_string(i))) << d.folder;
            _exit(d.error.empty() && readall(d.folder + "/result.txt") == "made" ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int st = 0;
        waitpid(pid, &st, 0);
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    }
    // Checked before this process asks for the data itself, so the one run was a child's.
    EXPECT_EQ(makes(), 1);
    const mt_test::SharedData again = mt_test::shared_data(maker());
    EXPECT_EQ(makes(), 1) << "made already";
    for (int i = 0; i < count; ++i) EXPECT_EQ(readall(folder_.file("child" + std::to_string(i))), again.folder);
    EXPECT_EQ(entries().size(), 1u);
}

TEST_F(SharedData, AFailedOrCrashedMakingIsNotTakenAsDoneAndTheNextProcessMakesIt) {
    mt_test::SharedDataMaker failing = maker();
    // The make function is not part of the key, so the failing, crashing and working makers of
    // this test all aim at the same folder.
    failing.make = [](const std::string& out) {
        std::ofstream(out + "/result.txt") << "half";
        return std::string("no room");
    };
    const mt_test::SharedData failed = mt_test::shared_data(failing);
    EXPECT_TRUE(failed.folder.empty());
    EXPECT_EQ(failed.error, "no room");
    EXPECT_TRUE(entries().empty()) << "nothing of it is left";

    mt_test::SharedDataMaker crashing = maker();
    crashing.make = [](const std::string& out) -> std::string {
        std::ofstream(out + "/result.txt") << "half";
        _exit(3); // as a crash would end the process, with the folder half-made
    };
    // The 3 shows that the child ended inside the maker. The kernel drops the slot's lock with it,
    // so the next call does not hang.
    EXPECT_EQ(inchild([&] { return int(mt_test::shared_data(crashing).folder.size()); }), 3);
    EXPECT_EQ(entries().size(), 1u) << "the half-made folder is left behind";

    const mt_test::SharedData made = mt_test::shared_data(maker());
    ASSERT_TRUE(made.error.empty()) << made.error;
    EXPECT_EQ(readall(made.folder + "/result.txt"), "made");
    // Only the working maker writes to the counter.
    EXPECT_EQ(makes(), 1);
    EXPECT_EQ(entries().size(), 1u) << "the half-made folder is removed";
}

TEST_F(SharedData, ANewKeyReplacesTheOldFolderButNotOneAProcessStillHolds) {
    // Made in a child so that no lock on the first folder outlives it; this process would hold its
    // own until it ends.
    EXPECT_EQ(inchild([&] { return mt_test::shared_data(maker()).error.empty() ? 0 : 1; }), 0);
    const std::set<std::string> first = entries();
    ASSERT_EQ(first.size(), 1u);

    changeinput();
    const mt_test::SharedData second = mt_test::shared_data(maker());
    EXPECT_EQ(makes(), 2);
    const std::set<std::string> afterchange = entries();
    ASSERT_EQ(afterchange.size(), 1u) << "the first, held by no process, is removed";
    EXPECT_NE(afterchange, first);

    // The options and the program are part of the key too.
    mt_test::SharedDataMaker other = maker();
    other.options = "other";
    const mt_test::SharedData third = mt_test::shared_data(other);
    EXPECT_EQ(makes(), 3);
    EXPECT_NE(third.folder, second.folder);
    // The lock belongs to the opened file, not to the process, so even this process's own attempt
    // at an exclusive lock is refused and the folder stays.
    EXPECT_TRUE(fs::exists(second.folder + "/result.txt")) << "this process still uses it";
    EXPECT_EQ(entries().size(), 2u);
}

TEST_F(SharedData, TheSlotsOfProgramsThatAreGoneAreRemovedWhenAnotherIsMade) {
    const std::string gone = folder_.file("gone");
    std::ofstream(gone) << "old build";
    // The same name as the later maker's, yet another slot, since the slot's name also carries a
    // hash of the program's path.
    mt_test::SharedDataMaker old = maker("thing");
    old.program = gone;
    // In a child again: a folder still held would keep its whole slot from being removed.
    EXPECT_EQ(inchild([&] { return mt_test::shared_data(old).error.empty() ? 0 : 1; }), 0);
    ASSERT_EQ(entries().size(), 1u);
    fs::remove(gone);

    // Orphans are looked for only when a folder has to be made, as here, where this program's slot
    // is still empty.
    const mt_test::SharedData made = mt_test::shared_data(maker("thing"));
    ASSERT_TRUE(made.error.empty()) << made.error;
    const std::set<std::string> left = entries();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(tmp_.path() + "/mt-shared/" + *left.begin(), made.folder);
}

} // namespace
