/*
 * Plays a parsed script into the running program, one step for each call of the application's
 * frame hook. attach installs the hook and a clock that moves with the frames; frame then advances
 * that clock and runs commands until one has to wait. m_index names the current command and
 * m_phase how far it has got, so a command that spans frames is simply called again. An error goes
 * through fail, which stops the application, and finish turns the outcome into the exit code.
 */
#include "app/apx_scriptdriver.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "app/apx_application.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "platform/core/atomic_file.h"
#include "platform/core/file_open.h"
#include "platform/core/localdate.h"
#include "platform/core/message_queue.h"
#include "platform/core/process.h"
#include "platform/input/headless_input.h"
#include "platform/input/input_system.h"
#include "platform/video/png_writer.h"
#include "platform/video/video_system.h"

namespace {

constexpr int leftshift = 42;
// The local date a scripted run sees in place of the real one.
constexpr const char* fixeddate = "08/15/02";

plat::HeadlessInput* input() { return plat::input().headless(); }

} // namespace

std::unique_ptr<apx_scriptdriver> apx_scriptdriver::load(const std::string& path, std::string& errors) {
    // Refusing other backends here is what lets step, type and moveto use input() as it comes.
    if (plat::backend() != plat::Backend::headless) {
        errors = path + ": a script drives the headless program only (MARBLETIDE_PLATFORM=headless)\n";
        return nullptr;
    }
    apx_script script;
    if (!script.load(path, errors)) return nullptr;
    return std::make_unique<apx_scriptdriver>(std::move(script));
}

apx_scriptdriver::apx_scriptdriver(apx_script script) : m_script(std::move(script)) {}

// Counts from the last change of rate and not from the previous frame, so rounding does not add
// up. At 70 frames a second, counted from frame 0 at time 0, frame 3 is at 42 ms and frame 7 at
// exactly 100 ms. The 64-bit product keeps long runs from overflowing.
uint32_t apx_scriptdriver::frametime(int frame) const {
    return m_ratetime + uint32_t(uint64_t(frame - m_ratefrom) * 1000u / uint64_t(m_framerate));
}

// The hooks hold this object's address and the platform holds its clock, so both have to be let go
// here. The application must still exist at this point if attach was called.
apx_scriptdriver::~apx_scriptdriver() {
    closelog();
    if (m_app) m_app->setframehook(nullptr);
    if (m_app) plat::video().set_present_hook(nullptr);
    if (m_clockinstalled) {
        plat::set_clock(nullptr);
        plat::set_local_date(std::string());
        plat::set_time_seconds(-1);
    }
}

// The driver must stay where it is from here on, since the hook captures its address. Clock, date
// and time of day are all replaced, so what the program reads from them does not depend on when it
// is run.
void apx_scriptdriver::attach(apx_application& app) {
    m_app = &app;
    plat::set_clock(&m_clock);
    plat::set_local_date(fixeddate);
    plat::set_time_seconds(startseconds);
    m_clockinstalled = true;
    app.setframehook([this] { frame(); });
}

void apx_scriptdriver::frame() {
    ++m_frame;
    // Done before any early return, so time goes on for the program after a failure and while it
    // is quitting.
    m_clock.set(frametime(m_frame));
    // Only a running record looks at every picture shown; the others are converted on demand.
    if (m_recording && m_recordleft <= 0) {
        // Taken out here, on the next frame, and not in recordpicture, which runs inside this very
        // hook.
        plat::video().set_present_hook(nullptr);
        m_recording = nullptr;
    }
    if (m_failed) return;
    if (m_quitsent) {
        // Frames go on after the close message so that the program can shut down; one that is
        // still running after quitframes of them is stopped as a failure.
        if (++m_afterquit > quitframes) {
            std::fprintf(stderr, "%s: the program did not quit within %d frames\n", m_script.name().c_str(),
                         quitframes);
            m_failed = true;
            if (m_app) m_app->stop(apx_script_stopped);
        }
        return;
    }
    const auto& commands = m_script.commands();
    // Commands that need no frame of their own run one after another in the same frame. When step
    // returns false, index and phase stay, and the same command goes on next frame.
    while (m_index < commands.size()) {
        if (!step(commands[m_index])) return;
        if (m_failed) return;
        ++m_index;
        m_phase = 0;
        if (m_quitsent) return;
    }
    // The end of the script quits as quit does.
    plat::main_queue().post(plat::msg_close);
    // Stops the next frame from posting the message again, and tells finish that the script got to
    // its end.
    m_quitsent = true;
}

