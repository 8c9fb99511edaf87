// Reading a skin back as the game does.
#include <cstdio>
#include <memory>
#include <string>

#include "engine/fio/fio_file.h"
#include "engine/fio/fio_reskey.h"
#include "engine/fio/fio_resnode.h"
#include "engine/fio/fio_skincache.h"
#include "engine/snd/snd_wavefile.h"
#include "engine/spr/spr_font.h"
#include "engine/spr/spr_manager.h"
#include "engine/spr/spr_sprite.h"
#include "engine/uti/uti_log.h"
#include "frontend/game_playerprofile.h"
#include "game/game_adventureplaces.h"
#include "game/game_ball_images.h"
#include "game/game_ballkind.h"
#include "game/game_engine.h"
#include "game/game_grid.h"
#include "game/game_gridskin.h"
#include "game/game_player.h"
#include "game/game_powerup.h"
#include "game/game_powerupfactory.h"
#include "game/game_powerupwindow.h"
#include "game/game_scorewindow.h"
#include "game/game_team.h"
#include "gui/gui_fancyscrollbar_horz.h"
#include "gui/gui_fancyscrollbar_vert.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_fancywindow.h"
#include "gui/gui_module.h"
#include "gui/gui_window_textbox.h"
#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/skins/skin_inventory.h"
#include "tools/mkdata/skins/skin_layout.h"
#include "tools/mkdata/skins/skins.h"
#include "tools/mkdata/theme/colorsets.h"
#include "tools/mkdata/theme/palette.h"

namespace {

// What the checks hear of the engine's log while a team applies the skin.
std::string& heard() {
    // The log hook is a plain function with no object to write to, so the lines go through this
    // shared string. apply empties it before it listens.
    static std::string s;
    return s;
}
void listen(const char* line) { heard() += line; }

// Rows a network game keeps free at the top for its chat lines, at least as many as four lines
// of the default font take.
constexpr int chatband = 64;
// The tables for teams place this many next pieces whatever their number of grids.
constexpr int maxlayoutplayers = 4;

// Reads one skin and gathers every problem it finds instead of stopping at the first. The checks
// share the open archive, its tree and the cache; sprites_ is set just while run is at work, so
// the checks that need a font or a window must be called from there.
class Checker {
public:
    Checker(const std::string& path, const std::string& fontpath, vga_manager* display)
        : path_(path), fontpath_(fontpath), display_(display) {}

    // An empty list means that all checks passed. When the archive or its tree cannot be read,
    // that one problem is returned alone, as nothing else could be checked.
    std::vector<std::string> run() {
        if (archive_.open(path_.c_str()) < 0) return {"does not open"};
        fio_file tree("skinedit.tmp", &archive_);
        if (!tree.isopen() || root_.load(tree, false) < 0) return {"has no resource tree the engine reads"};
        // Both live until run returns, so the windows and fonts the checks use have their sprite
        // manager and module for as long as they need them.
        spr_manager sprites(display_, nullptr, fontpath_.c_str(), 0);
        gui_module module(&sprites, nullptr, nullptr);
        sprites_ = &sprites;
        for (const SkinEntry& e : skin_inventory()) check(e);
        // Has to follow the inventory: its last part goes through the tables that the layout
        // entries have put into tables_.
        apply();
        // The manager is a local of this function, so the pointer must not outlast it.
        sprites_ = nullptr;
        return problems_;
    }

private:
    template <class... A>
    void fail(const char* fmt, A... args) {
        // A message without arguments is taken as it stands, so a percent sign in it is harmless.
        // With arguments the text is cut at 511 characters, and the arguments pass through
        // snprintf, so strings have to be given as c_str().
        if constexpr (sizeof...(A) == 0) {
            problems_.push_back(fmt);
        } else {
            char text[512];
            std::snprintf(text, sizeof text, fmt, args...);
            problems_.push_back(text);
        }
    }

    // Opens the file a key names, as the game does; false (reported) when it cannot.
    bool open(const std::string& path, fio_file& out) {
        try {
            // A reference that cannot be followed is thrown as text with the reason; that becomes
            // a problem of this path, and the remaining checks go on.
            safereferenceopen(out, path.c_str(), &root_, &archive_, cache_);
        } catch (const uti_string& why) {
            fail("%s: %s", path.c_str(), why.c_str());
            return false;
        }
        // The other way to fail: no exception, but no open file either.
        if (!out.isopen()) fail("%s names no entry of the skin", path.c_str());
        return out.isopen();
    }

