#pragma once
#include "gui/gui_window_label.h"

// A picture. Its window record adds the picture's image record; the sprite comes from the
// window file's pack and belongs to the label.
class gui_window_labelicon : public gui_window_label {
public:
    gui_window_labelicon() = default;
    ~gui_window_labelicon() override;

    int load(fio_file* file, bool relative) override;
    int save(fio_writer& out, fio_archivenames* names) override;
    int gettype() const override { return GUI_TYPE_LABELICON; }
    const char* gettypename() const override { return "Icon Label"; }
    int wm_paint(int x, int y) override;

    gui_image& geticon() { return m_icon; }
    // Shows a sprite the label takes over (released with the label).
    void seticonsprite(spr_sprite* sprite);
    spr_sprite* geticonsprite() const { return m_iconsprite; }

private:
    void releaseicon();

    gui_image m_icon;
    spr_sprite* m_iconsprite = nullptr;
};
