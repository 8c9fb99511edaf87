#pragma once
#include <string>
#include <vector>

#include "engine/vga/vga_manager.h"
#include "gui/gui_window.h"

// A window that records what the window system does to it and paints one solid colour over
// its rect (right and bottom included).
class gui_probe : public gui_window {
public:
    explicit gui_probe(std::string name = {}, std::vector<std::string>* log = nullptr, uint32_t colour = 0)
        : m_name(std::move(name)), m_log(log), m_colour(colour) {}

    int wm_paint(int x, int y) override {
        ++paints;
        if (m_log) m_log->push_back(m_name);
        if (m_display)
            m_display->solidrect(m_rect.left + x, m_rect.top + y, m_rect.right + x, m_rect.bottom + y, m_colour);
        return 0;
    }
    int postdraw() override {
        ++postdraws;
        return 0;
    }
    int gettype() const override { return type; }
    uti_point getclientoffset() const override { return offset; }

    int paints = 0, postdraws = 0;
    int type = GUI_TYPE_WINDOW;
    uti_point offset{0, 0};

private:
    std::string m_name;
    std::vector<std::string>* m_log;
    uint32_t m_colour;
};
