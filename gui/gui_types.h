#pragma once
#include <cstdint>

// Type ids of windows and controls as window files store them. Below 100: controls, which pass
// invalidation to their parent; 100 and above: windows.
enum gui_typeid : int {
    GUI_TYPE_LABEL = 1, // abstract
    GUI_TYPE_LABELTEXT = 2,
    GUI_TYPE_LABELICON = 3,
    GUI_TYPE_FRAME = 4,
    GUI_TYPE_FANCYLISTBOX = 5,
    GUI_TYPE_FANCYICONLIST = 6,
    GUI_TYPE_FANCYSCROLLBAR = 7, // abstract
    GUI_TYPE_FANCYSCROLLBAR_HORZ = 8,
    GUI_TYPE_FANCYSCROLLBAR_VERT = 9,
    GUI_TYPE_FANCYSLIDER = 10, // abstract
    GUI_TYPE_FANCYSLIDER_HORZ = 11,
    GUI_TYPE_FANCYSLIDER_VERT = 12,
    GUI_TYPE_BUTTON = 13,
    GUI_TYPE_FANCYBUTTON = 14,
    GUI_TYPE_FANCYCHECKBOX = 15,
    GUI_TYPE_PROGBAR = 16,
    GUI_TYPE_TEXTBOX = 17,
    GUI_TYPE_WINDOW = 100,
    GUI_TYPE_INVISIBLE = 101,
    GUI_TYPE_FANCYWINDOW = 102,
    GUI_TYPE_DESKTOP = 103,
    GUI_TYPE_NOTITLE = 104,
    GUI_TYPE_MSGBOX = 105,
};

// The codes a control sends to its parent's oncommand.
enum gui_command : int {
    GUI_CMD_CLICK = 1,         // button click or check-box toggle
    GUI_CMD_MOVED = 2,         // slider or scroll bar moved
    GUI_CMD_SELCHANGED = 3,    // icon list or list box selection changed (after the change)
    GUI_CMD_LISTCLICKED = 4,   // list box clicked (before the change)
    GUI_CMD_TEXTCHANGED = 5,   // text box changed
    GUI_CMD_SELECTEDAGAIN = 6, // list box click on the row that was already selected
    GUI_CMD_CHILDFINISHED = 7, // a child dialog finished
};

// The edge zones of a window's frame, used for resizing.
enum gui_framezone : int {
    GUI_ZONE_NONE = 0,
    GUI_ZONE_LEFT = 1,
    GUI_ZONE_RIGHT = 2,
    GUI_ZONE_TOP = 3,
    GUI_ZONE_BOTTOM = 4,
    GUI_ZONE_TOPLEFT = 5,
    GUI_ZONE_TOPRIGHT = 6,
    GUI_ZONE_BOTTOMLEFT = 7,
    GUI_ZONE_BOTTOMRIGHT = 8,
};

// Frames of the widget sprite "widgets.s16".
enum gui_widgetframe : int {
    GUI_WIDGET_ARROW = 0,
    GUI_WIDGET_TEXTCURSOR = 1,
    GUI_WIDGET_MESSAGEICON = 2,
    GUI_WIDGET_WARNINGICON = 3,
    GUI_WIDGET_SIZE_DIAGDOWN = 4, // top-left to bottom-right
    GUI_WIDGET_SIZE_DIAGUP = 5,   // bottom-left to top-right
    GUI_WIDGET_SIZE_HORZ = 6,
    GUI_WIDGET_SIZE_VERT = 7,
    GUI_WIDGET_FOCUSMARKER = 8,
};

// The six entries of a colour set, by their role in plain painting.
enum gui_colorrole : int {
    GUI_COLOR_BORDER = 0, // borders, lines, focus box, group frame
    GUI_COLOR_TITLE = 1,  // title bar
    GUI_COLOR_BODY = 2,   // window body
    GUI_COLOR_FACE = 3,   // button face
    GUI_COLOR_DARK = 4,   // button edge: bottom/right when up, top/left when pressed
    GUI_COLOR_LIGHT = 5,  // button edge: top/left when up, bottom/right when pressed
    GUI_COLOR_COUNT = 6,
};

// Draw modes of a picture (gui_image); window files store the sprite's modes instead.
enum gui_imagemode : uint8_t {
    GUI_IMAGE_TILE = 0,
    GUI_IMAGE_STRETCH = 1,
    GUI_IMAGE_CENTRE = 2,
    GUI_IMAGE_PLAIN = 3,
};

// Alignment of a picture inside a box.
enum gui_align : uint8_t { GUI_ALIGN_START = 0, GUI_ALIGN_CENTRE = 1, GUI_ALIGN_END = 2 };

// Painting requests: a change repaints on this many frames, which covers page flipping.
constexpr int gui_repaintframes = 3;

// Coordinates, sizes and margins read from files are kept within this many pixels of 0, so
// that adding up positions down a tree never overflows.
constexpr int gui_maxcoordinate = 1 << 20;
inline int gui_clampcoordinate(int64_t v) {
    return int(v < -gui_maxcoordinate ? -gui_maxcoordinate : v > gui_maxcoordinate ? gui_maxcoordinate : v);
}
