/*
 * Shows one finished game in a dialog and stores what was edited or earned when it closes. setup
 * loads the window and picks its buttons and must run before setgame, which chooses the result,
 * works out its high-score place and fills the list. oncommand copies typed text into the selected
 * row; only store, reached through close, moves it from the rows into the result and on to the
 * player file. m_fromfile and m_unstored, settled in setgame, decide what can be edited and what
 * is kept. Texts given to tell wait until update finds the window in place.
 */
#include "frontend/closure_gamesummarywin.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "engine/fio/fio_file.h"
#include "engine/fsm/fsm_statemachine.h"
#include "engine/spr/spr_font.h"
#include "engine/uti/uti_log.h"
#include "frontend/app_application.h"
#include "frontend/app_skinstyle.h"
#include "frontend/game_playerfile.h"
#include "frontend/title_dialogs.h"
#include "game/game_engine.h"
#include "game/game_grid.h"
#include "game/game_teamlist.h"
#include "gui/gui_fancylistbox.h"
#include "gui/gui_types.h"
#include "platform/core/localdate.h"
#include "platform/fs/path.h"

namespace {

// A null window matches no name, so senders and lookups can be passed in unchecked.
bool named(const gui_window* w, const char* name) { return w && w->getidname().comparenocase(name) == 0; }

// A control that the window file lacks is passed over, so callers need not know which ones it has.
void showchild(gui_window& parent, const char* name, bool shown) {
    if (gui_window* w = parent.getchild(name)) w->sethidden(!shown);
}

uti_string number(long long value) {
    uti_string s;
    s.format("%lld", value);
    return s;
}

// The games whose scores went into the high scores in this run: showing one again (the results
// list, the statistics) must not enter it twice.
std::set<std::string>& enteredgames() {
    // Shared by all these windows until the program ends: setgame looks a game's key up here,
    // store puts it in.
    static std::set<std::string> games;
    return games;
}

} // namespace

closure_gamesummarywin::closure_gamesummarywin(app_application& app) : m_app(app) {}

closure_gamesummarywin::~closure_gamesummarywin() = default;

// The type is checked before the static_cast, so a control of another kind under this name gives
// null, as a missing one does.
gui_fancylistbox* closure_gamesummarywin::getlist() const {
    gui_window* c = getchild("IDC_LIST");
    return c && c->gettype() == GUI_TYPE_FANCYLISTBOX ? static_cast<gui_fancylistbox*>(c) : nullptr;
}

uti_string closure_gamesummarywin::placedtext(int place, int score) {
    uti_string s;
    s.format("You have placed %d, with a score of %d!", place, score);
    return s;
}

// A lost adventure level with the time cause gives "Level lost: the time ran out." and, after a
// newline, "Back to the start of the map."; a custom level gives the first line alone. setgame
// counts that newline to place the text.
uti_string closure_gamesummarywin::outcometext(int gametype, bool won, int cause) {
    const bool map = gametype == game_gametype_adventure || gametype == game_gametype_customworld;
    if (!map && gametype != game_gametype_customlevel) return uti_string();
    if (won) return "Level complete!";
    const char* why = nullptr;
    switch (cause) {
    case game_endcause_stuckout: why = "a piece stuck out above the grid."; break;
    case game_endcause_time: why = "the time ran out."; break;
    case game_endcause_pieces: why = "the pieces ran out."; break;
    case game_endcause_score: why = "the score limit was reached."; break;
    case game_endcause_quit: why = "you quit the level."; break;
    // An unlisted cause leaves why null, and the text is then just "Level lost."
    default: break;
    }
    uti_string text = why ? uti_string("Level lost: ") + why : uti_string("Level lost.");
    if (map) text = text + "\nBack to the start of the map.";
    return text;
}

int closure_gamesummarywin::setup(bool viewonly) {
    gui_fancywindow::init();
    if (const int rc = title_loaddialog(*this, windowfile, "closure_gamesummarywin"); rc != 0) return rc;
    // After a game it stands on the game's desk, in the first team's skin.
    if (!viewonly) app_takeskinstyle(*this, m_app.getteamlist().getteam(0));
    if (gui_fancylistbox* list = getlist()) list->setcachecells(false);
    // Hidden until showselection finds a row that can be edited.
    showchild(*this, "IDC_TEXT", false);
    const int type = m_app.getgametype();
    const bool okonly = viewonly || type == game_gametype_network;
    m_justplayed = !okonly;
    showchild(*this, "IDC_GOBACK", !okonly);
    showchild(*this, "IDC_TRYAGAIN", !okonly);
    showchild(*this, "IDC_OK", okonly);
    if (gui_window* back = getchild("IDC_GOBACK"); back && !okonly) {
        const bool map = type == game_gametype_adventure || type == game_gametype_customworld;
        back->settooltip(map ? "Go back to the map screen." : "Go back to the title screen.");
    }
    return 0;
}

