/*
 * Runs a shop window with two pages: one shows the icon list with the selection's name and
 * description, the other sets the target, placement, timer and column of a purchase. choose()
 * stores the kind and opens the options page, where setpage() makes the powerup and swaps the
 * child windows; layout() then places them and refresh() writes the current values into the
 * labels. The row keys change one member and refresh. The window owns the prepared powerup until
 * it is dropped, replaced or the icon page returns; the grid is borrowed.
 */
#include "game/game_powerupwindow.h"
#include <algorithm>
#include "engine/spr/spr_font.h"
#include "engine/spr/spr_sprite.h"
#include "engine/uti/uti_log.h"
#include "game/game_ball_images.h"
#include "game/game_ballkind.h"
#include "game/game_grid.h"
#include "game/game_gridsession.h"
#include "game/game_powerup.h"
#include "game/game_powerupfactory.h"
#include "game/game_powerupnames.h"
#include "game/game_team.h"
#include "gui/gui_textfit.h"

namespace {

// Indexed by the cap_ constants, so the texts must stay in their order.
const char* const captiontexts[game_powerupwindow::captions] = {
    "Name:", "Description:", "Target:", "Timer:", "Embedded:", "Position:", "Options"};
const char* const placementtexts[] = {"Not embedded.", "Next piece.", "Current piece."};
// The last index of placementtexts; increase() and refresh() both keep the placement within it.
constexpr int lastplacement = 2;
// The widest texts the values take, so that their column stays put as they change.
const char* const widestvalues[] = {"Not embedded.", "Next piece.", "Current piece.",
                                    "Not allowed.",  "120 sec(s)",  "Column 99 of 99"};
// The least room, each way, that the options page gives the powerup's picture.
constexpr int pictureroom = 40;

// The caption of each option row.
constexpr int rowcaption[game_powerupwindow::rows] = {game_powerupwindow::cap_target, game_powerupwindow::cap_embedded,
                                                      game_powerupwindow::cap_timer, game_powerupwindow::cap_position};

// Gives 0 without a font, so the layout still runs, with lines of no height.
int lineheight(gui_window& w) {
    const spr_font* f = w.getfont();
    return f ? f->getlineheight() : 0;
}

} // namespace

game_powerupwindow::game_powerupwindow(game_grid* grid) : grid_(grid) {}

game_powerupwindow::~game_powerupwindow() {
    uti_log(4, "game_gridwindow::~game_gridwindow: destroying powerup window.");
}

int game_powerupwindow::init() {
    gui_fancywindow::init();
    icons_.init();
    icons_.setgrid(grid_);
    icons_.setrules(grid_ ? &grid_->rules : nullptr);
    // The list's parent is the frame, not this window, so it must be told here where to report a
    // selection.
    icons_.setlistener(this);
    frame_.addchild(&icons_);
    for (int i = 0; i < captions; ++i) captions_[i].settext(captiontexts[i]);
    // Comes last, because it lays out and refreshes with the list already tied to its grid and the
    // captions filled.
    setpage(page_icons);
    return 0;
}

int game_powerupwindow::countgrids() const { return grid_ ? static_cast<int>(grid_->getsession().grids().size()) : 0; }

// An index outside the session's grids, or one whose entry is null, falls back to the window's own
// grid. Null comes back only when the window has no grid.
game_grid* game_powerupwindow::targetgrid() const {
    if (!grid_) return nullptr;
    const std::vector<game_grid*> grids = grid_->getsession().grids();
    if (target_ >= 0 && target_ < static_cast<int>(grids.size()) && grids[size_t(target_)])
        return grids[size_t(target_)];
    return grid_;
}

void game_powerupwindow::limitcolumn() {
    const game_grid* g = targetgrid();
    const int width = g ? g->getcolumns() : 0;
    // On a grid of 10 columns, 10 becomes 9 and -1 becomes 0. The inner max keeps the upper bound
    // from falling below the lower one when there are no columns, which std::clamp does not allow.
    column_ = std::clamp(column_, 0, std::max(width - 1, 0));
}

