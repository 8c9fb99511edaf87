#pragma once
#include <string>
#include <vector>

// A script of input for the running program, one command a line (see README.md, "Driving the
// program"):
//
//   # a comment                     blank lines are skipped too; a word starting with # ends
//                                   a line (but for type's text) with a comment
//   wait FRAMES                     let that many frames run
//   framerate FRAMES                the clock moves 1000/FRAMES ms a frame from the next frame
//                                   on (10 to 1000 frames a second; 70 until a script says)
//   key down|up|press NAME          a key by the engine's name ("Escape (ESC)", "A", "Enter");
//                                   press holds it for one frame and releases it for one
//   type TEXT                       each character pressed and released (Left Shift for the
//                                   shifted ones), two frames a character
//   mouse move X Y                  the pointer to (X, Y) in screen pixels
//   mouse down|up [BUTTON]          left (the default), right or middle
//   mouse click X Y [BUTTON]        move, press for one frame, release for one
//   screenshot FILE                 the picture on the screen as a PNG file
//   record PICTURES FILE            each of the next PICTURES pictures shown (every flip and
//                                   gamma change, so also the steps of a fade within one
//                                   frame) as a PNG file: FILE with -001, -002, ... before its
//                                   extension; the script goes on at once
//   settle FRAMES [LIMIT]           run frames until the picture has not changed for FRAMES
//                                   frames running (an error after LIMIT frames, default 600)
//   focus lose|gain                 the window loses the focus to another program (which in
//                                   full screen takes the display: its surfaces are lost) or
//                                   has it again
//   mark FILE                       an empty file, for another copy's waitfile
//   waitfile FILE [within SECONDS]  hold the program until FILE exists (default 60 s)
//   waitlog TEXT [times N] [within SECONDS]
//                                   run frames until the program's log file (/DEBUG) holds
//                                   TEXT (N times, default once; within 60 s by default): what
//                                   another copy sent has arrived, a state was reached again
//   quit                            close the window; the script has ended
//
// Command words and key names match in any letter case. Files are relative to the script's
// folder.
enum class apx_scriptop {
    wait,
    keydown,
    keyup,
    keypress,
    type,
    mousemove,
    mousedown,
    mouseup,
    mouseclick,
    screenshot,
    record,
    settle,
    focuslose,
    focusgain,
    mark,
    waitfile,
    waitlog,
    quit,
    framerate,
};

// Mouse buttons as the input layer numbers them.
enum apx_scriptbutton : int { apx_button_left = 0, apx_button_right = 1, apx_button_middle = 2 };

struct apx_scriptcommand {
    apx_scriptop op = apx_scriptop::wait;
    int line = 0;     // in the script, from 1
    int count = 0;    // frames (wait, settle), a key code, a button, seconds (waitfile, waitlog), pictures (record),
                      // frames a second (framerate)
    int limit = 0;    // settle: most frames; waitlog: how many times the text is to be logged
    int x = 0, y = 0; // mouse move and click
    std::string text; // type, waitlog: the text; screenshot, record, mark, waitfile: the file
};

class apx_script {
public:
    // The commands of the text; false with one "NAME:LINE: what is wrong" line per bad line.
    // Relative files are taken from folder.
    bool parse(const std::string& text, const std::string& name, const std::string& folder, std::string& errors);
    // The file's text, parsed.
    bool load(const std::string& path, std::string& errors);

    const std::vector<apx_scriptcommand>& commands() const { return m_commands; }
    const std::string& name() const { return m_name; }

    // The key code and shift of a character that type can type; false for the others.
    static bool keyfor(char c, int& code, bool& shifted);

    static constexpr int maxframes = 10000000;
    static constexpr int maxposition = 16383;
    static constexpr int maxpictures = 1000;
    static constexpr int maxtimes = 1000;
    // Frames a second: frames of 100 ms (the frame timer's longest) to frames of 1 ms.
    static constexpr int minframerate = 10;
    static constexpr int maxframerate = 1000;

private:
    bool parseline(const std::string& line, apx_scriptcommand& out, std::string& why) const;
    std::string resolve(const std::string& file) const;

    std::vector<apx_scriptcommand> m_commands;
    std::string m_name;
    std::string m_folder;
};
