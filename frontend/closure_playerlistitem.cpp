/*
 * Draws the cells of one results row and words its statistics. drawcell chooses by column, and the
 * statistics column calls describe only when the row is received and has a result; until then the
 * left flag decides which waiting text appears. Portrait and crown come before the font test, so
 * they are drawn even without a font.
 */
#include "frontend/closure_playerlistitem.h"

#include "engine/spr/spr_font.h"
#include "engine/spr/spr_sprite.h"
#include "engine/spr/spr_spriteframe.h"
#include "game/game_gameresult.h"

void closure_playerlistitem::describe(const game_gameresult& r, uti_string lines[statslines]) {
    // Pieces over the whole play time: the airtime leaves out the moments between pieces and
    // every piece's part second, so it made the rate look higher than it was. A game without
    // play time has no rate rather than an infinite one.
    const long long seconds = 3600LL * r.hours + 60LL * r.minutes + r.seconds;
    // For example, 45 pieces in 1 minute 30 seconds give 45 / 90, printed as 0.50.
    const double rate = seconds > 0 ? double(r.piecesdropped) / double(seconds) : 0.0;
    lines[0].format("Final Score: %d", r.score);
    lines[1].format("Starting speed level: %d, ending: %d", r.startinglevel, r.highestlevel);
    lines[2].format("Balls/pieces placed: %d/%d, avg: %.2f pieces / sec", r.ballsplaced, r.piecesdropped, rate);
    // The cast makes the argument fit %lld whatever integer type powerupsused returns.
    lines[3].format("Powerups used: %lld (%d bene, %d male, %d other), total cost: %d",
                    static_cast<long long>(r.powerupsused()), r.benevolentused, r.malevolentused, r.otherused,
                    r.pointsspent);
    lines[4].format("Total play time: %s", r.formatplaytime().c_str());
}

int closure_playerlistitem::drawcell(spr_manager*, spr_font* font, int column, const uti_rect& cell) {
    const int height = cell.bottom - cell.top;
    if (column == column_portrait) {
        if (m_received) placeportrait(cell, nullptr);
        return 0;
    }
    // Players who share place 1 all show the crown. They share one sprite too, so its rectangle,
    // mode and frame are set again before each draw.
    if (column == column_rank && m_rank == 1 && m_crown) {
        m_crown->setrect(cell);
        m_crown->setdrawmode(DRAWMODE_CENTER);
        m_crown->setcurframe(0);
        m_crown->draw(0);
        return 0;
    }
    if (!font) return -1;
    const int h = font->getlineheight();
    uti_string text;
    switch (column) {
    case column_rank:
        text.format("%d", m_rank);
        font->print(cell.left, cell.top + (height - h - 1) / 2, text.c_str(), cell.right, 1, 1);
        return 0;
    case column_name: {
        // Two lines with a pixel below each are centred as one block: in a cell 40 high with a
        // font of 12, the name starts at (40 - 26) / 2 = 7 and the team at 20.
        const int top = cell.top + (height - 2 * h - 2) / 2;
        font->print(cell.left, top, m_playername.c_str(), cell.right, 1, 1);
        font->print(cell.left, top + h + 1, m_teamname.c_str(), cell.right, 0, 1);
        return 0;
    }
    case column_stats: {
        const int left = cell.left + statsindent;
        if (!m_received || !m_result) {
            const char* waiting = m_left ? "Left the game" : "Receiving...";
            font->print(left, cell.top + (height - h - 1) / 2, waiting, cell.right, 1);
            return 0;
        }
        uti_string lines[statslines];
        describe(*m_result, lines);
        // Five lines take 5 * (h + 1) pixels: with a height of 80 and a font of 12 the first
        // starts at 7 and the last at 59. In a cell lower than the block, y starts above the
        // cell's top.
        int y = cell.top + (height - statslines * h - statslines) / 2;
        for (int i = 0; i < statslines; ++i, y += h + 1) font->print(left, y, lines[i].c_str(), cell.right, i == 0);
        return 0;
    }
    default: return -1;
    }
}