// Takes off the children of both pages, whichever is showing, so that setpage() need only add
// those of the new page.
void game_powerupwindow::takeoffall() {
    for (auto& l : captions_) removechild(&l);
    for (auto& l : values_) removechild(&l);
    removechild(&captiontail_);
    removechild(&frame_);
}

void game_powerupwindow::setpage(int page) {
    page_ = page;
    takeoffall();
    if (page_ == page_options) {
        // Each entry to the options page makes a new powerup and deletes the one held before.
        prepared_ = game_powerupchosen(kind_, grid_);
        // Without a powerup there is nothing to set up, so the icon page comes back.
        if (!prepared_) page_ = page_icons;
    }
    if (page_ != page_options) {
        // Any value other than page_options ends here, page_none included.
        page_ = page_icons;
        prepared_.reset();
        icons_.sethidden(false);
        addchild(&captions_[cap_name]);
        addchild(&captions_[cap_description]);
        addchild(&frame_);
    } else {
        captions_[cap_timer].settext(captiontexts[cap_timer]);
        // Only a powerup that can be placed keeps the placement of the purchase before it; the
        // others go back to the top one.
        if (prepared_->getembedmode() != game_powerup::embed_placed) placement_ = game_embedmode_top;
        icons_.sethidden(true);
        // The Position caption and value are left out on purpose: refresh() adds them when that
        // row is shown.
        for (int c : {cap_options, cap_embedded, cap_timer, cap_target}) addchild(&captions_[c]);
        for (int r : {row_embedded, row_timer, row_target}) addchild(&values_[r]);
        addchild(&frame_);
    }
    // Must precede refresh(), which wraps the description and cuts the target's name to the widths
    // set here.
    layout();
    refresh();
}

int game_powerupwindow::oncommand(gui_window* sender, int code, int) {
    // On the options page the list is hidden and its selection does not matter.
    if (sender == &icons_ && code == GUI_CMD_SELCHANGED && page_ == page_icons) refresh();
    return 0;
}

// The page stays as it is; until another powerup is made, gettimer() gives 0 and no picture is
// painted.
void game_powerupwindow::dropprepared() { prepared_.reset(); }

void game_powerupwindow::choose(int kind) {
    // Stored first, since setpage() makes the powerup from it.
    kind_ = kind;
    setpage(page_options);
}

bool game_powerupwindow::isrowshown(int row) const {
    // A grid that is out has no column to choose.
    if (row != row_position) return true;
    const game_grid* target = targetgrid();
    // A column can be chosen only for the top placement, on a grid still in play.
    return placement_ == game_embedmode_top && !(target && target->isout());
}

void game_powerupwindow::steprow(int by) {
    // Wrapping over the rows shown: a hidden Position row is passed by.
    for (int i = 0; i < rows; ++i) {
        // Adding rows keeps the sum from going negative: up from row 0 of 4 gives 3. If that is
        // the hidden Position row, the next pass gives 2. The loop makes at most one full round,
        // so it ends even if no row is shown.
        row_ = (row_ + by + rows) % rows;
        if (isrowshown(row_)) break;
    }
}

void game_powerupwindow::rowup() {
    steprow(-1);
    refresh();
}

void game_powerupwindow::rowdown() {
    steprow(1);
    refresh();
}

void game_powerupwindow::decrease() {
    switch (row_) {
    case row_target: {
        const int n = countgrids();
        // The target wraps: below 0 comes the last grid, or 0 when there are none.
        target_ = target_ <= 0 ? std::max(n - 1, 0) : target_ - 1;
        // The new target may have fewer columns than the one before.
        limitcolumn();
        break;
    }
    // Unlike the target, the placement and the timer stop at their ends.
    case row_embedded: placement_ = std::max(placement_ - 1, 0); break;
    case row_timer: timer_ = std::max(timer_ - timerstep, 0); break;
    case row_position:
        --column_;
        limitcolumn();
        break;
    default: break;
    }
    refresh();
}

