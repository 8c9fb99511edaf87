/*
 * Parses the text of a screen layout into a Layout record and checks it. parse_layout() starts a
 * window at each bracketed header and hands every key line to setkey(), which fills one field of
 * the current window or explains its refusal in why. Rules that need the finished window, such as
 * having a type and a rect or lying inside the root, wait until all the text is read, so keys may
 * come in any order within a section. The first problem ends the parse with a message carrying the
 * source and a line number.
 */
#include "tools/mkdata/layout.h"

#include <cctype>
#include <sstream>

#include "gui/gui_types.h"

namespace {

const std::pair<const char*, int> typewords[] = {
    {"label", GUI_TYPE_LABELTEXT},
    {"icon", GUI_TYPE_LABELICON},
    {"frame", GUI_TYPE_FRAME},
    {"listbox", GUI_TYPE_FANCYLISTBOX},
    {"iconlist", GUI_TYPE_FANCYICONLIST},
    {"hscrollbar", GUI_TYPE_FANCYSCROLLBAR_HORZ},
    {"vscrollbar", GUI_TYPE_FANCYSCROLLBAR_VERT},
    {"hslider", GUI_TYPE_FANCYSLIDER_HORZ},
    {"vslider", GUI_TYPE_FANCYSLIDER_VERT},
    {"button", GUI_TYPE_BUTTON},
    {"fancybutton", GUI_TYPE_FANCYBUTTON},
    {"checkbox", GUI_TYPE_FANCYCHECKBOX},
    {"progressbar", GUI_TYPE_PROGBAR},
    {"textbox", GUI_TYPE_TEXTBOX},
    {"window", GUI_TYPE_WINDOW},
    {"invisible", GUI_TYPE_INVISIBLE},
    {"fancywindow", GUI_TYPE_FANCYWINDOW},
    {"desktop", GUI_TYPE_DESKTOP},
    {"notitle", GUI_TYPE_NOTITLE},
    {"msgbox", GUI_TYPE_MSGBOX},
};

// The casts to uint8_t matter: isspace() is undefined for negative values, which bytes above 127
// are where char is signed.
std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(uint8_t(s[a]))) ++a;
    while (b > a && std::isspace(uint8_t(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// A text value: one pair of surrounding quotes dropped, "\n" a line break, "\\" a backslash.
std::string textvalue(const std::string& v) {
    // The length test keeps a lone quote mark as text, since it is both the first and the last
    // character.
    std::string s = v.size() >= 2 && v.front() == '"' && v.back() == '"' ? v.substr(1, v.size() - 2) : v;
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Both characters of an escape are consumed together, so two backslashes followed by n
        // give a backslash and an n, not a line break. Any other backslash, also one at the end,
        // stays as written.
        if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 'n' || s[i + 1] == '\\')) {
            out += s[i + 1] == 'n' ? '\n' : '\\';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Reads exactly n integers. Commas count as spaces, so "1, 2" and "1 2" are the same. On failure,
// out may already hold the numbers read before the bad one.
bool numbers(const std::string& v, int* out, int n) {
    std::string s = v;
    for (char& c : s)
        if (c == ',') c = ' ';
    std::istringstream in(s);
    for (int i = 0; i < n; ++i)
        if (!(in >> out[i])) return false;
    std::string rest;
    // Only white space may be left over: "12.5" read as one integer stops at 12, and the ".5"
    // makes the value invalid.
    return !(in >> rest);
}

bool yesno(const std::string& v, bool& out) {
    // The comma discards the assigned value and returns true, so the result says whether the word
    // was understood, not whether it was yes.
    if (v == "yes") return out = true, true;
    if (v == "no") return out = false, true;
    return false;
}

bool spritemode(const std::string& v, int& out) {
    // Plain is 1, which is also what LayoutWindow starts with, so a layout without the key gets
    // plain.
    static const std::pair<const char*, int> modes[] = {{"plain", 1}, {"centre", 2}, {"tile", 4}, {"stretch", 8}};
    for (const auto& [name, mode] : modes)
        if (v == name) return out = mode, true;
    return false;
}

// "NAME:WIDTH, NAME:WIDTH, ...": a name of its own and a width from 1 to 4096 each.
bool columnlist(const std::string& value, std::vector<std::pair<std::string, int>>& out) {
    out.clear();
    size_t at = 0;
    // The test is <= so that an empty value, or the end after a trailing comma, still gives one
    // empty item, which is then refused for having no colon.
    while (at <= value.size()) {
        size_t end = value.find(',', at);
        if (end == std::string::npos) end = value.size();
        std::string item = value.substr(at, end - at);
        const size_t first = item.find_first_not_of(' '), last = item.find_last_not_of(' ');
        item = first == std::string::npos ? std::string() : item.substr(first, last - first + 1);
        // The last colon splits the item, so a name may hold colons itself: "Time:left:80" is the
        // column "Time:left" of width 80.
        const size_t colon = item.rfind(':');
        if (colon == std::string::npos || colon == 0) return false;
        int width = 0;
        if (!numbers(item.substr(colon + 1), &width, 1) || width < 1 || width > 4096) return false;
        out.emplace_back(item.substr(0, colon), width);
        at = end + 1;
    }
    return !out.empty();
}

// Stores one value in w, or sets why and returns false. In the one-line forms the part after ||
// runs only when the value did not parse; its comma expression sets why and yields false. A key
// given twice keeps the later value.
bool setkey(LayoutWindow& w, const std::string& key, const std::string& value, std::string& why) {
    int v[4] = {};
    if (key == "type") {
        w.type = layout_typeid(value);
        if (!w.type) why = "no window type \"" + value + "\"";
        return w.type != 0;
    }
    if (key == "rect") {
        if (!numbers(value, v, 4)) return why = "a rect is left, top, right, bottom", false;
        w.left = v[0], w.top = v[1], w.right = v[2], w.bottom = v[3];
        // Equal edges pass, so a rect may have no width or no height.
        if (w.right < w.left || w.bottom < w.top) return why = "a rect ends before it starts", false;
        // The flag tells a rect given as 0, 0, 0, 0 from one that was left out.
        return w.hasrect = true;
    }
    if (key == "text") return w.text = textvalue(value), true;
    if (key == "tooltip") return w.tooltip = textvalue(value), true;
    if (key == "hidden") return yesno(value, w.hidden) || (why = "hidden is yes or no", false);
    if (key == "tabstop") return yesno(value, w.tabstop) || (why = "tabstop is yes or no", false);
    if (key == "focusmarker") return yesno(value, w.focusmarker) || (why = "focusmarker is yes or no", false);
    if (key == "movable") return yesno(value, w.movable) || (why = "movable is yes or no", false);
    if (key == "focused") return numbers(value, &w.focused, 1) || (why = "focused is a number", false);
    if (key == "margins") {
        if (!numbers(value, w.margins, 4)) return why = "margins are top, left, right, bottom", false;
        return true;
    }
    if (key == "minsize") {
        if (!numbers(value, v, 2)) return why = "minsize is width, height", false;
        w.minwidth = v[0], w.minheight = v[1];
        return true;
    }
    if (key == "clientoffset") {
        if (!numbers(value, v, 2)) return why = "clientoffset is x, y", false;
        w.clientoffsetx = v[0], w.clientoffsety = v[1];
        return w.hasclientoffset = true;
    }
    if (key == "id") return w.id = value, true;
    if (key == "picture") return w.picture = value, true;
    if (key == "file") return w.file = value, true;
    if (key == "style") return w.style = value, true;
    if (key == "columns")
        return columnlist(value, w.columns) || (why = "columns are NAME:WIDTH, separated by commas", false);
    if (key == "mode")
        return spritemode(value, w.spritemode) || (why = "mode is plain, centre, tile or stretch", false);
    why = "no key \"" + key + "\"";
    return false;
}

} // namespace

int layout_typeid(const std::string& word) {
    for (const auto& [name, id] : typewords)
        if (word == name) return id;
    return 0;
}

bool parse_layout(const std::string& text, const std::string& source, Layout& out, std::string& error) {
    out = Layout{};
    out.source = source;
    std::istringstream in(text);
    std::string raw;
    // Points into out. Adding a control can move the others in the vector, so the pointer is set
    // again after each push_back.
    LayoutWindow* current = nullptr;
    bool haveroot = false;
    int lineno = 0;
    // Reads lineno at the moment of the call, so the checks after the loop first set it to the
    // line of the section they are about. It returns false so that a caller can return its result
    // directly.
    auto fail = [&](const std::string& why) {
        error = source + ":" + std::to_string(lineno) + ": " + why;
        return false;
    };
    while (std::getline(in, raw)) {
        ++lineno;
        // Trimming also drops the carriage return that getline() leaves on lines with Windows
        // endings.
        const std::string line = trim(raw);
        // A # starts a comment only at the beginning of a line; inside a value it is ordinary
        // text.
        if (line.empty() || line[0] == '#') continue;
        if (line.front() == '[') {
            if (line.back() != ']') return fail("a section is [window] or [control ID]");
            const std::string head = trim(line.substr(1, line.size() - 2));
            if (head == "window") {
                if (haveroot) return fail("a second [window]");
                haveroot = true;
                current = &out.root;
            } else if (head.rfind("control ", 0) == 0 && trim(head.substr(8)).size() > 0) {
                if (!haveroot) return fail("[window] comes first");
                out.controls.push_back(LayoutWindow{});
                current = &out.controls.back();
                current->id = trim(head.substr(8));
                // The bound stops short of the control just added, which would otherwise match
                // itself.
                for (size_t i = 0; i + 1 < out.controls.size(); ++i)
                    if (out.controls[i].id == current->id) return fail("two controls named " + current->id);
            } else {
                return fail("a section is [window] or [control ID]");
            }
            current->line = lineno;
            continue;
        }
        const size_t eq = line.find('=');
        if (!current) return fail("a key before any section");
        if (eq == std::string::npos) return fail("a line is key = value");
        std::string why;
        // The first equals sign splits the line, so "text = a = b" sets the text to "a = b".
        if (!setkey(*current, trim(line.substr(0, eq)), trim(line.substr(eq + 1)), why)) return fail(why);
    }
    if (!haveroot) return fail("no [window]");
    // The rules shared by the root and the controls. A style and the fancy window type go together
    // both ways: neither is accepted without the other.
    auto check = [&](const LayoutWindow& w, const char* what) {
        lineno = w.line;
        if (!w.type) return fail(std::string(what) + " has no type");
        if (!w.hasrect) return fail(std::string(what) + " has no rect");
        if (w.type == GUI_TYPE_FANCYWINDOW && w.style.empty()) return fail(std::string(what) + " needs a style");
        if (w.type != GUI_TYPE_FANCYWINDOW && !w.style.empty()) return fail("only a fancy window has a style");
        return true;
    };
    if (!check(out.root, "the window")) return false;
    // Controls are placed from the root's own corner, so their limits are its size and not its
    // place on the screen: a root at 160, 200, 640, 400 allows a right edge up to 480 and a bottom
    // up to 200.
    const int w = out.root.right - out.root.left, h = out.root.bottom - out.root.top;
    if (out.root.left < 0 || out.root.top < 0 || out.root.right > 800 || out.root.bottom > 600)
        return lineno = out.root.line, fail("the window lies outside the 800 x 600 screen");
    for (const LayoutWindow& c : out.controls) {
        // This also sets lineno to the control's section, which the messages below rely on.
        if (!check(c, c.id.c_str())) return false;
        // Nothing cut off: every control inside its window.
        if (c.left < 0 || c.top < 0 || c.right > w || c.bottom > h)
            return fail(c.id + " lies outside its window (" + std::to_string(w) + " x " + std::to_string(h) + ")");
        if (c.movable) return fail("only the window itself can be movable");
        // A header without a name was refused above, so only an "id =" line with no value can lead
        // here.
        if (c.line && c.id.empty()) return fail("a control needs a name");
        if (!c.picture.empty() && c.type != GUI_TYPE_LABELICON) return fail("only an icon label has a picture");
        if (!c.columns.empty() && c.type != GUI_TYPE_FANCYLISTBOX) return fail("only a list box has columns");
    }
    return true;
}
