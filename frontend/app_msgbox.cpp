#include "frontend/app_msgbox.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "engine/fio/fio_file.h"
#include "engine/spr/spr_font.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "gui/gui_module.h"

namespace {

const char* const okbutton = "IDC_OK";
const char* const messagelabel = "IDC_LBL_1";

// The longest start of the word that fits the width, at least one character.
size_t fittingprefix(spr_font& font, const std::string& word, int width) {
    size_t n = 1;
    while (n < word.size() && font.gettextwidth(word.substr(0, n + 1).c_str()) <= width) ++n;
    return n;
}

} // namespace

uti_string app_msgbox::wrap(spr_font* font, const uti_string& text, int width) {
    if (!font || width <= 0) return text;
    std::vector<std::string> lines;
    std::istringstream paragraphs(text.c_str());
    for (std::string paragraph; std::getline(paragraphs, paragraph);) {
        std::istringstream words(paragraph);
        std::string line;
        for (std::string word; words >> word;) {
            const std::string joined = line.empty() ? word : line + " " + word;
            if (font->gettextwidth(joined.c_str()) <= width) {
                line = joined;
                continue;
            }
            if (!line.empty()) lines.push_back(line);
            // A word wider than the label is broken where it stops fitting.
            while (word.size() > 1 && font->gettextwidth(word.c_str()) > width) {
                const size_t n = fittingprefix(*font, word, width);
                lines.push_back(word.substr(0, n));
                word.erase(0, n);
            }
            line = word;
        }
        lines.push_back(line);
    }
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
    return uti_string(out.c_str());
}

int app_msgbox::init() {
    gui_fancywindow::init();
    fio_file pack(windowfile);
    int rc = loadtree(&pack);
    if (rc == 0 && !getchild(okbutton)) rc = -1;
    if (rc != 0) {
        uti_log(3, "\napp_msgbox::init: %s does not load (%d); the window system's own box stays.", windowfile, rc);
        return rc < 0 ? rc : -1;
    }
    // Centred with its frame, which reaches further on the right and below than on the left
    // and above.
    const gui_frameborders b = getframeborders();
    const int outerwidth = b.left + getwidth() + 2 * b.right, outerheight = b.top + getheight() + 2 * b.bottom;
    int screenwidth = 800, screenheight = 600;
    if (vga_manager* vga = getdisplay()) {
        screenwidth = vga->getscreenrect().right - vga->getscreenrect().left;
        screenheight = vga->getscreenrect().bottom - vga->getscreenrect().top;
    }
    moveto(std::max((screenwidth - outerwidth) / 2, 0) + b.left, std::max((screenheight - outerheight) / 2, 0) + b.top);
    return 0;
}

int app_msgbox::show(const uti_string& text, int) {
    if (gui_window* label = getchild(messagelabel)) {
        // The label prints one line up to its right edge: a longer message goes on more lines.
        label->settext(wrap(label->getfont(), text, label->getwidth()));
        label->setdirty(gui_repaintframes);
    }
    setdirty(gui_repaintframes);
    // Nothing behind the box can start a second one while it waits.
    if (gui_module* m = gui_module::get()) m->setmodal(this);
    return 0;
}

int app_msgbox::oncommand(gui_window* sender, int, int) {
    if (sender && sender->getidname().comparenocase(okbutton) == 0) m_result = 1;
    return 0;
}
