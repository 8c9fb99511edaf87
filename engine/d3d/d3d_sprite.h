#pragma once
#include <cstdint>

#include "engine/spr/spr_sprite.h"

class d3d_manager;
class vga_manager;

// A sprite whose frames are textures, drawn as one alpha-blended quad: blend mode 1 adds
// light, 2 darkens, any other blends normally; the transparency is the quad's alpha. Without
// a working 3D device it draws like a plain sprite.
class d3d_sprite : public spr_sprite {
public:
    explicit d3d_sprite(d3d_manager* d3d = nullptr, vga_manager* vga = nullptr);
    ~d3d_sprite() override;

    // 0 (the opaque flag does not matter to the 3D draw), or the 2D draw's result.
    int draw(int opaque) override;

    // Makes the sprite manager create sprites of this class for its 3D sprites.
    static void registermaker();

    d3d_manager* getd3dmanager() const { return m_d3d; }
    void setd3dmanager(d3d_manager* d3d) { m_d3d = d3d; }
    float getleftu() const { return m_leftu; }
    float gettopv() const { return m_topv; }
    float getrightu() const { return m_rightu; }
    float getbottomv() const { return m_bottomv; }
    uint32_t getdiffuse() const { return m_diffuse; }
    uint32_t getspecular() const { return m_specular; }

private:
    d3d_manager* m_d3d = nullptr;
    float m_leftu = 0, m_topv = 0, m_rightu = 0, m_bottomv = 0;
    uint32_t m_diffuse = 0; // 0xAARRGGBB
    uint32_t m_specular = 0;
};
