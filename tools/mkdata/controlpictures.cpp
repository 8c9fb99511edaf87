/*
 * Gives fancy controls their generated pictures and packs the same pictures into archives and
 * skins. dress_control() picks the routine for the control's type; that routine draws pictures to
 * the control's size, saves them as a pack in the scratch folder, lets the control load the pack
 * like any skin, and records an entry name for each picture file in names. The pack builders below
 * serve both this path and outside callers, and the entry names they use must match the paths
 * recorded here. add_skin_scrollbars() goes another way: it puts the pictures straight into a
 * skin's archive and refers to them from its resource tree.
 */
#include "tools/mkdata/controlpictures.h"

#include "engine/fio/fio_file.h"
#include "engine/fio/fio_resnode.h"
#include "engine/spr/spr_font.h"
#include "engine/spr/spr_manager.h"
#include "gui/gui_fancycheckbox.h"
#include "gui/gui_fancyiconlist.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_fancyscrollbar.h"
#include "gui/gui_fancyslider.h"

using theme::ButtonPictures;
using theme::ScrollbarPictures;
using theme::SliderPictures;

namespace {

// By state, as the theme orders them: the files of a button pack and the keys of a skin node.
const char* const buttonfiles[theme::button_states] = {"normal.s16", "dep.s16", "inactive.s16", "over.s16"};
// Index i means the same state here, in buttonfiles and in ButtonPictures::state, so the three
// must keep one order.
const char* const buttonkeys[theme::button_states] = {"Normal Image", "Depressed Image", "Inactive Image",
                                                      "MouseOver Image"};
// The parts of a slider: pack files, skin keys and short names.
struct sliderpart {
    // The file name serves both as the entry in a slider pack and as the ending of the name
    // recorded for it.
    const char* file;
    const char* key;
    const char* shortname;
    // A pointer to member, so that one table row can fetch its picture from whichever
    // SliderPictures is at hand.
    const mtools::SpriteWriter SliderPictures::*picture;
};
const sliderpart sliderparts[] = {
    {"body.s16", "Body", "body", &SliderPictures::body},
    {"topleft.s16", "Top or Left", "tl", &SliderPictures::topleft},
    {"botright.s16", "Bottom or Right", "br", &SliderPictures::bottomright},
    {"marker.s16", "Marker", "marker", &SliderPictures::marker},
};
// In pixels; also the least height of a check box and the least thickness of sliders and scroll
// bars.
constexpr int minbutton = 8;

// "dep.s16" gives "dep"; a name without a dot comes back whole, as find() then returns npos.
std::string leaf(const char* file) {
    std::string s = file;
    return s.substr(0, s.find('.'));
}

// Each file once in the pack, under the first entry name it was given.
void nameonce(fio_archivenames& names, const std::string& file, const std::string& entry) {
    // Controls of equal size share one pack path, so the second of them finds its files here and
    // adds nothing. Case is ignored in the comparison.
    for (int i = 0; i < names.getcount(); ++i)
        if (names.getfilename(i).comparenocase(file.c_str()) == 0) return;
    names.add(file.c_str(), entry.c_str());
}

void namebuttonpack(fio_archivenames& names, const std::string& pack, const std::string& entry) {
    // The bar separates an archive from the entry inside it: for a button of 80 x 24,
    // "fbtn80x24.brx|dep.s16" in the scratch folder is recorded as "fbtn80x24_dep.s16".
    for (const char* f : buttonfiles) nameonce(names, pack + "|" + f, entry + "_" + f);
}

void nameslider(fio_archivenames& names, const std::string& pack, const std::string& entry) {
    for (const sliderpart& p : sliderparts) nameonce(names, pack + "|" + p.file, entry + "_" + p.file);
}

// Both colour sets as loading leaves them.
void asloaded(gui_window& w) {
    w.getactivecolors().setdefaults(true);
    w.getinactivecolors().setdefaults(true);
}

bool save(const mtools::ArchiveWriter& pack, const std::string& path, std::string& error) {
    if (pack.save(path)) return true;
    error = "cannot write " + path;
    return false;
}

bool dressbutton(gui_fancybutton& b, spr_manager& sprites, const std::string& scratch, fio_archivenames& names,
                 std::string& error) {
    const int w = b.getwidth(), h = b.getheight();
    // The comma operator sets the message and then yields false, so one statement reports and
    // returns.
    if (w < minbutton || h < minbutton) return error = "a fancy button needs at least 8 x 8 pixels", false;
    // The size is the whole name: buttons of the same size write the same pictures to the same
    // file, while different sizes stay apart.
    const std::string entry = "fbtn" + std::to_string(w) + "x" + std::to_string(h);
    const std::string path = scratch + "/" + entry + ".brx";
    // The pack has to be on disk before fio_file opens it below.
    if (!save(button_pack(theme::button_pictures(w, h)), path, error)) return false;
    fio_file pack(path.c_str());
    const uti_rect rect = b.getrect();
    b.loadskin(&pack);
    b.setrect(rect); // the picture fills the layout's rect; its sprite measures one more
    namebuttonpack(names, path, entry);
    // Centres the caption in the default font: a text 30 pixels wide on a button of 80 starts at
    // 25. Without a default font the offset stays as it is.
    if (spr_font* f = sprites.getdefaultfont())
        b.setcaptionoffset((w - f->gettextwidth(b.gettext().c_str())) / 2, (h - f->getlineheight()) / 2);
    return true;
}

bool dresscheckbox(gui_fancycheckbox& box, const std::string& scratch, fio_archivenames& names, std::string& error) {
    const int size = theme::checkbox_size(box.getheight());
    if (box.getheight() < minbutton) return error = "a check box needs at least 8 pixels of height", false;
    const std::string entry = "check" + std::to_string(size);
    const std::string path = scratch + "/" + entry + ".brx";
    // The pictures for on and off go into one container as two inner button packs, which is why
    // the paths below have an archive within an archive.
    if (!save(checkbox_container(theme::checkbox_pictures(true, size), theme::checkbox_pictures(false, size)), path,
              error))
        return false;
    fio_file container(path.c_str());
    box.loadskin(&container);
    namebuttonpack(names, path + "|on.brx", entry + "on");
    namebuttonpack(names, path + "|off.brx", entry + "off");
    // The two inner buttons are windows with colours of their own, so each is reset.
    asloaded(box.getonbutton());
    asloaded(box.getoffbutton());
    return true;
}

// A window file keeps the sprite's draw mode, not the picture's: the body's sprite tiles too, so
// that the slider loads back with its track drawn whole.
void tilebody(gui_fancyslider& s) {
    // The slider may have no body sprite, in which case there is nothing to set.
    if (spr_sprite* body = s.getsprite(GUI_SLIDER_BODY)) body->setdrawmode(DRAWMODE_TILE);
}

bool dressslider(gui_fancyslider& s, const std::string& scratch, fio_archivenames& names, std::string& error) {
    const bool v = s.isvertical();
    // The pictures measure one pixel less than the control across its thickness. A vertical slider
    // 17 pixels wide gets pictures for 16 and must be at least 64 high.
    const int thickness = (v ? s.getwidth() : s.getheight()) - 1, length = v ? s.getheight() : s.getwidth();
    if (thickness < minbutton || length < 4 * thickness)
        return error = "a slider needs a thickness of 9 pixels and a length of four times that", false;
    // The length is not part of the name because the pictures do not depend on it; sliders of one
    // direction and thickness share a pack.
    const std::string entry = std::string(v ? "vlevel" : "hlevel") + std::to_string(thickness);
    const std::string path = scratch + "/" + entry + ".brx";
    if (!save(slider_pack(theme::slider_pictures(theme::SliderKind::level, v, thickness)), path, error)) return false;
    fio_file pack(path.c_str());
    s.loadskin(&pack);
    tilebody(s);
    nameslider(names, path, entry);
    s.setmovable(true); // as loading leaves a slider
    return true;
}

// The pictures of a scroll bar of the given thickness (as frames) loaded into it.
bool dressbar(gui_fancyscrollbar& bar, int thickness, const std::string& scratch, fio_archivenames& names,
              std::string& error) {
    // The bar's direction is read from the slider inside it.
    gui_fancyslider& slider = *bar.getslider();
    const bool v = slider.isvertical();
    const std::string entry = std::string(v ? "vscroll" : "hscroll") + std::to_string(thickness);
    const std::string path = scratch + "/" + entry + ".brx";
    if (!save(scrollbar_container(theme::scrollbar_pictures(v, thickness)), path, error)) return false;
    fio_file container(path.c_str());
    bar.loadskin(&container);
    // Has to follow loadskin(), which brings in the sprite whose mode is changed.
    tilebody(slider);
    // The inner names tlbtn.brx, brbtn.brx and slider.brx are those that scrollbar_container()
    // writes; a change to one side needs the same change on the other.
    namebuttonpack(names, path + "|tlbtn.brx", entry + "tl");
    namebuttonpack(names, path + "|brbtn.brx", entry + "br");
    nameslider(names, path + "|slider.brx", entry + "slider");
    // The bar's two buttons and its slider are reset, but not the bar itself; dresslistbar() does
    // that for the bars of lists.
    for (gui_window* w : {static_cast<gui_window*>(&bar.gettopleft()), static_cast<gui_window*>(&bar.getbottomright()),
                          static_cast<gui_window*>(&slider)})
        asloaded(*w);
    slider.setmovable(true);
    return true;
}

bool dressscrollbar(gui_fancyscrollbar& bar, const std::string& scratch, fio_archivenames& names, std::string& error) {
    const bool v = bar.getslider()->isvertical();
    // As with sliders, one pixel is taken off the thickness: a horizontal bar 17 pixels high
    // counts as 16 and must be at least 96 wide, to hold two buttons and a slider.
    const int thickness = (v ? bar.getwidth() : bar.getheight()) - 1, length = v ? bar.getheight() : bar.getwidth();
    if (thickness < minbutton || length < 6 * thickness)
        return error = "a scroll bar needs a thickness of 9 pixels and a length of six times that", false;
    return dressbar(bar, thickness, scratch, names, error);
}

// The lists' own scroll bars are as thick as the skins' and placed by their list.
bool dresslistbar(gui_window& list, gui_fancyscrollbar& bar, const std::string& scratch, fio_archivenames& names,
                  std::string& error) {
    // A list's bar takes the fixed thickness of the skins, so its present size is neither read nor
    // checked.
    if (!dressbar(bar, theme::skin_scrollbar_thickness, scratch, names, error)) return false;
    asloaded(bar);
    // Comes after the load, so that the list arranges itself around the bar as it is now dressed.
    list.layout();
    return true;
}

} // namespace

