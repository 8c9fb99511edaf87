/*
 * Parses line-based text into the game's ball grids and piece orders. open() comes first: it loads
 * the whole file and sets the context that errors are reported to. The parsers then pull lines
 * through next(), while rest() and fail() refer to the line it read last. order() builds a list of
 * items and hands the cells of each piece to layout(). A parser reports its error with path and
 * line, counts it and returns false, so callers just stop.
 */
#include "tools/mkdata/gametext.h"

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "game/CLevelBallGrid.h"
#include "game/game_ballkind.h"
#include "game/game_rule_pieceorder.h"
#include "game/game_rule_pieceorder_operand.h"

namespace {

using operand = game_rule_pieceorder_operand;

// The whole word must be a number: "12x" is refused because only two characters are used up. Words
// without digits, or too big for a long, make stol throw. On failure "out" keeps its value.
bool toint(const std::string& s, int& out) {
    if (s.empty()) return false;
    size_t used = 0;
    try {
        long v = std::stol(s, &used, 10);
        // A long may be wider than an int, so the int range is checked by hand. The lower bound is
        // written as a subtraction because 2147483648 does not fit a 32-bit long.
        if (used != s.size() || v < -2147483647L - 1 || v > 2147483647L) return false;
        out = static_cast<int>(v);
    } catch (...) {
        return false;
    }
    return true;
}

// A trailing "!" marks the cell as fixed: "3!" gives kind 3 with fixed 1. A lone "!" is not
// stripped and fails as a number. Letters match by case, so "x" is not "X".
bool cellkind(std::string token, int& kind, int& fixed) {
    fixed = 0;
    if (token.size() > 1 && token.back() == '!') {
        fixed = 1;
        token.pop_back();
    }
    static const struct {
        const char* token;
        int kind;
    } named[] = {
        {".", game_ballkind_empty},    {"X", game_ballkind_exit},     {"K", game_ballkind_black},
        {"W", game_ballkind_wildcard}, {"p", game_ballkind_rndpwr},   {"b", game_ballkind_rndbpwr},
        {"m", game_ballkind_rndmpwr},  {"?", game_ballkind_rndpiece}, {"*", game_ballkind_rndporp},
    };
    for (const auto& n : named) {
        if (token == n.token) {
            kind = n.kind;
            return true;
        }
    }
    // Numbers between the last colour and the exit kind are refused. "kind" is already overwritten
    // by then, so it counts only when the result is true.
    if (!toint(token, kind)) return false;
    return (kind >= 0 && kind <= game_ballkind_lastcolour) ||
           (kind >= game_ballkind_exit && kind <= game_ballkind_rndporp);
}

} // namespace

bool GameText::open(MkContext& ctx, const std::string& path) {
    ctx_ = &ctx;
    path_ = path;
    std::ifstream in(path);
    if (!in) {
        // No line has been read yet, so this goes straight to the context and counts the error
        // itself, without the line number fail() would add.
        ctx.fail("cannot read %s", path.c_str());
        ++errors_;
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        // getline removes only the line feed; this drops the carriage return of files with Windows
        // line ends.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines_.push_back(line);
    }
    return true;
}

bool GameText::next(std::vector<std::string>& words) {
    while (index_ < lines_.size()) {
        const std::string& line = lines_[index_++];
        // index_ has already moved on, so it equals the 1-based number of the line just taken: the
        // first line gives 1.
        line_ = index_;
        std::istringstream split(line);
        words.clear();
        for (std::string w; split >> w;) words.push_back(w);
        // Only a "#" that starts the first word makes a comment; later in a line it is an ordinary
        // word.
        if (!words.empty() && words[0][0] != '#') return true;
    }
    return false;
}

// The text after the first word, with its inner spacing kept and the ends trimmed: "piece  Big  L
// " gives "Big  L". A line with a single word gives an empty string.
std::string GameText::rest() const {
    const std::string& line = lines_.at(line_ - 1);
    size_t i = line.find_first_not_of(" \t");
    i = line.find_first_of(" \t", i);
    if (i == std::string::npos) return "";
    i = line.find_first_not_of(" \t", i);
    if (i == std::string::npos) return "";
    size_t end = line.find_last_not_of(" \t");
    return line.substr(i, end - i + 1);
}

void GameText::fail(const char* fmt, ...) {
    char text[512];
    std::va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    ctx_->fail("%s:%zu: %s", path_.c_str(), line_, text);
    ++errors_;
}

// words[0] is the keyword and is not counted, so words[1] lands in out[0].
bool GameText::ints(const std::vector<std::string>& words, size_t count, std::vector<int>& out) {
    out.clear();
    if (words.size() != count + 1) {
        fail("\"%s\" takes %zu number(s)", words[0].c_str(), count);
        return false;
    }
    for (size_t i = 1; i < words.size(); ++i) {
        int v = 0;
        if (!toint(words[i], v)) {
            fail("\"%s\" is not a number", words[i].c_str());
            return false;
        }
        out.push_back(v);
    }
    return true;
}

