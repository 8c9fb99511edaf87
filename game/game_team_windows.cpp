// game_team: the windows the first team builds once per game from its skin, the score and
// statistics windows and the game desktop.
#include <algorithm>
#include <cstdlib>
#include "engine/fio/fio_file.h"
#include "engine/fio/fio_reskey.h"
#include "engine/spr/spr_sprite.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "game/game_desktop.h"
#include "game/game_engine.h"
#include "game/game_scorewindow.h"
#include "game/game_statwindow.h"
#include "game/game_gridpowerup.h"
#include "game/game_team.h"
#include "game/game_teamlist.h"
#include "gui/gui_manager.h"
#include "gui/gui_module.h"

namespace {

// Gives null for a null tree, a missing path or an item that is not a node. The isnode test has to
// come first, because the static_cast itself checks nothing.
fio_resnode* windowsnodeat(fio_resnode* tree, const char* path) {
    fio_resitem* item = tree ? tree->findpath(path) : nullptr;
    return item && item->isnode() ? static_cast<fio_resnode*>(item) : nullptr;
}

// A key's decimal value; the fallback when the skin has none.
long numberat(fio_resnode* tree, const char* path, long fallback) {
    fio_resitem* item = tree ? tree->findpath(path) : nullptr;
    if (!item || item->isnode()) return fallback;
    // strtol gives 0 for text that does not begin with a number, so the fallback covers a missing
    // key (or a node in its place) and not a malformed one.
    return std::strtol(static_cast<fio_reskey*>(item)->getvalue().c_str(), nullptr, 10);
}

} // namespace

// Builds the three windows as local unique_ptrs, so a failure while they load frees them, and
// hands them over only once all are loaded. Returns 0, or -1 after the failure was logged and,
// with a list, reported.
int game_team::CreateSystemWindows() {
    uti_string failure;
    try {
        vga_manager* vga = game_getengine().vga;
        gui_manager* gui = game_getengine().gui ? game_getengine().gui : gui_manager::get();
        if (!vga || !gui) throw uti_string("no display or window system.");
        // This one open skin file is passed to every loader below, so it has to stay in scope up
        // to the scrollbars, the last of them.
        fio_file skin(skinfile_);
        fio_file bgpack, scorepack, statpack;
        safereferenceopen(bgpack, "Window Resources\\BG Window\\WindowPack", tree_.get(), &skin, *cache_);
        safereferenceopen(scorepack, "Window Resources\\Score Window\\WindowPack", tree_.get(), &skin, *cache_);
        safereferenceopen(statpack, "Window Resources\\Stat Window\\WindowPack", tree_.get(), &skin, *cache_);

        auto score = std::make_unique<game_scorewindow>();
        score->init();
        score->loadstyle(&scorepack);
        // A negative result becomes an exception here, so that it takes the same way out as the
        // failures thrown by the other steps.
        if (score->loadskin(&skin, tree_.get(), *cache_) < 0) throw uti_string("the score window's skin.");

        auto stat = std::make_unique<game_statwindow>();
        stat->clear();
        stat->init();
        stat->loadstyle(&statpack);
        // The icons' outline in the colours of the window's style.
        stat->geticonlist().getactivecolors() = stat->getactivecolors();
        stat->geticonlist().getinactivecolors() = stat->getinactivecolors();

        auto desktop = std::make_unique<game_desktop>(list_);
        desktop->init();
        desktop->loadstyle(&bgpack);
        const uti_rect& screen = vga->getscreenrect();
        // The desktop starts at 0,0 whatever the screen's own origin: a screen from 100 to 900
        // across gives a desktop from 0 to 800.
        desktop->setrect(uti_rect(0, 0, screen.right - screen.left, screen.bottom - screen.top));
        desktop->layout();

        if (fio_resnode* bars = windowsnodeat(tree_.get(), "Misc. Resources\\Vert Scrollbars"))
            stat->geticonlist().getscrollbar().loadresource(bars, &skin, *cache_);

        if (spr_sprite* background = desktop->getimages().sprite(GUI_PIECE_BODY);
            background && background->getframecount() > 0) {
            // The background takes its size from the desktop, so this must follow the setrect
            // above.
            background->resize(desktop->getwidth(), desktop->getheight());
            const long colour = numberat(tree_.get(), "Window Resources\\Window Tint Color", 0);
            // Keeps a skin's value within 0 to 100: 150 becomes 100, and a missing key gives 0.
            const long percent =
                std::clamp(numberat(tree_.get(), "Window Resources\\Window Tint Percent", 0), 0L, 100L);
            gui_settintsprite(background, uint32_t(colour), float(percent));
        }

        // The move on the next line empties the unique_ptr, so the plain pointer is taken first
        // for the calls that follow.
        game_desktop* installed = desktop.get();
        gui->setdesktop(std::move(desktop));
        installed->addchild(score.get());
        installed->addchild(stat.get());
        score->setdirty(gui_repaintframes);
        stat->setdirty(gui_repaintframes);

        // From here the windows and the list are tied together by plain pointers. They stay valid
        // when the unique_ptrs move into the members below, since a move changes the owner and not
        // the window's address.
        score->setteamlist(list_);
        score->setstatwindow(stat.get());
        stat->setteamlist(list_);
        if (list_) list_->setsystemwindows(score.get(), stat.get(), installed, score.get());
        scorewindow = std::move(score);
        statwindow = std::move(stat);
        gamedesktop = installed;

        // The tint picture is optional. It takes the screen's rectangle as it is, not the one
        // shifted to 0,0 that the desktop has.
        if (spr_sprite* tint = gui->getmodule().gettint(); tint && tint->getframecount() > 0) {
            tint->setrect(screen);
            tint->setdrawmode(DRAWMODE_STRETCH);
            tint->draw(0);
        }
        return 0;
    } catch (const uti_string& what) {
        failure.format("\nCreateSystemWindows: caught string exception: %s", what.c_str());
    } catch (...) {
        failure = "\nCreateSystemWindows: caught unhandled exception!";
    }
    // Both handlers come through here. The text goes in as an argument, not as the format, so a
    // percent sign in it is printed as it stands.
    uti_log(3, "%s", failure.c_str());
    // A team outside a list has no hooks to tell, so its failure only reaches the log and the
    // return value.
    if (list_) {
        list_->gethooks().reportskinfailure(failure);
        list_->gethooks().gototitle();
    }
    return -1;
}
