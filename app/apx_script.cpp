/*
 * Turns the text of a script into a list of checked commands. load reads the file and hands its
 * text to parse, which numbers the lines, strips comments and passes each remaining line to
 * parseline; that fills in one command or says why it cannot. Bad lines do not end the parse, so
 * after a false result the list still holds the good ones and a caller must look at the result
 * first. The folder is stored before any line is parsed, because resolve joins it to the file
 * names.
 */
#include "app/apx_script.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "engine/kjm/kjm_keynames.h"
#include "engine/kjm/kjm_manager.h"
#include "platform/core/fdio.h"
#include "platform/core/file_open.h"

namespace {

constexpr int settlelimit = 600;
constexpr int waitfileseconds = 60;

// '\r' is not among the blanks; parse takes it off the end of the line itself.
bool blank(char c) { return c == ' ' || c == '\t'; }

// ASCII letters only, whatever the locale; other bytes stay as they are.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// The line's words, and where each begins.
struct words {
    std::vector<std::string> list;
    // Runs parallel to list. These are offsets into the line given to the constructor, so rest
    // must be passed that same line.
    std::vector<size_t> starts;

    explicit words(const std::string& line) {
        size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && blank(line[i])) ++i;
            // Blanks at the end of the line leave no empty word behind.
            if (i >= line.size()) break;
            size_t j = i;
            while (j < line.size() && !blank(line[j])) ++j;
            starts.push_back(i);
            list.push_back(line.substr(i, j - i));
            i = j;
        }
    }
    size_t size() const { return list.size(); }
    // A word past the end is an empty string, which number refuses and button takes as left, so
    // parseline can ask for words without counting them first.
    std::string word(size_t n) const { return n < list.size() ? lower(list[n]) : std::string(); }
    // Everything from word n on, blanks at both ends dropped.
    std::string rest(const std::string& line, size_t n) const {
        if (n >= starts.size()) return {};
        size_t end = line.size();
        while (end > starts[n] && blank(line[end - 1])) --end;
        return line.substr(starts[n], end - starts[n]);
    }
};

// A decimal number from lo to hi. out is written on success only, so a default set beforehand
// survives a refusal.
bool number(const std::string& s, int lo, int hi, int& out) {
    if (s.empty()) return false;
    // strtol would also take a sign, leading blanks or letters after the digits; this keeps them
    // all out.
    for (char c : s)
        if (c < '0' || c > '9') return false;
    // strtol sets errno on overflow but never clears it, so an old error would otherwise refuse a
    // good number.
    errno = 0;
    long v = std::strtol(s.c_str(), nullptr, 10);
    if (errno || v < lo || v > hi) return false;
    out = int(v);
    return true;
}

// Expects lower case, as words::word gives it.
bool button(const std::string& word, int& out) {
    if (word.empty() || word == "left")
        out = apx_button_left;
    else if (word == "right")
        out = apx_button_right;
    else if (word == "middle")
        out = apx_button_middle;
    else
        return false;
    return true;
}

} // namespace

// Searches the engine's key table backwards: codes 1 to 255 without shift, then the same codes
// with it. The first hit wins, so a character that some key gives without shift is typed without
// it, and of two such keys the lower code is taken. Nothing is written when no key matches.
bool apx_script::keyfor(char c, int& code, bool& shifted) {
    // Printable characters only: the engine also gives 8, 9 and 10 for editing keys.
    if (c < ' ' || c > '~') return false;
    for (bool shift : {false, true})
        for (int k = 1; k < 256; ++k)
            if (kjm_getcharfromkey(k, shift) == c) {
                code = k;
                shifted = shift;
                return true;
            }
    return false;
}

// With the folder "tests", "a.png" becomes "tests/a.png"; "/tmp/a.png" stays as it is. An empty
// name stays empty and does not turn into the folder.
std::string apx_script::resolve(const std::string& file) const {
    if (file.empty() || file[0] == '/' || m_folder.empty()) return file;
    return m_folder + "/" + file;
}