int closure_gamesummarywin::setgame(const uti_string& name, const uti_string& path, const game_gameresult* result,
                                    bool fromfile, bool unstored) {
    // Cleared before m_file is replaced below: it may point at a result owned by the old file
    // object.
    m_result = nullptr;
    m_fromfile = false;
    // A game read from its file is never unstored as well, and without a given result there is
    // nothing to enter.
    m_unstored = unstored && !fromfile && result;
    m_path = path;
    m_file = std::make_unique<game_playerfile>();
    m_file->clear();
    // The portrait of a high score of a game its file could not take, when the file reads.
    if (m_unstored) m_file->load(path);
    if (fromfile) {
        // The order matters: back() is only reached once the file has loaded and holds a game. If
        // any test fails, m_fromfile stays false and the given result is used further down.
        if (m_file->load(path) == 0 && !m_file->results.empty() && m_file->results.back()) {
            m_result = m_file->results.back().get();
            m_fromfile = true;
            // The file's newest game is the one given, but files do not keep its rules' name
            // nor how it ended.
            if (result) {
                m_result->scenarioname = result->scenarioname;
                m_result->endcause = result->endcause;
            }
        } else {
            // Nothing of an unreadable file is edited or saved over it.
            uti_log(3, "\nclosure_gamesummarywin::setgame: %s has no game to show; shown as given.", path.c_str());
        }
    }
    if (!m_result && result) {
        m_given.copy(*result);
        m_given.scenarioname = result->scenarioname;
        // From here store writes into the copy, so the caller's result is never changed.
        m_result = &m_given;
    }
    if (!m_result) return -1;
    // Up before anything is placed: a summary that cannot be shown enters no high score.
    if (title_opendialog(*this, false) < 0) return -1;
    // Wide: a stored or received result may hold scores at both ends of their range.
    const long long gained = static_cast<long long>(m_result->score) - m_result->startingscore;
    const bool scored = m_fromfile || m_unstored;
    // The entry counts the points gained, not the final score: 5000 after a start of 1200 enters
    // as 3800. A gain of 4000000000, from -2000000000 to 2000000000, is held at 2147483647.
    m_entry = MtdHighScoreEntry(static_cast<int32_t>(std::clamp<long long>(gained, INT32_MIN, INT32_MAX)), name,
                                plat::local_date().c_str(), scored ? m_file->getportraitfile() : uti_string());
    // gamekey reads m_result, m_fromfile and m_file, so it can only be asked once all three are
    // settled.
    const bool entered = scored && enteredgames().count(gamekey()) > 0;
    // Here the place is only worked out for display; the entry is added in store. A game already
    // entered gets 0, which hides the high-score controls and keeps store from adding it again.
    m_place = scored && !entered ? m_app.getconfig().placehighscore(m_entry) : 0;
    for (const char* c : {"IDC_HAPPYFACE", "IDC_HAPPYFACE2", "IDC_LBL_HIGHSCORE", "IDC_LBL_PLACED"})
        showchild(*this, c, m_place != 0);
    if (gui_window* placed = getchild("IDC_LBL_PLACED")) placed->settext(placedtext(m_place, m_entry.score));
    if (gui_window* who = getchild("IDC_LBL_PLAYERNAME")) who->settext(name);
    const uti_string outcome =
        m_justplayed ? outcometext(m_app.getgametype(), m_app.getlevelwon(), m_result->endcause) : uti_string();
    if (gui_window* line = getchild("IDC_LBL_OUTCOME")) {
        line->settext(outcome);
        // One line or two, in the middle of the band between the text box and the buttons.
        const gui_window* above = getchild("IDC_TEXT");
        const gui_window* below = getchild("IDC_GOBACK");
        const spr_font* font = line->getfont();
        if (above && below && font && outcome.getlength() > 0) {
            const int lines =
                1 + static_cast<int>(std::count(outcome.c_str(), outcome.c_str() + outcome.getlength(), '\n'));
            const int middle = (above->getrect().bottom + below->getrect().top) / 2;
            // With the text box ending at 200 and the buttons starting at 240, the middle is 220.
            // At a line height of 16, one line starts at 212 and two lines start at 204.
            line->moveto(line->getrect().left, middle - lines * font->getlineheight() / 2);
        }
    }
    showchild(*this, "IDC_LBL_OUTCOME", outcome.getlength() > 0);
    if (outcome.getlength() > 0) {
        std::string said = outcome.c_str();
        // Blanks for newlines keep the outcome on one line of the log.
        std::replace(said.begin(), said.end(), '\n', ' ');
        uti_log(6, "\nclosure_gamesummarywin: %s", said.c_str());
    }
    // Before showselection, which takes the text of the selected row from the list.
    fillstats();
    showselection();
    startanimation(GUI_SLIDE_IN_ANY);
    return 0;
}

