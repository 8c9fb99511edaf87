#pragma once

// The base of every screen. States are owned by the application; the state machine only
// points to them.
class fsm_state {
public:
    virtual ~fsm_state();
    // One step of the ramp from 1.0 down to exactly 0; each step presents itself.
    virtual void fadeout(float level) = 0;
    // One step of the ramp from 0 up to exactly 1.0.
    virtual void fadein(float level) = 0;
    virtual void init() = 0;
    virtual void uninit() = 0;
    // Once a frame; the results are passed on by the state machine.
    virtual int process() = 0;
    virtual int render() = 0;
    // The music track reached its end and was restarted.
    virtual void musicfinished();
};