void game_powerupwindow::increase() {
    switch (row_) {
    case row_target: {
        const int n = countgrids();
        // With 3 grids, 2 goes back to 0.
        target_ = target_ + 1 >= n ? 0 : target_ + 1;
        limitcolumn();
        break;
    }
    case row_embedded: placement_ = std::min(placement_ + 1, lastplacement); break;
    case row_timer: timer_ = std::min(timer_ + timerstep, maxtimer); break;
    case row_position:
        // May step past the last column; limitcolumn() brings it back.
        ++column_;
        limitcolumn();
        break;
    default: break;
    }
    refresh();
}

void game_powerupwindow::settarget(int target) {
    // Stored unchecked, since targetgrid() copes with an index out of range. Neither this nor
    // setcolumn() refreshes, so the labels show the change at the next refresh().
    target_ = target;
    limitcolumn();
}

void game_powerupwindow::setcolumn(int column) {
    column_ = column;
    limitcolumn();
}

// A powerup without a timer gives 0, but timer_ keeps its value for the next purchase that allows
// one.
int game_powerupwindow::gettimer() const { return prepared_ && prepared_->timerallowed() ? timer_ : 0; }

// Writes the state of the current page into its labels. It is called after each change of an
// option, so it must also settle which rows are visible.
void game_powerupwindow::refresh() {
    if (page_ == page_icons) {
        const int kind = icons_.getselectedkind();
        uti_string name;
        name.format("Name: %s", kind >= 0 ? game_powerupname(kind) : "");
        captions_[cap_name].settext(name);
        setdescription(kind);
    } else {
        const game_grid* target = targetgrid();
        showtarget();
        values_[row_embedded].settext(placementtexts[std::clamp(placement_, 0, lastplacement)]);
        if (isrowshown(row_position)) {
            uti_string position;
            // Columns count from 0 inside and from 1 on screen: column 0 of a grid 10 wide reads
            // "Column 1 of 10".
            position.format("Column %d of %d", column_ + 1, target ? target->getcolumns() : 0);
            values_[row_position].settext(position);
            // Added and removed here rather than in setpage(), because the placement, the target
            // or the target's state can change while the page is open.
            addchild(&captions_[cap_position]);
            addchild(&values_[row_position]);
        } else {
            removechild(&captions_[cap_position]);
            removechild(&values_[row_position]);
        }
        uti_string timer;
        if (prepared_ && prepared_->timerallowed())
            timer.format("%d sec(s)", timer_);
        else
            timer = "Not allowed.";
        values_[row_timer].settext(timer);
        // A placement kept from another purchase may hide the row the cursor stood on.
        if (!isrowshown(row_)) steprow(-1);
        // Runs after the cursor has been moved off a hidden row, so the box marks a visible value.
        for (int r = 0; r < rows; ++r) values_[r].setboxed(r == row_);
    }
    setdirty(gui_repaintframes);
}

void game_powerupwindow::moveselection(int by) {
    const int count = icons_.geticoncount();
    // An empty list would give std::clamp an upper bound of -1, below its lower bound.
    if (count <= 0) return;
    // Stops at the ends: 3 on from icon 8 of 10 gives 9.
    icons_.setselection(std::clamp(icons_.getselection() + by, 0, count - 1));
    icons_.scrolltoselection();
    icons_.setdirty(gui_repaintframes);
    refresh();
}

// At least 1, so that moving by a row always moves the selection by something, even before the
// list has columns.
int game_powerupwindow::getrowlength() const { return std::max(icons_.getcolumns(), 1); }

void game_powerupwindow::setselection(int index) {
    icons_.setselection(index);
    icons_.scrolltoselection();
    refresh();
}

void game_powerupwindow::gridended() {
    // The refresh marks the target's name as out and hides the Position row if that grid was the
    // target.
    if (page_ == page_options) refresh();
}

void game_powerupwindow::inventorychanged() {
    // Comes first, since the scrolling and the name and description below read the new offer.
    icons_.rebuild();
    icons_.scrolltoselection();
    refresh();
}