    // The key at a path, or null after reporting it. A node standing where the key should be
    // counts as missing, which also makes the cast below right.
    fio_reskey* key(const std::string& path) {
        fio_resitem* item = root_.findpath(path.c_str());
        if (!item || item->isnode()) {
            fail("%s is missing", path.c_str());
            return nullptr;
        }
        return static_cast<fio_reskey*>(item);
    }

    void check(const SkinEntry& e) {
        switch (e.item) {
        case SkinItem::text:
            // A null key skips the test, as key has already reported it; one fault gives one
            // message.
            if (fio_reskey* k = key(e.path); k && (k->gettype() != FIO_KEY_TEXT || !k->getvalue().getlength()))
                fail("%s is no text", e.path.c_str());
            break;
        case SkinItem::integer:
            if (fio_reskey* k = key(e.path); k && !fio_reskey::isinttype(k->gettype()))
                fail("%s is no integer", e.path.c_str());
            break;
        case SkinItem::sprite: sprite(e.path); break;
        case SkinItem::sound: sound(e.path); break;
        case SkinItem::pack: pack(e.path); break;
        case SkinItem::scrollbar: scrollbar(e.path); break;
        case SkinItem::layout: layout(e.path); break;
        }
    }

    void sprite(const std::string& path) {
        fio_file f;
        if (!open(path, f)) return;
        spr_sprite s;
        // The display is set before loading, because the sprite is loaded for it.
        s.setvga(display_);
        // A sprite that loads but has no frames would draw nothing, so it counts as a failure too.
        if (s.loadfromresource(f, 0) < 0 || s.getframecount() == 0) fail("%s does not load as a sprite", path.c_str());
    }

    void sound(const std::string& path) {
        fio_file f;
        if (!open(path, f)) return;
        std::vector<unsigned char> bytes;
        snd_wavefile wave;
        // The tests run from left to right, so parse sees bytes just when some were read. A
        // well-formed file without any samples fails as well.
        if (f.readall(bytes) <= 0 || wave.parse(bytes.data(), bytes.size()) < 0 || wave.datasize() == 0)
            fail("%s does not read as a WAVE file", path.c_str());
    }

    void pack(const std::string& path) {
        fio_file f;
        if (!open(path, f)) return;
        gui_fancywindow w;
        if (w.loadstyle(&f) != 0) {
            fail("%s does not load as a window style", path.c_str());
            return;
        }
        // The kind of window is told from the path: "Window Resources\BG Window\WindowPack" must
        // have no frame, the other packs 6 pixels on each side. The layouts reckon with this
        // width, so a thicker frame would run into the neighbouring window.
        const bool desktop = path.find("BG Window") != std::string::npos;
        const int border = desktop ? 0 : skin_frame_border;
        const gui_frameborders b = w.getframeborders();
        if (b.left != border || b.top != border || b.right != border || b.bottom != border)
            fail("%s draws a frame of %d, %d, %d, %d pixels, the layouts allow %d", path.c_str(), b.left, b.top,
                 b.right, b.bottom, border);
        if (!w.getimages().sprite(GUI_PIECE_BODY)) fail("%s has no body", path.c_str());
    }

    void scrollbar(const std::string& path) {
        // Two buttons with four images each and four slider parts make twelve pictures. key is
        // asked first so that a missing one is reported once, and not again by sprite.
        for (const char* button : {"Top/Left Button", "Bot/Right Button"})
            for (const char* image : {"Normal Image", "Depressed Image", "Inactive Image", "MouseOver Image"})
                if (key(path + "\\" + button + "\\" + image)) sprite(path + "\\" + button + "\\" + image);
        for (const char* part : {"Body", "Top or Left", "Bottom or Right", "Marker"})
            if (key(path + "\\Slider\\" + part)) sprite(path + "\\Slider\\" + part);
        // And as the game's windows take it.
        fio_resitem* node = root_.findpath(path.c_str());
        // Nothing to report here: without the node, the twelve lookups above have all failed and
        // said so.
        if (!node || !node->isnode()) return;
        std::unique_ptr<gui_fancyscrollbar> bar;
        // The direction comes from the path as well; a path without "Vert" is loaded as a
        // horizontal bar.
        if (path.find("Vert") != std::string::npos)
            bar = std::make_unique<gui_fancyscrollbar_vert>();
        else
            bar = std::make_unique<gui_fancyscrollbar_horz>();
        bar->init();
        if (const int rc = bar->loadresource(static_cast<fio_resnode*>(node), &archive_, cache_); rc != 0)
            fail("%s does not load as a scroll bar (%d)", path.c_str(), rc);
    }

