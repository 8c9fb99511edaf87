#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/lock.h"

// The program's one log. Lines are formatted once and then go, in this order of phases:
// into the pre-console buffer (until a hook exists), to the hook (the console), and, with
// file logging on, also to "C:\OPAL.LOG". By convention a line starts with a line feed and
// names its class and method: "\nvga_manager::init: success!".

// Size of the pre-console buffer, its terminating zero byte included.
constexpr int uti_logbuffersize = 64000;
// Longest line delivered; longer lines are cut.
constexpr int uti_loglinemax = 4096;

// Receives each finished line as plain text, never as a format.
using uti_loghookfunc = void (*)(const char* text);

// printf-style. The level (1 to 6 by convention) is not used. A null format does nothing.
// Never fails and never throws.
void uti_log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Allocates the buffer zero-filled, or empties the one that exists. Without memory the log
// runs without a buffer.
void uti_loginitbuffer();
void uti_logfreebuffer();
// The buffer's text (up to its first zero byte) into out; false, out empty, without a buffer.
bool uti_getlogbuffer(std::string& out);

// Holds the lines this thread logs while it lives, in place of delivering them, so that its
// owner can choose which are worth the log (a file read again and again mends the same values
// each time). Holds nest; what is still held at the end is delivered (to an outer hold, if any).
class uti_loghold {
public:
    uti_loghold();
    ~uti_loghold();
    uti_loghold(const uti_loghold&) = delete;
    uti_loghold& operator=(const uti_loghold&) = delete;
    // The lines held so far, in order; they are no longer held.
    std::vector<std::string> take();
    // Delivers the lines held so far.
    void release();

private:
    friend void uti_log(int, const char*, ...);
    uti_loghold* m_outer;
    std::vector<std::string> m_lines;
};

// Logs the lines a read of a file held (what it brought inside) after the heading (none when
// null), unless the same file's last read logged the same lines: a file read again and again
// (every row of a list, every screen) is told once while it stays so. No lines: the file read
// clean, and the same mending later is news again. The file is named as the program opens it.
void uti_logmendingonce(const char* file, const char* heading, std::vector<std::string> lines);
// Runs the read of a file with this thread's lines held. When it reads (true), what it logged
// is what it brought inside, logged as above; when it does not, its lines go as they are. What
// read returned.
bool uti_logmendingonce(const char* file, const char* heading, const std::function<bool()>& read);

// Null removes the hook. From then on lines go to the buffer again.
void uti_setloghook(uti_loghookfunc hook);

// Appends one text to "C:\OPAL.LOG", opening and closing the file each time so that a crash
// loses nothing. A file that cannot be opened is skipped.
void uti_logtofile(const char* text);
// Whether every line also goes to the file (the entry point sets it from "/DEBUG").
void uti_setfilelogging(bool on);
bool uti_getfilelogging();
// Where uti_logtofile writes, as a path of this computer.
std::string uti_getlogfilepath();

// The log's process-wide re-entrant lock, held around formatting and delivery (the hook runs
// inside it). Whoever writes to the hook's target directly takes it too.
plat::Lock& uti_getloglock();
