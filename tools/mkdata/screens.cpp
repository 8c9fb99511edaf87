/*
 * Turns screen layouts into packs inside the title archive and later proves that they load as they
 * were built. For each layout, ScreenBuild has the workshop build a live window tree and pack it,
 * then keeps the tree and its RES.RC bytes for the comparison. The list of archive names links the
 * steps: build enters each picture's scratch file and entry name, and pack reads those files back,
 * so the scratch folder must last until then. Verification needs the title archive on disk, so it
 * is a separate, later pass.
 */
#include "tools/mkdata/screens.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "engine/fio/fio_file.h"
#include "engine/spr/spr_font.h"
#include "engine/spr/spr_manager.h"
#include "engine/uti/uti_byteblob.h"
#include "gui/gui_createwindow.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_fancywindow.h"
#include "gui/gui_module.h"
#include "gui/gui_window.h"
#include "gui/gui_window_labelicon.h"
#include "gui/gui_window_textbox.h"
#include "tools/mkdata/controlpictures.h"
#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/styles.h"
#include "tools/mkdata/theme/colorsets.h"
#include "tools/mkdata/theme/pictures.h"

namespace {

mtools::Bytes bytesof(const uti_byteblob& b) { return mtools::Bytes(b.getdataptr(), b.getdataptr() + b.getsize()); }

std::string lower(std::string s) {
    // tolower is undefined for negative values, which a plain char above 127 can be, hence the
    // cast.
    for (char& c : s) c = char(std::tolower(uint8_t(c)));
    return s;
}

// Runs after init, so the layout's values replace the defaults, and before setstyle, which
// measures its frame from the rectangle set here.
void apply(gui_window& w, const LayoutWindow& want) {
    w.setidname(want.id.c_str());
    w.setrect(uti_rect(want.left, want.top, want.right, want.bottom));
    w.settext(want.text.c_str());
    w.settooltip(want.tooltip.c_str());
    w.sethidden(want.hidden);
    w.settabstop(want.tabstop ? 1 : 0);
    w.setfocusmarker(want.focusmarker ? 1 : 0);
    w.setmovable(want.movable);
    w.setfocused(want.focused);
    w.setmargins(want.margins[0], want.margins[1], want.margins[2], want.margins[3]);
    w.setminsize(want.minwidth, want.minheight);
    // Without an offset in the layout the window keeps the one it already has.
    if (want.hasclientoffset) w.setclientoffset(want.clientoffsetx, want.clientoffsety);
    // The fill follows what lies behind the text: a selection in a list box, a field in a text
    // box, a panel for other types.
    const theme::Fill fill = want.type == GUI_TYPE_FANCYLISTBOX ? theme::Fill::selection
                             : want.type == GUI_TYPE_TEXTBOX    ? theme::Fill::field
                                                                : theme::Fill::panel;
    w.getactivecolors() = w.getinactivecolors() = theme::colour_set(theme::SkinStyle::glossy, fill);
}

} // namespace

bool screen_readable(gui_window& w, uint32_t caret, std::string& why) {
    // Pairs a window type with the colour role its text is drawn over. A type with no row here has
    // nothing to test and passes.
    static const struct {
        int type, role;
        const char* fill;
    } needs[] = {
        {GUI_TYPE_FANCYLISTBOX, GUI_COLOR_BODY, "a selected row"},
        {GUI_TYPE_TEXTBOX, GUI_COLOR_BODY, "its field"},
        {GUI_TYPE_BUTTON, GUI_COLOR_FACE, "its face"},
        {GUI_TYPE_PROGBAR, GUI_COLOR_LIGHT, "its bar"},
        {GUI_TYPE_WINDOW, GUI_COLOR_TITLE, "its title bar"},
    };
    struct Mark {
        const char* what;
        theme::Rgb colour;
    };
    // Text is tested for each type in the table, the caret just for text boxes. A text box
    // therefore gets four comparisons: two marks on each of two colour sets.
    std::vector<Mark> marks = {{"text", theme::font_ink}};
    if (w.gettype() == GUI_TYPE_TEXTBOX) marks.push_back({"the caret", theme::rgb_of(caret)});
    for (const auto& n : needs) {
        if (n.type != w.gettype()) continue;
        for (const gui_colorset* set : {&w.getactivecolors(), &w.getinactivecolors()})
            for (const Mark& m : marks) {
                // A ratio equal to text_contrast passes. The first one below it ends the search,
                // so the message names one failing pair even if there are more.
                const double ratio = theme::contrast(m.colour, theme::rgb_of(set->get(n.role)));
                if (ratio >= theme::text_contrast) continue;
                char text[160];
                std::snprintf(text, sizeof text, "%s on %s reads at %.1f:1, below %.1f:1", m.what, n.fill, ratio,
                              theme::text_contrast);
                // The comma assigns the message and then yields false; the other checks here
                // return their reasons the same way.
                return why = text, false;
            }
    }
    return true;
}

