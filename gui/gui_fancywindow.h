#pragma once
#include <cstdint>
#include <memory>

#include "engine/spr/spr_erasearray.h"
#include "engine/spr/spr_pathmover.h"
#include "engine/uti/uti_stringmap.h"
#include "gui/gui_frameimages.h"
#include "gui/gui_slide.h"
#include "gui/gui_window.h"

class vga_surface;

// The pieces of a window style, by their index in each image set.
enum gui_stylepiece : int {
    GUI_PIECE_BODY = 0,
    GUI_PIECE_TOPLEFT = 1,
    GUI_PIECE_BOTTOMLEFT = 2,
    GUI_PIECE_TOPRIGHT = 3,
    GUI_PIECE_BOTTOMRIGHT = 4,
    GUI_PIECE_TOP = 5,
    GUI_PIECE_BOTTOM = 6,
    GUI_PIECE_LEFT = 7,
    GUI_PIECE_RIGHT = 8,
    GUI_PIECE_ORNAMENT1 = 9, // ornaments: drawn inside the body by their own alignment
    GUI_PIECE_ORNAMENT2 = 10,
    GUI_PIECE_ORNAMENT3 = 11,
};

// How a window slides: in from a side, out to a side, or either from a random side.
enum gui_slidemode : int {
    GUI_SLIDE_IN_LEFT = 0,
    GUI_SLIDE_IN_RIGHT = 1,
    GUI_SLIDE_IN_TOP = 2,
    GUI_SLIDE_IN_BOTTOM = 3,
    GUI_SLIDE_IN_ANY = 4,
    GUI_SLIDE_OUT_LEFT = 5,
    GUI_SLIDE_OUT_RIGHT = 6,
    GUI_SLIDE_OUT_TOP = 7,
    GUI_SLIDE_OUT_BOTTOM = 8,
    GUI_SLIDE_OUT_ANY = 9,
};

// The band a style's frame takes on each side of a window's rect.
struct gui_frameborders {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// The skinned window: a body picture, eight frame pieces around it and up to three ornaments,
// all from the style entry "winedit.tmp" of a style pack. Escape and Enter click its
// "IDC_CANCEL" and "IDC_OK" children, and it can slide in from a screen edge or out to one,
// drawn as a snapshot while it moves.
//
// Style entry: a 28-byte magic (ignoring case) "BRX Window Description File." (9 pieces, no
// properties), "Kite Foundry Window File 1.1" (properties, 9 pieces) or "Kite Foundry Window
// File 1.2" (properties, 12 pieces); the properties are an int32 count and that many pairs of
// strings; each piece is two style image records (gui_image): the second set's, then the
// painted set's. The property "trans" is the opacity in percent (100 when absent); "colors",
// six colour words in role order (gui_colorset::parse), gives both of the window's colour sets,
// which it keeps when the style has none.
//
// The frame is drawn around the rect: the left and top pieces end at its left and top edges,
// while the body reaches one right border past the right edge and one bottom border past the
// bottom edge, and the right and bottom pieces follow after that.
class gui_fancywindow : public gui_window, public gui_slide {
public:
    static constexpr int magiclength = 28;
    static constexpr int framepieces = 9; // the body and the eight frame pieces
    static constexpr int stylepieces = 12;
    static constexpr int opaque = 100;
    static constexpr const char* colorsproperty = "colors";
    // Bounds a style entry is held to: larger values are damage, not pictures.
    static constexpr int maxproperties = 256;
    static constexpr int maxpiecesize = 4096;
    // The slide: pixels per frame, the gap left beyond the screen's edge, the counter's value
    // while moving (it then counts down to 0 over the frames after the arrival) and the
    // erasers that put back the background across page flips.
    static constexpr int slidespeed = 75;
    static constexpr int offscreengap = 10;
    static constexpr int slidecountdown = 3;
    static constexpr int slideerasers = 3;
    static constexpr uint32_t snapshotkey = 0x0a0a0a;
    // A snapshot larger than this on either side is refused rather than allocated.
    static constexpr int maxsnapshotside = 4096;

    static const char* const styleentry; // "winedit.tmp"
    static const char* const magics[3];  // the three magics, the oldest first

    gui_fancywindow();
    ~gui_fancywindow() override;