void game_powerupwindow::setinventorymode(int mode) {
    icons_.setcountmode(mode);
    // The mode and the counts must both be in place before the rebuild, which does nothing in
    // count mode without counts.
    icons_.setcounts(grid_ ? grid_->inventory : nullptr);
    inventorychanged();
}

int game_powerupwindow::loadstyle(fio_file* pack) {
    // The result is only passed on: the colours are copied and the layout is done even when
    // loading fails.
    const int rc = gui_fancywindow::loadstyle(pack);
    // The shop's outline in the colours of the style.
    icons_.getactivecolors() = getactivecolors();
    icons_.getinactivecolors() = getinactivecolors();
    layout();
    return rc;
}

void game_powerupwindow::setskin(const game_shopskin& skin) {
    // Set before inventorychanged(), whose rebuild takes each icon's sprite from these images.
    icons_.setimages(skin.images);
    icons_.setcellsize(skin.cellwidth, skin.cellheight);
    if (skin.scrollbars && skin.cache) icons_.getscrollbar().loadresource(skin.scrollbars, skin.archive, *skin.cache);
    layout();
    inventorychanged();
}

void game_powerupwindow::releaseskin() {
    if (gui_window* parent = getparent()) parent->removechild(this);
    getimages().releasesprites();
    getsecondimages().releasesprites();
    icons_.getscrollbar().releasesprites();
    // The images belong to the skin that is going; without them wm_paint() draws no powerup
    // picture.
    icons_.setimages(nullptr);
}

// ---- placing ----

int game_powerupwindow::layout() {
    // Sizes each label to its text, which layoutoptions() needs: it reads the caption widths
    // before it sets any rectangle.
    for (auto& l : captions_) l.setfont(getfont()), l.autosize();
    for (auto& l : values_) l.setfont(getfont()), l.autosize();
    captiontail_.setfont(getfont());
    layouticons();
    // Runs second, since both place the frame: on the options page the picture's rectangle
    // replaces the list's.
    layoutoptions();
    return 0;
}

void game_powerupwindow::layouticons() {
    const int w = getwidth(), h = getheight();
    const int line = lineheight(*this);
    int top = margin;
    // A low window gives its whole height to the list and hides the name and the description.
    const bool labels = h >= tallenough;
    captions_[cap_name].sethidden(!labels);
    captions_[cap_description].sethidden(!labels);
    if (labels) {
        captions_[cap_name].setrect(uti_rect(margin, top, w - margin, top + line));
        top += line + labelgap;
        // As many lines as the longest description takes at this width, so that the list
        // below stays put whichever powerup is chosen.
        const int lines = std::max(descriptionlines(w - 2 * margin), 1);
        captions_[cap_description].setrect(uti_rect(margin, top, w - margin, top + lines * line));
        top += lines * line + labelgap;
        // Wrapped again only now, because the wrapping uses the label's new width.
        if (page_ == page_icons) setdescription(icons_.getselectedkind());
    }
    // The bottom never rises above the top, so a window too low gives an empty frame, not an
    // inverted one.
    frame_.setrect(uti_rect(margin, top, w - margin, std::max(top, h - margin)));
    // Relative to the frame, the list's parent, and so reckoned from its size alone.
    icons_.setrect(uti_rect(framemargin, framemargin, std::max(framemargin, frame_.getwidth() - framemargin),
                            std::max(framemargin, frame_.getheight() - framemargin)));
    icons_.layout();
}

int game_powerupwindow::descriptionlines(int width) {
    int most = 0;
    for (int kind = game_ballkind_firstpowerup; kind <= game_ballkind_slower; ++kind) {
        const uti_string text = gui_wraptext(getfont(), game_powerupdescription(kind), width);
        int lines = 1;
        // Each line break adds one line to the first: two breaks make three lines.
        for (const char* c = text.c_str(); *c; ++c) lines += *c == '\n';
        most = std::max(most, lines);
    }
    return most;
}

