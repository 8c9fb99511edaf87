#include "game/game_scorewindow.h"
#include <algorithm>
#include <string>
#include "engine/fio/fio_resnode.h"
#include "engine/spr/spr_font.h"
#include "engine/uti/uti_log.h"
#include "game/game_grid.h"
#include "game/game_gridsession.h"
#include "game/game_gridstate.h"
#include "game/game_messageline.h"
#include "game/game_player.h"
#include "game/game_statwindow.h"
#include "game/game_team.h"
#include "game/game_teamlist.h"

namespace {

constexpr int captiongap = 5;
// Where the caption stands in the band above the list.
constexpr int captionx = 4, captiony = 1;

fio_resnode* nodeat(fio_resnode* skin, const char* path) {
    fio_resitem* item = skin ? skin->findpath(path) : nullptr;
    return item && item->isnode() ? static_cast<fio_resnode*>(item) : nullptr;
}

} // namespace

game_scorewindow::game_scorewindow() {
    settext(caption);
    setcaptionshown(true);
    setcaptionoffset(uti_point(captionx, captiony));
}

game_scorewindow::~game_scorewindow() {
    uti_log(4, "game_gridwindow::~game_gridwindow: destroying score window.");
    list_box_.clear();
}

int game_scorewindow::loadskin(fio_file* container, fio_resnode* skin, fio_skincache& cache) {
    try {
        if (fio_resnode* vert = nodeat(skin, "Misc. Resources\\Vert Scrollbars"))
            list_box_.getvertbar().loadresource(vert, container, cache);
        if (fio_resnode* horz = nodeat(skin, "Misc. Resources\\Horz Scrollbars"))
            list_box_.gethorzbar().loadresource(horz, container, cache);
        list_box_.init();
        // The list paints its selected row and outline in the colours of the window's style.
        list_box_.getactivecolors() = getactivecolors();
        list_box_.getinactivecolors() = getinactivecolors();
        addchild(&list_box_);
        layout();
        return 0;
    } catch (...) {
        return -1;
    }
}

int game_scorewindow::layout() {
    const int caption = titleheight();
    list_box_.setrect(uti_rect(0, caption + captiongap, getwidth(), caption + captiongap + getheight() - caption - 10));
    list_box_.clear();
    const int player = playerwidth();
    const struct {
        const char* name;
        int width;
    } columns[] = {{"Rank", rankwidth}, {"Player", player}, {"Score", scorewidth}};
    // The columns are made once and take their widths anew.
    for (int i = 0; i < 3; ++i) {
        if (gui_listbox_column* c = list_box_.getcolumn(i))
            c->setwidth(columns[i].width);
        else
            list_box_.addcolumn(columns[i].name, columns[i].width);
    }
    list_box_.layout();
    return 0;
}

// The player column the window's width asks for, but never so wide that the scores would go
// behind a horizontal scroll bar.
int game_scorewindow::playerwidth() {
    const int asked = getwidth() < narrow ? narrowplayerwidth : getwidth() - playermargin;
    list_box_.getvertbar().autosize();
    const int room = list_box_.getwidth() - list_box_.getvertbar().getwidth() - (rankwidth + 1) - (scorewidth + 1) - 1;
    return std::max(minplayerwidth, std::min(asked, room));
}

// The player with the team, as the column fits it: else the name alone, else the name cut
// short.
uti_string game_scorewindow::playertext(const game_player& player) {
    const game_team* team = player.grid ? player.grid->team : nullptr;
    uti_string full;
    full.format("%s (%s)", player.getname().c_str(), team ? team->getname().c_str() : "");
    spr_font* font = list_box_.getfont();
    const gui_listbox_column* column = list_box_.getcolumn(1);
    if (!font || !column) return full;
    const int width = column->getwidth() - cellinset;
    if (font->gettextwidth(full.c_str()) <= width) return full;
    return font->fit(player.getname().c_str(), width);
}

void game_scorewindow::refresh() {
    list_box_.clear();
    list_box_.layout();
    if (!list_) return;
    for (int rank = 1; rank <= shownranks; ++rank) {
        game_player* p = list_->findplayerbyrank(rank);
        if (!p) continue;
        uti_string text;
        text.format("%d", rank);
        gui_listbox_item* row = list_box_.additem(text);
        if (!row) break;
        row->setcolumntext(1, playertext(*p));
        text.format("$%d", p->result.score);
        row->setcolumntext(2, text);
        text.format("%d", p->speedlevel);
        row->setcolumntext(3, text);
        updatescorelimit(*p);
    }
    setdirty(gui_repaintframes);
}

void game_scorewindow::updatescorelimit(game_player& player) {
    game_grid* grid = player.grid;
    if (!grid || !grid->scorelimitline || !grid->team) return;
    // Wide: a limit and a total near the ends of their range are apart by more than an int holds.
    const long long needed = static_cast<long long>(grid->rules.scorelimit) - grid->team->total;
    grid->scorelimitline->text.format("%lld %s needed to win!", needed, needed == 1 ? "point" : "points");
    // Once, on the machine that owns the grid: the owner tells the others of its end.
    if (needed <= 0 && grid->state != game_gridstate_finished && !grid->remote)
        grid->gameover(false, game_endcause_score);
}

void game_scorewindow::addstat(int kind) {
    if (stats_) stats_->addstat(kind);
}
