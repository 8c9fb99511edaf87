#pragma once
#include <string>

namespace plat {

// The one way the program opens a file it reads or keeps, by its native path, with open()'s
// flags. Only a regular file is opened (or created, with O_CREAT). Anything else of the name (a
// folder, a pipe, a device, a socket) is refused before it is opened, so no open waits for a
// writer that never comes, and so is a link that loops. A file that nobody may read is not
// opened to read, even for root (as may_write holds a file that nobody may write read-only):
// "permission is denied", for every user alike. A descriptor (close-on-exec, blocking), or -1
// with errno set and, when asked, why for people ("it is a pipe, not a file").
int open_regular(const std::string& path, int flags, std::string* why = nullptr);

// How a file the user names for output is opened: anything this user may write (a file, a
// device such as /dev/null, a pipe), never a folder. A pipe is opened only to write, whatever
// the flags ask: read as well, this process would be its reader and every write past what it
// holds would wait for ever. The open itself does not wait (a pipe that nothing reads is
// refused); the descriptor blocks as a file does.
int open_output(const std::string& path, int flags, std::string* why = nullptr);

// May this user write the file at a native path? The system decides, for the effective user
// (so another user's file of mode 0644 is not this user's to write, whatever folder it is in);
// and a file that nobody may write counts as read-only even for root, whom the system lets write
// anything: its owner made it so. Another user's file is not this user's to write even where its
// group or anyone may write it, root aside: the program writes a file by replacing it
// (AtomicFile), and the replacement would be this user's. A name where nothing is gives true: whether a file can be made
// there is for the write to find. False with why for people ("it is read-only").
bool may_write(const std::string& path, std::string* why = nullptr);

// What an errno of opening, reading or writing a file means, for people: "it does not exist",
// "the disk is full", ...
std::string file_problem(int error);

} // namespace plat
