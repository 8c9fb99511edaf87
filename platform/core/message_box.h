#pragma once
#include <functional>
#include <string>

namespace plat {

enum class MessageKind { error, warning, information };

// A modal box with one OK button; returns when the user closes it. Under the headless backend,
// or when no box can be shown (no display), the title and text go to stderr instead, on one
// line. True when a box was shown.
bool message_box(const char* title, const char* text, MessageKind kind);

// The system's box draws each line of its text as one line, as wide as it is: the text is laid
// out for it in lines of at most this many characters, which with the box's margins stays well
// inside a screen 800 pixels wide.
constexpr int message_box_columns = 72;
// The text in lines of at most message_box_columns characters, broken at blanks (the blanks at
// a break go). The text's own line feeds stay; a word longer than a line is broken after its
// last '/' that fits (a path), else where the line is full.
std::string message_box_layout(const std::string& text);

// While a hook is set, boxes go to it instead (tests record them), with the text as it was
// given; message_box then returns true. Null removes it.
using MessageBoxHook = std::function<void(const char* title, const char* text, MessageKind kind)>;
void set_message_box_hook(MessageBoxHook hook);

} // namespace plat