// The line must hold at least one word and be rid of its comment, which parse sees to. On false,
// why holds the reason and c may be half filled, so the caller has to drop it. The form "return
// why = ..., false" stores the reason and returns false through the comma operator.
bool apx_script::parseline(const std::string& line, apx_scriptcommand& c, std::string& why) const {
    const words w(line);
    const std::string cmd = w.word(0);
    auto frames = [&](size_t n, int& out, const char* what) {
        if (number(w.word(n), 1, maxframes, out)) return true;
        why = std::string(what) + " needs a number of frames from 1 to " + std::to_string(maxframes);
        return false;
    };
    auto position = [&](size_t n) {
        if (number(w.word(n), 0, maxposition, c.x) && number(w.word(n + 1), 0, maxposition, c.y)) return true;
        why = "a position is two numbers from 0 to " + std::to_string(maxposition) + " (X Y in screen pixels)";
        return false;
    };
    // Takes everything from word n to the end of the line, so file names may contain blanks
    // without quotes.
    auto file = [&](size_t n) {
        c.text = resolve(w.rest(line, n));
        if (!w.rest(line, n).empty()) return true;
        why = cmd + " needs a file name";
        return false;
    };

    if (cmd == "wait") {
        c.op = apx_scriptop::wait;
        if (!frames(1, c.count, "wait")) return false;
        if (w.size() > 2) return why = "wait takes one number", false;
        return true;
    }
    if (cmd == "framerate") {
        c.op = apx_scriptop::framerate;
        if (!number(w.word(1), minframerate, maxframerate, c.count) || w.size() > 2)
            return why = "framerate needs a number of frames a second from " + std::to_string(minframerate) + " to " +
                         std::to_string(maxframerate),
                   false;
        return true;
    }
    if (cmd == "key") {
        const std::string how = w.word(1);
        if (how == "down")
            c.op = apx_scriptop::keydown;
        else if (how == "up")
            c.op = apx_scriptop::keyup;
        else if (how == "press")
            c.op = apx_scriptop::keypress;
        else
            return why = "key needs down, up or press", false;
        // Key names can contain blanks, as "Escape (ESC)" does, so the name is the rest of the
        // line and not one word.
        const std::string name = w.rest(line, 2);
        c.count = kjm_getkeybyname(name.c_str());
        if (name.empty() || c.count <= 0)
            return why =
                       "unknown key \"" + name + "\" (the engine's key names: \"Escape (ESC)\", \"A\", \"Enter\", ...)",
                   false;
        return true;
    }
    if (cmd == "type") {
        c.op = apx_scriptop::type;
        // The text is everything after one blank, inner and outer blanks kept.
        size_t at = w.starts.size() > 0 ? w.starts[0] + 4 : line.size();
        c.text = at < line.size() ? line.substr(at + 1) : std::string();
        if (c.text.empty()) return why = "type needs text", false;
        // Checking every character now means the driver cannot meet one without a key halfway
        // through the text.
        for (char ch : c.text) {
            int code;
            bool shifted;
            if (!keyfor(ch, code, shifted))
                return why = "cannot type the character " + std::to_string(int(static_cast<unsigned char>(ch))), false;
        }
        return true;
    }
    if (cmd == "mouse") {
        const std::string how = w.word(1);
        if (how == "move") {
            c.op = apx_scriptop::mousemove;
            if (!position(2)) return false;
            if (w.size() > 4) return why = "mouse move takes X and Y", false;
            return true;
        }
        if (how == "down" || how == "up") {
            c.op = how == "down" ? apx_scriptop::mousedown : apx_scriptop::mouseup;
            if (!button(w.word(2), c.count) || w.size() > 3) return why = "the button is left, right or middle", false;
            return true;
        }
        if (how == "click") {
            c.op = apx_scriptop::mouseclick;
            if (!position(2)) return false;
            // The button is word 4, behind X and Y; a sixth word is refused rather than ignored.
            if (!button(w.word(4), c.count) || w.size() > 5) return why = "the button is left, right or middle", false;
            return true;
        }
        return why = "mouse needs move, down, up or click", false;
    }
    if (cmd == "focus") {
        const std::string how = w.word(1);
        if (how == "lose")
            c.op = apx_scriptop::focuslose;
        else if (how == "gain")
            c.op = apx_scriptop::focusgain;
        else
            return why = "focus needs lose or gain", false;
        if (w.size() > 2) return why = "focus takes lose or gain only", false;
        return true;
    }
    if (cmd == "screenshot") return c.op = apx_scriptop::screenshot, file(1);
    if (cmd == "mark") return c.op = apx_scriptop::mark, file(1);
    if (cmd == "record") {
        c.op = apx_scriptop::record;
        if (!number(w.word(1), 1, maxpictures, c.count))
            return why = "record needs a number of pictures from 1 to " + std::to_string(maxpictures), false;
        return file(2);
    }
    if (cmd == "settle") {
        c.op = apx_scriptop::settle;
        if (!frames(1, c.count, "settle")) return false;
        // The default limit grows with the count: "settle 100" may take 600 frames, "settle 1000"
        // gets 1000. A limit below the count could never be met, so the test below refuses it.
        c.limit = std::max(settlelimit, c.count);
        if (w.size() > 2 && !number(w.word(2), c.count, maxframes, c.limit))
            return why = "settle's limit is a number of frames, at least the frames to settle", false;
        if (w.size() > 3) return why = "settle takes two numbers at most", false;
        return true;
    }
    if (cmd == "waitfile" || cmd == "waitlog") {
        const bool log = cmd == "waitlog";
        c.op = log ? apx_scriptop::waitlog : apx_scriptop::waitfile;
        c.count = waitfileseconds;
        c.limit = 1;
        // One past the last word of the name or text; the options are peeled off from the end.
        // "waitlog hello world times 3 within 10" has 7 words: "within" brings last to 5, "times"
        // to 3, which leaves "hello world".
        size_t last = w.size();
        // Four words are the least that leave a name in front of the option, so "waitfile within
        // 5" waits for a file called "within 5".
        if (w.size() >= 4 && w.word(w.size() - 2) == "within") {
            if (!number(w.word(w.size() - 1), 1, 86400, c.count))
                return why = "within needs a number of seconds from 1 to 86400", false;
            last = w.size() - 2;
        }
        // For waitlog only: in "waitfile a times 2" the file is called "a times 2".
        if (log && last >= 4 && w.word(last - 2) == "times") {
            if (!number(w.word(last - 1), 1, maxtimes, c.limit))
                return why = "times needs a number from 1 to " + std::to_string(maxtimes), false;
            last -= 2;
        }
        // Reached with the command word alone.
        if (last < 2) return why = log ? "waitlog needs a text" : "waitfile needs a file name", false;
        // The name (or text) runs up to "times" or "within".
        std::string name = line.substr(w.starts[1], last < w.size() ? w.starts[last] - w.starts[1] : std::string::npos);
        while (!name.empty() && blank(name.back())) name.pop_back();
        c.text = log ? name : resolve(name);
        return true;
    }
    if (cmd == "quit") {
        c.op = apx_scriptop::quit;
        if (w.size() > 1) return why = "quit takes nothing", false;
        return true;
    }
    why = "unknown command \"" + w.list[0] + "\"";
    return false;
}

