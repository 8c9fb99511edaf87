#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/uti/uti_string.h"

class cns_command;
class cns_console;
class kjm_manager;
class spr_font;
class spr_manager;
class vga_manager;

// A command's code; it gets its record with the console and the argument text filled in.
using cns_handler = int (*)(cns_command* command);

// One named command of the console.
class cns_command {
public:
    // The n-th (0-based) blank-separated word of the arguments; empty past the last word.
    uti_string getarg(int n) const;
    // The n-th word as a decimal number (0 when missing, clamped to the int range).
    int getargint(int n) const;
    // Case-insensitive.
    bool matches(const char* word) const;
    void setname(const uti_string& name) { this->name = name; }
    void setargs(const uti_string& args) { arguments = args; }

    cns_handler handler = nullptr;
    cns_console* console = nullptr; // set just before the handler runs
    uti_string name;
    uti_string arguments; // the line after the command word and one blank
    int32_t value = 0;    // free for the handler's owner
};

// The debug console: 25 rows of 60 characters drawn over the screen, an input line behind
// the prompt "]", and a table of commands. Once made it receives every log line (and the
// lines logged before it). Every write to its screen holds the log's lock, since other
// threads log too.
class cns_console {
public:
    static constexpr int rows = 25;
    static constexpr int columns = 60;
    static constexpr int inputmax = 256; // the input line keeps at most inputmax - 1 characters
    // Opens and closes the console; typed, it is ignored.
    static constexpr int consolekey = 0x29;

    cns_console(spr_manager* sprites, kjm_manager* input);
    ~cns_console();
    cns_console(const cns_console&) = delete;
    cns_console& operator=(const cns_console&) = delete;

    // The one console, or null.
    static cns_console* get();
    // The log hook: the line as it is, on the one console.
    static void loghook(const char* text);

    // Appends a command; names need not be unique (the first registered match wins). 0, or
    // -1 without a name.
    int addcommand(const char* name, cns_handler handler);
    // The handler's result, or -1 (unknown command, no handler, or the handler threw).
    int execute(const char* line);
    // Clears the screen; the cursor goes to the top left.
    void home();
    // printf-style onto the screen (not into the log), cut to 4,096 characters; 0.
    int print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // One frame while shown: typing, drawing, page flip, close key. -1 without input.
    int update();
    // -1 without a sprite manager or display, else 1.
    int draw();
    // Null: the sprite manager's default font when loaded, else the display's text. Centres
    // the text area.
    int setfont(spr_font* font);

    // The states' check for the console key: a hidden console opens while it is down.
    // True when the console is shown afterwards.
    bool checkopen();
    void show();
    void hide();
    bool isshown() const { return m_shown != 0; }
    bool isquitrequested() const { return m_quitrequested != 0; }
    void setquitrequested(bool on) { m_quitrequested = on ? 1 : 0; }

    // The row's text up to its last character, blanks as spaces.
    uti_string getrow(int row) const;
    char getscreenchar(int row, int column) const;
    int getcursorrow() const;
    int getcursorcolumn() const;
    uti_string getinputline() const { return uti_string(m_input).left(m_inputlength); }
    int getoriginx() const { return m_originx; }
    int getoriginy() const { return m_originy; }
    spr_font* getfont() const { return m_font; }
    // The font draw uses: the console's own, else the default font when loaded, else none.
    spr_font* getdrawfont() const;

    spr_manager* getsprites() const { return m_sprites; }
    vga_manager* getdisplay() const { return m_display; }
    kjm_manager* getinputmanager() const { return m_inputmanager; }
    const std::vector<std::unique_ptr<cns_command>>& getcommands() const { return m_commands; }

private:
    // Callers hold the log lock.
    void write_locked(const char* text);
    void putchar_locked(char c);
    void linefeed_locked();
    void clear_locked();

    void typed(char c);
    void registerbuiltins();

    std::vector<std::unique_ptr<cns_command>> m_commands;
    int32_t m_shown = 0;
    int32_t m_quitrequested = 0;
    spr_manager* m_sprites = nullptr;
    vga_manager* m_display = nullptr;
    kjm_manager* m_inputmanager = nullptr;
    spr_font* m_font = nullptr;
    char m_screen[rows][columns] = {};
    char m_shadow[rows][columns] = {};
    int32_t m_rowredraw[rows] = {};
    char m_input[inputmax] = {};
    int32_t m_inputlength = 0;
    uint8_t m_cursorcol = 0, m_cursorrow = 0;
    int32_t m_originx = 0, m_originy = 0;
    int32_t m_rows = rows;
    // Caret blinking and the close key.
    bool m_blink = false;
    int m_blinkcount = 0;
    bool m_closearmed = false;
    bool m_closeheld = false;
    // The cursor's row at the last draw: redrawn once more after the cursor left it, so no
    // caret stays behind.
    int m_lastcursorrow = 0;
};
