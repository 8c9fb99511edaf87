/*
 * Reads the credits text into a list of line objects and draws the part of it that the scroll
 * offset brings into view. build loads the file and passes its bytes to addroll, which turns them
 * into text and picture lines. setmanagers has to come before these, because a text line keeps the
 * sprite manager it is given when made and a picture is not loaded without one.
 */
#include "frontend/credits_list.h"

#include <string>
#include <string_view>
#include <vector>

#include "engine/fio/fio_file.h"
#include "engine/spr/spr_manager.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_clipper.h"
#include "engine/vga/vga_manager.h"
#include "frontend/credits_imageline.h"
#include "frontend/credits_textline.h"

int credits_list::build(const uti_string& version) {
    fio_file text(textfile);
    std::vector<unsigned char> bytes;
    // The size is tested before readall, so a text that is too large is not read into memory.
    if (!text.isopen() || text.getsize() > maxtextbytes || text.readall(bytes) < 0) {
        uti_log(3, "\ncredits_list::build: %s does not load; the roll has no credits.", textfile);
        return -1;
    }
    addroll(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()), version);
    return 0;
}

void credits_list::addroll(const char* text, int length, const uti_string& version) {
    std::string_view rest(text, length > 0 ? size_t(length) : 0);
    // A line feed ends a line: a final one starts no blank line of its own.
    for (int lines = 0; !rest.empty(); ++lines) {
        // Comments and blank lines count too. The lines added before the limit stay in the roll.
        if (lines == maxlines) {
            uti_log(3, "\ncredits_list::addroll: more than %d lines; the rest is left out.", maxlines);
            return;
        }
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        // Texts with CR LF line ends lose the CR here, before the cut, so it does not count
        // towards the line's length.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = line.substr(0, size_t(maxlinelength));
        const std::string s(line);
        if (line.starts_with('#')) continue;
        if (line.starts_with('@'))
            addimage(s.c_str() + 1, &fio_globalarchive());
        else if (line == "{version}")
            addtext(version);
        else
            addtext(s.c_str());
    }
}

void credits_list::addline(std::unique_ptr<credits_abstractline> line) {
    if (line) m_lines.push_back(std::move(line));
}

void credits_list::addtext(const uti_string& text) { addline(std::make_unique<credits_textline>(m_sprites, text)); }

void credits_list::addimage(const uti_string& file, fio_file* archive) {
    if (!m_sprites) return;
    spr_sprite* sprite = m_sprites->loadsprite(file, 0, archive);
    if (!sprite) {
        uti_log(3, "\ncredits_list::addimage: %s does not load; the roll goes on without it.", file.c_str());
        return;
    }
    // From here the line owns the sprite and gives it back to the manager when it is destroyed.
    addline(std::make_unique<credits_imageline>(*m_sprites, sprite));
}

int credits_list::gettotalheight() const {
    int total = 0;
    for (const auto& line : m_lines) total += line->getheight();
    return total;
}

void credits_list::draw(const uti_rect& r) {
    int y = r.top - m_offset;
    size_t first = 0;
    while (first < m_lines.size() && y + m_lines[first]->getheight() <= r.top) y += m_lines[first++]->getheight();
    if (first == m_lines.size()) {
        // An empty roll also ends up here, and is done only once it has been scrolled.
        if (m_offset > 0) m_done = true;
        return;
    }
    // Setting the offset back therefore makes a finished roll run again.
    m_done = false;
    vga_clipper* clip = m_display ? &m_display->getbackclipper() : nullptr;
    const bool pushed = clip && clip->push(r, vga_clipper::CLIP_INTERSECT, 1) == 0;
    for (size_t i = first; i < m_lines.size() && y < r.bottom; ++i) {
        m_lines[i]->draw(r.left, y, r.right);
        y += m_lines[i]->getheight();
    }
    // Only a push that succeeded is undone, which keeps the clipper's stack balanced.
    if (pushed) clip->pop(1);
}
