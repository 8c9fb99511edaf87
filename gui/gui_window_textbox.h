#pragma once
#include <cstdint>

#include "gui/gui_window.h"

// A one-line text entry; the window's text is its contents. A press gives it the window
// system's caret at the character under the pointer. While it owns the caret, each typed key
// is turned into a character by the input manager (US layout, with the shift state) and
// inserted at the caret; backspace deletes the character before the caret. A text longer than
// the box moves left to keep the caret in view. Every key tells the
// parent (oncommand, code 5), also one that changes nothing, so that dialogs see Enter. A mask
// character, when set, is shown in place of each character. No record part of its own.
//
// What is typed goes into fields of fixed sizes elsewhere (names, chat lines), so typing never
// makes the contents longer than the limit (bytes), and only printable characters are taken.
class gui_window_textbox : public gui_window {
public:
    static constexpr int defaultlimit = 255;
    // Room between the box's edge and its text.
    static constexpr int textinset = 3;

    int gettype() const override { return GUI_TYPE_TEXTBOX; }
    const char* gettypename() const override { return "Text Box"; }
    // Height := the font's tallest glyph + 4; the width stays.
    int autosize() override;
    int wm_paint(int x, int y) override;
    int lbuttondown(int x, int y) override;
    uti_point getclientoffset() const override { return uti_point(0, 0); }
    int keypress(int key) override;
    // Keeps the box repainting while it is in front, so that the caret blinks.
    int postdraw() override;

    // The caret index for a press at x (own coordinates): the first character whose width,
    // summed from the first in view, reaches x, or the length when none does.
    int charindex(int x);
    // Where typing goes: the caret's index while the box owns the caret (kept inside the
    // contents, which its owner may have changed), else the end.
    int caretindex() const;
    bool ownscaret() const;
    // The first character in view: 0 while the text fits, else as far on as keeps the caret
    // inside the box.
    int firstshown();

    uint8_t getmask() const { return m_mask; }
    void setmask(uint8_t c) { m_mask = c; }
    int getlimit() const { return m_limit; }
    // Negative limits mean 0. Contents already longer (set by code) are kept, but typing adds
    // nothing to them.
    void setlimit(int bytes) { m_limit = bytes < 0 ? 0 : bytes; }

private:
    // The contents, or as many mask characters.
    uti_string shown() const;
    // No parent, or the last child of a frontmost parent.
    bool isinfront() const;

    uint8_t m_mask = 0;
    int32_t m_limit = defaultlimit;
    int32_t m_first = 0;
};
