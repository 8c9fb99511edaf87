/*
 * Moves the program from one screen to the next and forwards processing and rendering to the
 * current one. A request waits in the pending slot until update, which runs both fades to their
 * end inside a single call, so its caller is blocked meanwhile.
 */
#include "engine/fsm/fsm_statemachine.h"

#include "engine/fsm/fsm_state.h"
#include "engine/uti/uti_log.h"

int fsm_statemachine::gotostate(fsm_state* state) {
    uti_log(6, "\nfsm_statemachine::gotostate: switching state!");
    if (m_haspending) return -1;
    m_pending = state;
    m_haspending = true;
    return 0;
}

int fsm_statemachine::update() {
    if (!m_haspending || m_holds > 0) return 0;
    // The ramps are single-precision on purpose: 20 steps, then the exact end value.
    if (m_current) {
        float level = 1.0f;
        do {
            m_current->fadeout(level);
            level -= 0.05f;
        } while (level > 0.0f);
        m_current->fadeout(0.0f);
        m_current->uninit();
    }
    m_previous = m_current;
    m_current = m_pending;
    // The slot is emptied before init, so a state may request the next change from its own init or
    // fade-in; a request made during the fade-out above is refused.
    m_pending = nullptr;
    m_haspending = false;
    if (!m_current) return -1;
    m_current->init();
    float level = 0.0f;
    do {
        m_current->fadein(level);
        level += 0.05f;
    } while (level < 1.0f);
    m_current->fadein(1.0f);
    return 0;
}

int fsm_statemachine::process() { return m_current ? m_current->process() : -1; }

int fsm_statemachine::render() { return m_current ? m_current->render() : -1; }
