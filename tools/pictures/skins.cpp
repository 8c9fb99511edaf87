// Games in the shipped skins: each skin is one team of one grid with one player, placed by the
// first skin's window layout. The teams apply their skins as a game does; the windows are drawn
// with the skins' styles around boards in the middle of a game, the shop with its powerups, the
// next pieces, the scores and the statistics, over the first skin's desktop.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/fio/fio_file.h"
#include "engine/fio/fio_skincache.h"
#include "engine/spr/spr_font.h"
#include "engine/spr/spr_manager.h"
#include "engine/spr/spr_sprite.h"
#include "engine/vga/vga_manager.h"
#include "game/game_ball_images.h"
#include "game/game_ballkind.h"
#include "game/game_engine.h"
#include "game/game_grid.h"
#include "game/game_gridpainter.h"
#include "game/game_nextpieceview.h"
#include "game/game_player.h"
#include "game/game_powerupshop.h"
#include "game/game_team.h"
#include "game/game_teamlist.h"
#include "gui/gui_fancyscrollbar_vert.h"
#include "gui/gui_fancywindow.h"
#include "tools/pictures/midgame.h"
#include "tools/pictures/pictures.h"

namespace pictures {

namespace {

constexpr int kw = screen_width, kh = screen_height;
constexpr int framems = 16;

// The body a fancy window paints inside its frame, for a rectangle.
uti_rect bodyof(gui_fancywindow& w, const uti_rect& r) {
    // Left and top are used as they stand, while right and bottom move outwards by the border: a
    // right edge of 300 with a right border of 8 gives a body that ends at 308.
    const gui_frameborders b = w.getframeborders();
    return uti_rect(r.left, r.top, r.right + b.right, r.bottom + b.bottom);
}

void drawsprite(spr_sprite* s, int x, int y, int frame = 0) {
    // A missing or empty sprite draws nothing, so callers can pass on what an image lookup
    // returned without testing it.
    if (!s || s->getframecount() == 0) return;
    s->setrect(uti_rect(x, y, x + s->getwidth(), y + s->getheight()));
    s->setcurframe(frame);
    s->setdrawmode(DRAWMODE_UPPERLEFT);
    s->draw(0);
}

// A window of the preview at its place: a fancy window of the skin's style.
struct Placed {
    gui_fancywindow window;
    uti_rect rect;
    // The rectangle is handed over at each paint, so setting rect beforehand is enough to move the
    // window. body() works from rect as well, not from the window.
    void paint() {
        window.setrect(rect);
        window.wm_paint(0, 0);
    }
    uti_rect body() { return bodyof(window, rect); }
};

// The grid window: the painter, in a frame of the skin's "Main Window" style.
class GridWindow : public game_gridpainter {
public:
    GridWindow(game_grid& grid, vga_manager* vga, spr_manager* spr) : game_gridpainter(grid, vga, spr) {}
    // The style goes to the frame in placed, not to the painter. The painter is later given the
    // frame's body as its own rectangle, so the two are drawn separately, frame first.
    int loadstyle(fio_file* pack) override { return placed.window.loadstyle(pack); }
    Placed placed;
};

// The shop: its frame, and the powerups on offer in cells of the size the skin gives.
class ShopWindow : public game_powerupshop {
public:
    int loadstyle(fio_file* pack) override { return placed.window.loadstyle(pack); }
    // The icon list's scroll bar takes its pictures from the skin's node.
    void setskin(const game_shopskin& s) override {
        // Kept for paint, which takes the images and the cell size from it.
        skin = s;
        if (!s.scrollbars || !s.cache) return;
        bar = std::make_unique<gui_fancyscrollbar_vert>();
        bar->init();
        // A bar whose pictures fail to load is dropped, and paint then gives the cells the full
        // width.
        if (bar->loadresource(s.scrollbars, s.archive, *s.cache) != 0) bar.reset();
    }
    // Paints the frame, then the scroll bar, then as many powerup cells as fit. The frame appears
    // even when the skin gives no images; a cell width of 0 stops here, before it would be divided
    // by.
    void paint(spr_font* font) {
        placed.paint();
        if (!skin.images || skin.cellwidth <= 0) return;
        uti_rect b = placed.body();
        if (bar) {
            // The bar must size itself before its width can be read, and is then pinned 4 pixels
            // inside the body. With b.right at 200 and a bar 16 wide it spans 180 to 196, and the
            // cells may reach up to 180.
            bar->autosize();
            const int w = bar->getrect().right - bar->getrect().left;
            bar->setrect(uti_rect(b.right - w - 4, b.top + 4, b.right - 4, b.bottom - 4));
            // A sample state, so that the slider is seen away from its end.
            bar->getslider()->setrange(0, 10);
            bar->getslider()->setposition(2);
            bar->layout();
            bar->drawtree(0, 0, 1);
            b.right -= w + 4;
        }
        // The 8 is a margin of 4 on both sides. A body 108 wide with cells of 32 gives 100 / 32 =
        // 3 columns, so item 4 lands in column 1 of row 1. The floor of 1 keeps a narrow body from
        // causing a division by zero below.
        const int columns = std::max((b.right - b.left - 8) / skin.cellwidth, 1);
        int i = 0;
        for (int kind = game_ballkind_firstpowerup; kind <= game_ballkind_lastpowerup; ++kind, ++i) {
            const int x = b.left + 4 + (i % columns) * skin.cellwidth, y = b.top + 4 + (i / columns) * skin.cellheight;
            // y never shrinks as i grows, so once a cell does not fit, none after it would.
            if (y + skin.cellheight > b.bottom) break;
            drawsprite(skin.images->getimage(kind), x + 5, y + 5);
            if (font) {
                char price[16];
                // Made-up prices from $50 to $200 in steps of 25, starting over every seven items.
                std::snprintf(price, sizeof price, "$%d", 50 + 25 * (i % 7));
                // Subtracting the text's width aligns the price to the right, 3 pixels inside the
                // cell.
                font->print(x + skin.cellwidth - 3 - font->gettextwidth(price),
                            y + skin.cellheight - font->getlineheight(), price);
            }
        }
    }
    game_shopskin skin;
    // Null when the skin gives no scroll bar or its pictures did not load.
    std::unique_ptr<gui_fancyscrollbar_vert> bar;
    Placed placed;
};

// The next-piece window: its frame, and the player's next piece filling its body.
class NextPieceWindow : public game_nextpieceview {
public:
    int loadstyle(fio_file* pack) override { return placed.window.loadstyle(pack); }
    void setplayer(game_player* p) override { player = p; }
    // The frame is painted before savebackgrounds takes its copy from the back buffer, so the
    // saved background holds the frame's body and not what was there earlier. The piece needs its
    // rectangle and layout before either step.
    void paint(vga_manager* vga) {
        placed.paint();
        if (!player) return;
        game_piece& piece = player->nextpiece;
        piece.setrect(placed.body());
        piece.layout();
        piece.savebackgrounds(vga->getbackbuffer(), 0);
        piece.drawall(framems);
    }
    // Borrowed; while it is null only the frame is painted.
    game_player* player = nullptr;
    Placed placed;
};

// What draw keeps for one skin. The view and the shop are owned here; the team belongs to the team
// list, and the next-piece window to the player that it was moved into. The view refers to the
// grid, so a Side must be destroyed before its team.
struct Side {
    game_team* team;
    game_grid* grid;
    game_player* player;
    std::unique_ptr<GridWindow> view;
    std::unique_ptr<ShopWindow> shop;
    NextPieceWindow* next;
};

// A board in the middle of a game: settled rows of colours with a few powerups, the wildcard,
// a black ball, and a piece falling.
const Extra extras[] = {{1, 1, game_ballkind_bomb},
                        {4, 2, game_ballkind_laser},
                        {6, 1, game_ballkind_wildcard},
                        {8, 3, game_ballkind_black}};

// Opens a window pack of the team's skin into a window: 0, or -1.
int loadpack(game_team& team, const char* window, gui_fancywindow& into) {
    // Declared before pack, so it is still there when pack is destroyed.
    fio_file skin(team.getskinfile());
    fio_file pack;
    try {
        // A failed open throws a uti_string, which becomes -1 here. For "Score Window" the path is
        // "Window Resources\Score Window\WindowPack".
        safereferenceopen(pack, (std::string("Window Resources\\") + window + "\\WindowPack").c_str(),
                          team.getskintree(), &skin, team.getcache());
    } catch (const uti_string&) {
        return -1;
    }
    return into.loadstyle(&pack);
}

uti_rect placeat(game_team& team, const std::string& layout, const std::string& node) {
    // Gives the zero rectangle when the path is not found, is not a node or holds no rectangle;
    // isnode has to pass before the cast.
    fio_resitem* item = team.getskintree()->findpath(("Window Positions\\" + layout + "\\" + node).c_str());
    uti_rect r;
    if (!item || !item->isnode() || static_cast<fio_resnode*>(item)->getrect(r) < 0) return uti_rect(0, 0, 0, 0);
    // Layouts are stored in ten-thousandths of the screen, whatever its size: a left of 2500
    // becomes 2500 * 800 / 10000 = 200, and a top of 5000 becomes 300.
    return uti_rect(r.left * kw / 10000, r.top * kh / 10000, r.right * kw / 10000, r.bottom * kh / 10000);
}

void paintscores(Placed& w, spr_font* font, const std::vector<Side>& sides) {
    w.paint();
    if (!font) return;
    const uti_rect b = w.body();
    const int line = font->getlineheight() + 2;
    font->print(b.left + 6, b.top + 4, "Rank", -1, 1);
    font->print(b.left + 46, b.top + 4, "Player", -1, 1);
    font->print(b.right - 75, b.top + 4, "Score", -1, 1);
    // Pointers are sorted rather than the sides, which keep their order because draw pairs them
    // with layout positions by index. With three teams the scores are 1000, 1350 and 1700, so Team
    // 3 is ranked first.
    std::vector<const Side*> order;
    for (const Side& s : sides) order.push_back(&s);
    std::sort(order.begin(), order.end(),
              [](const Side* a, const Side* c) { return a->player->result.score > c->player->result.score; });
    for (size_t i = 0; i < order.size(); ++i) {
        // i + 1 leaves the first line to the headings. The loop ends at the first row that would
        // run past the body.
        const int y = b.top + 6 + line * int(i + 1);
        if (y + line > b.bottom) break;
        char text[96];
        std::snprintf(text, sizeof text, "%zu", i + 1);
        font->print(b.left + 6, y, text);
        // snprintf cuts a long pair of names to fit the buffer.
        std::snprintf(text, sizeof text, "%s (%s)", order[i]->player->name.c_str(), order[i]->team->name.c_str());
        // The limit ends the names 5 pixels before the score column, which starts at b.right - 75.
        font->print(b.left + 46, y, text, b.right - 80);
        std::snprintf(text, sizeof text, "$%d", order[i]->player->result.score);
        font->print(b.right - 75, y, text);
    }
}

void paintstats(Placed& w, spr_font* font, game_ball_images* images) {
    w.paint();
    if (!images) return;
    const uti_rect b = w.body();
    const uti_point cell = images->maxsize();
    // A cell is as large as the largest image plus spacing, with a line below it for the count
    // when there is a font.
    const int cw = cell.x + 5, ch = cell.y + 10 + (font ? font->getlineheight() : 0);
    const int columns = std::max((b.right - b.left - 4) / cw, 1);
    const int kinds[] = {3, 1, 5, 2, 7, 4, 6, game_ballkind_bomb, game_ballkind_laser, game_ballkind_pwrwildcard};
    int i = 0;
    for (int kind : kinds) {
        const int x = b.left + 4 + (i % columns) * cw, y = b.top + 4 + (i / columns) * ch;
        if (y + ch > b.bottom) break;
        // Kinds below the first powerup are plain colours, whose picture is the normal one of
        // their triple; the others have a single image.
        spr_sprite* s = kind < game_ballkind_firstpowerup ? images->gettriple(kind)->normal : images->getimage(kind);
        drawsprite(s, x, y + 2);
        if (font) {
            char count[8];
            // Made-up counts: the ten kinds run from 40 down to 40 - 4 * 9 = 4, so none falls
            // below zero.
            std::snprintf(count, sizeof count, "%d", 40 - 4 * i);
            font->print(x + (cell.x - font->gettextwidth(count)) / 2, y + cell.y + 4, count);
        }
        ++i;
    }
}

// Builds all teams with their windows, applies the skins, and only then paints, back to front.
// sides is declared after list so that the early returns also destroy the grid views before the
// teams that own the grids.
int draw(vga_manager& vga, spr_manager& sprites, const std::string& layout, const std::vector<std::string>& skins) {
    spr_font* font = sprites.getdefaultfont();
    game_teamlist list;
    std::vector<Side> sides;
    for (size_t i = 0; i < skins.size(); ++i) {
        Side s;
        s.team = list.addteam();
        s.team->name = ("Team " + std::to_string(i + 1)).c_str();
        if (s.team->loadskin(skins[i].c_str()) != 0) {
            say("%s does not load", skins[i].c_str());
            return 1;
        }
        s.grid = s.team->addgrid();
        s.view = std::make_unique<GridWindow>(*s.grid, &vga, &sprites);
        s.shop = std::make_unique<ShopWindow>();
        s.grid->setshop(s.shop.get());
        s.player = static_cast<game_player*>(s.grid->addplayer(std::make_unique<game_player>()));
        s.player->attach(s.grid);
        s.player->name = ("Player " + std::to_string(i + 1)).c_str();
        auto next = std::make_unique<NextPieceWindow>();
        // The plain pointer is taken before the move, since the player owns the window from the
        // next line on.
        s.next = next.get();
        s.player->setnextpiecewindow(std::move(next));
        sides.push_back(std::move(s));
    }
    // A separate pass, so every grid has its shop and next-piece window attached and ready to
    // receive the skin.
    for (Side& s : sides)
        if (s.team->applyskintogrids() != 0) {
            say("%s does not apply", s.team->getskinfile().c_str());
            return 1;
        }
    // front() needs at least one skin; the table in main.cpp ensures it by asking for three words.
    game_team& first = *sides.front().team;
    Placed desktop, scores, stats;
    loadpack(first, "BG Window", desktop.window);
    loadpack(first, "Score Window", scores.window);
    loadpack(first, "Stat Window", stats.window);
    // The desktop covers the whole screen, so it has to be painted before any other window.
    desktop.rect = uti_rect(0, 0, kw, kh);
    desktop.paint();
    for (size_t i = 0; i < sides.size(); ++i) {
        Side& s = sides[i];
        const std::string n = std::to_string(i + 1);
        // The index is the seed, so teams get different boards and each board is the same on every
        // run.
        midgame(*s.grid, *s.player, int(i), 3, extras);
        s.player->result.score = 1000 + 350 * int(i);
        // The grid window keeps to its grid's size, centred where it is placed.
        uti_rect r = placeat(first, layout, "Grid " + n);
        const int pw = s.grid->pixelwidth(), ph = s.grid->pixelheight();
        // A place 300 wide for a grid of 200 moves left by 50 and sets right to left + 200. A
        // place smaller than the grid is left as it is.
        if (r.right - r.left > pw) r.left += (r.right - r.left - pw) / 2, r.right = r.left + pw;
        if (r.bottom - r.top > ph) r.top += (r.bottom - r.top - ph) / 2, r.bottom = r.top + ph;
        s.view->placed.rect = r;
        s.view->placed.paint();
        s.shop->placed.rect = placeat(first, layout, "Powerup " + n);
        s.shop->paint(font);
        s.next->placed.rect = placeat(first, layout, "Next Piece " + n);
        s.next->paint(&vga);
        // The painter works inside the frame just painted. It captures that as its background
        // before drawing the board, so the order of these four calls matters.
        s.view->setrect(s.view->placed.body());
        s.view->capturebackground();
        s.view->repaint();
        s.view->draw();
    }
    // Painted after the loop because the loop sets the scores that are sorted here.
    scores.rect = placeat(first, layout, "Scores");
    paintscores(scores, font, sides);
    stats.rect = placeat(first, layout, "Stats");
    paintstats(stats, font, first.getballimages());
    vga.flip();
    sides.clear(); // the grids' windows go before the grids
    list.clear();
    return 0;
}

} // namespace

int skins(Stage& stage, const Args& args) {
    // The game's classes find the display and the sprites through this shared engine object, so
    // both are set before any team is made.
    game_getengine().vga = &stage.vga();
    game_getengine().spr = &stage.sprites();
    const int rc = draw(stage.vga(), stage.sprites(), args[1], Args(args.begin() + 2, args.end()));
    // Cleared whether or not the drawing worked, so the shared object keeps no pointers into the
    // stage. The frame has been flipped by now, and write does not need the engine.
    game_getengine() = game_engine();
    return rc != 0 ? rc : stage.write(args[0]);
}

} // namespace pictures
