#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "app/apx_script.h"
#include "platform/core/clock.h"
#include "platform/video/frame_rate.h"

namespace plat {
struct Image;
}

class apx_application;

// Exit codes of a scripted run, besides the program's own: the script could not be read or
// has errors (nothing ran), or it did not run to its end (a command failed, or the program
// ended first).
enum apx_scriptexit : int {
    apx_script_bad = 2,
    apx_script_stopped = 3,
};

// Plays a script into the headless program: input before each frame, screenshots of what the
// last frame showed, and a clock that moves exactly 1000/70 ms a frame (1000/N at the rate a
// script sets), so that a run comes out the same every time. Problems are reported on stderr as
// "SCRIPT:LINE: what".
class apx_scriptdriver {
public:
    // Needs the headless backend. Null, with the reasons, when the script cannot be used.
    static std::unique_ptr<apx_scriptdriver> load(const std::string& path, std::string& errors);

    explicit apx_scriptdriver(apx_script script);
    ~apx_scriptdriver();
    apx_scriptdriver(const apx_scriptdriver&) = delete;
    apx_scriptdriver& operator=(const apx_scriptdriver&) = delete;

    // Takes over the clock, the date and the start of every frame of the application.
    void attach(apx_application& app);
    // The script's share of one frame; the application calls it at the start of each frame.
    void frame();
    // The run's exit code, from the program's own.
    int finish(int programcode);

    // Every command ran (the last was quit, or the end of the script was reached).
    bool finished() const { return m_quitsent; }
    bool failed() const { return m_failed; }
    int framecount() const { return m_frame; }

    // Frames a program may take to end after quit.
    static constexpr int quitframes = 600;
    static constexpr uint32_t starttime = 1000;
    static constexpr int defaultframerate = plat::game_frames_per_second;
    // The fixed wall clock of a scripted run.
    static constexpr int64_t startseconds = 1029369600;

private:
    // True when the command is done; false when it holds this frame.
    bool step(const apx_scriptcommand& c);
    // The frame's time on the clock: the rate's share of a second a frame, whatever each frame
    // cost.
    uint32_t frametime(int frame) const;
    bool type(const apx_scriptcommand& c);
    bool settle(const apx_scriptcommand& c);
    bool waitfile(const apx_scriptcommand& c);
    bool waitlog(const apx_scriptcommand& c);
    void closelog();
    void screenshot(const apx_scriptcommand& c);
    // A picture shown while a record command runs.
    void recordpicture(const plat::Image& frame);
    void mark(const apx_scriptcommand& c);
    void moveto(int x, int y);
    void fail(const apx_scriptcommand& c, const std::string& why);
    uint64_t picturehash();

    apx_script m_script;
    apx_application* m_app = nullptr;
    plat::FakeClock m_clock{starttime};
    bool m_clockinstalled = false;
    int m_frame = 0;
    // The clock's rate, and the frame and time it has counted from since it was set.
    int m_framerate = defaultframerate;
    int m_ratefrom = 0;
    uint32_t m_ratetime = starttime;
    size_t m_index = 0;
    // Progress inside the current command.
    int m_phase = 0;
    int m_left = 0;
    bool m_shifted = false;
    int m_stable = 0;
    uint64_t m_settlehash = 0;
    // The last picture's hash, kept until something new is shown.
    uint64_t m_hash = 0;
    int m_hashpresents = -1;
    int m_mousex = 0, m_mousey = 0;
    bool m_quitsent = false;
    int m_afterquit = 0;
    bool m_failed = false;
    // The record command that runs: pictures still to write, how many it wrote, its file.
    int m_recordleft = 0;
    int m_recorded = 0;
    const apx_scriptcommand* m_recording = nullptr;
    // waitlog: when it gives up, how far the log file was read, how often the text was found,
    // and the end of what was read (a text may be cut between two reads).
    std::chrono::steady_clock::time_point m_waitend;
    uint64_t m_logread = 0;
    int m_logfound = 0; // times the text was found
    std::string m_logtail;
    int m_logfd = -1; // the log file, open while a waitlog waits
};