// True when the command is finished, also when it failed; frame tells the two apart by m_failed.
// False asks for another call next frame.
bool apx_scriptdriver::step(const apx_scriptcommand& c) {
    plat::HeadlessInput* in = input();
    switch (c.op) {
    case apx_scriptop::wait:
        // "wait 1" stores 1 and returns false; on the next frame m_left is 0 and the script goes
        // on, so one whole frame has run.
        if (m_phase++ == 0) m_left = c.count;
        return m_left-- <= 0;
    case apx_scriptop::keydown:
    case apx_scriptop::keyup: in->set_key(c.count, c.op == apx_scriptop::keydown); return true;
    case apx_scriptop::keypress:
        // Down for one frame and up for one, so that a second press is seen as new.
        if (m_phase == 2) return true;
        // Phase 0 presses, phase 1 releases, and phase 2 above ends the command without touching
        // the key.
        in->set_key(c.count, m_phase++ == 0);
        return false;
    case apx_scriptop::type: return type(c);
    case apx_scriptop::mousemove: moveto(c.x, c.y); return true;
    case apx_scriptop::mousedown:
    case apx_scriptop::mouseup: in->set_mouse_button(c.count, c.op == apx_scriptop::mousedown); return true;
    case apx_scriptop::mouseclick:
        if (m_phase == 2) return true;
        // The move belongs to the frame of the press, so the button goes down at the new position.
        if (m_phase == 0) moveto(c.x, c.y);
        in->set_mouse_button(c.count, m_phase++ == 0);
        return false;
    case apx_scriptop::screenshot: screenshot(c); return true;
    case apx_scriptop::record:
        // Points into the script's command list, which does not change while the driver runs. A
        // record that starts while another is running takes its place, and its numbers begin at
        // 001 again.
        m_recording = &c;
        m_recordleft = c.count;
        m_recorded = 0;
        plat::video().set_present_hook([this](const plat::Image& f) { recordpicture(f); });
        return true;
    case apx_scriptop::settle: return settle(c);
    case apx_scriptop::focuslose: {
        // A program that takes the focus from one in full screen takes the display as well.
        const vga_manager* vga = m_app ? m_app->getvgamanager() : nullptr;
        if (vga && vga->isfullscreen()) plat::video().lose_surfaces();
        plat::video().window().post({plat::WindowEventType::deactivate, 0, 0});
        return true;
    }
    case apx_scriptop::focusgain: plat::video().window().post({plat::WindowEventType::activate, 0, 0}); return true;
    case apx_scriptop::mark: mark(c); return true;
    case apx_scriptop::waitfile: return waitfile(c);
    case apx_scriptop::waitlog: return waitlog(c);
    case apx_scriptop::framerate:
        // From this frame's time on, so that the clock never goes back.
        m_ratetime = frametime(m_frame);
        m_ratefrom = m_frame;
        m_framerate = c.count;
        return true;
    case apx_scriptop::quit:
        plat::main_queue().post(plat::msg_close);
        m_quitsent = true;
        return true;
    }
    return true;
}

// The phase counts half characters: even presses, odd releases. Phase 5 is the release of the
// third character, and with two characters phase 4 ends the command.
bool apx_scriptdriver::type(const apx_scriptcommand& c) {
    plat::HeadlessInput* in = input();
    const size_t i = size_t(m_phase / 2);
    if (i >= c.text.size()) return true;
    int code = 0;
    bool shifted = false;
    // The result needs no check, because parseline has already refused text with a character that
    // has no key.
    apx_script::keyfor(c.text[i], code, shifted);
    if (m_phase % 2 == 0) {
        // A shift the script holds already stays held afterwards.
        plat::KeyboardState keys{};
        in->keyboard(keys);
        // True only if this character itself puts Shift down, so that the release below undoes no
        // more than that.
        m_shifted = shifted && !(keys[leftshift] & 0x80);
        if (shifted) in->set_key(leftshift, true);
        in->set_key(code, true);
    } else {
        // The key goes up before Shift, the reverse of the press, so the character is shifted for
        // as long as it is held.
        in->set_key(code, false);
        if (m_shifted) in->set_key(leftshift, false);
    }
    ++m_phase;
    return false;
}