bool dress_control(gui_window& control, spr_manager& sprites, const std::string& scratch, fio_archivenames& names,
                   std::string& error) {
    // The first match wins, so a class derived from another one in this chain has to be tested
    // before its base. A control of none of these types is left untouched and counts as a success.
    if (auto* b = dynamic_cast<gui_fancybutton*>(&control)) return dressbutton(*b, sprites, scratch, names, error);
    if (auto* box = dynamic_cast<gui_fancycheckbox*>(&control)) return dresscheckbox(*box, scratch, names, error);
    if (auto* s = dynamic_cast<gui_fancyslider*>(&control)) return dressslider(*s, scratch, names, error);
    if (auto* bar = dynamic_cast<gui_fancyscrollbar*>(&control)) return dressscrollbar(*bar, scratch, names, error);
    if (auto* icons = dynamic_cast<gui_fancyiconlist*>(&control))
        return dresslistbar(*icons, icons->getscrollbar(), scratch, names, error);
    // A list box has two bars. If the horizontal one fails, the vertical one is not tried and the
    // first error stands.
    if (auto* list = dynamic_cast<gui_fancylistbox*>(&control))
        return dresslistbar(*list, list->gethorzbar(), scratch, names, error) &&
               dresslistbar(*list, list->getvertbar(), scratch, names, error);
    return true;
}

