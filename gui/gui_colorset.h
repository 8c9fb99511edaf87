#pragma once
#include <cstdint>

#include "gui/gui_types.h"

class fio_reader;
class fio_writer;

// The six colours (0x00BBGGRR) of plain painting, indexed by gui_colorrole.
//
// Stored form, 64 bytes: colours 2, 0, 3, 5, 4, 1 as int32, then 40 zero bytes. A window file
// keeps the colours it was saved with: a window saved with the defaults loads with them.
class gui_colorset {
public:
    static constexpr int storedsize = 64;

    // A new set holds the inactive defaults.
    gui_colorset() { setdefaults(false); }
    virtual ~gui_colorset() = default;
    gui_colorset(const gui_colorset&) = default;
    gui_colorset& operator=(const gui_colorset&) = default;

    void setdefaults(bool active);
    uint32_t get(int role) const { return role >= 0 && role < GUI_COLOR_COUNT ? m_colors[role] : 0; }
    void set(int role, uint32_t colour) {
        if (role >= 0 && role < GUI_COLOR_COUNT) m_colors[role] = colour;
    }

    // 0, or -1 when writing fails.
    int save(fio_writer& out) const;
    // 0, or -1 when the 64 bytes are not all there (the colours are unchanged then).
    int load(fio_reader& in);
    // Six hexadecimal colour words (0x00BBGGRR, the "0x" optional) in role order, separated by
    // spaces or commas: true when there are exactly six, else false with the set unchanged.
    bool parse(const char* text);

    bool operator==(const gui_colorset& other) const;

private:
    uint32_t m_colors[GUI_COLOR_COUNT];
};
