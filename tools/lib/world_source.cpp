/*
 * Parses the text form of a world into the node graph, level list and rules list of a WorldSource.
 * Each line is split into words, and the first word selects the statement. Links need their nodes
 * defined above them, but level and rules names are collected with their line numbers and looked
 * up after the last line, so they may be defined later in the text. Parsing stops at the first
 * error and keeps what was stored until then. It adds to the lists without clearing them, so each
 * text needs a fresh object, with its provided names already set.
 */
#include "tools/lib/world_source.h"

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

namespace mtools {

namespace {

// Splits a line into words; a double-quoted run (also after "key=") is one word without
// its quotes. Returns false on an unterminated quote.
bool split(const std::string& line, std::vector<std::string>& words) {
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        // A # starts a comment only where a word would begin; inside a word, as in a#b, it is an
        // ordinary character.
        if (i >= line.size() || line[i] == '#') break;
        std::string w;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
            // The quoted run joins the word around it, so name="Big Sea" becomes the single word
            // name=Big Sea, and "" alone gives an empty word. There is no escape for a quote
            // inside quotes.
            if (line[i] == '"') {
                size_t end = line.find('"', i + 1);
                if (end == std::string::npos) return false;
                w += line.substr(i + 1, end - i - 1);
                i = end + 1;
            } else {
                w += line[i++];
            }
        }
        words.push_back(w);
    }
    return true;
}