namespace {

// Every heading whole in its column, and the columns beside the upright scroll bar (past it the
// list cuts them off behind a bar across).
bool columnsfit(gui_fancylistbox& list, spr_font* font, std::string& why) {
    // Headings cannot be measured without a font, so the list then passes unchecked.
    if (!font) return true;
    int64_t used = 0;
    for (int i = 0; i < list.getcolumncount(); ++i) {
        const gui_listbox_column& c = *list.getcolumn(i);
        if (const int need = c.getheadingwidth(font); need > c.getwidth())
            return why = "the heading \"" + std::string(c.getname().c_str()) + "\" needs " + std::to_string(need) +
                         " pixels, its column is " + std::to_string(c.getwidth()),
                   false;
        // Each column takes one pixel beyond its width: columns of 100, 60 and 40 use 203. The sum
        // is 64 bits wide so that large widths cannot overflow it.
        used += int64_t(c.getwidth()) + 1;
    }
    // A list 300 pixels wide with a 16 pixel bar has 284 less bargap for its columns. Filling that
    // room exactly still passes.
    const int room = list.getwidth() - list.getvertbar().getwidth() - gui_fancylistbox::bargap;
    if (used > room)
        return why = "its columns take " + std::to_string(used) + " pixels, " + std::to_string(room) +
                     " fit beside its scroll bar",
               false;
    return true;
}

// A text box tall enough for a line of the font inside its border.
bool fieldfits(const gui_window& box, spr_font* font, std::string& why) {
    if (!font) return true;
    // With a font 14 pixels high the box needs textinset + 15 pixels, and a box of exactly that
    // height passes.
    const int need = gui_window_textbox::textinset + font->getmaxheight() + 1;
    if (box.getheight() >= need) return true;
    why = "its line of text needs " + std::to_string(need) + " pixels of height, the box is " +
          std::to_string(box.getheight());
    return false;
}

// Field by field, the tree read back against the tree written.
bool same(gui_window& a, gui_window& b, std::string& why) {
    // Names the window in the message; one without an id, as a root may be, is called "the
    // window".
    const std::string name = a.getidname().getlength() ? a.getidname().c_str() : "the window";
    auto differ = [&](const char* what) {
        why = name + ": the " + what + " reads back otherwise";
        return false;
    };
    // Type comes first because the casts further down test the type of a alone and rely on b
    // having the same one.
    if (a.gettype() != b.gettype()) return differ("type");
    if (a.getidname() != b.getidname()) return differ("name");
    if (a.gettext() != b.gettext()) return differ("text");
    if (a.gettooltip() != b.gettooltip()) return differ("tooltip");
    const uti_rect ra = a.getrect(), rb = b.getrect();
    if (ra.left != rb.left || ra.top != rb.top || ra.right != rb.right || ra.bottom != rb.bottom)
        return differ("rectangle");
    if (a.ishidden() != b.ishidden() || a.gettabstop() != b.gettabstop() || a.getfocusmarker() != b.getfocusmarker() ||
        a.getfocused() != b.getfocused())
        return differ("state");
    if (a.getmargintop() != b.getmargintop() || a.getmarginleft() != b.getmarginleft() ||
        a.getmarginright() != b.getmarginright() || a.getmarginbottom() != b.getmarginbottom())
        return differ("margins");
    if (a.getclientoffset().x != b.getclientoffset().x || a.getclientoffset().y != b.getclientoffset().y)
        return differ("client offset");
    if (!(a.getactivecolors() == b.getactivecolors()) || !(a.getinactivecolors() == b.getinactivecolors()))
        return differ("colour sets");
    if (a.gettype() == GUI_TYPE_FANCYWINDOW) {
        auto& fa = static_cast<gui_fancywindow&>(a);
        auto& fb = static_cast<gui_fancywindow&>(b);
        if (fa.getstylefilename() != fb.getstylefilename()) return differ("style's name");
        const gui_frameborders x = fa.getframeborders(), y = fb.getframeborders();
        if (x.left != y.left || x.top != y.top || x.right != y.right || x.bottom != y.bottom) return differ("frame");
        for (int i = 0; i < gui_fancywindow::stylepieces; ++i) {
            const spr_sprite* pa = fa.getimages().sprite(i);
            const spr_sprite* pb = fb.getimages().sprite(i);
            // The negations turn the pointers into booleans, so the first test is true when
            // exactly one picture is missing. Frame counts are compared just when both exist; a
            // piece missing on both sides counts as equal.
            if (!pa != !pb || (pa && pa->getframecount() != pb->getframecount())) return differ("style's pictures");
        }
    }
    if (a.gettype() == GUI_TYPE_LABELICON) {
        const spr_sprite* sa = static_cast<gui_window_labelicon&>(a).geticonsprite();
        const spr_sprite* sb = static_cast<gui_window_labelicon&>(b).geticonsprite();
        // Size and frame count stand for the picture here; its pixels are not compared.
        if (!sa != !sb || (sa && (sa->getframecount() != sb->getframecount() || sa->getwidth() != sb->getwidth() ||
                                  sa->getheight() != sb->getheight())))
            return differ("picture");
    }
    // The counts must agree before the loop, which uses one index for both lists. Children are
    // compared in order, so the same controls in another order count as a difference.
    if (a.getchildcount() != b.getchildcount()) return differ("number of controls");
    for (int i = 0; i < a.getchildcount(); ++i)
        if (!same(*a.getchildren()[size_t(i)], *b.getchildren()[size_t(i)], why)) return false;
    return true;
}

} // namespace