// Replaces the result of any earlier parse. It goes on after a bad line, so one run reports them
// all.
bool apx_script::parse(const std::string& text, const std::string& name, const std::string& folder,
                       std::string& errors) {
    m_commands.clear();
    m_name = name;
    m_folder = folder;
    errors.clear();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so the number matches what an editor shows.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const words w(line);
        if (w.size() == 0 || w.list[0][0] == '#') continue;
        // A word that starts with # begins a comment, except in the text to type.
        if (lower(w.list[0]) != "type")
            for (size_t k = 1; k < w.size(); ++k)
                if (w.list[k][0] == '#') {
                    // Only a # at the start of a word cuts the line: "a#b.png" stays a whole file
                    // name.
                    line.erase(w.starts[k]);
                    break;
                }
        apx_scriptcommand c;
        c.line = number;
        std::string why;
        if (!m_commands.empty() && m_commands.back().op == apx_scriptop::quit)
            errors += name + ":" + std::to_string(number) + ": nothing may follow quit\n";
        else if (parseline(line, c, why))
            m_commands.push_back(std::move(c));
        else
            errors += name + ":" + std::to_string(number) + ": " + why + "\n";
    }
    return errors.empty();
}

// When the file cannot be read or is too large, errors is set and the commands of an earlier parse
// stay in place.
bool apx_script::load(const std::string& path, std::string& errors) {
    std::string why;
    const int fd = plat::open_regular(path, O_RDONLY, &why);
    if (fd < 0) {
        errors = path + ": the script cannot be read (" + why + ")\n";
        return false;
    }
    // A script is a page of text; anything this large is not one.
    constexpr off_t maxsize = 16 << 20;
    // This leaves the file position at the end, so it is set back to the start before reading.
    const off_t size = ::lseek(fd, 0, SEEK_END);
    if (size > maxsize) {
        ::close(fd);
        errors = path + ": too large for a script\n";
        return false;
    }
    std::string text(size > 0 ? size_t(size) : 0, '\0');
    const ssize_t got = ::lseek(fd, 0, SEEK_SET) == 0 ? plat::read_full(fd, text.data(), text.size()) : -1;
    // Kept at once, because close may change errno before the message is put together.
    const int error = errno;
    ::close(fd);
    if (got < 0) {
        errors = path + ": the script cannot be read (" + plat::file_problem(error) + ")\n";
        return false;
    }
    // Drops the zero bytes left over if fewer bytes were read than the size promised.
    text.resize(size_t(got));
    const size_t slash = path.rfind('/');
    // "dir/a.txt" gives "dir", "a.txt" gives "." and "/a.txt" gives an empty string, which the
    // next line turns into "/".
    std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    if (folder.empty()) folder = "/";
    return parse(text, path, folder, errors);
}