    // The windows the table must place, read back from the tree, then placed on the screen.
    void layout(const std::string& path) {
        fio_resitem* item = root_.findpath(path.c_str());
        if (!item || !item->isnode()) {
            fail("%s is missing", path.c_str());
            return;
        }
        const auto* node = static_cast<fio_resnode*>(item);
        const bool adventure = path.find("Adventure") != std::string::npos;
        // The digit after the first bar is the number of grids: "Window Positions\3-team" gives 3.
        // With "Scores", "Stats", a grid and a shop for each of the three and four next pieces,
        // that table needs twelve windows; an adventure needs five.
        const int grids = adventure ? 1 : path[path.find('\\') + 1] - '0';
        std::vector<std::string> needed = {"Scores", "Stats"};
        for (int n = 1; n <= grids; ++n) {
            needed.push_back("Grid " + std::to_string(n));
            needed.push_back("Powerup " + std::to_string(n));
        }
        for (int n = 1; n <= (adventure ? 1 : maxlayoutplayers); ++n)
            needed.push_back("Next Piece " + std::to_string(n));
        // The table is named by its whole path, so the messages show where to look and options can
        // find "Adventure" in it.
        SkinLayout table{path, {}};
        for (const std::string& name : needed) {
            fio_resitem* child = node->findchild(name.c_str());
            uti_rect r;
            if (!child || !child->isnode() || static_cast<fio_resnode*>(child)->getrect(r) < 0) {
                fail("%s\\%s has no rectangle", path.c_str(), name.c_str());
                // The window is left out and the others are still checked against each other.
                continue;
            }
            table.windows.push_back({name, r.left, r.top, r.right, r.bottom});
        }
        // Checked once on the full 600 rows and once on the 536 below the chat band. Grid 1 of
        // "1-team" has its top at 950, which is row 57 without the band and 950 * 536 / 10000 + 64
        // = 114.9 with it.
        for (int band : {0, chatband})
            for (const std::string& p : skin_layout_problems(table, theme::screen_width, theme::screen_height, band))
                problems_.push_back(p);
        scores(table);
        // Kept for options, which runs after the whole inventory.
        tables_.push_back(table);
    }

