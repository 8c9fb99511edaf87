/*
 * Keeps a fixed grid of characters that log lines, command output and typed keys are written to,
 * and draws it over the screen. The constructor fills the command table, replays earlier log text
 * and hooks into the log, after which lines from other threads arrive through loghook. Each frame,
 * update passes at most one new key to typed, draws and flips; Enter makes typed run the line
 * through execute, which fills in the command's record and calls its handler. The log lock guards
 * the grid and cursor, and methods ending in _locked expect it to be held already.
 */
#include "engine/cns/cns_console.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>

#include "engine/kjm/kjm_manager.h"
#include "engine/spr/spr_font.h"
#include "engine/spr/spr_manager.h"
#include "engine/spr/spr_sprite.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "platform/video/text_face.h"

namespace {

// Guarded by the log lock: the hook reads it from whichever thread logs.
cns_console* g_console = nullptr;

constexpr int printmax = 4096;
// Without a font the display's own text is drawn, one cell per character.
constexpr int textcellw = plat::TextFace::advance, textcellh = 10;
// Frames a changed row is drawn again after the frame that found the change.
constexpr int redrawframes = 4;

using lockguard = std::lock_guard<plat::Lock>;

// A handler called other than through execute may have no console in its record, so the handlers
// here test this first.
bool noconsole(const cns_command* c) { return !c || !c->console; }

// Lists the table in the order of registration, aliases included. The text goes to the console's
// screen only, not into the log.
int cmd_help(cns_command* c) {
    if (noconsole(c)) return -1;
    c->console->print("Available commands: ");
    for (const auto& cmd : c->console->getcommands()) c->console->print("%s, ", cmd->name.c_str());
    return 1;
}

int cmd_home(cns_command* c) {
    if (noconsole(c)) return -1;
    c->console->home();
    return 1;
}

// Only asks: the frame shuts the program down at the end of the frame, so that every manager
// and thread goes in order instead of with the process.
int cmd_quit(cns_command* c) {
    if (noconsole(c)) return -1;
    c->console->setquitrequested(true);
    return 1;
}

int cmd_ver(cns_command* c) {
    if (noconsole(c)) return -1;
    c->console->print("%s\n", "Console Version 1.21\nWritten in C++ for Linux");
    return 1;
}

int cmd_god(cns_command* c) {
    if (noconsole(c)) return -1;
    c->console->print("%s\n", "\"There is no god here, only falling balls.\" -- a tired tester");
    return 1;
}

int cmd_noclip(cns_command* c) {
    if (noconsole(c)) return -1;
    // The message is itself the format string, so a percent sign added to it would have to be
    // doubled.
    c->console->print("We donn need no steenking CLIPPING!");
    return 1;
}

int cmd_fly(cns_command* c) {
    if (noconsole(c)) return -1;
    c->console->print("\"Mooha, Mooha, na stolye, kak vui poseivietiche?\"");
    return 1;
}

// The optional index range of the status commands: (0, -1) = all.
void range(cns_command* c, int& first, int& last) {
    // Each missing word keeps its default: no arguments give (0, -1), "5" gives (5, -1) and "3 7"
    // gives (3, 7).
    first = 0;
    last = -1;
    if (c->getarg(0).getlength() > 0) first = c->getargint(0);
    if (c->getarg(1).getlength() > 0) last = c->getargint(1);
}

int cmd_sprstat(cns_command* c) {
    if (noconsole(c) || !c->console->getsprites()) return -1;
    int first, last;
    range(c, first, last);
    c->console->getsprites()->printstatus(first, last);
    return 1;
}

int cmd_surfstat(cns_command* c) {
    if (noconsole(c) || !c->console->getdisplay()) return -1;
    int first, last;
    range(c, first, last);
    c->console->getdisplay()->printsurfacestats(first, last);
    return 1;
}

int cmd_notyet(cns_command* c) {
    if (noconsole(c)) return -1;
    c->console->print("Not implemented yet.");
    if (c->console->getsprites()) c->console->getsprites()->printstatus(0, -1);
    return 1;
}

int cmd_echo(cns_command* c) {
    if (noconsole(c)) return -1;
    // Delivered as it is: a percent sign in the text is never a format.
    uti_log(1, "%s", c->arguments.c_str());
    return 1;
}

int cmd_drawspr(cns_command* c) {
    if (noconsole(c)) return -1;
    if (c->arguments.getlength() == 0) {
        uti_log(1, "\nusage: sprdraw <#> <x1> <y1> <x2> <y2> <frame> <trans> <flags>\n");
        uti_log(1, "\nflags: %d = DRAWMODE_UPPERLEFT", 1);
        uti_log(1, "\n       %d = DRAWMODE_STRETCH", 8);
        uti_log(1, "\n       %d = DRAWMODE_TILE", 4);
        uti_log(1, "\n       %d = DRAWMODE_CENTER", 2);
        return -1;
    }
    // Missing words read as 0, so a short argument list still draws, with zeros for the rest.
    const int index = c->getargint(0), x1 = c->getargint(1), y1 = c->getargint(2), x2 = c->getargint(3),
              y2 = c->getargint(4), frame = c->getargint(5), trans = c->getargint(6), mode = c->getargint(7);
    uti_log(1, "\ndrawing frame %d of sprite #%d at (%d,%d)->(%d,%d), trans=%d, mode=%d...", frame, index, x1, y1, x2,
            y2, trans, mode);
    spr_manager* sprites = c->console->getsprites();
    spr_sprite* s = sprites ? sprites->getsprite(index) : nullptr;
    vga_manager* display = c->console->getdisplay();
    // A null sprite stands for both a missing sprite manager and an index without a sprite; a
    // missing display ends up here as well.
    if (!s || !display) {
        uti_log(1, "invalid index.\n");
        return -1;
    }
    // The rectangle, draw mode, frame and transparency are set on the manager's own sprite and are
    // not put back afterwards. The box is filled before the sprite is drawn, as it would otherwise
    // cover it.
    s->setrect(uti_rect(x1, y1, x2, y2));
    s->setdrawmode(mode);
    display->filledbox(x1, y1, x2, y2, 0x000000, 0xFFFFFF);
    s->setcurframe(frame);
    s->settransparency(std::clamp(trans, 0, 100));
    s->draw(mode);
    uti_log(1, "done.");
    return 0;
}

} // namespace