// Accepts a whole decimal number from lo to hi and leaves out untouched otherwise. The empty
// string needs its own test, since strtol would read it as 0 with nothing left over.
bool number(const std::string& s, int lo, int hi, int& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    // The leftover test refuses 12x. A number too large for long comes back as the type's limit
    // and fails the range test, which runs before the narrowing to int.
    if (*end != 0 || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

// Splits at the first x: 10x15 gives 10 and 15, while 10x15x2 fails because 15x2 is not a number.
// The width may already be stored when the height fails.
bool size(const std::string& s, int& w, int& h) {
    size_t x = s.find('x');
    return x != std::string::npos && number(s.substr(0, x), 1, 99, w) && number(s.substr(x + 1), 1, 99, h);
}

} // namespace

int WorldSource::node(const std::string& name) const {
    for (size_t i = 0; i < world.nodes.size(); ++i)
        if (world.nodes[i].label == name) return static_cast<int>(i);
    return -1;
}

bool WorldSource::parse(const std::string& text, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int lineno = 0;
    std::vector<std::string> w;
    // The line is kept with each name so that an error found after the last line still points to
    // the statement that caused it.
    std::vector<std::pair<int, std::string>> levelrefs, rulesrefs; // (line, entry)
    std::vector<std::pair<int, int>> nodelines;                    // (line, node)
    // Levels and rules share this one set, so a level and a rules entry cannot have the same name
    // either.
    std::set<std::string> entries;
    auto fail = [&](int at, const std::string& why) {
        error = "line " + std::to_string(at) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineno;
        if (!split(line, w)) return fail(lineno, "a quote is not closed");
        if (w.empty()) continue;
        const std::string& what = w[0];
        // key=value options after the fixed words
        auto options = [&](size_t from, std::map<std::string, std::string>& opts, std::vector<std::string>& flags) {
            // Only the first = separates key and value, so a value may contain more of them. A
            // repeated key keeps its last value, and a word without = becomes a flag.
            for (size_t i = from; i < w.size(); ++i) {
                size_t eq = w[i].find('=');
                if (eq == std::string::npos)
                    flags.push_back(w[i]);
                else
                    opts[w[i].substr(0, eq)] = w[i].substr(eq + 1);
            }
        };
        std::map<std::string, std::string> opts;
        std::vector<std::string> flags;
        if (what == "file") {
            if (w.size() != 2) return fail(lineno, "file takes one name");
            file = w[1];
        } else if (what == "text") {
            int n = 0;
            if (w.size() != 3 || !number(w[1], 1, 6, n)) return fail(lineno, "text takes a number 1 to 6 and a text");
            // Numbers in the text start at 1 and the array at 0, so text 3 goes to texts[2], the
            // title.
            world.texts[n - 1] = w[2];
        } else if (what == "map") {
            if (w.size() != 4 || !number(w[1], 16, 2000, mapwidth) || !number(w[2], 16, 2000, mapheight) ||
                !number(w[3], 1, 6, planet))
                return fail(lineno, "map takes a width and a height of 16 to 2000 and a planet 1 to 6");
        } else if (what == "node") {
            WorldWriter::Node n;
            if (w.size() < 5) return fail(lineno, "node takes a name, x, y and a kind");
            if (node(w[1]) >= 0) return fail(lineno, "node " + w[1] + " is defined twice");
            n.label = w[1];
            // Negative and large positions pass here because the map statement may still follow;
            // the map's bounds are applied after the loop.
            if (!number(w[2], -100000, 100000, n.x) || !number(w[3], -100000, 100000, n.y))
                return fail(lineno, "bad position");
            if (w[4] == "level")
                n.kind = WorldWriter::level;
            else if (w[4] == "shop")
                n.kind = WorldWriter::shop;
            else if (w[4] == "waiting")
                n.kind = WorldWriter::waiting;
            else
                return fail(lineno, "unknown node kind " + w[4]);
            options(5, opts, flags);
            for (const std::string& f : flags) {
                if (f == "start")
                    n.flags |= WorldWriter::start;
                else if (f == "final")
                    n.flags |= WorldWriter::final;
                else
                    return fail(lineno, "unknown node flag " + f);
            }
            for (const auto& [k, v] : opts) {
                if (k != "level") return fail(lineno, "unknown node option " + k);
                n.levelfile = v;
                levelrefs.push_back({lineno, v});
            }
            // Tests the stored name rather than the option's presence, so an empty level= is
            // refused too. A waiting node may go without one.
            if ((n.kind == WorldWriter::level || n.kind == WorldWriter::shop) && n.levelfile.empty())
                return fail(lineno, "a level or shop node names its level");
            // Tested before adding: the 512th node is accepted and the 513th refused.
            if (world.nodes.size() >= 512) return fail(lineno, "a world has at most 512 nodes");
            nodelines.push_back({lineno, world.add_node(n)});
        } else if (what == "link") {
            if (w.size() != 3) return fail(lineno, "link takes two node names");
            int a = node(w[1]), b = node(w[2]);
            // Nodes are only ever appended during parsing, so the indexes stored in a link stay
            // right.
            if (a < 0 || b < 0) return fail(lineno, "link to a node not defined above");
            world.add_link(a, b);
        } else if (what == "level") {
            Level l;
            if (w.size() < 2) return fail(lineno, "level takes an entry name");
            l.entry = w[1];
            // The insertion both records the name and detects a repeat; names provided from
            // elsewhere count as taken.
            if (!entries.insert(l.entry).second || provided.count(l.entry))
                return fail(lineno, "entry " + l.entry + " is defined twice");
            options(2, opts, flags);
            if (!flags.empty()) return fail(lineno, "unknown level word " + flags[0]);
            // The map yields options in alphabetical order, so with several bad ones the error
            // names the first by key, not by position.
            for (const auto& [k, v] : opts) {
                bool ok = true;
                if (k == "name")
                    l.name = v;
                else if (k == "rules")
                    l.rules = v, rulesrefs.push_back({lineno, v});
                else if (k == "size")
                    ok = size(v, l.width, l.height);
                else if (k == "rows")
                    ok = number(v, 0, 99, l.rows);
                else if (k == "colours")
                    ok = number(v, 1, 7, l.colours);
                else
                    return fail(lineno, "unknown level option " + k);
                if (!ok) return fail(lineno, "bad value for " + k);
            }
            // Waits until all options are read, since rows and size come in any order. With the
            // default height of 15, rows=16 fails unless size makes the level higher.
            if (l.rows > l.height) return fail(lineno, "more rows than the level is high");
            levels.push_back(l);
        } else if (what == "rules") {
            Rules r;
            if (w.size() < 2) return fail(lineno, "rules takes an entry name");
            r.entry = w[1];
            if (!entries.insert(r.entry).second || provided.count(r.entry))
                return fail(lineno, "entry " + r.entry + " is defined twice");
            options(2, opts, flags);
            if (!flags.empty()) return fail(lineno, "unknown rules word " + flags[0]);
            for (const auto& [k, v] : opts) {
                bool ok = true;
                if (k == "name")
                    r.name = v;
                else if (k == "size")
                    ok = size(v, r.width, r.height);
                else if (k == "colours")
                    ok = number(v, 1, 7, r.colours);
                else if (k == "fill")
                    ok = number(v, 0, 100, r.fill);
                else if (k == "speed")
                    ok = number(v, 0, 9, r.speed);
                else
                    return fail(lineno, "unknown rules option " + k);
                if (!ok) return fail(lineno, "bad value for " + k);
            }
            rules.push_back(r);
        } else {
            return fail(lineno, "unknown statement " + what);
        }
    }
    // The file statement may stand on any line, so its absence is known only now.
    if (file.empty()) {
        error = "no file statement";
        return false;
    }
    // A node's sprite (16 x 16 from its position) stays on the picture.
    for (const auto& [at, n] : nodelines) {
        const WorldWriter::Node& node = world.nodes[size_t(n)];
        // Without a map statement mapwidth is 0 and the test is skipped. On a map 640 wide, x =
        // 624 just fits, as 624 + 16 = 640, and 625 fails.
        if (mapwidth > 0 && (node.x < 0 || node.y < 0 || node.x + 16 > mapwidth || node.y + 16 > mapheight))
            return fail(at, "node " + node.label + " lies outside the map");
    }
    // A name is satisfied by a provided entry or by a level statement anywhere in the text.
    for (const auto& [at, entry] : levelrefs) {
        bool found = provided.count(entry) > 0;
        for (const Level& l : levels) found |= l.entry == entry;
        if (!found) return fail(at, "level " + entry + " is not defined");
    }
    for (const auto& [at, entry] : rulesrefs) {
        bool found = provided.count(entry) > 0;
        for (const Rules& r : rules) found |= r.entry == entry;
        if (!found) return fail(at, "rules " + entry + " are not defined");
    }
    return true;
}

} // namespace mtools
