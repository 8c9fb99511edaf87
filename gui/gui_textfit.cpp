#include "gui/gui_textfit.h"

#include <sstream>
#include <string>
#include <vector>

#include "engine/spr/spr_font.h"

namespace {

// The longest start of the piece that fits the width, at least one character.
size_t textfitprefix(spr_font& font, const std::string& piece, int width) {
    size_t n = 1;
    while (n < piece.size() && font.gettextwidth(piece.substr(0, n + 1).c_str()) <= width) ++n;
    return n;
}

// A word in the pieces a line may end after: a path breaks after each of its separators, so
// that a name in it ("settings.damaged") stays whole.
std::vector<std::string> textfitpieces(const std::string& word) {
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t i = 0; i < word.size(); ++i)
        if ((word[i] == '/' || word[i] == '\\') && i + 1 < word.size()) {
            out.push_back(word.substr(from, i + 1 - from));
            from = i + 1;
        }
    out.push_back(word.substr(from));
    return out;
}

} // namespace

uti_string gui_wraptext(spr_font* font, const uti_string& text, int width) {
    if (!font || width <= 0) return text;
    std::vector<std::string> lines;
    std::istringstream paragraphs(text.c_str());
    for (std::string paragraph; std::getline(paragraphs, paragraph);) {
        std::istringstream words(paragraph);
        std::string line;
        for (std::string word; words >> word;) {
            std::string gap = line.empty() ? "" : " ";
            for (std::string piece : textfitpieces(word)) {
                if (font->gettextwidth((line + gap + piece).c_str()) <= width) {
                    line += gap + piece;
                    gap.clear();
                    continue;
                }
                if (!line.empty()) lines.push_back(line);
                // A piece wider than the width is broken where it stops fitting.
                while (piece.size() > 1 && font->gettextwidth(piece.c_str()) > width) {
                    const size_t n = textfitprefix(*font, piece, width);
                    lines.push_back(piece.substr(0, n));
                    piece.erase(0, n);
                }
                line = piece;
                gap.clear();
            }
        }
        lines.push_back(line);
    }
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
    return uti_string(out.c_str());
}