    // The score window as a game places it by the table (an adventure level has a place of its
    // own, as wide): every heading whole in its column, and the font's ink readable on the
    // selected row.
    void scores(const SkinLayout& table) {
        const SkinWindowPlace* place = nullptr;
        for (const SkinWindowPlace& w : table.windows)
            if (w.node == "Scores") place = &w;
        // layout has already reported a missing "Scores", so there is nothing to add.
        if (!place) return;
        spr_font* font = sprites_->isdefaultfontloaded() ? sprites_->getdefaultfont() : nullptr;
        if (!font) {
            fail("%s: no font to measure the score window's headings with", table.name.c_str());
            return;
        }
        fio_file pack;
        // A thrown reason is dropped here because the file then stays closed, and the test below
        // reports that.
        try {
            safereferenceopen(pack, "Window Resources\\Score Window\\WindowPack", &root_, &archive_, cache_);
        } catch (const uti_string&) {
        }
        game_scorewindow w;
        w.init();
        // The order matters: the style is loaded from the pack first, then the skin's own parts,
        // and a failure stops the chain.
        if (!pack.isopen() || w.loadstyle(&pack) != 0 || w.loadskin(&archive_, &root_, cache_) < 0) {
            fail("%s: the score window does not load", table.name.c_str());
            return;
        }
        // Scaled to the screen as the game scales a place.
        const auto x = [](int v) { return int(v * theme::screen_width * 0.0001); };
        // Cut to a whole pixel, not rounded: the scores of "1-team" end at 6333, which is 379.98
        // and becomes row 379. Rounding here would measure a window up to a pixel larger than the
        // game's.
        const auto y = [](int v) { return int(v * theme::screen_height * 0.0001); };
        w.setrect(uti_rect(x(place->x1), y(place->y1), x(place->x2), y(place->y2)));
        // Comes after setrect, as the column widths measured below belong to this size.
        w.layout();
        gui_fancylistbox& list = w.getlist();
        for (int i = 0; i < list.getcolumncount(); ++i) {
            const gui_listbox_column& c = *list.getcolumn(i);
            // A heading exactly as wide as its column still fits.
            if (const int need = c.getheadingwidth(font); need > c.getwidth())
                fail("%s: the score window's heading \"%s\" needs %d pixels, its column is %d", table.name.c_str(),
                     c.getname().c_str(), need, c.getwidth());
        }
        // The player column as wide as the window asks (as the table places it, beside the
        // rank, the score and the scroll bar); a player of the default name is shown whole in it
        // (a longer name is cut short with "...").
        const int asked = w.getwidth() < game_scorewindow::narrow ? game_scorewindow::narrowplayerwidth
                                                                  : w.getwidth() - game_scorewindow::playermargin;
        if (const gui_listbox_column* player = list.getcolumn(1); player && player->getwidth() < asked)
            fail("%s: the score window's player column has %d pixels, its window asks for %d", table.name.c_str(),
                 player->getwidth(), asked);
        // A profile made without arguments carries the default name.
        const uti_string name = game_playerprofile().name;
        if (const gui_listbox_column* player = list.getcolumn(1)) {
            // The cell keeps some of the column's width clear of text, so the name needs that much
            // more than its own width.
            const int need = font->gettextwidth(name.c_str()) + game_scorewindow::cellinset;
            if (need > player->getwidth())
                fail("%s: the score window cuts the name \"%s\", which needs %d pixels, its column is %d",
                     table.name.c_str(), name.c_str(), need, player->getwidth());
        }
        // Compares the ink of the font with the body colour of the list's active row, as the
        // selection is filled with it.
        const double ratio =
            theme::contrast(theme::font_ink, theme::rgb_of(list.getactivecolors().get(GUI_COLOR_BODY)));
        if (ratio < theme::text_contrast)
            fail("%s: text on the score window's selected row reads at %.1f:1, below %.1f:1", table.name.c_str(), ratio,
                 theme::text_contrast);
    }