    // ---- overrides ----
    // The base record, then the style pack's name; the pack is opened in the container of the
    // window file (a "~\" name in the title archive) and its style read. A style that does not
    // load is logged and leaves the window without pictures; the record still loads (0).
    int load(fio_file* file, bool relative) override;
    // The base record, then the style pack's name (with names, the archive name it is packed
    // under, unless it is a "~\" name).
    int save(fio_writer& out, fio_archivenames* names) override;
    int gettype() const override { return GUI_TYPE_FANCYWINDOW; }
    const char* gettypename() const override { return "Fancy Window"; }
    // Nothing while the window slides: the snapshot stands in for it.
    int drawtree(int x, int y, int paint) override;
    // Children first; then the window with its right and bottom frame bands. Hidden: null.
    gui_window* getwindowat(int x, int y, int flags) override;
    int deleteowned() override;
    int wm_paint(int x, int y) override;
    int getframezone(int x, int y) override;
    // Offered to each shown child in order; else a click on the shown "IDC_CANCEL" child.
    // While a modal window is set, only windows on its side of the tree take part.
    bool oncancel() override;
    bool onok() override;
    // The click Escape and Enter make on the named shown child: pressed and released at (1, 1).
    // False when it is missing or hidden, or the window is outside the modal window's side.
    bool pressbutton(const char* idname);

    // ---- the operations it adds ----
    // The eight frame pieces around box (screen coordinates), which then becomes the body box.
    // 0, or -1 when a piece does not draw.
    virtual int drawframe(uti_rect& box);
    // The body and the ornaments inside the box, clipped to it.
    virtual int drawbody(const uti_rect& box);
    // The window's text at the point, in its font.
    virtual int drawcaption(const uti_point& at);
    // One image inside the box by its own alignment.
    virtual int drawaligned(const uti_rect& box, gui_image& image);

    // ---- the style ----
    // Reads "winedit.tmp" of the pack: 0; -1 the pack has no such entry (the window keeps its
    // pictures); -2 the entry is cut short or out of range; -3 it has no style magic. On -2
    // and -3 the window is left without pictures. Every failure is logged.
    int loadstyle(fio_file* pack);
    // Reads an open style entry, loading its pictures from the container: 0, -2 or -3 as above.
    int readstyle(fio_file& file, fio_file* container);
    gui_frameborders getframeborders() const;
    // The rect inside an outer rect: left and top moved in by their borders, right and bottom
    // by theirs; then layout.
    void setclientrect(const uti_rect& outer);

    // ---- the slide ----
    // Starts a slide in or out (gui_slidemode); a slide already running is cut short first.
    // 0, or -1 when the snapshot or its erasers cannot be made.
    int startanimation(int mode);
    // The four steps the GUI manager runs each frame over the sliding windows, each pass over
    // every sliding window before the next: what the snapshot covered is put back; the snapshot
    // moves (and after the frames of its count down the slide ends); the background under its
    // new place is saved; it is drawn there.
    void sliderestore() override;
    void slideadvance() override;
    void slidesave() override;
    void slidedraw() override;

    // ---- fields ----
    const uti_stringmap& getstyleproperties() const { return m_properties; }
    gui_frameimages& getimages() { return m_images; }
    gui_frameimages& getsecondimages() { return m_secondimages; }
    bool isanimatedframe() const { return m_animatedframe != 0; }
    bool iscaptionshown() const { return m_captionshown != 0; }
    void setcaptionshown(bool on) { m_captionshown = on ? 1 : 0; }
    uti_point getcaptionoffset() const { return m_captionoffset; }
    void setcaptionoffset(const uti_point& p) { m_captionoffset = p; }
    const uti_string& getstylefilename() const { return m_stylefilename; }
    void setstylefilename(const uti_string& name) { m_stylefilename = name; }
    int getslidecounter() const { return m_slidecounter; }
    const uti_rect& getsliderect() const { return m_sliderect; }
    bool isslidingout() const { return m_slideout != 0; }
    const spr_pathmover& getpathmover() const { return m_mover; }
    vga_surface* getsnapshot() const { return m_snapshot.get(); }

private:
    // Ends a running slide at once: what the snapshot covered is put back, and the window
    // leaves the sliding list.
    void cancelslide();
    void releaseslide();
    // Offers a key to the children, then clicks the named child.
    bool offerkey(bool (gui_window::*handler)(), const char* idname);
    void failstyle();

    uti_stringmap m_properties;
    uti_rect m_sliderect;
    uint8_t m_animatedframe = 0;
    gui_frameimages m_images;
    gui_frameimages m_secondimages;
    uint8_t m_captionshown = 0;
    uti_point m_captionoffset;
    uti_string m_stylefilename;
    std::unique_ptr<vga_surface> m_snapshot;
    spr_erasearray m_slideerasers;
    int32_t m_slidecounter = 0;
    spr_pathmover m_mover;
    uint8_t m_slideout = 0;
};
