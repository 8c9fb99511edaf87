#pragma once
#include <cstdint>
#include <memory>

#include "engine/uti/uti_rect.h"
#include "platform/video/clipper.h"
#include "platform/video/region.h"

class vga_manager;

// A stack of clip rectangles combined in order into the clip list of a surface. Entry 0 is the
// base (the screen rectangle) and is never popped.
class vga_clipper {
public:
    static constexpr int MAX_RECTS = 256;
    enum mode : int32_t { CLIP_UNION = 0, CLIP_EXCLUDE = 1, CLIP_INTERSECT = 2 };
    struct entry {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        int32_t mode = 0;
    };

    vga_clipper() = default;
    vga_clipper(const vga_clipper&) = delete;
    vga_clipper& operator=(const vga_clipper&) = delete;

    int reset(int apply);
    int push(const uti_rect& r, int mode, int apply);
    uti_rect pop(int apply);
    int apply();

    // Empties the stack without applying.
    void clear() { m_count = 0; }
    int getcount() const { return m_count; }
    const entry& getentry(int i) const { return m_entries[i < 0 || i >= MAX_RECTS ? 0 : i]; }

    void setmanager(vga_manager* m) { m_manager = m; }
    std::shared_ptr<plat::Clipper>& getclipper() { return m_clipper; }

private:
    std::shared_ptr<plat::Clipper> m_clipper;
    entry m_entries[MAX_RECTS];
    int m_count = 0;
    plat::Region m_region; // the last list built, its storage reused by the next
    vga_manager* m_manager = nullptr;
};
