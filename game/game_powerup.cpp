/*
 * Gives powerups their shared upkeep: sparkles, the ball's end, the time-left line and the delayed
 * start. Times are whole seconds of the grid's clock, and the message line is remembered by id,
 * not by pointer. The delayed start is polled and does nothing until the timer has expired.
 */
#include "game/game_powerup.h"
#include "engine/uti/uti_random.h"
#include "game/game_ball.h"
#include "game/game_grid.h"
#include "game/game_gridview.h"
#include "game/game_powerupnames.h"
#include "game/game_soundslot.h"

namespace {

constexpr int finishcountdown = 10; // reference frames until a finished powerup's ball is gone

} // namespace

void game_powerup::applytopiece(game_gridplayer*) {}

void game_powerup::idle() {
    if (uti_random(5) != 3) return;
    if (!grid || !cell) return;
    grid->getview().addsparkle(cell->column, cell->row, cell->xoffset + uti_random(1000) - 500, cell->yoffset);
}

void game_powerup::finish() {
    if (cell) {
        cell->explodecountdown = finishcountdown;
        if (decoy && grid) {
            grid->playsound(game_soundslot_decoy);
            grid->getview().addfake(cell->column, cell->row, cell->xoffset, cell->yoffset);
        }
    }
    done = 1;
}

void game_powerup::showtimeleft(int nowsecond, int start, int duration) {
    if (!grid) return;
    // Started at second 100 with duration 15, it shows 11 at second 104.
    const int left = start - nowsecond + duration;
    // Id 0 means no line yet; if none can be made, the id stays 0 and the next call tries again.
    if (statusline == 0) {
        if (game_messageline* line = grid->addmessageline("")) statusline = line->id;
    }
    // The grid may have dropped the line meanwhile (a new game clears them all).
    game_messageline* line = grid->findmessageline(statusline);
    if (!line) return;
    line->text.format("%s: %d second(s) left", getname(), left);
    line->life = left + 1000;
}

void game_powerup::waitthenactivate() {
    if (timerexpired(now())) activate();
}

int game_powerup::now() const { return grid ? grid->clock / 1000 : 0; }

const char* game_powerup::getname() const { return game_powerupname(getkind()); }