    // The options page of the powerup window where each table puts the window (an adventure
    // level at its fixed place), in and out of a network game, for every powerup it can prepare:
    // every caption and value whole, inside the window and clear of the others (a value with the
    // box of the current row around it), the picture's frame apart from them all.
    void options(game_grid& grid) {
        // Taken from the sprite manager of run, so this works just while that is alive.
        spr_font* font = sprites_->isdefaultfontloaded() ? sprites_->getdefaultfont() : nullptr;
        if (!font) return; // told by the score window's check
        for (const SkinLayout& table : tables_) {
            const bool adventure = table.name.find("Adventure") != std::string::npos;
            const SkinWindowPlace* place = nullptr;
            for (const SkinWindowPlace& w : table.windows)
                if (w.node == "Powerup 1") place = &w;
            if (!place) continue;
            for (int band : {0, chatband}) {
                if (adventure && band) continue; // an adventure is never a network game
                fio_file pack;
                try {
                    safereferenceopen(pack, "Window Resources\\Powerup Window\\WindowPack", &root_, &archive_, cache_);
                } catch (const uti_string&) {
                }
                // A new window for each table and band, so that no page, row or value is carried
                // over from the last one.
                game_powerupwindow w(&grid);
                w.init();
                if (!pack.isopen() || w.loadstyle(&pack) != 0) {
                    fail("%s: the powerup window does not load", table.name.c_str());
                    return;
                }
                // Set before any page is shown, so the labels are laid out and measured with the
                // same font.
                w.setfont(font);
                // With the chat band the places are scaled to 536 rows and then moved down by 64.
                // The shop of "1-team" has its top at 233: 233 * 536 / 10000 is 12.5, cut to 12,
                // which puts it on row 76.
                const int width = theme::screen_width, height = theme::screen_height - band;
                // The fixed place is given as fractions of the screen with the frame included, so
                // the frame is taken off: once at the left and top, twice at the right and bottom,
                // as the style draws it there.
                if (adventure) {
                    const gui_frameborders b = w.getframeborders();
                    const game_adventureplace& f = game_adventureshop;
                    w.setrect(uti_rect(int(f.left * width) + b.left, int(f.top * height) + b.top,
                                       int(f.right * width) - 2 * b.right, int(f.bottom * height) - 2 * b.bottom));
                } else {
                    w.setrect(uti_rect(int(place->x1 * width * 0.0001), int(place->y1 * height * 0.0001) + band,
                                       int(place->x2 * width * 0.0001), int(place->y2 * height * 0.0001) + band));
                }
                std::string where = table.name + (band ? " in a network game" : "");
                iconpage(w, *font, where);
                for (int kind = game_ballkind_firstpowerup; kind <= game_ballkind_lastpowerup; ++kind) {
                    // Choosing a powerup without options does not lead to the options page, and
                    // such a powerup is passed over.
                    w.choose(kind);
                    if (w.getpage() != game_powerupshop::page_options) continue;
                    // The values at their widest: the first row boxed, the piece embedded, the
                    // longest delay, the last column.
                    const size_t before = problems_.size();
                    // Looked at three times: as the page opens, with the second row changed, and
                    // with the third and fourth rows at their far ends. A text can fit in one
                    // state and collide in another.
                    optionspage(w, *font, where);
                    w.rowdown();
                    w.increase();
                    w.increase();
                    optionspage(w, *font, where);
                    // Undoes the two steps above, so the later rows are tested with the second row
                    // as it was.
                    w.decrease();
                    w.decrease();
                    w.rowdown();
                    // This many steps cover the whole range of the delay, from nothing to
                    // maxtimer.
                    for (int i = 0; i < game_powerupwindow::maxtimer / game_powerupwindow::timerstep; ++i) w.increase();
                    w.rowdown();
                    for (int i = 0; i < grid.getcolumns(); ++i) w.increase();
                    optionspage(w, *font, where);
                    for (int i = 0; i < 2; ++i) w.rowdown(); // back on the first row
                    // The same window serves the next powerup, so it goes back to the page that
                    // choose starts from.
                    w.setpage(game_powerupshop::page_icons);
                    // Leaves the loop over powerups alone; the other band and the other tables are
                    // still checked.
                    if (problems_.size() > before) break; // one powerup tells what is wrong
                }
            }
        }
    }

    // The offer's page with each powerup's description: whole on the lines its label holds,
    // inside the window and above the list.
    void iconpage(game_powerupwindow& w, spr_font& font, const std::string& where) {
        w.setpage(game_powerupshop::page_icons);
        // The frame round the list of icons gives the lower limit for the description, which must
        // end at or above its top edge.
        const uti_rect list = w.geticonframe().getrect();
        for (int kind = game_ballkind_firstpowerup; kind <= game_ballkind_slower; ++kind) {
            w.setdescription(kind);
            gui_window_labeltext& l = w.getcaption(game_powerupwindow::cap_description);
            // A label that is not on the window at the moment, or is hidden, is not drawn and so
            // cannot be cut.
            if (l.getparent() != &w || l.ishidden()) continue;
            const uti_rect r = l.getrect();
            const std::string text = l.gettext().c_str();
            // Starts with one line, and each line break opens another: "ab\ncd" gives two lines
            // and an empty text one empty line. The lines are measured one by one because the
            // widest decides.
            std::vector<std::string> lines(1);
            for (char ch : text)
                if (ch == '\n')
                    lines.emplace_back();
                else
                    lines.back().push_back(ch);
            const size_t before = problems_.size();
            for (const std::string& line : lines)
                if (const int need = font.gettextwidth(line.c_str()); need > r.right - r.left)
                    fail("%s: the powerup window cuts \"%s\", which needs %d pixels, to %d", where.c_str(),
                         line.c_str(), need, r.right - r.left);
            // Three lines of 14 pixels need 42, so a label 40 high fails and the message says 2 of
            // the 3 are shown. The line height is held to at least 1 in that division, so a font
            // without height cannot divide by zero.
            if (int(lines.size()) * font.getlineheight() > r.bottom - r.top)
                fail("%s: the powerup window shows %d of the %d lines of \"%s\"", where.c_str(),
                     (r.bottom - r.top) / std::max(font.getlineheight(), 1), int(lines.size()), text.c_str());
            if (r.left < 0 || r.top < 0 || r.right > w.getwidth() || r.bottom > list.top)
                fail("%s: the powerup window puts \"%s\" outside its %dx%d window or over its list", where.c_str(),
                     text.c_str(), w.getwidth(), w.getheight());
            // The texts share one label, so a fault in its place would come back for each powerup.
            if (problems_.size() > before) return; // one text tells what is wrong
        }
    }

