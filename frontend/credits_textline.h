#pragma once
#include "engine/uti/uti_string.h"
#include "frontend/credits_abstractline.h"

class spr_manager;

// A centred line of text in the sprite manager's default font. Without that font the line is
// blank and only its spacing high.
class credits_textline : public credits_abstractline {
public:
    credits_textline(spr_manager* sprites, const uti_string& text) : m_sprites(sprites), m_text(text) {}

    void draw(int left, int y, int right) override;
    int getheight() const override;

    const uti_string& gettext() const { return m_text; }

private:
    spr_manager* m_sprites;
    uti_string m_text;
};
