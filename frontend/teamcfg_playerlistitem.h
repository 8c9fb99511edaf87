#pragma once
#include "frontend/title_playerlistitem.h"

// A row of the team configuration's list of this computer's player files: the portrait, then
// the player's name in bold, where the file is from, the ping and the profile's comment.
class teamcfg_playerlistitem : public title_playerlistitem {
public:
    static constexpr const char* localsource = "(localhost)";

    int drawcell(spr_manager* sprites, spr_font* font, int column, const uti_rect& cell) override;

    void setsource(const uti_string& source) { m_source = source; }
    uti_string getsource() const { return m_source; }
    // The four lines of the text column.
    void describe(uti_string lines[4]) const;

private:
    uti_string m_source;
};
