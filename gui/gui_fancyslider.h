#pragma once
#include <cstdint>

#include "engine/fio/fio_skincache.h"
#include "gui/gui_window.h"

class fio_resnode;

// The four pictures of a slider.
enum gui_sliderpart : int {
    GUI_SLIDER_BODY = 0, // tiled between the ends
    GUI_SLIDER_TOPLEFT = 1,
    GUI_SLIDER_BOTTOMRIGHT = 2,
    GUI_SLIDER_MARKER = 3,
    GUI_SLIDER_PARTS = 4,
};

// A skinned slider: a body between a top/left and a bottom/right end, and a marker that shows an
// integer position between a minimum and a maximum. A press puts the marker under the pointer;
// a slider loaded from a window file is movable, so the marker then follows the mouse while the
// button is held. Every change tells the parent (oncommand, code 2).
//
// The horizontal and vertical classes differ only in the axis: "along" is x and width for the
// one, y and height for the other.
//
// Window record part: the image records body, bottom/right, marker, top/left; int32 centred
// marker, minimum, maximum, position; a point (int32 x, y) kept but not used. Control skin
// pack: "body.s16", "topleft.s16", "botright.s16", "marker.s16". Resource keys: "Body",
// "Bottom or Right", "Top or Left", "Marker".
class gui_fancyslider : public gui_window {
public:
    ~gui_fancyslider() override;

    int load(fio_file* file, bool relative) override;
    int save(fio_writer& out, fio_archivenames* names) override;
    int gettype() const override { return GUI_TYPE_FANCYSLIDER; }
    // -1 (nothing drawn) unless all four pictures exist; else 0.
    int wm_paint(int x, int y) override;
    int lbuttondown(int x, int y) override;
    // (x, y) in the slider's own coordinates: the position under the point.
    int mousemove(int x, int y) override;
    int click(int x, int y) override;
    virtual bool isvertical() const = 0;

    using gui_window::loadresource;
    // The four sprite files of a control skin pack; the body tiles. 0.
    virtual int loadskin(fio_file* pack);
    // Each of the four keys found under the node loads its picture; the body tiles. -1
    // without a node, else 0.
    int loadresource(fio_resnode* node, fio_file* container, fio_skincache& cache);
    // Releases the four pictures; the slider then draws nothing.
    void releasesprites();

    // The position a point at this distance along the slider (own coordinates) stands for.
    int positionat(int along) const;
    // The position limited to minimum..maximum.
    int clampposition(int64_t p) const;

    int getminimum() const { return m_minimum; }
    int getmaximum() const { return m_maximum; }
    void setrange(int minimum, int maximum);
    int getposition() const { return m_position; }
    // Kept as given (callers limit it to the range); repaints.
    void setposition(int p);
    bool iscentred() const { return m_centred != 0; }
    void setcentred(bool on) { m_centred = on ? 1 : 0; }
    // The marker's travel area in screen coordinates, as last painted.
    const uti_rect& gettrack() const { return m_track; }
    gui_image& getimage(gui_sliderpart p) { return m_images[p]; }
    spr_sprite* getsprite(gui_sliderpart p) const { return m_parts[p]; }
    uti_point getextra() const { return m_extra; }

protected:
    gui_fancyslider() = default;

private:
    // Distances along and across the axis.
    int along(const gui_image& i) const { return isvertical() ? i.getheight() : i.getwidth(); }
    int across(const gui_image& i) const { return isvertical() ? i.getwidth() : i.getheight(); }
    // A rectangle from its extents along and across the axis.
    uti_rect torect(int a0, int c0, int a1, int c1) const {
        return isvertical() ? uti_rect(c0, a0, c1, a1) : uti_rect(a0, c0, a1, c1);
    }
    // max - min, and 2 more when the marker is kept inside the slider.
    int64_t range() const;
    void drawpart(gui_sliderpart p, const uti_rect& r);

    uti_rect m_track;
    int32_t m_centred = 1;
    int32_t m_minimum = 0, m_maximum = 10, m_position = 0;
    gui_image m_images[GUI_SLIDER_PARTS];
    spr_sprite* m_parts[GUI_SLIDER_PARTS] = {};
    uti_point m_extra;
};