void apx_scriptdriver::moveto(int x, int y) {
    plat::HeadlessInput* in = input();
    // Both ways the engine reads the mouse: the pointer in a window, motion in full screen.
    in->set_cursor(x, y);
    // Motion is the difference from the last position the script set: from (100, 50) to (120, 40)
    // it is (20, -10).
    in->move_mouse(x - m_mousex, y - m_mousey);
    m_mousex = x;
    m_mousey = y;
}

// A number that stands for the picture on the screen, so that settle need not keep a copy of it.
// The result is kept until something new has been shown, so frames that show nothing cost no pass
// over the pixels.
uint64_t apx_scriptdriver::picturehash() {
    const int presents = plat::video().present_count();
    if (presents == m_hashpresents) return m_hash;
    const plat::Image& f = plat::video().last_frame();
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint32_t v) {
        h ^= v;
        h *= 1099511628211ull;
    };
    // The size goes in as well, so the same pixels in another shape count as a change.
    mix(uint32_t(f.width));
    mix(uint32_t(f.height));
    for (uint32_t p : f.argb) mix(p);
    m_hash = h;
    m_hashpresents = presents;
    return h;
}

// The first call only notes the picture; each later one compares. "settle 3" thus ends on the
// fourth call at the earliest, after three equal comparisons in a row, and a change sets the count
// back to 0. The success test comes before the limit test, so a limit equal to the count can still
// be met.
bool apx_scriptdriver::settle(const apx_scriptcommand& c) {
    const uint64_t h = picturehash();
    if (m_phase == 0) {
        m_phase = 1;
        m_stable = 0;
        m_settlehash = h;
        m_left = c.limit - 1;
        return false;
    }
    if (h == m_settlehash) {
        ++m_stable;
    } else {
        m_stable = 0;
        m_settlehash = h;
    }
    if (m_stable >= c.count) return true;
    if (m_left <= 0) {
        fail(c, "the picture did not settle within " + std::to_string(c.limit) + " frames");
        return true;
    }
    --m_left;
    return false;
}

bool apx_scriptdriver::waitfile(const apx_scriptcommand& c) {
    // The program holds meanwhile: no frame runs, so the frames a run takes stay the same.
    const int polls = c.count * 200;
    for (int i = 0; i <= polls; ++i) {
        std::error_code ec;
        // With the error code exists does not throw; an error counts as "not there yet".
        if (std::filesystem::exists(c.text, ec)) return true;
        plat::sleep_ms(5);
    }
    fail(c, "\"" + c.text + "\" did not appear within " + std::to_string(c.count) + " seconds");
    return true;
}

