/*
 * Holds a set of six colours and converts it from text and to and from a fixed-size binary form.
 * In memory and in text the colours stand in role order, while save and load both go through
 * storedorder. load and parse gather their input in local buffers first, so a failure leaves the
 * current colours in place.
 */
#include "gui/gui_colorset.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/fio/fio_reader.h"
#include "engine/fio/fio_writer.h"

namespace {

constexpr uint32_t activedefaults[GUI_COLOR_COUNT] = {0xffffff, 0xff0000, 0xff0000, 0x800000, 0x400000, 0xff0000};
constexpr uint32_t inactivedefaults[GUI_COLOR_COUNT] = {0x808080, 0x800000, 0x200000, 0x640000, 0x320000, 0xc80000};
// The order in which the stored form holds the colours.
constexpr int storedorder[GUI_COLOR_COUNT] = {GUI_COLOR_BODY,  GUI_COLOR_BORDER, GUI_COLOR_FACE,
                                              GUI_COLOR_LIGHT, GUI_COLOR_DARK,   GUI_COLOR_TITLE};
// 64 - 4 * 6 = 40 bytes of padding after the colours.
constexpr int reservedbytes = gui_colorset::storedsize - 4 * GUI_COLOR_COUNT;

// Reads exactly n bytes (a reader may return fewer than asked before its end).
bool readall(fio_reader& in, unsigned char* p, int n) {
    int got = 0;
    while (got < n) {
        // Asks only for what is still missing; an end or an error before n bytes fails the whole
        // read.
        const int r = in.read(p + got, n - got);
        if (r <= 0) return false;
        got += r;
    }
    return true;
}

} // namespace

void gui_colorset::setdefaults(bool active) {
    std::memcpy(m_colors, active ? activedefaults : inactivedefaults, sizeof m_colors);
}

// Stops at the first write that fails, by which time earlier colours may already be in the output.
int gui_colorset::save(fio_writer& out) const {
    for (int role : storedorder)
        if (out.writeint(int(m_colors[role])) < 0) return -1;
    const unsigned char zeros[reservedbytes] = {};
    return out.write(zeros, reservedbytes) < 0 ? -1 : 0;
}

int gui_colorset::load(fio_reader& in) {
    unsigned char bytes[storedsize];
    if (!readall(in, bytes, storedsize)) return -1;
    // Little-endian words, kept whole so that a set saves again to the same bytes.
    for (int i = 0; i < GUI_COLOR_COUNT; ++i) {
        const unsigned char* b = bytes + 4 * i;
        // Each byte is widened before the shift, so the top one cannot run into a sign bit. The
        // bytes 00 00 ff 00 give 0x00ff0000.
        m_colors[storedorder[i]] = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    return 0;
}

bool gui_colorset::parse(const char* text) {
    if (!text) return false;
    uint32_t words[GUI_COLOR_COUNT];
    int n = 0;
    const char* p = text;
    for (;;) {
        while (*p == ' ' || *p == ',' || *p == '\t') ++p;
        if (!*p) break;
        // Refuses a seventh word, and also a leading sign, which strtoul would accept. The cast is
        // needed because isxdigit is undefined for negative char values.
        if (n == GUI_COLOR_COUNT || !std::isxdigit(static_cast<unsigned char>(*p))) return false;
        char* end = nullptr;
        // strtoul sets errno on overflow but does not clear it on success, so an old ERANGE would
        // look like a failure.
        errno = 0;
        const unsigned long v = std::strtoul(p, &end, 16);
        if (end == p || errno == ERANGE || v > 0xffffffu) return false;
        words[n++] = uint32_t(v);
        p = end;
        // A word must end at a separator or at the end of the text. For "12g" strtoul stops at the
        // g, and for a bare "0x" at the x, and both are refused here.
        if (*p && *p != ' ' && *p != ',' && *p != '\t') return false;
    }
    // Too few words fail as well, and an empty text counts as none.
    if (n != GUI_COLOR_COUNT) return false;
    std::memcpy(m_colors, words, sizeof m_colors);
    return true;
}

bool gui_colorset::operator==(const gui_colorset& other) const {
    return std::memcmp(m_colors, other.m_colors, sizeof m_colors) == 0;
}