// cns_command

uti_string cns_command::getarg(int n) const { return arguments.gettoken(n, " "); }

// Reads leading digits and ignores what follows: "12abc" gives 12 and "abc" gives 0. The value is
// clamped before the cast, so where long has 64 bits "3000000000" gives 2147483647 instead of
// wrapping to a negative number.
int cns_command::getargint(int n) const {
    const uti_string a = getarg(n);
    const long v = std::strtol(a.c_str(), nullptr, 10);
    return int(std::clamp<long>(v, INT_MIN, INT_MAX));
}

bool cns_command::matches(const char* word) const { return word && name.comparenocase(word) == 0; }

// cns_console

cns_console* cns_console::get() {
    // The lock covers reading the pointer only; it is released before the caller uses the console.
    lockguard lock(uti_getloglock());
    return g_console;
}

void cns_console::loghook(const char* text) {
    lockguard lock(uti_getloglock());
    // Tested under the lock, which the destructor also holds while it clears the pointer, so a
    // line logged during destruction finds either the whole console or none.
    if (g_console && text) g_console->write_locked(text);
}

cns_console::cns_console(spr_manager* sprites, kjm_manager* input) {
    // Runs before any other registration can, so a built-in wins over a command added later under
    // the same name.
    registerbuiltins();
    m_sprites = sprites;
    m_display = sprites ? sprites->getvgamanager() : nullptr;
    m_inputmanager = input;
    {
        // Replay and hook in one step, so that no line logged meanwhile is lost.
        lockguard lock(uti_getloglock());
        g_console = this;
        std::string before;
        if (uti_getlogbuffer(before)) write_locked(before.c_str());
        uti_setloghook(&cns_console::loghook);
    }
    print("\ncns_console created!");
    print("\n]");
    m_inputlength = 0;
    m_input[0] = 0;
    // Comes after m_sprites and m_display are set, since the choice of font and the centring read
    // them.
    setfont(nullptr);
    m_shown = 0;
}

cns_console::~cns_console() {
    lockguard lock(uti_getloglock());
    // A console that is no longer the current one leaves the pointer and the hook alone, so
    // destroying it does not cut off its successor.
    if (g_console == this) {
        g_console = nullptr;
        // Later lines go to the pre-console buffer and the file again.
        uti_setloghook(nullptr);
    }
}

void cns_console::registerbuiltins() {
    struct builtin {
        const char* name;
        cns_handler handler;
    };
    static const builtin builtins[] = {
        {"help", cmd_help},        {"?", cmd_help},         {"home", cmd_home},       {"quit", cmd_quit},
        {"exit", cmd_quit},        {"q", cmd_quit},         {"ver", cmd_ver},         {"god", cmd_god},
        {"noclip", cmd_noclip},    {"fly", cmd_fly},        {"sprstat", cmd_sprstat}, {"surfstat", cmd_surfstat},
        {"deletespr", cmd_notyet}, {"loadspr", cmd_notyet}, {"echo", cmd_echo},       {"drawspr", cmd_drawspr},
    };
    // Aliases such as "q" and "exit" become separate records that share one handler.
    for (const builtin& b : builtins) addcommand(b.name, b.handler);
}

