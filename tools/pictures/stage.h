#pragma once
// What every picture starts from: the game folder as the working folder, the headless 800 x 600
// display, the default font, and the PNG that the picture is written to.
#include <memory>
#include <string>

class ScreenWorkshop;
class spr_manager;
class vga_manager;
namespace theme {
class Canvas;
}

namespace pictures {

constexpr int screen_width = 800, screen_height = 600;

// What a picture needs before it draws; each takes what it stands on.
namespace need {
enum : unsigned {
    display = 1u,          // the game folder and the headless display
    input = 2u | display,  // headless input too
    font = 4u | display,   // a sprite manager with the default font "system.fnt"
    windows = 8u | font,   // the window system's module too, and a scratch folder
    title = 16u | display, // "title.brx" open as the archive every file is looked for in
};
} // namespace need

// Silences the log, as the stage does when it opens; a console made later hooks it again.
void quiet_log();

// A line on standard error for the picture being made: "pictures NAME: ...".
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));

class Stage {
public:
    // gamedir: where the game's files are; name: the picture, for messages.
    Stage(std::string gamedir, std::string name);
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // Makes what needs (need:: values together) asks for; false with a message.
    bool open(unsigned needs);
    const std::string& gamedir() const { return gamedir_; }
    vga_manager& vga() { return *vga_; }
    spr_manager& sprites();
    // Only with windows.
    ScreenWorkshop& workshop() { return *workshop_; }

    // The frame the display showed last, magnified zoom times from its top left pixel for
    // pixel, written as PNG; the path goes to standard output. 0, or 1 with a message.
    int write(const std::string& path, int zoom = 1);

private:
    std::string gamedir_;
    std::unique_ptr<vga_manager> vga_;
    std::unique_ptr<spr_manager> sprites_;
    std::unique_ptr<ScreenWorkshop> workshop_;
};

// A canvas of the theme written as PNG, opaque; false when it cannot be written.
bool write_png(const theme::Canvas& canvas, const std::string& path);

} // namespace pictures