// Wraps to the label's present width, so the label must have its rectangle before this is called.
// A negative kind empties the text.
void game_powerupwindow::setdescription(int kind) {
    gui_window_labeltext& label = captions_[cap_description];
    label.settext(gui_wraptext(getfont(), kind >= 0 ? game_powerupdescription(kind) : "", label.getwidth()));
}

// Places the options page in one of two ways: in a wide window, captions, values and picture side
// by side; otherwise rows from top to bottom with the picture under them.
void game_powerupwindow::layoutoptions() {
    // Named where it is laid out, so that every later layout of the page keeps the name.
    uti_string title("Options:");
    if (page_ == page_options && prepared_) title.format("%s options:", prepared_->getname());
    gui_window_labeltext& caption = captions_[cap_options];
    caption.settext(title);
    // Taken off at each layout and put back only where the title needs two lines.
    removechild(&captiontail_);
    if (page_ != page_options) return;
    spr_font* font = getfont();
    const int w = getwidth(), h = getheight();
    const int line = lineheight(*this);
    // The current row's value is boxed, the box reaching past its text: every value keeps that
    // far from the lines above and below it.
    const int box = gui_window_labeltext::boxmargin;
    // With a line of 12 and a box margin of 2, rows stand at least 15 apart.
    const int pitch = line + box + 1;
    int captionwidth = 0;
    for (int c : rowcaption) captionwidth = std::max(captionwidth, captions_[c].getwidth());
    int valuewidth = 0;
    if (font)
        for (const char* t : widestvalues) valuewidth = std::max(valuewidth, font->gettextwidth(t));
    const int valuespan = box + valuewidth + box;
    const int undercaption = margin + line + labelgap;
    // Where a value beside the widest caption ends, with the margin after it.
    const int beside = margin + captionwidth + captiongap + valuespan + margin;
    uti_rect picture;
    if (w > h && beside <= w) {
        // Captions in a column, the values right of them and the picture right of those; the
        // page's caption above the rows, or over the picture when the rows need the height (on
        // two lines when it is wider than the picture).
        const bool room = w - margin - beside >= pictureroom;
        // The title goes above the rows when the picture has no room to carry it, or when all rows
        // still fit below it.
        const bool ontop = !room || h - margin - undercaption >= rows * pitch;
        const int top = ontop ? undercaption : margin;
        int picturetop = undercaption;
        if (ontop) {
            caption.setrect(uti_rect(margin, margin, w - margin, margin + line));
        } else {
            caption.setrect(uti_rect(beside, margin, w - margin, margin + line));
            if (font && prepared_ && font->gettextwidth(title.c_str()) > w - margin - beside) {
                caption.settext(prepared_->getname());
                captiontail_.settext("options:");
                captiontail_.setrect(uti_rect(beside, undercaption, w - margin, undercaption + line));
                addchild(&captiontail_);
                picturetop += line + labelgap;
            }
        }
        // Spreads the rows over the height, within limits: with a line of 12 and a pitch of 15, a
        // height of 72 for four rows gives a step of 18, while 100 gives 21 instead of 25.
        const int step = std::clamp((h - margin - top) / rows, pitch, pitch + line / 2);
        const int valuex = margin + captionwidth + captiongap + box;
        // Without room for a picture, the values run on to the window's right margin.
        const int valueright = (room ? beside : w) - margin - box;
        for (int r = 0; r < rows; ++r) {
            // The line stands in the middle of its step: 3 down for a step of 18 and a line of 12.
            const int y = top + r * step + (step - line) / 2;
            captions_[rowcaption[r]].setrect(uti_rect(margin, y, margin + captionwidth, y + line));
            values_[r].setrect(uti_rect(valuex, y, valueright, y + line));
        }
        if (room) picture = uti_rect(beside, picturetop, w - margin, h - margin);
    } else {
        // One under the other, each caption with its value below it; where the window is too
        // low for that, a value stands beside its caption when the line holds both. The
        // picture below.
        caption.setrect(uti_rect(margin, margin, w - margin, margin + line));
        const int below = line + box + 1; // from a caption to its value under it
        const int after = line + box + 2; // from a value to the next row
        // With a line of 12 and a box margin of 2, a stacked row takes 15 + 16 = 31, so four rows
        // need 124 below the title.
        const bool low = h - margin < undercaption + rows * (below + after);
        bool sameline[rows] = {};
        int valuex = 0;
        for (int r = 0; r < rows; ++r) {
            const int width = captions_[rowcaption[r]].getwidth();
            sameline[r] = low && margin + width + labelgap + valuespan + labelgap <= w;
            // All values beside their captions start at one edge, set by the widest of those
            // captions.
            if (sameline[r]) valuex = std::max(valuex, margin + width + labelgap + box);
        }
        // A value beside its caption keeps its box below the page's caption.
        int y = sameline[0] ? margin + line + box + 1 : undercaption;
        for (int r = 0; r < rows; ++r) {
            gui_window_labeltext& rowcap = captions_[rowcaption[r]];
            if (sameline[r]) {
                rowcap.setrect(uti_rect(margin, y, valuex - labelgap - box, y + line));
                values_[r].setrect(uti_rect(valuex, y, w - labelgap - box, y + line));
                y += pitch;
            } else {
                rowcap.setrect(uti_rect(margin, y, w - margin, y + line));
                values_[r].setrect(uti_rect(margin + margin + box, y + below, w - margin - box, y + below + line));
                y += below + after;
            }
        }
        // Takes what the rows leave; if they reach past the bottom, its height is negative and the
        // check below takes the frame off.
        picture = uti_rect(margin, y, w - margin, h - margin);
    }
    // The picture's frame only where the picture has room.
    if (picture.right - picture.left >= pictureroom && picture.bottom - picture.top >= pictureroom) {
        frame_.setrect(picture);
        addchild(&frame_);
    } else {
        removechild(&frame_);
    }
    // The value's width has just changed, so the name must be cut anew.
    showtarget();
}