int cns_console::addcommand(const char* name, cns_handler handler) {
    if (!name) return -1;
    // Each record is allocated on its own, so its address stays the same when the vector grows.
    // The pointer execute holds therefore survives a handler that adds commands.
    auto c = std::make_unique<cns_command>();
    c->name = name;
    c->handler = handler;
    m_commands.push_back(std::move(c));
    return 0;
}

int cns_console::execute(const char* line) {
    uti_string rest(line);
    // Copied before poptoken takes the command word off, so that error messages can quote the full
    // line. For "drawspr 3 10" the word is "drawspr" and the rest, "3 10", becomes the arguments.
    const uti_string whole = rest;
    const uti_string word = rest.poptoken(" ");
    cns_command* found = nullptr;
    for (const auto& c : m_commands) {
        if (c->matches(word.c_str())) {
            found = c.get();
            break;
        }
    }
    if (!found) {
        print("Syntax Error: \"%s\"", whole.c_str());
        return -1;
    }
    // The record is reused by each call of the command, so the console and arguments are filled in
    // anew every time.
    found->console = this;
    found->arguments = rest;
    if (!found->handler) return -1;
    // A command that fails by throwing must not take the program down.
    try {
        return found->handler(found);
    } catch (const uti_string& e) {
        uti_log(3, "\ncns_console::execute: \"%s\" failed: %s", whole.c_str(), e.c_str());
    } catch (const std::exception& e) {
        uti_log(3, "\ncns_console::execute: \"%s\" failed: %s", whole.c_str(), e.what());
    }
    return -1;
}

int cns_console::print(const char* format, ...) {
    if (!format) return 0;
    // Formatted in a local buffer before the lock is taken, so threads printing at once share
    // nothing until the finished text is written. vsnprintf cuts longer text and still ends it
    // with a zero.
    char text[printmax + 1];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0) return 0;
    lockguard lock(uti_getloglock());
    write_locked(text);
    return 0;
}

void cns_console::write_locked(const char* text) {
    for (const char* p = text; *p; ++p) putchar_locked(*p);
}

void cns_console::linefeed_locked() {
    m_cursorcol = 0;
    if (m_cursorrow + 1 < m_rows) {
        ++m_cursorrow;
        return;
    }
    // On the bottom row the cursor stays and the text moves instead: rows 1 to 24 go to 0 to 23
    // and the last row is cleared. The two ranges overlap, hence memmove.
    std::memmove(m_screen[0], m_screen[1], sizeof m_screen - sizeof m_screen[0]);
    std::memset(m_screen[rows - 1], 0, sizeof m_screen[0]);
}

void cns_console::putchar_locked(char c) {
    switch (c) {
    case 8:
        if (m_cursorrow == 0 && m_cursorcol == 0) {
            m_screen[0][0] = 0;
        } else {
            // Column 0 holds the prompt.
            if (m_cursorcol > 1) --m_cursorcol;
            // Clears the cell the cursor now stands on. With "]ab" and the cursor in column 3, it
            // moves to column 2 and the "b" goes.
            m_screen[m_cursorrow][m_cursorcol] = 0;
        }
        return;
    case 10:
    case 13: linefeed_locked(); return;
    default:
        m_screen[m_cursorrow][m_cursorcol] = c;
        // Wraps as soon as column 59 is written, so the cursor column stays within 0 to 59 and the
        // next write is always inside the row.
        if (++m_cursorcol >= columns) linefeed_locked();
        return;
    }
}

void cns_console::clear_locked() {
    std::memset(m_screen, 0, sizeof m_screen);
    m_cursorrow = m_cursorcol = 0;
}

void cns_console::home() {
    // Only the screen is cleared, not the input line. Run as a command from typed, it is followed
    // by the "\n]" printed there, so the new prompt stands on row 1.
    lockguard lock(uti_getloglock());
    clear_locked();
}

uti_string cns_console::getrow(int row) const {
    if (row < 0 || row >= rows) return uti_string();
    lockguard lock(uti_getloglock());
    int n = columns;
    while (n > 0 && !m_screen[row][n - 1]) --n;
    uti_string out;
    // Zero cells between characters become spaces, while the loop above has cut those at the end.
    // Typed trailing blanks are real characters and stay.
    for (int i = 0; i < n; ++i) out.appendchar(m_screen[row][i] ? m_screen[row][i] : ' ');
    return out;
}

