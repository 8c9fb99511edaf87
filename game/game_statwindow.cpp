/*
 * Counts how often each kind is added and shows the kinds as icon cells, highest count first. The
 * window owns the entries, while its icon list keeps raw pointers to them in sorted order.
 * Whatever adds, removes or recounts an entry must therefore have the list sorted again before it
 * is drawn, as addstat and clear do. The pictures are borrowed from the first team of the team
 * list; without them a cell has no picture.
 */
#include "game/game_statwindow.h"
#include <algorithm>
#include "engine/spr/spr_font.h"
#include "engine/spr/spr_manager.h"
#include "engine/spr/spr_sprite.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "game/game_ball_images.h"
#include "game/game_ballkind.h"
#include "game/game_gridpowerup.h"
#include "game/game_team.h"
#include "game/game_teamlist.h"

namespace {

constexpr int statwindowcaptiongap = 5;
constexpr int bottomgap = 5;
constexpr int statwindowcaptionx = 4, statwindowcaptiony = 1;

} // namespace

// ---- the icon list ----

game_ball_images* game_staticonlist::images() const {
    // Null without an owner, a team list, a first team or that team's ball images, so both callers
    // test the result.
    const game_teamlist* list = owner_ ? owner_->getteamlist() : nullptr;
    const game_team* first = list ? list->getteam(0) : nullptr;
    return first ? first->getballimages() : nullptr;
}

void game_staticonlist::sortentries() {
    if (const game_ball_images* im = images()) {
        const uti_point size = im->maxsize();
        setcellsize(size.x + cellmarginx, size.y + cellmarginy);
    }
    // After clear() these pointers refer to deleted entries, so they are dropped here without
    // being read.
    sorted_.clear();
    clearicons();
    if (owner_) {
        const auto& entries = owner_->getentries();
        for (const auto& e : entries) e->sorted = 0;
        // Each pass takes the highest count not yet marked. The strict comparison lets the earlier
        // entry win a tie: counts 2, 5, 5 come out as second, third, first. There are as many
        // passes as entries and each marks one, so best is never null after the search.
        for (size_t n = 0; n < entries.size(); ++n) {
            game_globalstatentry* best = nullptr;
            for (const auto& e : entries)
                if (!e->sorted && (!best || e->count > best->count)) best = e.get();
            best->sorted = 1;
            sorted_.push_back(best);
            // The base list counts and scrolls by its icons: one for each entry.
            addicon(nullptr);
        }
    }
    layout();
    setdirty(gui_repaintframes);
}

int game_staticonlist::drawcell(int index, const uti_rect& cell) {
    if (!m_display) return 0;
    m_display->filledbox(cell.left, cell.top, cell.right, cell.bottom, 0, 0);
    // The cell has been blanked by now, so an index past the last entry leaves an empty cell.
    if (index < 0 || index >= static_cast<int>(sorted_.size())) return 0;
    const game_globalstatentry& e = *sorted_[size_t(index)];
    game_ball_images* im = images();
    spr_sprite* s = nullptr;
    // Colours and the other plain balls their own picture; powerups as the shop shows them.
    if (im && e.kind < game_ballkind_firstpowerup)
        s = im->gettriple(e.kind) ? im->gettriple(e.kind)->normal : nullptr;
    else if (im)
        s = im->getimage(e.kind);
    if (s && s->getframecount() > 0) {
        s->setrect(uti_rect(cell.left, cell.top + 2, cell.left + s->getwidth(), cell.top + 2 + s->getheight()));
        s->setcurframe(0);
        s->setdrawmode(DRAWMODE_UPPERLEFT);
        s->draw(0);
    }
    spr_font* font = m_sprites ? m_sprites->getdefaultfont() : nullptr;
    if (!font) return 0;
    uti_string count;
    count.format("%d", e.count);
    // Centres the number: in a cell from 100 to 140 a text 10 wide starts at 100 + (40 - 10) / 2 =
    // 115.
    const int x = cell.left + (cell.right - cell.left - font->gettextwidth(count.c_str())) / 2;
    font->print(x, cell.bottom - font->getlineheight(), count.c_str());
    return 0;
}

// ---- the window ----

game_statwindow::game_statwindow() {
    settext(caption);
    setcaptionshown(true);
    setcaptionoffset(uti_point(statwindowcaptionx, statwindowcaptiony));
}

game_statwindow::~game_statwindow() = default;

int game_statwindow::init() {
    gui_fancywindow::init();
    icons_.init();
    icons_.setowner(this);
    addchild(&icons_);
    return 0;
}

int game_statwindow::wm_paint(int x, int y) {
    // Once: the window is painted whenever its counts change, which would flood the log.
    if (!paintlogged_) uti_log(6, "game_statwindow painted...");
    paintlogged_ = true;
    return gui_fancywindow::wm_paint(x, y);
}

int game_statwindow::layout() {
    const int top = titleheight() + statwindowcaptiongap;
    // The maximum keeps the rectangle from turning over in a very low window: with top at 25 and a
    // height of 28 the bottom would be 23, and becomes 25.
    icons_.setrect(uti_rect(0, top, getwidth(), std::max(top, getheight() - bottomgap)));
    icons_.layout();
    return 0;
}

// A new kind goes to the end, so entries_ stays in order of first appearance, which is what
// settles ties in the sort.
int game_statwindow::addstat(int kind) {
    auto found = std::find_if(entries_.begin(), entries_.end(), [kind](const auto& e) { return e->kind == kind; });
    if (found != entries_.end()) {
        ++(*found)->count;
    } else {
        auto e = std::make_unique<game_globalstatentry>();
        e->kind = kind;
        e->count = 1;
        entries_.push_back(std::move(e));
    }
    icons_.sortentries();
    layout();
    return 0;
}

void game_statwindow::resort() { icons_.sortentries(); }

void game_statwindow::clear() {
    entries_.clear();
    icons_.sortentries();
}
