#pragma once
#include "frontend/credits_abstractline.h"

class spr_manager;
class spr_sprite;

// A picture centred on the line, frame 0. The line owns the sprite and gives it back to its
// manager, which must outlive the line.
class credits_imageline : public credits_abstractline {
public:
    credits_imageline(spr_manager& sprites, spr_sprite* sprite) : m_sprites(sprites), m_sprite(sprite) {}
    ~credits_imageline() override;
    credits_imageline(const credits_imageline&) = delete;
    credits_imageline& operator=(const credits_imageline&) = delete;

    void draw(int left, int y, int right) override;
    int getheight() const override;

    const spr_sprite* getsprite() const { return m_sprite; }

private:
    spr_manager& m_sprites;
    spr_sprite* m_sprite;
};
