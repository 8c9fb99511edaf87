// A scripted run with game music is a function of its script: the tracks end and the next is
// picked (with the generator that also fills the next game's pieces) at the same frames whether
// the machine is idle or busy.
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app_run.h"
#include "frontend/game_playerfile.h"
#include "tools/mkdata/audio/lame_encoder.h"

namespace {

// Holds the calling thread, and so the program it starts, to one core on which threads of its
// own spin: the program gets a fraction of that core, and its threads run late.
class BusyCore {
public:
    explicit BusyCore(int spinners) {
        sched_getaffinity(0, sizeof saved_, &saved_);
        int cpu = 0;
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &saved_)) cpu = c;
        CPU_ZERO(&one_);
        CPU_SET(cpu, &one_);
        sched_setaffinity(0, sizeof one_, &one_);
        for (int i = 0; i < spinners; ++i)
            threads_.emplace_back([this] {
                pthread_setaffinity_np(pthread_self(), sizeof one_, &one_);
                while (!stop_.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~BusyCore() {
        stop_ = true;
        for (std::thread& t : threads_) t.join();
        sched_setaffinity(0, sizeof saved_, &saved_);
    }
    BusyCore(const BusyCore&) = delete;
    BusyCore& operator=(const BusyCore&) = delete;

private:
    cpu_set_t saved_{};
    cpu_set_t one_{};
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

class GameMusicRun : public app_test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(copypaperskin()) << "the paper skin could not be drawn";
        if (!mkaudio::encoder_installed()) GTEST_SKIP() << "lame is not installed; tools/deps.sh installs it";
        // Game tracks so short that they end again and again during a game, of lengths that
        // put their ends at every place between two checks of the music.
        constexpr int rate = 22050;
        for (int tenths : {5, 9, 14}) {
            std::vector<int16_t> tone;
            for (int i = 0; i < rate * tenths / 10; ++i) {
                const auto v = int16_t(8000 * std::sin(i * 2 * M_PI * (200 + 40 * tenths) / rate));
                tone.push_back(v);
                tone.push_back(v);
            }
            std::string error;
            const std::string file = dir_ + "/beat" + std::to_string(tenths) + ".mp3";
            ASSERT_TRUE(mkaudio::encode_mp3(tone, rate, file, &error)) << error;
        }
    }
    // The player as each run begins: a run keeps its games' results in the file.
    void writeplayer() const {
        ProgramRun::writeplayer("P00000.PLR", "Ada", [](game_playerfile& p) {
            // A small board on which the pieces fall fast, pile up and often explode.
            p.profile.rules.width = 6;
            p.profile.rules.height = 8;
            p.profile.rules.colours = 4;
            for (int32_t& speed : p.profile.rules.fallspeeds) speed = 30000;
        });
    }
    // The run's pictures, in the order the script took them, kept under the run's name.
    std::vector<std::string> pictures(int count, const std::string& name) {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) {
            const std::string path = dir_ + "/shot" + std::to_string(i) + ".png";
            out.push_back(app_test::readfile(path));
            std::error_code ec;
            std::filesystem::rename(path, dir_ + "/" + name + std::to_string(i) + ".png", ec);
        }
        return out;
    }
};

// Two practice games in a row, nobody steering: the first long enough for its track to end many
// times, the second begun on pieces drawn after all those picks.
TEST_F(GameMusicRun, APracticeGameWithMusicComesOutTheSameOnABusyMachine) {
    constexpr int shots = 6;
    std::string script = "wait 4\nsettle 10\n";
    int shot = 0;
    for (int game = 0; game < 2; ++game) {
        script += "mouse click 680 64\n";
        // The game's windows are up within 200 frames and its intro takes 420: two pictures of
        // the play, then its summary once the game-over sequence has run, and Go back.
        for (int wait : {650, 40})
            script += "wait " + std::to_string(wait) + "\nscreenshot shot" + std::to_string(shot++) + ".png\n";
        script += "wait 1200\nsettle 20 20000\nscreenshot shot" + std::to_string(shot++) +
                  ".png\nmouse click 252 512\nmouse move 0 0\nsettle 10\n";
    }
    script += "quit\n";
    ASSERT_EQ(shot, shots);
    writeplayer();
    ASSERT_EQ(run(script, "/DEBUG"), 0);
    const std::vector<std::string> plain = pictures(shots, "plain");
    // Besides the picks as the two games begin, the tracks ended and others were picked.
    const std::string log = app_test::readfile(dir_ + "/OPAL.LOG");
    int picks = 0;
    for (size_t at = 0; (at = log.find("state_game::musicfinished: playing beat", at)) != std::string::npos; ++at)
        ++picks;
    EXPECT_GT(picks, 4);
    {
        writeplayer();
        BusyCore busy(2);
        ASSERT_EQ(run(script, "/DEBUG"), 0);
    }
    const std::vector<std::string> slowed = pictures(shots, "slowed");
    for (int i = 0; i < shots; ++i) {
        EXPECT_FALSE(plain[size_t(i)].empty()) << i;
        EXPECT_TRUE(plain[size_t(i)] == slowed[size_t(i)]) << "picture " << i << " differs";
    }
}

} // namespace
