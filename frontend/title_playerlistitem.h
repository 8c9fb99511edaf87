#pragma once
#include <cstdint>
#include <memory>

#include "engine/uti/uti_rect.h"
#include "engine/uti/uti_string.h"
#include "frontend/game_playerfile.h"
#include "gui/gui_listbox_item.h"

class spr_font;
class spr_sprite;

// A list row that stands for one player file: it owns the file's record and its portrait, and
// is 110 pixels high whatever the font. What the cells show is up to the subclasses.
class title_playerlistitem : public gui_listbox_item {
public:
    static constexpr int rowheight = 110;
    // The portrait keeps this far off every side of its cell.
    static constexpr int portraitinset = 3;
    // The colour key placeportrait records for a portrait's first frame (0x00BBGGRR).
    static constexpr uint32_t portraitkey = 0x00FF00;

    int getheight(spr_font*) override { return rowheight; }

    void setfilename(const uti_string& name) { m_filename = name; }
    uti_string getfilename() const { return m_filename; }
    // Null until loadrecord.
    game_playerfile* getrecord() const { return m_record.get(); }
    // A fresh record from the row's file (a file that does not load leaves it cleared), with
    // its portrait from the title archive.
    void loadrecord();
    // The portrait (the record's when sprite is null) inside the cell less the inset: centred
    // when it fits the cell, stretched when it does not. Nothing without a portrait.
    void placeportrait(const uti_rect& cell, spr_sprite* sprite);
    // The same for a sprite given (nothing without one), for rows of other lists too.
    static void drawportrait(const uti_rect& cell, spr_sprite* sprite);
    // The draw mode placeportrait gives a sprite of that size in the cell.
    static int portraitmode(const uti_rect& cell, int width, int height);
    // The lines of a row's text one under the other from y, the first bold, each ending in
    // "..." where it is longer than the cell is wide.
    static void printlines(spr_font& font, const uti_rect& cell, int y, const uti_string* lines, int count);

private:
    std::unique_ptr<game_playerfile> m_record;
    uti_string m_filename;
};
