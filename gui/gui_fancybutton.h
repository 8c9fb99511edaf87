#pragma once
#include <memory>

#include "engine/fio/fio_skincache.h"
#include "gui/gui_window_button.h"

class fio_resnode;

// The four pictures of a fancy button, in declaration order.
enum gui_fancystate : int {
    GUI_FANCY_NORMAL = 0,
    GUI_FANCY_DEPRESSED = 1,
    GUI_FANCY_INACTIVE = 2,
    GUI_FANCY_OVER = 3,
    GUI_FANCY_STATES = 4,
};

// A push button drawn with pictures: normal, depressed while held, inactive while its window is
// not in front, and mouse-over while the mouse rests on it (each falls back to the normal one in
// window files). An optional caption is printed over the picture at the caption offset, and the
// window system's hover sound plays once each time the mouse comes onto the button.
//
// Window record part: the image records depressed, inactive, normal, mouse-over, then the
// caption offset (int32 x, y). Control skin pack: "normal.s16", "dep.s16", "inactive.s16",
// "over.s16". Resource keys: "Depressed Image", "Inactive Image", "Normal Image",
// "MouseOver Image".
//
// Buttons that share pictures (copyimages) share the sprites: they are released through the
// sprite manager when the last button showing them goes, whichever that is.
class gui_fancybutton : public gui_window_button {
public:
    // Values of the hover field: set by mouseover, lowered by each paint.
    enum hover : int { HOVER_NONE = 0, HOVER_PAINTED = 1, HOVER_NOW = 2 };

    gui_fancybutton();
    ~gui_fancybutton() override;

    int load(fio_file* file, bool relative) override;
    int save(fio_writer& out, fio_archivenames* names) override;
    int gettype() const override { return GUI_TYPE_FANCYBUTTON; }
    const char* gettypename() const override { return "Fancy Button"; }
    // Size := the largest sprite width and height among the four pictures (0 without any).
    int autosize() override;
    int mouseover() override;
    int wm_paint(int x, int y) override;
    // Shows the other button's pictures, sharing its sprites.
    virtual int copyimages(gui_fancybutton& other);
    // Shows no pictures; they are released unless another button still shows them.
    void releasesprites();

    using gui_window::loadresource;
    // The four sprite files of a control skin pack, then autosize. 0.
    int loadskin(fio_file* pack);
    // Each of the four keys found under the node loads its picture (skin references followed
    // through the cache). -1 without a node, else 0.
    int loadresource(fio_resnode* node, fio_file* container, fio_skincache& cache);

    gui_image& getimage(gui_fancystate s) { return m_images[s]; }
    spr_sprite* getsprite(gui_fancystate s) const;
    uti_point getcaptionoffset() const { return m_captionoffset; }
    void setcaptionoffset(int x, int y) { m_captionoffset = uti_point(x, y); }
    int gethover() const { return m_hover; }
    bool isshared() const { return m_shared != 0; }
    bool hoversoundplayed() const { return m_hoverplayed != 0; }
    // True when the window the button sits in is in front (a button without a parent is).
    bool isownerinfront();

private:
    struct spriteset;
    // The sprites for this button alone: a set shared with another button is let go first, so
    // loading never releases pictures another button shows.
    spriteset& ownsprites();
    gui_fancystate choosepicture();

    gui_image m_images[GUI_FANCY_STATES];
    std::shared_ptr<spriteset> m_pictures;
    uti_point m_captionoffset;
    int32_t m_hover = HOVER_NONE;
    uint8_t m_shared = 0;
    uint8_t m_hoverplayed = 0;
};
