#pragma once
#include <string>

#include "tools/mkdata/theme/canvas.h"

// Symbols: round badges with a sign, for message boxes and notices.
namespace theme {

enum class Icon { info, warning, question, error, happy };

// A square badge of the given size, with a dark ring that keeps it apart from any background.
Canvas icon(Icon which, int size);
// The icon named "info", "warning", "question", "error" or "happy" (a smiling face, for good news);
// false for any other name.
bool iconbyname(const std::string& name, Icon& out);

} // namespace theme
