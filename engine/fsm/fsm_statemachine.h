#pragma once

class fsm_state;

// Holds the current, previous and pending state. A change is only recorded by gotostate and
// carried out by update, between frames.
class fsm_statemachine {
public:
    // Records the request; -1 when one is pending already (the first request wins). A null
    // state is a request like any other: update then leaves the machine without a state.
    int gotostate(fsm_state* state);
    // Carries out a pending change: fade-out and uninit of the old state, init and fade-in of
    // the new one. 0, or -1 when the new state is null. While held, the change stays pending.
    int update();
    // Holds changes back while frames run nested inside a state's own call (a message box):
    // the state that opened the box must not be uninitialised under it. Holds nest; the change
    // is carried out by the first update after the last release.
    void hold() { ++m_holds; }
    void release() {
        if (m_holds > 0) --m_holds;
    }
    bool isheld() const { return m_holds > 0; }
    bool haspending() const { return m_haspending; }
    // The current state's results; -1 without a current state.
    int process();
    int render();

    fsm_state* getcurrentstate() const { return m_current; }
    fsm_state* getpreviousstate() const { return m_previous; }

private:
    fsm_state* m_pending = nullptr;
    fsm_state* m_current = nullptr;
    fsm_state* m_previous = nullptr;
    // Separate from the pointer, since a null state can be pending.
    bool m_haspending = false;
    int m_holds = 0;
};
