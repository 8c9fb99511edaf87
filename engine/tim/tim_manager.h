#pragma once
#include <cstdint>

namespace plat {
class MessageQueue;
}

// The frame timer: milliseconds per frame for game timing, and frames per second counted on a
// one-second window timer.
class tim_manager {
public:
    // Id of the one-second timer; its messages are handed to onsecond.
    static constexpr uint32_t timerid = 2;

    // window: the queue that receives the timer's messages; null runs without a timer (the
    // fps counters then stay 0). The frame passes 1000/70 ms as the target.
    tim_manager(plat::MessageQueue* window, float targetframetime);
    ~tim_manager();
    tim_manager(const tim_manager&) = delete;
    tim_manager& operator=(const tim_manager&) = delete;

    // Once a frame, before input is read.
    void tick();
    // On each timer message.
    void onsecond();
    // Once a frame in which the application was active and ran its state or console.
    void countframe();
    // Every counter back to 0, as before the first tick (which then gives a frame time of 0);
    // the timer and the target stay.
    void reset();

    // Milliseconds between the last two ticks: 0 at the first tick, never more than 100.
    int32_t getframetime() const { return m_frametime; }
    float gettargetframetime() const { return m_targetframetime; }
    int32_t getfps() const { return m_fps; }
    float getaveragefps() const { return m_averagefps; }
    uint32_t gettotalframes() const { return m_totalframes; }
    int32_t getsecondscounted() const { return m_secondscounted; }
    int32_t getframesthissecond() const { return m_framesthissecond; }

private:
    int32_t m_frametime = 0;
    uint32_t m_previoustick = 0;
    uint32_t m_currenttick = 0;
    float m_targetframetime;
    plat::MessageQueue* m_window;
    uint32_t m_timerid = 0;
    float m_averagefps = 0.0f;
    int32_t m_framesthissecond = 0;
    int32_t m_fps = 0;
    uint32_t m_totalframes = 0;
    int32_t m_secondscounted = 0;
};
