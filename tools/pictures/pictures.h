#pragma once
// The pictures, one function each: it draws on the stage that main opened with what the
// picture needs, and writes its PNG. args are the picture's own words, the output first (made
// absolute). 0, 1 when it fails, 2 when its words are wrong (with a message each).
#include <string>
#include <vector>

#include "tools/pictures/stage.h"

namespace pictures {

using Args = std::vector<std::string>;

// A whole number from lo to hi, or false.
bool number(const std::string& word, int lo, int hi, int& out);

int font(Stage& stage, const Args& args);
int screen(Stage& stage, const Args& args);
int messagebox(Stage& stage, const Args& args);
int styles(Stage& stage, const Args& args);
int controls(Stage& stage, const Args& args);
int lists(Stage& stage, const Args& args);
int skins(Stage& stage, const Args& args);
int game(Stage& stage, const Args& args);
int art(Stage& stage, const Args& args);
int worlds(Stage& stage, const Args& args);

} // namespace pictures