    // Collects everything the page shows with the room it takes, then tests each part against the
    // window and its own width, and each pair for overlap. It changes nothing in the window, so
    // options can call it between key steps.
    void optionspage(game_powerupwindow& w, spr_font& font, const std::string& where) {
        struct shown {
            uti_rect text;  // where its text goes
            uti_rect drawn; // and what it covers: a value as the current row draws it, in a filled
                            // box that far round it, its edges included
            int room;       // the width its text has; -1 for the picture's frame
            std::string what;
        };
        std::vector<shown> parts;
        // The extra 1 is there because the box draws its right and bottom edges, while a
        // rectangle's right and bottom lie outside it. Were the margin 2, a value at columns 100
        // to 150 would cover 98 to 153.
        auto add = [&parts](gui_window_labeltext& l, bool value) {
            const uti_rect r = l.getrect(), b = r.inflate(value ? gui_window_labeltext::boxmargin : 0);
            parts.push_back(
                {r, value ? uti_rect(b.left, b.top, b.right + 1, b.bottom + 1) : r, l.getwidth(), l.gettext().c_str()});
        };
        // The window keeps all its labels and takes on those of the current page, so a label with
        // another parent, or none, is not part of what is seen.
        for (int i = 0; i < game_powerupwindow::captions; ++i)
            if (gui_window_labeltext& l = w.getcaption(i); l.getparent() == &w && !l.ishidden()) add(l, false);
        if (gui_window_labeltext& l = w.getcaptiontail(); l.getparent() == &w) add(l, false);
        for (int r = 0; r < game_powerupwindow::rows; ++r)
            if (gui_window_labeltext& l = w.getvalue(r); l.getparent() == &w && !l.ishidden()) add(l, true);
        // The picture has no text to measure, which room -1 says; its name just serves the
        // messages.
        if (gui_window_frame& f = w.geticonframe(); f.getparent() == &w)
            parts.push_back({f.getrect(), f.getrect(), -1, "the picture"});
        // Rectangles that merely touch do not meet, as the right and bottom edges are exclusive.
        // It is asked with one part's box against the other's plain text, both ways round, so the
        // boxes of two values may overlap each other.
        const auto meet = [](const uti_rect& a, const uti_rect& b) {
            return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
        };
        const char* powerup = w.getprepared() ? w.getprepared()->getname() : "";
        // The target's team name is shown whole or cut with a sign, never cut short silently.
        const game_grid* target = w.targetgrid();
        // Without a target or a team the expected name is empty, and the row has to show nothing.
        const std::string name = target && target->team ? target->team->getname().c_str() : "";
        const std::string shown = w.getvalue(game_powerupwindow::row_target).gettext().c_str();
        const std::string sign = spr_font::ellipsis;
        const bool cutwithsign = shown.size() > sign.size() && shown.ends_with(sign) &&
                                 name.starts_with(shown.substr(0, shown.size() - sign.size()));
        if (shown != name && !cutwithsign)
            fail("%s: the %s options page shows the team \"%s\" as \"%s\"", where.c_str(), powerup, name.c_str(),
                 shown.c_str());
        const int width = w.getwidth(), height = w.getheight();
        for (size_t i = 0; i < parts.size(); ++i) {
            const uti_rect& a = parts[i].drawn;
            const char* what = parts[i].what.c_str();
            // Tested with the box of a value included, so a text may lie inside the window and
            // still fail by its box.
            if (a.left < 0 || a.top < 0 || a.right > width || a.bottom > height)
                fail("%s: the %s options page puts \"%s\" outside its %dx%d window", where.c_str(), powerup, what,
                     width, height);
            if (parts[i].room >= 0)
                if (const int need = font.gettextwidth(what); need > parts[i].room)
                    fail("%s: the %s options page cuts \"%s\", which needs %d pixels, to %d", where.c_str(), powerup,
                         what, need, parts[i].room);
            // One value at a time is boxed: its box keeps clear of every other text.
            for (size_t j = i + 1; j < parts.size(); ++j)
                if (meet(parts[i].drawn, parts[j].text) || meet(parts[i].text, parts[j].drawn))
                    fail("%s: the %s options page puts \"%s\" over \"%s\"", where.c_str(), powerup, what,
                         parts[j].what.c_str());
        }
    }