// The sprite manager comes first because the module is given a pointer to it.
ScreenWorkshop::ScreenWorkshop(vga_manager* display, const std::string& fontpath) {
    sprites_ = std::make_unique<spr_manager>(display, nullptr, fontpath.c_str(), 0);
    module_ = std::make_unique<gui_module>(sprites_.get(), nullptr, nullptr);
    // An empty TMPDIR is treated like an unset one, and /tmp is used.
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/mkdata-screens-XXXXXX";
    // mkdtemp fills in the X's within the string itself, so tmpl then holds the real folder name.
    // If it fails, scratch_ stays empty, which the destructor tests before removing anything.
    if (mkdtemp(tmpl.data())) scratch_ = tmpl;
}

// The module goes before the sprite manager it points to, and both go before the folder that
// sprites were loaded from. The error code overload keeps a failed removal from throwing out of
// the destructor.
ScreenWorkshop::~ScreenWorkshop() {
    module_.reset();
    sprites_.reset();
    std::error_code ec;
    if (!scratch_.empty()) std::filesystem::remove_all(scratch_, ec);
}

// Builds the root first, then adds the controls one by one in layout order. The first problem ends
// the build: the lambda puts the layout's source and line before the reason, as in "a.layout:12:
// ...", and returning null drops the half-built tree with its root.
std::unique_ptr<gui_window> ScreenWorkshop::build(const Layout& layout, fio_archivenames& names, std::string& error) {
    auto fail = [&](const LayoutWindow& w, const std::string& why) {
        error = layout.source + ":" + std::to_string(w.line) + ": " + why;
        return nullptr;
    };
    std::unique_ptr<gui_window> root = gui_createwindow(layout.root.type);
    if (!root) return fail(layout.root, "the window system makes no window of this type yet");
    root->init();
    apply(*root, layout.root);
    std::string why;
    // The root's frame must stay within 800 x 600; a control's frame is held to the root's own
    // width and height.
    if (!setstyle(*root, layout.root, 800, 600, why)) return fail(layout.root, why);
    if (!screen_readable(*root, module_->getcaret().colour, why)) return fail(layout.root, why);
    for (const LayoutWindow& want : layout.controls) {
        std::unique_ptr<gui_window> made = gui_createwindow(want.type);
        if (!made) return fail(want, "the window system makes no control of this type yet");
        made->init();
        // Ownership passes to the root here, so from now on the control is reached through the
        // plain pointer.
        gui_window* w = root->adopt(std::move(made));
        root->addchild(w);
        apply(*w, want);
        if (auto* list = dynamic_cast<gui_fancylistbox*>(w))
            for (const auto& [name, width] : want.columns) list->addcolumn(name.c_str(), width);
        if (!setstyle(*w, want, root->getwidth(), root->getheight(), why)) return fail(want, why);
        // Skinned controls get the theme's pictures of their kind, at their size.
        if (!dress_control(*w, *sprites_, scratch_, names, why)) return fail(want, why);
        // Tested after styling and dressing, so the colours measured are those the control ends up
        // with.
        if (!screen_readable(*w, module_->getcaret().colour, why)) return fail(want, want.id + ": " + why);
        if (auto* list = dynamic_cast<gui_fancylistbox*>(w); list && !columnsfit(*list, defaultfont(), why))
            return fail(want, want.id + ": " + why);
        if (w->gettype() == GUI_TYPE_TEXTBOX && !fieldfits(*w, defaultfont(), why))
            return fail(want, want.id + ": " + why);
        if (want.picture.empty()) continue;
        mtools::SpriteWriter picture;
        // The picture is drawn at the control's size: left 100 and right 164 make it 64 pixels
        // wide.
        if (!theme::picture(want.picture, want.right - want.left, want.bottom - want.top, picture, why))
            return fail(want, why);
        // Without a file name in the layout, the id in lower case names the entry: "Logo" becomes
        // "logo.s16".
        const std::string entry = want.file.empty() ? lower(want.id) + ".s16" : want.file;
        const std::string path = scratch_ + "/" + entry;
        if (!picture.save(path)) return fail(want, "cannot write " + path);
        // The sprite is loaded from the same file that pack later copies, so the tree holds what
        // the pack will contain.
        spr_sprite* s = sprites_->loadsprite(path.c_str(), 0, nullptr);
        if (!s) return fail(want, "the picture does not load: " + path);
        s->setdrawmode(want.spritemode);
        // The cast is unchecked and counts on a picture being given to a label icon only.
        auto* icon = static_cast<gui_window_labelicon*>(w);
        icon->seticonsprite(s);
        icon->geticon().setdrawmode(gui_image::fromspritemode(want.spritemode));
        // Case is ignored, so "Logo.s16" and "logo.s16" clash. The list also holds names entered
        // for earlier controls, since it is shared by the whole layout.
        for (int i = 0; i < names.getcount(); ++i)
            if (names.getarchivename(i).comparenocase(entry.c_str()) == 0)
                return fail(want, "two pictures named " + entry);
        names.add(path.c_str(), entry.c_str());
    }
    return root;
}

