/*
 * Drives fsm_statemachine with recording states and checks the order of calls, the fade levels and
 * the results. gotostate only records a request; a later update carries it out by fading out and
 * uninitialising the old state, then initialising and fading in the new one. All states of a test
 * write to one Journal, which is reset between phases to look at a single change. The fixture also
 * captures log lines, so refused requests can be checked.
 */
#include "engine/fsm/fsm_statemachine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/fsm/fsm_state.h"
#include "engine/uti/uti_log.h"

namespace {

// One journal for every state, so the order across states shows.
struct Journal {
    std::vector<std::string> calls;
    std::vector<float> levels; // fade levels in call order
};

// process returns the given result and render that result plus one, so the number that comes back
// from the machine tells which call was passed on.
class RecState : public fsm_state {
public:
    RecState(const char* name, Journal& j, int result = 0) : name_(name), j_(j), result_(result) {}
    void fadeout(float level) override { note("fadeout", level); }
    void fadein(float level) override { note("fadein", level); }
    void init() override { j_.calls.push_back(name_ + ".init"); }
    void uninit() override { j_.calls.push_back(name_ + ".uninit"); }
    int process() override {
        j_.calls.push_back(name_ + ".process");
        return result_;
    }
    int render() override {
        j_.calls.push_back(name_ + ".render");
        return result_ + 1;
    }

