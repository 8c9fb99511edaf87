/*
 * Shows a title and text to the user by the first way that works: an installed hook, an SDL box
 * when that backend is in use, else a line on stderr. Only the SDL path wraps the text, through
 * message_box_layout, which splits it at line feeds and hands each piece to layoutline. Widths are
 * counted in UTF-8 characters while cuts are made at byte offsets, with characters and bytesof
 * going between the two.
 */
#include "platform/core/message_box.h"

#include "platform/core/log.h"
#include "platform/core/process.h"

#include <cstdio>
#include <mutex>
#include <string_view>
#include <vector>

#ifdef MT_HAVE_SDL2
#include <SDL.h>
#endif

namespace plat {

namespace {

const char* kind_word(MessageKind kind) {
    switch (kind) {
    case MessageKind::error: return "error";
    case MessageKind::warning: return "warning";
    case MessageKind::information: return "information";
    }
    return "message";
}

std::mutex g_hook_mutex;
MessageBoxHook g_hook;

void to_stderr(const char* title, const char* text, MessageKind kind) {
    std::fprintf(stderr, "[%s] %s: %s\n", kind_word(kind), title, text);
    std::fflush(stderr);
}

// Characters, not bytes: a UTF-8 sequence counts once and is never split.
bool continues(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

size_t characters(std::string_view s) {
    size_t n = 0;
    for (char c : s) n += continues(c) ? 0 : 1;
    return n;
}

// Where the first n characters of s end.
size_t bytesof(std::string_view s, size_t n) {
    // Stops at the first byte of character n + 1, so the nth keeps its continuation bytes: for
    // "aéb" and n = 2 the result is 3. A shorter string gives its whole size.
    size_t i = 0;
    for (; i < s.size(); ++i)
        if (!continues(s[i]) && n-- == 0) break;
    return i;
}

// One line of the text (no line feed in it) into lines that fit.
void layoutline(std::string_view line, std::vector<std::string>& out) {
    const size_t most = size_t(message_box_columns);
    std::string current;
    size_t width = 0;
    for (size_t i = 0; i < line.size();) {
        size_t b = i;
        while (b < line.size() && line[b] == ' ') ++b;
        size_t e = b;
        while (e < line.size() && line[e] != ' ') ++e;
        const std::string_view gap = line.substr(i, b - i);
        std::string_view word = line.substr(b, e - b);
        i = e;
        if (word.empty()) break; // blanks at the end go
        // The blanks before a word stay inside a line and at the paragraph's start (its indent);
        // at a break they go.
        const std::string_view lead = !current.empty() || gap.data() == line.data() ? gap : std::string_view();
        const size_t wide = characters(word);
        // Blanks count one column each: at width 69 a blank and a two-letter word make exactly 72
        // and fit; at width 70 the word starts a new line.
        if (width + lead.size() + wide <= most) {
            current.append(lead).append(word);
            width += lead.size() + wide;
            continue;
        }
        if (!current.empty()) out.push_back(std::move(current));
        while (characters(word) > most) {
            size_t cut = bytesof(word, most);
            // A path breaks after a folder, unless that would leave the line half empty.
            const size_t slash = word.rfind('/', cut - 1);
            // The slash stays on the upper line. In an ASCII word, one at index 50 moves the cut
            // to 51; one at index 20 would fill only 21 of 72 columns, less than half, so the cut
            // stays at 72.
            if (slash != std::string_view::npos && slash + 1 >= bytesof(word, most / 2)) cut = slash + 1;
            out.emplace_back(word.substr(0, cut));
            word.remove_prefix(cut);
        }
        current.assign(word);
        width = characters(word);
    }
    // Also runs for an empty or all-blank line, which gives one empty line, so blank lines between
    // paragraphs survive.
    out.push_back(std::move(current));
}

} // namespace

std::string message_box_layout(const std::string& text) {
    std::vector<std::string> lines;
    std::string_view rest = text;
    for (;;) {
        const size_t feed = rest.find('\n');
        layoutline(rest.substr(0, feed), lines);
        if (feed == std::string_view::npos) break;
        rest.remove_prefix(feed + 1);
    }
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += '\n';
        out += lines[i];
    }
    return out;
}

bool message_box(const char* title, const char* text, MessageKind kind) {
    if (!title) title = "";
    if (!text) text = "";
    MessageBoxHook hook;
    {
        std::lock_guard<std::mutex> lock(g_hook_mutex);
        // Copied so that the hook runs without the lock: it may then open another box or change
        // the hook, which would deadlock on this non-recursive mutex if it were still held.
        hook = g_hook;
    }
    if (hook) {
        hook(title, text, kind);
        return true;
    }
#ifdef MT_HAVE_SDL2
    if (backend() == Backend::sdl) {
        Uint32 flags = kind == MessageKind::error     ? SDL_MESSAGEBOX_ERROR
                       : kind == MessageKind::warning ? SDL_MESSAGEBOX_WARNING
                                                      : SDL_MESSAGEBOX_INFORMATION;
        const std::string shown = message_box_layout(text);
        if (SDL_ShowSimpleMessageBox(flags, title, shown.c_str(), nullptr) == 0) return true;
        // A failed box is logged, then falls through to stderr below.
        log_line("\nplat::message_box: no box could be shown (%s)", SDL_GetError());
    }
#endif
    to_stderr(title, text, kind);
    return false;
}

void set_message_box_hook(MessageBoxHook hook) {
    std::lock_guard<std::mutex> lock(g_hook_mutex);
    g_hook = std::move(hook);
}

} // namespace plat
