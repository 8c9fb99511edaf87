// gui_fancywindow: the window record's style part and the style entry "winedit.tmp".
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <strings.h>

#include "engine/fio/fio_file.h"
#include "engine/spr/spr_sprite.h"
#include "engine/uti/uti_log.h"
#include "gui/gui_fancywindow.h"
#include "gui/gui_recordreader.h"

// Reads and writes the style part of a window record and turns a style pack into pictures, colours
// and margins. load takes the pack's name from the record and opens it, loadstyle finds the style
// entry in it, and readstyle parses that entry in strict stream order: magic, properties, pieces.
// The properties must be known before the pieces, since the opacity decides how the sprites are
// created. Damage found on the way goes through failstyle, so no half-read set of pictures stays
// behind, and loadstyle then refreshes what depends on the pictures.
const char* const gui_fancywindow::styleentry = "winedit.tmp";
// versionof uses a styleversion as the index here, so the order must match that enum, and each
// text must be exactly magiclength characters long.
const char* const gui_fancywindow::magics[3] = {"BRX Window Description File.", "Kite Foundry Window File 1.1",
                                                "Kite Foundry Window File 1.2"};

namespace {

// The styles' versions, by their magic.
enum styleversion : int { STYLE_NONE = -1, STYLE_1_0 = 0, STYLE_1_1 = 1, STYLE_1_2 = 2 };

// Translucent pieces blend normally (the 3D layer's mode 3).
constexpr int normalblend = 3;

// The bytes read have no terminator, so the comparison is bounded by the length of the magic.
styleversion versionof(const char (&magic)[gui_fancywindow::magiclength]) {
    for (int v = STYLE_1_0; v <= STYLE_1_2; ++v)
        if (strncasecmp(magic, gui_fancywindow::magics[v], gui_fancywindow::magiclength) == 0) return styleversion(v);
    return STYLE_NONE;
}

// "trans" as an integer: what its leading digits say, out-of-range values held at the ends.
int percentof(const uti_string& text) {
    // "75%" gives 75, and text without leading digits gives 0, which readstyle turns into fully
    // transparent pieces.
    const long v = std::strtol(text.c_str(), nullptr, 10);
    return int(std::clamp<long>(v, INT_MIN, INT_MAX));
}

// The name a file is stored under in a pack: the archive name the table gives it, a new unique
// one the first time; "~\" names and names without a table stay as they are.
uti_string packedname(fio_archivenames* names, const uti_string& name) {
    // The lookup ignores case, so several windows that name the same pack share one archive name
    // instead of each adding an entry.
    if (!names || name.getlength() == 0 || fio_isinglobalarchive(name)) return name;
    for (int i = 0; i < names->getcount(); ++i)
        if (names->getfilename(i).comparenocase(name.c_str()) == 0) return names->getarchivename(i);
    names->add(name, names->makeuniquename());
    return names->getarchivename(names->getcount() - 1);
}

// A piece whose size or frame range no picture can have.
bool outofrange(const gui_image& image) {
    if (image.getwidth() < 0 || image.getheight() < 0) return true;
    if (image.getwidth() > gui_fancywindow::maxpiecesize || image.getheight() > gui_fancywindow::maxpiecesize)
        return true;
    const spr_sprite* s = image.getsprite();
    // An image without a sprite counts as one frame. With four frames a last frame of 3 passes and
    // 4 does not; a last frame below the first is let through.
    const int frames = std::max(s ? s->getframecount() : 0, 1);
    return image.getlast() >= image.getfirst() && image.getlast() >= frames;
}

} // namespace

int gui_fancywindow::load(fio_file* file, bool relative) {
    if (!file || loadbase(file, relative) < 0) return -1;
    gui_recordreader r(*file);
    const uti_string name = r.readstring();
    if (!r.ok()) return -1;
    // Kept before the pack is opened, so that saving the window writes the name again even when
    // the pack could not be found.
    m_stylefilename = name;
    if (name.getlength() == 0) return 0;
    fio_file pack;
    if (pack.open(name, file->getcontainer()) < 0) {
        uti_log(3, "\ngui_fancywindow::load: the style pack %s is not there.", name.c_str());
        return 0;
    }
    loadstyle(&pack);
    return 0;
}

int gui_fancywindow::save(fio_writer& out, fio_archivenames* names) {
    if (savebase(out) < 0) return -1;
    gui_recordwriter w(out);
    w.writestring(packedname(names, m_stylefilename));
    return w.ok() ? 0 : -1;
}

