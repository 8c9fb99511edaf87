#pragma once
#include "gui/gui_fancywindow.h"

class state_closure;

// What every results desktop is: a window that covers the screen, knows the results state and
// lists the players' results.
class closure_desktopinterface : public gui_fancywindow {
public:
    void setstate(state_closure* state) { m_state = state; }
    state_closure* getstate() const { return m_state; }

    // Builds the results list; send: this computer's players' statistics go to the others too.
    virtual int fillresults(bool send) = 0;

private:
    state_closure* m_state = nullptr;
};