void closure_gamesummarywin::describe(const game_gameresult& r, uti_string items[row_count],
                                      uti_string values[row_count]) {
    uti_string grid;
    // A grid 10 wide and 20 high with 5 colours reads "10x20, 5 balls".
    grid.format("%dx%d, %d balls", r.width, r.height, r.colours);
    // The order must follow the row enum, because store reads rows 0 and 1 back as the comment and
    // the name. A row added here needs row_count raised too: more than 27 pairs do not compile,
    // and fewer leave empty rows at the end.
    const uti_string rows[row_count][2] = {
        {"Game Comment", r.gamecomment},
        {"Game Name", r.gamename},
        {"Date", r.date},
        {"Duration", r.formatplaytime()},
        {" ", " "},
        {"Score", number(r.score)},
        {"Rank", number(r.rank)},
        {"Total Players", number(r.totalplayers)},
        {"Starting Score", number(r.startingscore)},
        {" ", " "},
        {"Highest Level", number(r.highestlevel)},
        {"Starting Level", number(r.startinglevel)},
        {" ", " "},
        {"Balls Placed", number(r.ballsplaced)},
        {"Pieces Dropped", number(r.piecesdropped)},
        {"Total Piece Airtime", number(r.totalairtime)},
        {" ", " "},
        {"Benevolent Powerups Used", number(r.benevolentused)},
        {"Malevolent Powerups Used", number(r.malevolentused)},
        {"Other Powerups Used", number(r.otherused)},
        {"Total Powerups Used", number(r.powerupsused())},
        {"Points spent on Powerups:", number(r.pointsspent)},
        {" ", " "},
        {"Starting Rows Filled", number(r.startingrowsfilled)},
        {"Game Type", number(r.gametype)},
        {"Grid Settings", grid},
        {"Scenario Name", r.scenarioname},
    };
    for (int i = 0; i < row_count; ++i) items[i] = rows[i][0], values[i] = rows[i][1];
}

void closure_gamesummarywin::fillstats() {
    // Overrules the choice made in setup: a level that was won offers no second try.
    if (m_app.getlevelwon()) showchild(*this, "IDC_TRYAGAIN", false);
    gui_fancylistbox* list = getlist();
    if (!list || !m_result) return;
    list->clear();
    list->layout();
    // The layout names the columns; a window file without them gets them here.
    if (list->getcolumncount() == 0) {
        list->addcolumn("Item", itemwidth);
        list->addcolumn("Value", valuewidth);
    }
    uti_string items[row_count], values[row_count];
    describe(*m_result, items, values);
    for (int i = 0; i < row_count; ++i)
        if (gui_listbox_item* row = list->additem(items[i])) row->setcolumntext(1, values[i]);
    list->layout();
    // Last, because it measures the first row, which has to be in the list by then.
    wholerows(*list);
}

void closure_gamesummarywin::wholerows(gui_fancylistbox& list) {
    // The window file's height rarely holds whole rows of the font: the list gives up the part
    // of a row that would be cut off at its bottom.
    gui_listbox_item* first = list.getitem(0);
    const int row = first ? first->getheight(list.getfont()) + list.getrowspacing() : 0;
    const int rows = list.getrowsheight();
    // An empty list gives a row of 0, which must be ruled out before the remainder is taken. A
    // list shorter than one row is left alone, since cutting off the remainder would take all of
    // its height.
    if (row <= 0 || rows <= row || rows % row == 0) return;
    uti_rect r = list.getrect();
    // With rows of 14 and a spacing of 2, a height of 100 leaves a remainder of 4; the bottom
    // moves up by 4 and six whole rows of 16 remain.
    r.bottom -= rows % row;
    list.setrect(r);
    list.layout();
    setdirty(gui_repaintframes);
}

void closure_gamesummarywin::showselection() {
    gui_window* text = getchild("IDC_TEXT");
    gui_fancylistbox* list = getlist();
    if (!text || !list) return;
    const int selected = list->getselectedindex();
    // Only a game from a file can keep its edits, so for any other the text box stays hidden
    // whichever row is selected.
    const bool editable = m_fromfile && (selected == row_comment || selected == row_name);
    if (editable)
        if (gui_listbox_item* row = list->getitem(selected)) text->settext(row->getcolumntext(1));
    text->sethidden(!editable);
    setdirty(gui_repaintframes);
}