mtools::ArchiveWriter button_pack(const ButtonPictures& pictures) {
    mtools::ArchiveWriter p;
    for (int i = 0; i < theme::button_states; ++i) p.add(buttonfiles[i], pictures.state[i].bytes());
    return p;
}

mtools::ArchiveWriter checkbox_container(const ButtonPictures& on, const ButtonPictures& off) {
    // dresscheckbox() records its paths with these two names.
    mtools::ArchiveWriter c;
    c.add_archive("on.brx", button_pack(on));
    c.add_archive("off.brx", button_pack(off));
    return c;
}

mtools::ArchiveWriter slider_pack(const SliderPictures& pictures) {
    mtools::ArchiveWriter p;
    // Each row's member pointer picks the picture that belongs to its file name.
    for (const sliderpart& part : sliderparts) p.add(part.file, (pictures.*part.picture).bytes());
    return p;
}

mtools::ArchiveWriter scrollbar_container(const ScrollbarPictures& pictures) {
    mtools::ArchiveWriter c;
    c.add_archive("tlbtn.brx", button_pack(pictures.topleft));
    c.add_archive("brbtn.brx", button_pack(pictures.bottomright));
    c.add_archive("slider.brx", slider_pack(pictures.slider));
    return c;
}

void add_skin_scrollbar(mtools::ArchiveWriter& skin, fio_resnode& node, const std::string& prefix,
                        const ScrollbarPictures& pictures) {
    // File references, as the skins' sprites are.
    constexpr int filekey = 4;
    // Ties each node name of the skin to its short name and pictures, so that both buttons go
    // through the same loop.
    const struct {
        const char* node;
        const char* shortname;
        const ButtonPictures* pictures;
    } buttons[] = {{"Top/Left Button", "tl", &pictures.topleft}, {"Bot/Right Button", "br", &pictures.bottomright}};
    for (const auto& b : buttons) {
        fio_resnode* n = node.addnode(b.node);
        for (int i = 0; i < theme::button_states; ++i) {
            // With the prefix "vscroll", the depressed state of the first button becomes
            // "vscroll_tl_dep.s16", and the node's "Depressed Image" key refers to that entry. The
            // prefix keeps the vertical and horizontal sets apart in one archive.
            const std::string entry = prefix + "_" + b.shortname + "_" + leaf(buttonfiles[i]) + ".s16";
            skin.add(entry, b.pictures->state[i].bytes());
            n->addkey(buttonkeys[i], filekey, entry.c_str());
        }
    }
    fio_resnode* s = node.addnode("Slider");
    for (const sliderpart& part : sliderparts) {
        // The same scheme for the slider: "vscroll_slider_tl.s16" stands under the key "Top or
        // Left".
        const std::string entry = prefix + "_slider_" + part.shortname + ".s16";
        skin.add(entry, (pictures.slider.*part.picture).bytes());
        s->addkey(part.key, filekey, entry.c_str());
    }
}

void add_skin_scrollbars(mtools::ArchiveWriter& skin, fio_resnode& root, theme::SkinStyle style) {
    // An existing node is extended, so what the skin already has there stays. A child of that name
    // that is not a node cannot hold the scroll bars, so a node is added then too.
    fio_resitem* found = root.findchild("Misc. Resources");
    fio_resnode* misc = found && found->isnode() ? static_cast<fio_resnode*>(found) : root.addnode("Misc. Resources");
    // Both directions use the same thickness and style; the node name and the prefix tell them
    // apart.
    for (bool vertical : {true, false}) {
        fio_resnode* node = misc->addnode(vertical ? "Vert Scrollbars" : "Horz Scrollbars");
        add_skin_scrollbar(skin, *node, vertical ? "vscroll" : "hscroll",
                           theme::scrollbar_pictures(vertical, theme::skin_scrollbar_thickness, style));
    }
}
