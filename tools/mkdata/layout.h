#pragma once
#include <string>
#include <utility>
#include <vector>

// A screen as a person writes it in data/screens/NAME.layout: the root window, then each
// control, every one a section of "key = value" lines.
//
//   # comment
//   [window]                 the root; its rect is on the 800 x 600 screen
//   type = window
//   rect = 160, 200, 640, 400
//   text = Caption
//   [control IDC_OK]         a control; its rect is in the root's client area
//   type = button
//   rect = 200, 140, 280, 164
//   text = OK
//
// Keys: id (the window's own name; a control's is in its section), type, rect (left, top, right, bottom), text, tooltip (a "\n" in either is a line
// break; surrounding quotes are dropped), hidden, tabstop, focusmarker, movable (root only)
// (yes or no), focused (a child's index), margins (top, left, right, bottom), minsize
// (width, height), clientoffset (x, y), picture (an icon label's picture, drawn by the theme),
// file (the picture's entry name in the pack), mode (plain, centre, tile or stretch), style (a
// fancy window's style: a window style of the title archive, "dialog.win"), columns (a list
// box's columns in order, each NAME:WIDTH, separated by commas: "Date:96, Score:80").
struct LayoutWindow {
    std::string id;
    int type = 0;
    int line = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    bool hasrect = false;
    std::string text, tooltip;
    bool hidden = false, tabstop = false, focusmarker = false, movable = false;
    int focused = 0;
    int margins[4] = {}; // top, left, right, bottom
    int minwidth = 20, minheight = 20;
    bool hasclientoffset = false;
    int clientoffsetx = 1, clientoffsety = 1;
    std::string picture, file;
    std::string style;
    std::vector<std::pair<std::string, int>> columns; // a list box's, name and width
    int spritemode = 1;                               // the sprite draw mode of the picture
};

struct Layout {
    std::string source; // the file, for messages
    LayoutWindow root;
    std::vector<LayoutWindow> controls;
};

// The window type id of a layout's type word ("button"), or 0.
int layout_typeid(const std::string& word);
// False with a message naming the file and line.
bool parse_layout(const std::string& text, const std::string& source, Layout& out, std::string& error);