    // A team applies the skin to a grid with a player, as a game starts.
    void apply() {
        // One engine for the whole program. It is copied before the change and put back at the
        // end, as its spr would otherwise point to a sprite manager that is gone.
        game_engine& engine = game_getengine();
        const game_engine saved = engine;
        engine.spr = sprites_;
        heard().clear();
        uti_setloghook(&listen);
        {
            // The block ends the team and its grid while the engine still points to the living
            // sprite manager, before the old state returns.
            game_team team;
            game_grid* grid = team.addgrid();
            // The longest team name a player can type, of the widest letter: the options page's
            // target shows it.
            team.name = std::string(gui_window_textbox::defaultlimit, 'W').c_str();
            if (team.loadskin(path_.c_str()) != 0 || !grid) {
                fail("a team cannot load it");
            } else {
                // Added before the skin is applied, so that the player is there to receive it, as
                // in a game.
                grid->addplayer(std::make_unique<game_player>());
                // The engine tells its reasons in the log, so the message carries what was heard
                // since the string was emptied.
                if (team.applyskintogrids() != 0)
                    fail("a team cannot apply it:%s", heard().c_str());
                else
                    applied(team, *grid);
            }
        }
        // Clears the hook and does not restore an earlier one, so a caller that listens to the log
        // has to set its own again.
        uti_setloghook(nullptr);
        engine = saved;
    }

    void applied(game_team& team, game_grid& grid) {
        const game_ball_images* images = team.getballimages();
        // The grid must use the very images of the team, not some of its own. Without them the
        // rest has nothing to look at, and the check ends here.
        if (!images || grid.images != images) {
            fail("a team applies it without ball images");
            return;
        }
        // Ten kinds, as many as the inventory has ball nodes. This looks at what the team holds
        // after loading, where sprite has looked at the files.
        for (int kind : {1, 2, 3, 4, 5, 6, 7, 97, 98, 99})
            if (images->gettriple(kind)->normal->getframecount() == 0) fail("ball %d shows nothing", kind);
        // The wildcard and blocker powerups show the wildcard and black balls.
        for (int kind = game_ballkind_firstpowerup; kind <= game_ballkind_slower; ++kind)
            if (kind != game_ballkind_pwrwildcard && kind != game_ballkind_pwrblocker &&
                images->getpowerup(kind)->getframecount() == 0)
                fail("powerup %d shows nothing", kind);
        // Compares the number loaded with the number the game uses, so one missing explosion is
        // enough to fail.
        if (team.getskin().explosions.size() != game_team::explosioncount) fail("not every explosion loads");
        for (int slot = 0; slot < game_skinsprite_count; ++slot)
            if (!team.getskinsprite(slot)) fail("skin picture %d does not load", slot);
        // Comes last because the powerup windows are built on this grid and need the skin applied
        // to it.
        options(grid);
    }

    std::string path_;
    std::string fontpath_;
    vga_manager* display_;
    // Null outside run.
    spr_manager* sprites_ = nullptr;
    fio_file archive_;
    fio_resnode root_;
    // One cache for all the references opened in this skin.
    fio_skincache cache_;
    // In the order of the inventory, each with just the windows whose rectangles could be read.
    std::vector<SkinLayout> tables_;
    std::vector<std::string> problems_;
};

} // namespace

std::vector<std::string> skin_problems(const std::string& path, const std::string& fontpath) {
    MkContext ctx;
    // The context stays alive until the checks are done, since the display is obtained through it.
    vga_manager* display = mk_display(ctx);
    if (!display) return {"no headless display to read it back"};
    return Checker(path, fontpath, display).run();
}