bool apx_scriptdriver::waitlog(const apx_scriptcommand& c) {
    if (m_phase++ == 0) {
        if (!uti_getfilelogging()) {
            fail(c, "waitlog needs the log file (start the program with /DEBUG)");
            return true;
        }
        // Real time, not the script's clock, because another copy of the program does not follow
        // this one's frames.
        m_waitend = std::chrono::steady_clock::now() + std::chrono::seconds(c.count);
        // Reading starts at the top of the log, so text written before this command began counts
        // too.
        m_logread = 0;
        m_logfound = 0;
        m_logtail.clear();
        closelog();
    }
    // Frames go on meanwhile: what the copy waits for comes in through them. The file stays open
    // while the command waits: finding and opening it again each frame cost more than the frame.
    if (m_logfd < 0) m_logfd = plat::open_regular(uti_getlogfilepath(), O_RDONLY);
    if (m_logfd >= 0) {
        char buffer[4096];
        ssize_t n;
        // pread goes by m_logread, so each frame picks up where the last one stopped. If the log
        // could not be opened, the next frame tries again.
        while ((n = ::pread(m_logfd, buffer, sizeof buffer, off_t(m_logread))) > 0) {
            m_logread += uint64_t(n);
            m_logtail.append(buffer, size_t(n));
            // Each time counted is cut off, so that it is not counted again.
            for (size_t at; (at = m_logtail.find(c.text)) != std::string::npos;) {
                m_logtail.erase(0, at + c.text.size());
                if (++m_logfound >= c.limit) {
                    closelog();
                    return true;
                }
            }
            // Keeps as many bytes as the text is long, so a text split between two reads is still
            // found: "hel" at the end of one and "lo" at the start of the next make "hello".
            if (m_logtail.size() > c.text.size()) m_logtail.erase(0, m_logtail.size() - c.text.size());
        }
    }
    // Tested after reading, so text that is already in the log counts even when the time is up.
    if (std::chrono::steady_clock::now() < m_waitend) return false;
    closelog();
    const std::string times = c.limit > 1 ? " " + std::to_string(c.limit) + " times" : std::string();
    fail(c, "the log did not show \"" + c.text + "\"" + times + " within " + std::to_string(c.count) + " seconds");
    return true;
}

// May be called again at any time: the -1 marks the file as closed and makes waitlog open it anew.
void apx_scriptdriver::closelog() {
    if (m_logfd >= 0) ::close(m_logfd);
    m_logfd = -1;
}

void apx_scriptdriver::screenshot(const apx_scriptcommand& c) {
    if (plat::video().present_count() == 0) return fail(c, "nothing has been shown yet");
    const std::vector<uint8_t> png = plat::PngWriter::encode(plat::video().last_frame());
    // Written whole or not at all: another copy may be waiting for the file.
    if (!plat::write_file_atomically(c.text, png.data(), png.size())) fail(c, "cannot write \"" + c.text + "\"");
}

void apx_scriptdriver::recordpicture(const plat::Image& frame) {
    if (m_recordleft <= 0 || !m_recording || m_failed) return;
    --m_recordleft;
    char number[16];
    std::snprintf(number, sizeof number, "-%03d", ++m_recorded);
    std::string path = m_recording->text;
    const size_t slash = path.rfind('/'), dot = path.rfind('.');
    // The number goes before the extension only if the last dot is in the file name:
    // "out/fade.png" becomes "out/fade-001.png", but "a.b/fade" becomes "a.b/fade-001".
    path.insert(dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : path.size(), number);
    const std::vector<uint8_t> png = plat::PngWriter::encode(frame);
    if (!plat::write_file_atomically(path, png.data(), png.size())) fail(*m_recording, "cannot write \"" + path + "\"");
}

void apx_scriptdriver::mark(const apx_scriptcommand& c) {
    if (!plat::write_file_atomically(c.text, "", 0)) fail(c, "cannot write \"" + c.text + "\"");
}

// Reports and asks the application to stop, but does not leave the command; callers return by
// themselves, and m_failed keeps later frames from running more of the script.
void apx_scriptdriver::fail(const apx_scriptcommand& c, const std::string& why) {
    std::fprintf(stderr, "%s:%d: %s\n", m_script.name().c_str(), c.line, why.c_str());
    m_failed = true;
    if (m_app) m_app->stop(apx_script_stopped);
}

// A code of the program's own that is not 0 wins over the script's. A program that ends by itself
// before quit was sent counts as a failure even with code 0, and the message names the command it
// was at.
int apx_scriptdriver::finish(int programcode) {
    if (m_failed) return programcode != 0 ? programcode : apx_script_stopped;
    if (!m_quitsent) {
        const auto& commands = m_script.commands();
        if (m_index < commands.size())
            std::fprintf(stderr, "%s:%d: the program ended before the script did\n", m_script.name().c_str(),
                         commands[m_index].line);
        else
            std::fprintf(stderr, "%s: the program ended before the script did\n", m_script.name().c_str());
        return programcode != 0 ? programcode : apx_script_stopped;
    }
    return programcode;
}