// Null tells the column and field checks to pass without measuring.
spr_font* ScreenWorkshop::defaultfont() const {
    return sprites_->isdefaultfontloaded() ? sprites_->getdefaultfont() : nullptr;
}

// A window without a style passes at once. Otherwise the style is found by name, drawn to the
// scratch folder if needed, loaded into the window and its frame measured. A named style requires
// w to be a fancy window, as the cast below is unchecked.
bool ScreenWorkshop::setstyle(gui_window& w, const LayoutWindow& want, int areaw, int areah, std::string& why) {
    if (want.style.empty()) return true;
    const TitleStyle* style = find_title_style(want.style);
    if (!style) return why = "no window style named \"" + want.style + "\"", false;
    // Loaded from a copy, so that the window holds the frame and margins it will load with.
    const std::string path = scratch_ + "/" + want.style;
    // A style is drawn once for each workshop; later windows that name it load the file already
    // there.
    if (!std::filesystem::exists(path) && !draw_title_style(*style).pack().save(path))
        return why = "cannot write " + path, false;
    auto& f = static_cast<gui_fancywindow&>(w);
    fio_file pack(path.c_str());
    if (f.loadstyle(&pack) != 0) return why = "the style " + want.style + " does not load", false;
    // Set after loading, so the window carries the style's name under the global prefix and not
    // the scratch path.
    f.setstylefilename(fio_getglobalprefix() + want.style.c_str());
    // The frame lies around the rect, twice as wide on the right and at the bottom.
    const gui_frameborders b = f.getframeborders();
    const uti_rect r = f.getrect();
    // With a right border of 8 in an area 800 wide, a rect ending at 784 just fits (784 + 16 =
    // 800) and one ending at 785 fails.
    if (r.left - b.left < 0 || r.top - b.top < 0 || r.right + 2 * b.right > areaw || r.bottom + 2 * b.bottom > areah)
        return why = "the frame of " + (want.id.empty() ? std::string("the window") : want.id) + " reaches outside " +
                     std::to_string(areaw) + " x " + std::to_string(areah),
               false;
    return true;
}