void game_powerupwindow::showtarget() {
    // A team's name may be as long as a player types it: cut where its place ends, with a sign,
    // before the word that the grid is out.
    const game_grid* target = targetgrid();
    // A grid without a team shows an empty name.
    const uti_string name = target && target->team ? target->team->getname() : uti_string();
    const char* const tail = target && target->isout() ? " (out)" : "";
    gui_window_labeltext& value = values_[row_target];
    spr_font* font = value.getfont() ? value.getfont() : getfont();
    // The tail's width is taken off before the name is cut, so " (out)" is not what gets lost.
    // Without a font nothing can be measured and the name stays whole.
    value.settext((font ? font->fit(name.c_str(), value.getwidth() - font->gettextwidth(tail)) : name) + tail);
}

int game_powerupwindow::wm_paint(int x, int y) {
    // The base paints first, so that the picture lies over the window and its frame.
    gui_fancywindow::wm_paint(x, y);
    // layoutoptions() takes the frame off when the picture has no room, and a frame without this
    // parent means no picture.
    if (page_ != page_options || !prepared_ || frame_.getparent() != this) return 0;
    game_ball_images* images = icons_.getimages();
    spr_sprite* s = images ? images->getimage(prepared_->getkind()) : nullptr;
    if (!s || s->getframecount() == 0) return 0;
    const uti_point o = getclientoffset();
    const uti_rect f = frame_.getrect();
    // The frame's rectangle is relative to the client area, so the window's position and the
    // client offset are added to reach the surface's coordinates.
    const int left = x + getrect().left + o.x + f.left, top = y + getrect().top + o.y + f.top;
    // Centred in the frame: a sprite 32 wide in a frame 60 wide starts 14 in.
    const int sx = left + (f.right - f.left - s->getwidth()) / 2, sy = top + (f.bottom - f.top - s->getheight()) / 2;
    s->setrect(uti_rect(sx, sy, sx + s->getwidth(), sy + s->getheight()));
    s->setcurframe(0);
    s->setdrawmode(DRAWMODE_UPPERLEFT);
    s->draw(0);
    return 0;
}
