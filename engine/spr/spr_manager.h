#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/spr/spr_font.h"
#include "engine/spr/spr_sprite.h"

class d3d_manager;
class fio_file;
class vga_manager;

// Makes the 3D layer's sprites; the 3D layer registers it. Without one, 3D sprites are plain
// sprites with texture-sized frames, which is how a 3D sprite draws without a device anyway.
using spr_d3dspritemaker = spr_sprite* (*)(d3d_manager* d3d, vga_manager* vga);
void spr_setd3dspritemaker(spr_d3dspritemaker maker);

// Owns every sprite and font of the program; reloads them after the display lost its surfaces.
class spr_manager {
public:
    spr_manager(vga_manager* vga, d3d_manager* d3d, const uti_string& defaultfont, int loadflags);
    ~spr_manager();
    spr_manager(const spr_manager&) = delete;
    spr_manager& operator=(const spr_manager&) = delete;

    int deleteall();
    spr_sprite* newsprite();
    spr_sprite* newd3dsprite();
    spr_font* newfont();
    spr_sprite* loadsprite(const uti_string& name, int loadflags, fio_file* package);
    // Deletes one of this manager's sprites and nulls the caller's pointer: 0; -1 null reference
    // or sprite. A sprite not in the list gives -2: the pointer is nulled but the sprite is not
    // deleted, since it belongs to someone else (another manager, a member or a local), whose
    // own delete would then free it a second time.
    int deletesprite(spr_sprite*& sprite);
    void printstatus(int first, int last);
    // all 0: only sprites with a lost surface; otherwise every sprite. 0, or -1 when the
    // front buffer is still lost. A default font that does not load again is no longer
    // loaded, and the font-lost handler is told once the restore is done.
    int restoreall(int all);
    // Told when the default font, loaded until then, did not load again in a restore: no text
    // can be drawn any more. Null: nobody is told.
    void setfontlosthandler(std::function<void()> handler) { m_fontlost = std::move(handler); }

    vga_manager* getvgamanager() const { return m_vga; }
    d3d_manager* getd3dmanager() const { return m_d3d; }
    spr_font* getdefaultfont() const { return m_defaultfont; }
    bool isdefaultfontloaded() const { return m_defaultfontloaded != 0; }
    int getspritecount() const { return static_cast<int>(m_sprites.size()); }
    spr_sprite* getsprite(int i) const {
        return i >= 0 && i < getspritecount() ? m_sprites[static_cast<size_t>(i)].get() : nullptr;
    }
    int getfontcount() const { return static_cast<int>(m_fonts.size()); }
    spr_font* getfont(int i) const {
        return i >= 0 && i < getfontcount() ? m_fonts[static_cast<size_t>(i)].get() : nullptr;
    }

private:
    // Takes the sprite over and returns it; null when the list cannot grow (the sprite is gone).
    spr_sprite* registersprite(std::unique_ptr<spr_sprite> sprite);
    // Deletes one of this manager's sprites; false when it holds no such sprite.
    bool removesprite(const spr_sprite* sprite);

    vga_manager* m_vga;
    d3d_manager* m_d3d;
    spr_font* m_defaultfont = nullptr;
    std::vector<std::unique_ptr<spr_sprite>> m_sprites;
    std::vector<std::unique_ptr<spr_font>> m_fonts;
    uint8_t m_defaultfontloaded = 0;
    std::function<void()> m_fontlost;
};