// Needs the names list that build filled for this same tree, while the scratch files still exist.
bool ScreenWorkshop::pack(gui_window& root, fio_archivenames& names, mtools::ArchiveWriter& out, std::string& error) {
    uti_byteblob resrc;
    if (root.savetree(resrc, &names) < 0) return error = "the window file cannot be written", false;
    // RES.RC must be added first: ScreenBuild::add takes entry 0 as the window file.
    out.add("RES.RC", bytesof(resrc));
    for (int i = 0; i < names.getcount(); ++i) {
        // A picture may sit inside a pack of its own ("a.brx|on.brx|normal.s16").
        fio_file f(names.getfilename(i));
        std::vector<unsigned char> data;
        if (!f.isopen() || f.readall(data) < 0)
            return error = std::string("cannot read ") + names.getfilename(i).c_str(), false;
        out.add(names.getarchivename(i).c_str(), mtools::Bytes(data.begin(), data.end()));
    }
    return true;
}

// The written tree is the reference and is only read. Comparing the trees first gives a message
// that names the window and field; the byte comparison after it also catches differences in the
// file that same does not look at.
bool ScreenWorkshop::verify(const std::string& packpath, gui_window& written, const mtools::Bytes& resrc,
                            std::string& error) {
    fio_file pack(packpath.c_str());
    if (!pack.isopen()) return error = packpath + " does not open", false;
    // The type was already made once when the written tree was built, so the result is used
    // without a null test.
    std::unique_ptr<gui_window> loaded = gui_createwindow(written.gettype());
    loaded->init();
    const int rc = loaded->loadtree(&pack);
    if (rc != 0) return error = packpath + " does not load (" + std::to_string(rc) + ")", false;
    std::string why;
    if (!same(written, *loaded, why)) return error = packpath + ": " + why, false;
    // Saved again under the pack's own entry names: the same bytes.
    fio_archivenames names;
    for (int i = 0; i < pack.getentrycount(); ++i) {
        const uti_string entry = pack.getentry(i).name;
        // For the pack "title.brx|msgbox.sre", entry "logo.s16" is listed as the file
        // "title.brx|msgbox.sre|logo.s16", since the loaded pictures come from inside the pack.
        names.add(pack.getname() + "|" + entry, entry);
    }
    uti_byteblob again;
    if (loaded->savetree(again, &names) < 0 || bytesof(again) != resrc)
        return error = packpath + ": saved again, RES.RC differs", false;
    return true;
}

// Without a display, which mk_display reports, there is no workshop: add returns at once and
// verify finds no packs to check.
ScreenBuild::ScreenBuild(MkContext& ctx) : ctx_(ctx) {
    vga_manager* display = mk_display(ctx);
    if (display) shop_ = std::make_unique<ScreenWorkshop>(display, ctx.out("system.fnt"));
}

// The trees go before the workshop, whose sprite manager loaded their pictures.
ScreenBuild::~ScreenBuild() {
    packs_.clear();
    shop_.reset();
}

// A layout that fails is reported and skipped, so one run can show the errors of several layouts.
void ScreenBuild::add(mtools::ArchiveWriter& title) {
    if (!shop_) return;
    const std::filesystem::path dir = ctx_.datadir + "/screens";
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.path().extension() == ".layout") files.push_back(e.path());
    // Sorted so that the packs enter the archive in the same order on each run.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        mtools::Bytes text;
        if (!mtools::read_file(f.string(), text)) {
            ctx_.fail("cannot read %s", f.c_str());
            continue;
        }
        Layout layout;
        std::string error;
        if (!parse_layout(std::string(text.begin(), text.end()), f.string(), layout, error)) {
            ctx_.fail("%s", error.c_str());
            continue;
        }
        // A fresh list for each layout, so two screens may use the same picture name without a
        // clash.
        fio_archivenames names;
        ScreenPack p;
        p.name = f.stem().string() + ".sre";
        p.tree = shop_->build(layout, names, error);
        mtools::ArchiveWriter pack;
        // A null tree ends the test before pack is called, and error then holds the message from
        // build.
        if (!p.tree || !shop_->pack(*p.tree, names, pack, error)) {
            ctx_.fail("%s", error.c_str());
            continue;
        }
        // Kept from before the archive is written, as the bytes that verify must get again.
        p.resrc = pack.data(0);
        title.add_archive(p.name, pack);
        packs_.push_back(std::move(p));
    }
}

// Packs exist only if there was a workshop, so shop_ is not null inside the loop. A failing pack
// is reported and the rest are still checked.
void ScreenBuild::verify(const std::string& titlepath) {
    for (ScreenPack& p : packs_) {
        std::string error;
        if (!shop_->verify(titlepath + "|" + p.name, *p.tree, p.resrc, error)) ctx_.fail("%s", error.c_str());
    }
}