char cns_console::getscreenchar(int row, int column) const {
    // Outside the grid the result is 0, the same as for a cell that was never written.
    if (row < 0 || row >= rows || column < 0 || column >= columns) return 0;
    lockguard lock(uti_getloglock());
    return m_screen[row][column];
}

int cns_console::getcursorrow() const {
    lockguard lock(uti_getloglock());
    return m_cursorrow;
}

int cns_console::getcursorcolumn() const {
    lockguard lock(uti_getloglock());
    return m_cursorcol;
}

spr_font* cns_console::getdrawfont() const {
    // Looked up again by each draw, so a default font loaded after the console was made is picked
    // up.
    if (m_font) return m_font;
    if (m_sprites && m_sprites->isdefaultfontloaded()) return m_sprites->getdefaultfont();
    return nullptr;
}

int cns_console::setfont(spr_font* font) {
    m_font = font;
    int cw = textcellw, ch = 5;
    if (spr_font* f = getdrawfont()) {
        cw = f->getmaxwidth();
        ch = f->getlineheight();
    } else {
        uti_log(3, "\ncns_console::setfont: using vgamanager's textout...");
    }
    int w = 0, h = 0;
    if (m_display) {
        const uti_rect& r = m_display->getscreenrect();
        w = r.right - r.left;
        h = r.bottom - r.top;
    }
    // Half of the space left over, for example (800 - 10 * 60) / 2 = 100 for a font 10 wide on a
    // screen 800 wide. Text larger than the screen would give a negative origin, so it starts at
    // 0. The origin is computed only here and does not follow a later change of screen size by
    // itself.
    m_originx = std::max<int64_t>(0, (int64_t(w) - int64_t(cw) * columns) / 2);
    m_originy = std::max<int64_t>(0, (int64_t(h) - int64_t(ch) * rows) / 2);
    return 0;
}

bool cns_console::checkopen() {
    // Only opens; closing is left to update, so calling this while the console is shown changes
    // nothing.
    if (!m_shown && m_inputmanager && m_inputmanager->getkeystate(consolekey)) show();
    return isshown();
}

void cns_console::show() {
    m_shown = 1;
    // Makes draw repaint all rows, since unchanged ones would otherwise be skipped and whatever
    // was on the screen before would show through.
    for (int& c : m_rowredraw) c = redrawframes;
    // The key that opened it is still down: it has to come up before it can close.
    m_closeheld = m_inputmanager && m_inputmanager->getkeystate(consolekey);
    // Arming takes a later frame that finds the key up and no release pending. The release of the
    // opening press therefore does not close the console.
    m_closearmed = false;
}

void cns_console::hide() {
    m_shown = 0;
    m_closearmed = false;
}

void cns_console::typed(char c) {
    if (c == 0 || c == '`') return;
    if (c == 8) {
        // With nothing typed the screen is left alone too, so backspace cannot eat the prompt.
        if (m_inputlength == 0) return;
        m_input[--m_inputlength] = 0;
        lockguard lock(uti_getloglock());
        putchar_locked(8);
        return;
    }
    if (c == 10) {
        {
            // Ends the typed row first, so the command's output starts on a fresh one. The lock is
            // released before execute, so other threads can go on logging while a handler runs.
            lockguard lock(uti_getloglock());
            linefeed_locked();
        }
        const uti_string line(m_input);
        execute(line.c_str());
        m_inputlength = 0;
        m_input[0] = 0;
        print("\n]");
        return;
    }
    // Leaves room for the closing zero: at 255 characters further ones are neither stored nor
    // shown. Backspace and Enter are handled above, so a full line can still be edited and run.
    if (m_inputlength >= inputmax - 1) return;
    m_input[m_inputlength++] = c;
    m_input[m_inputlength] = 0;
    lockguard lock(uti_getloglock());
    putchar_locked(c);
}

int cns_console::update() {
    if (!m_inputmanager) return -1;
    m_inputmanager->refreshkeys();
    if (const int key = m_inputmanager->getlastnewkey()) {
        // Taking the key out keeps it from being typed again in the next frame.
        m_inputmanager->setlastnewkey(0);
        typed(m_inputmanager->getcharfromkey(key, m_inputmanager->isshiftdown()));
    }
    draw();
    vga_flip();
    // The close key acts when it comes up, and only once it had been up since the console
    // opened. Frames go on while it is held: waiting here would stop the program.
    if (m_inputmanager->getkeystate(consolekey)) {
        m_closeheld = true;
    } else if (m_closeheld) {
        m_closeheld = false;
        // Opened by the key, the steps are: release (not armed, stays open), a frame with the key
        // up (arms), press (held), release (hides). This frame has already been drawn by then.
        if (m_closearmed) hide();
    } else {
        m_closearmed = true;
    }
    return 0;
}

