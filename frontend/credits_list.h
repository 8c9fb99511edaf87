#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/uti/uti_rect.h"
#include "engine/uti/uti_string.h"
#include "frontend/credits_abstractline.h"

class fio_file;
class spr_manager;
class vga_manager;

// The credits roll: lines of centred text and heading pictures that scroll up through a
// clipped rectangle. The scroll offset is how far the roll's top lies above the rectangle's
// top; the done flag is set once the last line has left the rectangle at its top.
//
// The roll's text is the title archive's "credits.txt": each line a text line (an empty one a
// blank line), except "@NAME", a heading picture of the archive, "{version}", the program's
// version, and lines starting with "#", comments. It is outside data: a text larger than
// maxtextbytes or of more than maxlines lines is refused, and longer lines are cut.
class credits_list {
public:
    static constexpr const char* textfile = "~\\credits.txt";
    static constexpr int maxtextbytes = 64 * 1024;
    static constexpr int maxlines = 1000;
    static constexpr int maxlinelength = 200;

    credits_list() = default;
    ~credits_list() = default;
    credits_list(const credits_list&) = delete;
    credits_list& operator=(const credits_list&) = delete;

    // The managers the lines draw with; the sprite manager must outlive the lines.
    void setmanagers(spr_manager* sprites, vga_manager* display) { m_sprites = sprites, m_display = display; }

    // Appends the roll below the lines there are, its pictures from the title archive; a
    // picture that does not load is left out. 0; -1 (logged) when the text does not load.
    int build(const uti_string& version);
    // Appends the lines of a roll's text (as "credits.txt" holds it).
    void addroll(const char* text, int length, const uti_string& version);
    void addline(std::unique_ptr<credits_abstractline> line);
    void addtext(const uti_string& text);
    // A picture that does not load adds nothing.
    void addimage(const uti_string& file, fio_file* archive);
    void clear() { m_lines.clear(); }
    void scroll(int pixels) { m_offset += pixels; }
    // Draws the lines that reach into the rectangle, clipped to it, and sets the done flag.
    void draw(const uti_rect& r);

    int32_t getscrolloffset() const { return m_offset; }
    void setscrolloffset(int32_t offset) { m_offset = offset; }
    bool isdone() const { return m_done; }
    int getlinecount() const { return int(m_lines.size()); }
    const credits_abstractline* getline(int i) const {
        return i >= 0 && i < getlinecount() ? m_lines[size_t(i)].get() : nullptr;
    }
    // The heights of all lines.
    int gettotalheight() const;

private:
    spr_manager* m_sprites = nullptr;
    vga_manager* m_display = nullptr;
    int32_t m_offset = 0;
    bool m_done = false;
    std::vector<std::unique_ptr<credits_abstractline>> m_lines;
};