int gui_fancywindow::loadstyle(fio_file* pack) {
    fio_file entry;
    if (!pack || entry.open(styleentry, pack) < 0) {
        uti_log(3, "\ngui_fancywindow::loadstyle: %s has no %s.", pack ? pack->getname().c_str() : "(none)",
                styleentry);
        return -1;
    }
    const int rc = readstyle(entry, pack);
    const gui_frameborders b = getframeborders();
    // Done after a failed read too, so that the margins follow whatever pictures the window now
    // has.
    setmargins(b.top, b.left, b.left + 2 * b.right, b.top + b.bottom);
    m_stylefilename = pack->getname();
    setdirty(gui_repaintframes);
    m_animatedframe = 0;
    // The second set decides this, and the ornaments have no say in it.
    for (int i = 0; i < framepieces; ++i)
        if (const spr_sprite* s = m_secondimages.sprite(i); s && s->getframecount() > 1) m_animatedframe = 1;
    // A style that did not read is reported as such, not as success.
    return rc < 0 ? rc : 0;
}

// Colours already taken over from the style stay as they are.
void gui_fancywindow::failstyle() {
    m_images.releasesprites();
    m_secondimages.releasesprites();
    m_properties.clear();
}

int gui_fancywindow::readstyle(fio_file& file, fio_file* container) {
    m_images.releasesprites();
    m_secondimages.releasesprites();
    gui_recordreader r(file);
    char magic[magiclength] = {};
    const styleversion version = r.readbytes(magic, magiclength) ? versionof(magic) : STYLE_NONE;
    if (version == STYLE_NONE) {
        uti_log(3, "\ngui_fancywindow::readstyle: %s is not a window style.", file.getname().c_str());
        return -3;
    }
    // Each exit after the magic goes through here, so the log line, the clean-up and the result -2
    // stay together.
    const auto damaged = [&](const char* why) {
        uti_log(3, "\ngui_fancywindow::readstyle: %s: %s.", file.getname().c_str(), why);
        failstyle();
        return -2;
    };

    m_properties.clear();
    int trans = opaque;
    if (version != STYLE_1_0) {
        const int count = r.readint();
        if (!r.ok()) return damaged("the property list is cut short");
        // Checked before the loop, so a damaged count cannot drive it.
        if (count < 0 || count > maxproperties) return damaged("the property count is out of range");
        for (int i = 0; i < count; ++i) {
            const uti_string name = r.readstring(), value = r.readstring();
            if (!r.ok()) return damaged("the property list is cut short");
            // When a name occurs twice, the later value wins.
            m_properties[name] = value;
        }
        if (auto it = m_properties.find("trans"); it != m_properties.end()) trans = percentof(it->second);
        if (auto it = m_properties.find(colorsproperty); it != m_properties.end()) {
            // Parsed into a local first, so that a bad list leaves the window's own colours
            // untouched.
            gui_colorset colours;
            if (colours.parse(it->second.c_str()))
                getactivecolors() = getinactivecolors() = colours;
            else
                uti_log(3, "\ngui_fancywindow::readstyle: %s: \"%s\" are not six colours; the window keeps its own.",
                        file.getname().c_str(), it->second.c_str());
        }
    }

    // Compared before clamping: "250" is drawn as translucent with an alpha of 100, and "-5" ends
    // up with an alpha of 0.
    const bool translucent = trans != opaque;
    m_secondimages.createsprites(translucent);
    m_images.createsprites(translucent);
    const int alpha = std::clamp(trans, 0, opaque);
    const int pieces = version == STYLE_1_2 ? stylepieces : framepieces;
    // The records have no index of their own, so the nesting of the loops is the file format: 9
    // pieces take 18 records and 12 take 24. Swapping the sets or the loops would put pictures in
    // the wrong places.
    for (int i = 0; i < pieces; ++i)
        for (gui_frameimages* set : {&m_secondimages, &m_images}) {
            gui_image& image = set->image(i);
            if (image.loadstyle(file, container, translucent) < 0) return damaged("a piece is cut short");
            // Checked for each image as it is read, so one bad record stops the loading before the
            // next.
            if (outofrange(image)) return damaged("a piece's size or frames are out of range");
            if (spr_sprite* s = set->sprite(i)) {
                s->setblendmode(normalblend);
                s->settransparency(alpha);
            }
        }
    return 0;
}