    // Consecutive fade steps collapse into one journal entry.
    void note(const char* what, float level) {
        std::string e = name_ + "." + what;
        // A new entry is made only when the last one differs, so 21 fade steps show as one call in
        // the order, while levels still keeps all 21 values.
        if (j_.calls.empty() || j_.calls.back() != e) j_.calls.push_back(e);
        j_.levels.push_back(level);
    }

private:
    std::string name_;
    // A reference, so a test can assign an empty Journal to its variable and the states go on
    // writing to that same object.
    Journal& j_;
    int result_;
};

// The log hook is a plain function without a context argument, so the captured lines live in a
// static that SetUp clears.
std::vector<std::string>& lines() {
    static std::vector<std::string> v;
    return v;
}
void capture(const char* t) { lines().push_back(t); }

class FsmTest : public ::testing::Test {
protected:
    void SetUp() override {
        lines().clear();
        uti_setloghook(capture);
    }
    // The hook outlives the test object, so it has to be taken out again here.
    void TearDown() override { uti_setloghook(nullptr); }
};

// A fade is 20 evenly spaced levels and then the end value. Adding 0.05 repeatedly gathers
// rounding error, so the steps are compared within a tolerance, while the last must be exactly 0
// or 1 to leave no trace of the fade.
void expectramp(const std::vector<float>& levels, float first, float step, float last) {
    ASSERT_EQ(levels.size(), 21u);
    for (size_t i = 0; i < 20; ++i) EXPECT_NEAR(levels[i], first + step * static_cast<float>(i), 1e-5f) << "step " << i;
    EXPECT_EQ(levels[20], last); // exactly
}

TEST_F(FsmTest, FirstChangeHasNoFadeOutAndNoUninit) {
    Journal j;
    RecState a("a", j);
    fsm_statemachine m;
    EXPECT_EQ(m.update(), 0); // nothing pending
    EXPECT_EQ(m.gotostate(&a), 0);
    EXPECT_EQ(m.getcurrentstate(), nullptr); // only recorded
    EXPECT_EQ(m.update(), 0);
    EXPECT_EQ(j.calls, (std::vector<std::string>{"a.init", "a.fadein"}));
    expectramp(j.levels, 0.0f, 0.05f, 1.0f);
    EXPECT_EQ(m.getcurrentstate(), &a);
    EXPECT_EQ(m.getpreviousstate(), nullptr);
    j.calls.clear();
    EXPECT_EQ(m.update(), 0); // done: nothing happens again
    EXPECT_TRUE(j.calls.empty());
}

TEST_F(FsmTest, ChangeFadesTheOldStateOutThenTheNewOneIn) {
    Journal j;
    RecState a("a", j), b("b", j);
    fsm_statemachine m;
    m.gotostate(&a);
    m.update();
    // Drops what entering a recorded, so the journal starts with the change from a to b.
    j = Journal{};
    EXPECT_EQ(m.gotostate(&b), 0);
    EXPECT_EQ(m.update(), 0);
    EXPECT_EQ(j.calls, (std::vector<std::string>{"a.fadeout", "a.uninit", "b.init", "b.fadein"}));
    ASSERT_EQ(j.levels.size(), 42u);
    // The first 21 of the 42 levels belong to a going out, the other 21 to b coming in.
    expectramp({j.levels.begin(), j.levels.begin() + 21}, 1.0f, -0.05f, 0.0f);
    expectramp({j.levels.begin() + 21, j.levels.end()}, 0.0f, 0.05f, 1.0f);
    EXPECT_EQ(m.getcurrentstate(), &b);
    EXPECT_EQ(m.getpreviousstate(), &a);
}

TEST_F(FsmTest, FirstPendingRequestWins) {
    Journal j;
    RecState a("a", j), b("b", j);
    fsm_statemachine m;
    EXPECT_EQ(m.gotostate(&a), 0);
    EXPECT_EQ(m.gotostate(&b), -1);
    // Even a request for no state does not replace the pending one.
    EXPECT_EQ(m.gotostate(nullptr), -1);
    // The message is logged on each of the three calls, before or regardless of the refusal of the
    // last two.
    EXPECT_EQ(lines(), std::vector<std::string>(3, "\nfsm_statemachine::gotostate: switching state!"));
    m.update();
    EXPECT_EQ(m.getcurrentstate(), &a);
    // After the change a new request is accepted again.
    EXPECT_EQ(m.gotostate(&b), 0);
    m.update();
    EXPECT_EQ(m.getcurrentstate(), &b);
}

TEST_F(FsmTest, NullStateLeavesTheMachineStateless) {
    Journal j;
    RecState a("a", j, 7), b("b", j);
    fsm_statemachine m;
    EXPECT_EQ(m.process(), -1);
    EXPECT_EQ(m.render(), -1);
    m.gotostate(&a);
    m.update();
    EXPECT_EQ(m.process(), 7);
    EXPECT_EQ(m.render(), 8);

    j = Journal{};
    EXPECT_EQ(m.gotostate(nullptr), 0);
    // The old state is left in full, but with no new one to enter update reports -1.
    EXPECT_EQ(m.update(), -1);
    EXPECT_EQ(j.calls, (std::vector<std::string>{"a.fadeout", "a.uninit"}));
    EXPECT_EQ(m.getcurrentstate(), nullptr);
    // The state that was left is still remembered, though none has replaced it.
    EXPECT_EQ(m.getpreviousstate(), &a);
    EXPECT_EQ(m.process(), -1);
    EXPECT_EQ(m.render(), -1);
    EXPECT_EQ(m.update(), 0); // the null request was carried out once

    // From no state, the next change has no fade-out again.
    j = Journal{};
    m.gotostate(&b);
    EXPECT_EQ(m.update(), 0);
    EXPECT_EQ(j.calls, (std::vector<std::string>{"b.init", "b.fadein"}));
}

// A state that asks for the next one from its own process is left in the same frame's update.
class Leaver : public RecState {
public:
    Leaver(Journal& j, fsm_statemachine& m, fsm_state* next) : RecState("l", j), m_(m), next_(next) {}
    int process() override {
        RecState::process();
        // The request is only recorded here, so it is made from inside the state's own process
        // without the state being uninitialised under its feet.
        return m_.gotostate(next_);
    }

private:
    fsm_statemachine& m_;
    fsm_state* next_;
};

TEST_F(FsmTest, StateLeavesAtTheEndOfTheFrameItAskedIn) {
    Journal j;
    fsm_statemachine m;
    RecState b("b", j);
    Leaver l(j, m, &b);
    m.gotostate(&l);
    m.update();
    j = Journal{};
    // 0 is the answer of gotostate passed back through process, so the request was accepted.
    EXPECT_EQ(m.process(), 0);
    // Until update runs, the leaving state is still current and draws this frame; its result 0
    // plus one gives 1.
    EXPECT_EQ(m.render(), 1);
    EXPECT_EQ(m.update(), 0);
    EXPECT_EQ(j.calls,
              (std::vector<std::string>{"l.process", "l.render", "l.fadeout", "l.uninit", "b.init", "b.fadein"}));
    EXPECT_EQ(m.getcurrentstate(), &b);
}

} // namespace

TEST_F(FsmTest, AHeldMachineKeepsTheChangePendingUntilTheLastRelease) {
    Journal j;
    RecState a("a", j), b("b", j);
    fsm_statemachine m;
    m.gotostate(&a);
    m.update();
    j = Journal{};
    // Holds are counted: after two holds the first release still leaves the machine held, and
    // update does nothing but return 0.
    m.hold();
    m.hold(); // a message box opened inside another
    // A held machine still accepts a request; it just does not act on it.
    EXPECT_EQ(m.gotostate(&b), 0);
    EXPECT_EQ(m.update(), 0);
    m.release();
    EXPECT_EQ(m.update(), 0);
    EXPECT_TRUE(j.calls.empty());
    EXPECT_EQ(m.getcurrentstate(), &a);
    EXPECT_TRUE(m.haspending());
    m.release();
    m.release(); // one too many does no harm
    // The surplus release must not push the count below zero, or a later hold would fail to hold.
    EXPECT_FALSE(m.isheld());
    EXPECT_EQ(m.update(), 0);
    EXPECT_EQ(m.getcurrentstate(), &b);
    // The change kept pending runs with its full fade-out, as if it had just been asked for.
    EXPECT_EQ(j.calls.front(), "a.fadeout");
}
