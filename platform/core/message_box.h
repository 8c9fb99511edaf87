#pragma once
#include <functional>

namespace plat {

enum class MessageKind { error, warning, information };

// A modal box with one OK button; returns when the user closes it. Under the headless backend,
// or when no box can be shown (no display), the title and text go to stderr instead. True when
// a box was shown.
bool message_box(const char* title, const char* text, MessageKind kind);

// While a hook is set, boxes go to it instead (tests record them); message_box then returns
// true. Null removes it.
using MessageBoxHook = std::function<void(const char* title, const char* text, MessageKind kind)>;
void set_message_box_hook(MessageBoxHook hook);

} // namespace plat