int cns_console::draw() {
    if (!m_sprites || !m_display) return -1;
    vga_manager& vga = *m_display;
    spr_font* font = getdrawfont();
    const int cw = font ? font->getmaxwidth() : textcellw;
    const int ch = font ? font->getlineheight() : textcellh;

    // What to draw, taken at once: other threads write to the screen through the log.
    char screen[rows][columns];
    int crow, ccol;
    {
        lockguard lock(uti_getloglock());
        std::memcpy(screen, m_screen, sizeof screen);
        crow = m_cursorrow;
        ccol = m_cursorcol;
    }

    const uti_rect& sr = vga.getscreenrect();
    // At least 2, which leaves room for the frame drawn one pixel outside the text area.
    const int64_t x0 = std::max(m_originx, 2), y0 = std::max(m_originy, 2);
    // With a 10 x 16 font on an 800 x 600 screen and the origin at (100, 100), right is 700 and
    // bottom is 502; a larger area is cut 4 pixels before the screen's edge.
    const int64_t right = std::min<int64_t>(x0 + int64_t(cw) * columns, int64_t(sr.right) - 4);
    const int64_t bottom = std::min<int64_t>(y0 + int64_t(ch) * rows + 2, int64_t(sr.bottom) - 4);
    // One pixel outside the area, whose right and bottom edges are exclusive.
    vga.box(int(x0 - 1), int(y0 - 1), int(right), int(bottom), 0xFFFFFF);

    for (int i = 0; i < rows; ++i) {
        if (m_rowredraw[i] > 0) {
            --m_rowredraw[i];
        } else if (std::memcmp(screen[i], m_shadow[i], columns) != 0) {
            // A change found here is drawn in this frame and in the next four, as the counter runs
            // from 4 down to 0.
            m_rowredraw[i] = redrawframes;
        } else if (i != crow && i != m_lastcursorrow) {
            // The cursor's row and the one it was on at the last draw are repainted even when
            // their text is unchanged, which wipes the old caret.
            continue;
        }
        // Remembers what is now drawn, so the next comparison sees only newer changes.
        std::memcpy(m_shadow[i], screen[i], columns);
        const int64_t top = y0 + int64_t(i) * ch;
        const int64_t band = std::min<int64_t>(top + ch, bottom) - 1;
        // Blue rising from 0 on the top row to 244 on the bottom one.
        const uint32_t blue = uint32_t(i * 102 / 10);
        // solidrect takes inclusive corners, hence the - 1 on both far edges. A row that starts at
        // or below the bottom limit has band < top and gets no background.
        if (band >= top && right > x0) vga.solidrect(int(x0), int(top), int(right - 1), int(band), blue << 16);

        char text[columns + 1];
        int n = columns;
        while (n > 0 && !screen[i][n - 1]) --n;
        for (int k = 0; k < columns; ++k) text[k] = screen[i][k] ? screen[i][k] : ' ';
        if (!font && i == crow && ccol < columns) {
            text[ccol] = '|';
            // The caret may stand past the last character, so the text is lengthened to include
            // it: "]ab" with the cursor in column 3 becomes "]ab|".
            n = std::max(n, ccol + 1);
        }
        text[n] = 0;
        if (font)
            font->print(int(x0), int(top), text);
        else
            vga.vgaprint(text, int(x0), int(top), 0xFF0000);
    }

    m_lastcursorrow = crow;
    if (font && m_blink) {
        char before[columns + 1];
        const int n = std::min(ccol, columns);
        // The text before the cursor is measured rather than counted in cells, so the caret fits
        // fonts whose characters differ in width. Empty cells count as spaces, as they were drawn.
        for (int k = 0; k < n; ++k) before[k] = screen[crow][k] ? screen[crow][k] : ' ';
        before[n] = 0;
        const int64_t x = x0 + font->gettextwidth(before), y = y0 + int64_t(crow) * ch;
        // Drawn after the rows, as the background of the cursor's row would cover it. Equal x
        // values make it one pixel wide.
        vga.solidrect(int(x), int(y), int(x), int(y + ch - 1), 0xFFFFFF);
    }
    // The caret changes between shown and hidden every ten draws, so its speed follows the frame
    // rate.
    if (++m_blinkcount >= 10) {
        m_blinkcount = 0;
        m_blink = !m_blink;
    }
    return 1;
}
