#pragma once
#include <cstdint>
#include "engine/uti/uti_string.h"
#include "game/game_erasers.h"

class spr_font;
class vga_manager;
class vga_surface;

// A line of text shown over a grid for a while, then faded out and removed. The grid keeps
// the lines' lives; the drawing passes place them and put them on the screen.
class game_messageline {
public:
    // Lines a grid adds live this long unless it holds them alive.
    static constexpr int defaultlife = 5000;
    // Frames a dead line is still erased before it goes: frames shown, whatever they last, since
    // its erases put back what both pages of a flip chain showed.
    static constexpr int fadeframes = 4;
    static constexpr int erasercount = 3;

    explicit game_messageline(const uti_string& text, int life = defaultlife) : id(newid()), text(text), life(life) {}

    // Never 0, and new for each line (a 32-bit count): whoever keeps a line it does not own keeps
    // its id and asks the owner for it, since a new line may take a deleted one's address.
    const uint32_t id;
    int32_t fadecount = 0;
    uti_string text;
    game_erasers erasers; // three, as wide as the line and one line of the font high
    int32_t x = 0, y = 0; // screen position of the text's top-left, set by the layout
    int32_t width = 0;
    int32_t life; // ms; drawn while above 0
    spr_font* font = nullptr;

    bool isalive() const { return life > 0; }
    // One frame (at least 1 ms counts). False once the line has faded out and must be removed.
    bool update(int frametime);

    // The font and width it is drawn with; its erasers are made for them.
    void setup(spr_font* linefont, int linewidth, vga_manager* vga);
    bool issetup() const { return font != nullptr; }
    // The text's rectangle at the line's position.
    uti_rect textrect() const;

    // Puts back what was under the line. Once the line is no longer drawn, its backgrounds go
    // back for two more frames (one for each page of a flip chain) and are then let go, so that
    // nothing stale is put back over what was drawn since.
    void erase();
    // The area under the line was painted anew: nothing saved before is to be put back.
    void forget();
    void save(vga_surface* from);
    void refresh();
    void draw();

private:
    static uint32_t newid();

    int32_t erasesleft_ = 0;
};