std::string closure_gamesummarywin::gamekey() const {
    // A file's newest game is told apart by where it stands in the file and by its own fields.
    // A game its file could not take stands nowhere in it.
    const std::string file = plat::resolve_path(m_path.c_str());
    // The newest of 12 games gets 12; when another game is added to the file, that one gets 13 and
    // so a different key, even if all its other fields are equal.
    const int at = m_fromfile ? int(m_file->results.size()) : -1;
    const game_gameresult& r = *m_result;
    uti_string key;
    // The name and comment are left out on purpose: store asks for the key after the edits have
    // gone into the result, and it must equal the one setgame looked up.
    key.format("%s|%d|%s|%d|%d|%d:%d:%d", file.c_str(), at, r.date.c_str(), r.score, r.startingscore, r.hours,
               r.minutes, r.seconds);
    return key.c_str();
}

void closure_gamesummarywin::store() {
    gui_fancylistbox* list = getlist();
    if (!m_result) return;
    if (list) {
        // The rows hold the edited text, so they are read before the file is saved; m_result
        // points into that file's results, which is how the edits get there.
        if (gui_listbox_item* row = list->getitem(row_comment)) m_result->gamecomment = row->getcolumntext(1);
        if (gui_listbox_item* row = list->getitem(row_name)) m_result->gamename = row->getcolumntext(1);
    }
    // A given game that is not the player's own has neither a file to save nor a score to enter.
    if (!m_fromfile && !m_unstored) return;
    uti_string lost;
    // A failed save is only noted in lost, and the high score below still gets its turn.
    if (m_fromfile && m_file->save(uti_string()) != 0) {
        uti_log(3, "\nclosure_gamesummarywin: %s could not be saved.", m_file->getfilename().c_str());
        lost = fio_cannotwrite("player file", m_file->getfilename(), m_file->getproblem(),
                               "The game's name and comment are not kept.");
    }
    const std::string key = gamekey();
    // A game without a place never reaches insert and so is not marked as entered. For a key
    // already present, insert reports false and the score is not added twice.
    if (m_place != 0 && enteredgames().insert(key).second) {
        app_config& config = m_app.getconfig();
        config.addhighscore(m_entry);
        // When this fails, the key stays marked and the entry stays added; the player is told that
        // it is not kept.
        if (config.save() != 0) {
            const uti_string text = app_config::savefailure("The new high score is not kept.");
            // If both saves failed, the two sentences are joined and told in one box.
            lost = lost.getlength() ? lost + " " + text.c_str() : text;
        }
    }
    // A second call for the same game then finds no place to enter.
    m_place = 0;
    if (lost.getlength() == 0) return;
    // Said before the window goes, where the player is.
    app_tell("closure_gamesummarywin", lost);
}

uti_string closure_gamesummarywin::notstoredtext(const uti_string& why) {
    return why + " The game is not kept in the player's statistics.";
}

void closure_gamesummarywin::tell(const uti_string& text) { m_tell.add(text); }

int closure_gamesummarywin::update() {
    // Without a parent the window is not on the desktop, and the texts go on waiting. A box runs
    // frames of its own, which can come back here while it is up; tellnext then starts no second
    // one.
    if (getslidecounter() == 0 && getparent()) m_tell.tellnext("closure_gamesummarywin");
    return gui_fancywindow::update();
}

void closure_gamesummarywin::close() {
    store();
    title_removedialog(*this);
}

int closure_gamesummarywin::oncommand(gui_window* sender, int code, int) {
    // Typed text goes only as far as the list row here; the result and the file get it when the
    // window closes.
    if (named(sender, "IDC_TEXT")) {
        gui_fancylistbox* list = getlist();
        const int selected = list ? list->getselectedindex() : -1;
        // The same test as in showselection, so text from the box can only land in the comment or
        // name row.
        if (m_fromfile && (selected == row_comment || selected == row_name)) {
            list->getitem(selected)->setcolumntext(1, sender->gettext());
            list->setdirty(gui_repaintframes);
        }
        return 0;
    }
    if (named(sender, "IDC_LIST")) {
        if (code == GUI_CMD_SELCHANGED) showselection();
        return 0;
    }
    const bool back = named(sender, "IDC_GOBACK"), again = named(sender, "IDC_TRYAGAIN");
    // Commands of other controls end here; just the three buttons close the window.
    if (!back && !again && !named(sender, "IDC_OK")) return 0;
    // Comes first, so that edits and high score are stored before another screen or a new game
    // begins.
    close();
    fsm_statemachine* states = m_app.getstatemachine();
    // OK takes neither this branch nor the next: it only closes the window.
    if (back && states) {
        const int type = m_app.getgametype();
        const bool map = type == game_gametype_adventure || type == game_gametype_customworld;
        m_app.enterscreen(map ? static_cast<fsm_state&>(m_app.getmapstate()) : m_app.gettitlescreen(),
                          &m_app.gettitlescreen());
    }
    if (again) {
        game_teamlist& teams = m_app.getteamlist();
        // The ended mark is taken off before the grids restart; grids played on other computers
        // are left as they are.
        teams.setgameended(false);
        for (game_grid* grid : teams.grids())
            if (!grid->remote) grid->restart();
    }
    return 0;
}