// Works in two passes: all rows are read and checked first, and only then is the grid sized and
// filled. A failed layout therefore leaves the grid's cells alone.
bool GameText::layout(CLevelBallGrid& grid, const char* what) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> words;
    const size_t start = line_;
    bool closed = false;
    while (next(words)) {
        if (words.size() == 2 && words[0] == "end" && words[1] == what) {
            closed = true;
            break;
        }
        if (!rows.empty() && words.size() != rows[0].size()) {
            fail("a row of %zu cells after rows of %zu", words.size(), rows[0].size());
            return false;
        }
        for (const auto& w : words) {
            int kind = 0, fixed = 0;
            if (!cellkind(w, kind, fixed)) {
                fail("\"%s\" is no cell", w.c_str());
                return false;
            }
        }
        rows.push_back(words);
    }
    if (!closed) {
        // Reading has run to the end of the file, so the error is moved back to the line that was
        // current on entry, near the unclosed block.
        line_ = start;
        fail("\"end %s\" is missing", what);
        return false;
    }
    // The empty test must come first, since rows[0] does not exist without rows. Rows are equally
    // long by now, so the first one gives the width.
    if (rows.empty() || rows.size() > CLevelBallGrid::maxsize || rows[0].size() > CLevelBallGrid::maxsize) {
        fail("a layout has 1 to 99 rows of 1 to 99 cells");
        return false;
    }
    grid.setsize(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int r = 0; r < grid.height; ++r) {
        for (int c = 0; c < grid.width; ++c) {
            CLevelBallGrid::cell* k = grid.getcell(c, r);
            // The result can be ignored, as this token passed the same check in the first pass.
            // Note that getcell takes the column first, while rows is indexed by row first.
            cellkind(rows[r][c], k->kind, k->fixed);
        }
    }
    return true;
}

// Loops may nest and are counted; a pool may not contain another, so a flag is enough. On failure
// the order keeps the items read so far, and the caller should not use it.
bool GameText::order(game_rule_pieceorder& order) {
    order.clear();
    std::vector<std::string> words;
    std::vector<int> v;
    int loops = 0;
    bool inpool = false;
    while (next(words)) {
        // A reference into words: the next() call in the piece branch replaces its contents, so w
        // must not be read after that.
        const std::string& w = words[0];
        const std::string second = words.size() > 1 ? words[1] : "";
        if (w == "end" && second == "order" && words.size() == 2) {
            if (loops != 0 || inpool) {
                fail("a loop or pool is still open");
                return false;
            }
            order.rewind();
            return true;
        }
        std::unique_ptr<CPieceOrderableItem> item;
        if (w == "loop" || w == "pool" || w == "delay") {
            if (!ints(words, 2, v)) return false;
            const int type = w == "loop"   ? operand::type_loopstart
                             : w == "pool" ? operand::type_poolstart
                                           : operand::type_delay;
            for (int p = 1; p <= 2; ++p) {
                const auto* d = operand::describeparameter(type, p);
                // Parameters are numbered from 1, the values in v from 0. Zero is refused for
                // loops and pools even where the described range would admit it, but a delay may
                // be zero.
                if (v[p - 1] < d->minimum || v[p - 1] > d->maximum || (type != operand::type_delay && v[p - 1] == 0)) {
                    fail("%s: %d is outside %s", w.c_str(), v[p - 1], d->label);
                    return false;
                }
            }
            // A minimum of -1 is exempt from the comparison, while "loop 5 2" fails.
            if (v[0] != -1 && v[1] < v[0]) {
                fail("%s: the maximum is below the minimum", w.c_str());
                return false;
            }
            if (type == operand::type_poolstart) {
                if (inpool) {
                    fail("a pool inside a pool");
                    return false;
                }
                inpool = true;
            }
            loops += type == operand::type_loopstart;
            item = std::make_unique<operand>(type, v[0], v[1]);
        } else if (w == "end" && (second == "loop" || second == "pool") && words.size() == 2) {
            // The old count is compared and then lowered, so a successful "end loop" has already
            // closed one level here.
            if (second == "loop" ? loops-- == 0 : !inpool) {
                fail("\"end %s\" without its start", second.c_str());
                return false;
            }
            if (second == "pool") inpool = false;
            item = std::make_unique<operand>(second == "loop" ? operand::type_loopend : operand::type_poolend);
        } else if (w == "random" && words.size() == 1) {
            item = std::make_unique<operand>(operand::type_randompiece);
        } else if (w == "piece") {
            auto grid = std::make_unique<CLevelBallGrid>();
            // The name must be taken before next() moves on to another line.
            grid->name = rest().c_str();
            // The drop line is optional, so one line is read ahead. If it is something else,
            // index_ is put back and layout() reads that line again as the first row.
            const size_t save = index_;
            if (next(words) && words[0] == "drop") {
                if (!ints(words, 4, v)) return false;
                // The line gives the "b" delay before the "a" delay: "drop 2 4 0 5" sets columns 2
                // and 4, dropdelayb 0 and dropdelaya 5.
                grid->dropcolumn = v[0];
                grid->dropcolumnend = v[1];
                grid->dropdelayb = v[2];
                grid->dropdelaya = v[3];
            } else {
                index_ = save;
            }
            if (!layout(*grid, "piece")) return false;
            item = std::move(grid);
        } else {
            fail("\"%s\" is no piece-order item", w.c_str());
            return false;
        }
        order.items.push_back(std::move(item));
    }
    // Reached only when the lines run out, since a proper end returns from inside the loop.
    fail("\"end order\" is missing");
    return false;
}
