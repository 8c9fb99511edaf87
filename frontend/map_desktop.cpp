/*
 * Shows a world as a map of linked nodes and walks the player's portrait between them. init loads
 * the player, the world file, its graph and its pictures, and places the walker by the adventure's
 * record and the outcome of the last level. A click plans a path and sets m_target; postdraw then
 * draws the map and moves the walker a step per frame, and arrive makes the target the current
 * node once the walk is over. The play button acts on m_current: it opens a shop or starts a
 * level, storing the node in the record so that the next init finds it.
 */
#include "frontend/map_desktop.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>
#include <vector>

#include "engine/fsm/fsm_statemachine.h"
#include "engine/spr/spr_loadcore.h"
#include "engine/spr/spr_manager.h"
#include "engine/spr/spr_sprite.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_clipper.h"
#include "engine/vga/vga_manager.h"
#include "frontend/app_application.h"
#include "frontend/app_dialog.h"
#include "frontend/title_dialogs.h"
#include "frontend/state_map.h"
#include "game/CLevelBallGrid.h"
#include "gui/gui_manager.h"
#include "game/game_engine.h"

namespace {

// A null window matches nothing, and letter case does not count.
bool mapis(gui_window* w, const char* name) { return w && w->getidname().comparenocase(name) == 0; }

// The order is fixed: the SPRITE_ constants index the loaded sprites, and drawnodes also indexes
// them directly with a node's kind.
const char* const nodefiles[map_desktop::SPRITES] = {"normnode.s16", "pwrnode.s16", "wtnode.s16", "donenode.s16"};
const char* const graphentry = "medit.tmp";
const char* const mappicture = "map.s16";
const char* const partpicture = "part.s16";

// The size of frame 0 without its sign, or 0 for a missing sprite or frame, so that layout sums
// work without a picture.
int framewidth(const spr_sprite* s) {
    const spr_spriteframe* f = s ? s->getframe(0) : nullptr;
    return f ? std::abs(f->getwidth()) : 0;
}
int frameheight(const spr_sprite* s) {
    const spr_spriteframe* f = s ? s->getframe(0) : nullptr;
    return f ? std::abs(f->getheight()) : 0;
}

} // namespace

map_desktop::map_desktop() = default;

map_desktop::~map_desktop() {
    // The node sprites were loaded through the sprite manager and go back through it, so the
    // manager must still exist when the desktop is destroyed.
    if (spr_manager* sprites = getspritemanager())
        for (spr_sprite*& s : m_nodesprites)
            if (s) sprites->deletesprite(s);
}

bool map_desktop::isadventure() const {
    app_application* app = app_application::get();
    return app && app->getgametype() == game_gametype_adventure;
}

bool map_desktop::iscustom() const {
    app_application* app = app_application::get();
    return app && app->getgametype() == game_gametype_customworld;
}

// The map's top left corner on the screen: window position, client offset and frame position added
// up. Node and walker coordinates count from this corner, so drawing adds it and hit testing
// subtracts it.
uti_point map_desktop::mappoint() const {
    gui_window* frame = getchild("IDC_FRAME");
    const uti_point o = getclientoffset();
    if (!frame) return uti_point(m_rect.left + o.x, m_rect.top + o.y);
    return uti_point(m_rect.left + o.x + frame->getrect().left, m_rect.top + o.y + frame->getrect().top);
}

uti_point map_desktop::nodepoint(int node) const {
    const uti_point m = mappoint();
    // An index outside the graph, such as the -1 of no node, gives the map's corner.
    if (node < 0 || node >= m_graph.getnodecount()) return m;
    return uti_point(m.x + m_graph.getnode(node).x, m.y + m_graph.getnode(node).y);
}

uti_string map_desktop::cannotopen(const uti_string& world, const uti_string& why, bool builtin) {
    uti_string text;
    const char* archive = state_opening_titles::titlearchive;
    if (builtin)
        text.format("The world %s in %s cannot be opened: %s. %s", fio_stripglobalprefix(world).c_str(), archive,
                    why.c_str(), app_application::putbacktext(archive, archive).c_str());
    else
        text.format("The world %s cannot be opened: %s. The file was left as it is.",
                    fio_stripglobalprefix(world).c_str(), why.c_str());
    return text;
}

// A trial run over everything the map screen needs from the world: the file, the graph and each
// picture. It works on a graph of its own, so a refused world leaves no half-loaded graph in the
// desktop. The first thing found wrong ends the check, with a short reason in why.
bool map_desktop::checkworld(fio_file& world, uti_string& why) {
    if (!world.isopen()) {
        why = world.getproblem().getlength() ? world.getproblem() : uti_string("it does not open");
        return false;
    }
    map_worldmap graph;
    // For people what is wrong, in the log which entry.
    if (graph.load(graphentry, &world) != 0) {
        uti_log(3, "\nmap_desktop::checkworld: %s: %s is missing or damaged.", world.getname().c_str(), graphentry);
        why = "its map is missing or damaged";
        return false;
    }
    if (graph.getnodecount() == 0) {
        uti_log(3, "\nmap_desktop::checkworld: %s: %s has no places.", world.getname().c_str(), graphentry);
        why = "its map has no places";
        return false;
    }
    // The map, the part and the node pictures are all required; one missing or damaged picture
    // refuses the whole world.
    std::vector<const char*> pictures = {mappicture, partpicture};
    pictures.insert(pictures.end(), std::begin(nodefiles), std::end(nodefiles));
    for (const char* entry : pictures) {
        fio_file f;
        if (f.open(entry, &world) < 0) {
            uti_log(3, "\nmap_desktop::checkworld: %s: %s is missing.", world.getname().c_str(), entry);
            why = "a picture of it is missing";
            return false;
        }
        if (spr_checkstream(f) < 0) {
            why = "a picture of it is damaged";
            return false;
        }
    }
    return true;
}

bool map_desktop::loadworld(uti_string& why) {
    const uti_string& name = m_state ? m_state->getworldfile() : uti_string();
    // A custom world is opened by its name alone; the others are looked up with the global archive
    // as their container.
    const int opened = iscustom() ? m_world.open(name) : m_world.open(name, &fio_globalarchive());
    // The check comes before any sprite is loaded or m_graph is touched.
    if (opened < 0 || !checkworld(m_world, why)) return false;
    fillmanagers();
    if (spr_manager* sprites = getspritemanager())
        for (int i = 0; i < SPRITES; ++i) m_nodesprites[i] = sprites->loadsprite(nodefiles[i], 0, &m_world);
    if (m_graph.load(graphentry, &m_world) != 0) {
        why = "its map is missing or damaged";
        return false;
    }
    return true;
}

// Sends the player back to the title screen with a notice. The notice is added before the screen
// changes, and init returns 0 afterwards, so leaving the map this way does not count as a failed
// init.
void map_desktop::worldfailed(const uti_string& why) {
    app_application* app = app_application::get();
    const uti_string name = m_state ? m_state->getworldfile() : uti_string();
    uti_log(3, "\nmap_desktop::init: error opening map file, returning to title screen...");
    if (app) app->addnotice(cannotopen(name, why, !iscustom()));
    if (app) app->enterscreen(app->gettitlescreen());
}

int map_desktop::init() {
    gui_fancywindow::init();
    if (const int rc = loadpack(windowfile); rc != 0)
        uti_log(3, "\nmap_desktop::init: %s does not load (%d).", windowfile, rc);
    m_completed = false;
    app_application* app = app_application::get();
    // The result is not needed: a player file that fails to load leaves the defaults, and
    // loadportrait then falls back to the default picture.
    if (m_state) m_player.load(m_state->getplayerfile());
    fillmanagers();
    if (spr_manager* sprites = getspritemanager()) m_player.loadportrait(*sprites);
    if (uti_string why; !loadworld(why)) {
        worldfailed(why);
        return 0;
    }
    game_advsavegame* adventure = app ? app->getadventure() : nullptr;
    game_advworldrecord* record = adventure ? adventure->getcurrentworldrecord() : nullptr;
    const int start = m_graph.findnode(true);
    // -1 stands for no current node, both when there is no record and when the record has not
    // stored one yet.
    const int c = record ? record->currentnode : -1;
    // A node the world no longer has (the file changed since the save) starts over at the start.
    const bool known = c >= 0 && c < m_graph.getnodecount();
    if (record && c >= 0 && !known) {
        uti_log(3,
                "\nmap_desktop::init: the adventure's current node %d is not one of the %d of this world; it "
                "starts at the start.",
                c, m_graph.getnodecount());
        record->currentnode = -1;
        say(notonmap);
    }
    // Only a level that has just ended marks its node or sends the walker back.
    bool won = false;
    const bool ended = app && app->takeleveloutcome(won);
    const bool lost = known && ended && !won;
    // After a lost level the walker still stands on the level's node here; the target is changed
    // to the start further down. With start 0 and level node 3, m_current is 3 until the walk to 0
    // ends.
    m_current = m_target = known ? c : start;
    // The mark must be set before applytograph, which carries the record over to the graph;
    // otherwise the level just won would still show as open.
    if (known && ended && won) record->marks[c] = 1;
    if (record) record->applytograph(m_graph);

    gui_window* frame = getchild("IDC_FRAME");
    spr_sprite& map = m_graph.getmapsprite();
    // The graph's own sprites go on the screen like the manager's: their frames are made for it.
    map.setvga(getdisplay());
    m_graph.getpartsprite().setvga(getdisplay());
    for (auto [sprite, entry] : {std::pair{&map, mappicture}, std::pair{&m_graph.getpartsprite(), partpicture}}) {
        if (sprite->load(entry, 0, &m_world) < 0) {
            uti_log(3, "\nmap_desktop::init: %s of %s does not load.", entry, m_world.getname().c_str());
            worldfailed("a picture of it is damaged");
            return 0;
        }
    }
    if (frame && getdisplay()) {
        const uti_rect& s = getdisplay()->getscreenrect();
        const int w = framewidth(&map), h = frameheight(&map);
        const uti_point o = getclientoffset();
        // Centres the map on the screen, then takes off the window position and client offset,
        // since the frame is placed inside the window. On a screen 640 wide a map 400 wide starts
        // at 320 - 200 = 120; with the window at 10 and an offset of 4 the frame moves to 106, and
        // mappoint adds up to 120 again.
        const int left = s.left + std::abs(s.right - s.left) / 2 - w / 2,
                  top = s.top + std::abs(s.bottom - s.top) / 2 - h / 2;
        frame->moveto(left - m_rect.left - o.x, top - m_rect.top - o.y);
        frame->setsize(w, h);
    }
    if (gui_window* play = getchild("IDC_PLAY")) play->sethidden(true);
    // A custom world has no save button.
    if (iscustom())
        if (gui_window* save = getchild("IDC_SAVE")) save->sethidden(true);
    const uti_point at = nodepoint(m_current);
    m_walker.clear();
    // The walker keeps its place relative to the map's corner, the same measure as the node
    // coordinates given to addwaypoint.
    m_walker.m_x = at.x - mappoint().x;
    m_walker.m_y = at.y - mappoint().y;
    if (lost) {
        // The walk back uses the same target and waypoint as a click, so postdraw and arrive
        // finish it without a special case.
        m_target = start;
        addwaypoint(start);
        setplaybutton(start);
    } else {
        setplaybutton(m_current);
    }
    // After a loss the reachable nodes are counted from the start, where the walker is heading.
    m_graph.markreachable(lost ? m_target : m_current);
    m_completedlg.init();
    m_savedlg.init();
    m_shopdlg.init();
    setdirty(gui_repaintframes);
    return 0;
}

void map_desktop::addwaypoint(int node) {
    // A world without a start node gives -1, which adds no waypoint.
    if (node < 0 || node >= m_graph.getnodecount()) return;
    m_walker.addpoint(m_graph.getnode(node).x, m_graph.getnode(node).y, walkspeed, 0);
}

void map_desktop::say(const char* text) {
    gui_window* line = getchild("IDC_LBL_MESSAGE");
    // The same text again costs no repaint.
    if (!line || line->gettext() == text) return;
    line->settext(text);
    // The line's old text goes only with the desktop painted under it.
    setdirty(gui_repaintframes);
}

// Shows or hides the play button for a node: a shop can be entered again and again, a level only
// while it is not done and names a file. The final node and all other kinds hide it. A click calls
// this with the target before the walker gets there; play refuses while he is still walking.
void map_desktop::setplaybutton(int node) {
    gui_window* play = getchild("IDC_PLAY");
    if (!play || node < 0 || node >= m_graph.getnodecount()) return;
    const map_worldmap::node& n = m_graph.getnode(node);
    bool shown = false;
    if (n.flags & map_worldmap::flag_final) {
        shown = false;
    } else if (n.kind == map_worldmap::kind_shop) {
        shown = true;
        play->settext("Buy Powerups");
    } else if (n.kind == map_worldmap::kind_level && n.levelfile.getlength() > 0) {
        shown = !n.done;
        play->settext("Play Level!");
    }
    play->sethidden(!shown);
    setdirty(gui_repaintframes);
}

int map_desktop::lbuttonup(int x, int y) {
    // A new click waits until the walk is over, because paths start at m_current, which changes
    // only on arrival.
    if (iswalking()) return 0;
    const uti_point m = mappoint();
    const int hit = m_graph.hittest(x - m.x, y - m.y);
    if (hit < 0) return 0;
    std::vector<int> path;
    int count = 0;
    if (!m_graph.findpath(m_current, hit, path, count)) {
        // A click on the node the walker stands on is no error, so it brings no message.
        if (hit != m_current) say(outofreach);
        return 0;
    }
    say("");
    int at = m_current;
    for (int link : path) {
        const map_worldmap::link& l = m_graph.getlink(link);
        // Links can be walked both ways, so the next node is whichever end is not the present one.
        // From node 2, a link 5-2 leads to 5, and a following link 5-7 leads to 7.
        at = l.a == at ? l.b : l.a;
        addwaypoint(at);
    }
    addwaypoint(hit);
    // m_current keeps the old node during the walk; arrive takes the target over.
    m_target = hit;
    setplaybutton(hit);
    return 0;
}

// While this holds, postdraw neither draws nor moves the walker, and wm_paint draws the still
// picture instead. m_completed keeps the map held from the end of a world until the next init.
bool map_desktop::isheld() const {
    return m_completed || app_isdialogopen(m_savedlg) || app_isdialogopen(m_shopdlg) || app_modalshown();
}

int map_desktop::wm_paint(int x, int y) {
    gui_fancywindow::wm_paint(x, y);
    gui_window* frame = getchild("IDC_FRAME");
    if (!frame || (!m_completed && !m_children.empty() && m_children.front() == &m_savedlg)) return 0;
    const uti_point m = mappoint();
    spr_sprite& map = m_graph.getmapsprite();
    // This paint puts down the background and its border. While nothing holds the map, nodes and
    // portrait are left to postdraw, which draws them anew each frame.
    if (map.getframecount() > 0) {
        map.setcurframe(0);
        map.setdrawmode(1);
        // Where postdraw puts it, under the nodes and the walker.
        map.setrect(uti_rect(m.x, m.y, m.x + frame->getwidth(), m.y + frame->getheight()));
        map.draw(1);
    }
    if (vga_manager* vga = getdisplay())
        vga->box(m.x - 1, m.y - 1, m.x + frame->getwidth(), m.y + frame->getheight(), 0);
    // A dialog over the map holds it still: its nodes and the walker stay in view under it, as
    // they stood, instead of being drawn over it each frame.
    if (isheld()) {
        drawnodes(m, false);
        drawportrait(m);
    }
    return 0;
}

void map_desktop::drawnodes(const uti_point& map, bool animate) {
    // Whether this world is already finished, which decides how its final node looks; without an
    // adventure it counts as unfinished.
    const bool done = [&] {
        app_application* app = app_application::get();
        const game_advsavegame* a = app ? app->getadventure() : nullptr;
        const game_advworldrecord* r = a ? a->getcurrentworldrecord() : nullptr;
        return r && r->completed != 0;
    }();
    spr_sprite* part = &m_graph.getpartsprite();
    const int ww = framewidth(m_nodesprites[SPRITE_WAITING]), wh = frameheight(m_nodesprites[SPRITE_WAITING]);
    // The nodes pulse at their own pace whatever the display's rate.
    const int step = animate ? std::max(app_framems(), 1) : 0;
    for (int i = 0; i < m_graph.getnodecount(); ++i) {
        map_worldmap::node& n = m_graph.getnode(i);
        spr_sprite* s = nullptr;
        int x = map.x + n.x, y = map.y + n.y;
        if (n.flags & map_worldmap::flag_final) {
            s = done ? m_nodesprites[SPRITE_DONE] : part;
            // The part is centred in the space of a waiting node. With a node 40 wide and a part
            // 20 wide, x moves right by 20 - 10 = 10.
            if (!done) x += ww / 2 - framewidth(part) / 2, y += wh / 2 - frameheight(part) / 2;
        } else if (n.done) {
            s = m_nodesprites[SPRITE_DONE];
        } else if (n.kind >= 0 && n.kind <= map_worldmap::kind_waiting) {
            s = m_nodesprites[n.kind];
        }
        if (!s || s->getframecount() == 0) continue;
        // Only reachable nodes pulse; the rest stay on frame 0. The animation state lives in the
        // node, so nodes sharing a sprite each keep their own phase.
        const int frame = n.reachable ? s->getanimframe(n.animstate, step, 0, -1, 1) : 0;
        s->setcurframe(frame);
        s->setrect(uti_rect(x, y, x + s->getwidth(), y + s->getheight()));
        s->setdrawmode(1);
        s->draw(0);
    }
}

void map_desktop::drawportrait(const uti_point& map) {
    spr_sprite* portrait = m_player.getportrait();
    gui_window* frame = getchild("IDC_FRAME");
    if (!frame) return;
    const int ww = framewidth(m_nodesprites[SPRITE_WAITING]), wh = frameheight(m_nodesprites[SPRITE_WAITING]);
    // The walker's position is the top left corner of a node picture. Half a waiting node leads to
    // its centre, and half the portrait back to the portrait's corner.
    int x = m_walker.m_x + ww / 2 + map.x - portraitsize / 2, y = m_walker.m_y + wh / 2 + map.y - portraitsize / 2;
    x = std::min(std::max(x, map.x), map.x + frame->getwidth());
    y = std::min(std::max(y, map.y), map.y + frame->getheight());
    const uti_rect r(x, y, x + portraitsize, y + portraitsize);
    if (portrait && portrait->getframecount() > 0) {
        portrait->setcurframe(0);
        portrait->setrect(r);
        portrait->setdrawmode(8);
        portrait->draw(1);
    }
    // The white border is drawn even without a portrait, so the player's place stays visible.
    if (vga_manager* vga = getdisplay()) vga->box(r.left, r.top, r.right, r.bottom, 0xFFFFFF);
}

// The frame-by-frame part of the map: it redraws the picture, the nodes and the portrait, then
// moves the walker.
int map_desktop::postdraw() {
    // Nor under a message box: the map would be drawn over it.
    if (isheld()) return 0;
    vga_manager* vga = getdisplay();
    gui_window* frame = getchild("IDC_FRAME");
    if (!vga || !frame) return 0;
    const uti_point map = mappoint();
    vga_clipper& clip = vga->getbackclipper();
    bool pushed = false;
    if (gui_window* play = getchild("IDC_PLAY")) {
        const uti_point o = getclientoffset();
        // The column from the play button's left edge to the right of the screen, down to the
        // button's bottom, is kept out of the drawing, so that the map does not cover the buttons
        // there.
        const uti_rect buttons(m_rect.left + o.x + play->getrect().left, 0, vga->getscreenrect().right,
                               m_rect.top + o.y + play->getrect().bottom);
        pushed = clip.push(buttons, vga_clipper::CLIP_EXCLUDE, 1) == 0;
    }
    vga->solidrect(map.x, map.y, map.x + frame->getwidth() - 1, map.y + frame->getheight() - 1, 0);
    spr_sprite& picture = m_graph.getmapsprite();
    if (picture.getframecount() > 0) {
        picture.setcurframe(0);
        picture.setdrawmode(1);
        picture.setrect(uti_rect(map.x, map.y, map.x + frame->getwidth(), map.y + frame->getheight()));
        picture.draw(1);
    }
    drawnodes(map, true);
    drawportrait(map);
    // Popped only when the push worked, so that the clipper's stack stays balanced.
    if (pushed) clip.pop(1);
    m_walker.step();
    // Runs on each frame the walker stands still, not just on the one he stops in, so arrive has
    // to bear being called repeatedly.
    if (!iswalking()) arrive();
    return 0;
}

void map_desktop::arrive() {
    m_current = m_target;
    if (m_current < 0 || m_current >= m_graph.getnodecount()) return;
    if (!(m_graph.getnode(m_current).flags & map_worldmap::flag_final)) return;
    app_application* app = app_application::get();
    game_advsavegame* adventure = app ? app->getadventure() : nullptr;
    game_advworldrecord* record = adventure ? adventure->getcurrentworldrecord() : nullptr;
    // A world already completed is not celebrated again, and without a record there is nothing to
    // complete.
    if (!record || record->completed) return;
    // Set before the worlds are counted below, so that the count can take in this one: the credits
    // need at least six.
    record->completed = 1;
    m_completed = true;
    if (isadventure() && adventure->countdoneworlds() > 5) {
        // The end of the adventure: the closing credits, then world select.
        m_creditsdlg.init();
        m_creditsdlg.show(true);
        return;
    }
    m_completedlg.setpart(&m_graph.getpartsprite());
    title_opendialog(m_completedlg);
}

// Opens the shop of a node in two steps: the node's level file is read for its secondtext, which
// names the rules file, and that is loaded for the shop dialog. The first step to fail supplies
// the reason shown to the player. A level that names no rules file opens nothing and says nothing.
void map_desktop::openshop(const map_worldmap::node& n) {
    CLevelBallGrid level;
    fio_file file;
    uti_string why;
    fio_file rules;
    uti_string damage;
    if (file.open(n.levelfile, &m_world) < 0)
        why = fio_couldnotread("its file", n.levelfile, file.getproblem());
    else if (!level.loadfile(file, damage))
        why = fio_couldnotread("its file", n.levelfile, damage);
    else if (level.secondtext.getlength() == 0)
        return;
    else if (rules.open(level.secondtext, &m_world) < 0)
        why = fio_couldnotread("its rules file", level.secondtext, rules.getproblem());
    else if (!m_rules.loadfile(rules, damage, level.secondtext))
        why = fio_couldnotread("its rules file", level.secondtext, damage);
    if (why.getlength() > 0) {
        uti_string text;
        text.format("The shop cannot open: %s.", why.c_str());
        uti_log(3, "\nmap_desktop: %s", text.c_str());
        if (gui_manager* gui = gui_manager::get()) gui->messagebox(text, 0);
        return;
    }
    app_application* app = app_application::get();
    // The dialog gets the address of the rules and stays open after this call, so they are a
    // member, unlike the level and the files. The adventure's own powerups are handed over;
    // without an adventure no shop opens.
    if (app && app->getadventure()) m_shopdlg.show(app->getadventure()->powerups, &m_rules);
}

void map_desktop::play() {
    if (iswalking() || m_current < 0 || m_current >= m_graph.getnodecount()) return;
    const map_worldmap::node& n = m_graph.getnode(m_current);
    // A shop leaves the record's current node alone; only the way into a level stores it.
    if (n.kind == map_worldmap::kind_shop) {
        openshop(n);
        return;
    }
    app_application* app = app_application::get();
    if (!app) return;
    game_advsavegame* adventure = app->getadventure();
    // Stored before the level starts, because the next init reads it to put the walker back and to
    // mark the node when the level was won.
    if (game_advworldrecord* record = adventure ? adventure->getcurrentworldrecord() : nullptr)
        record->currentnode = m_current;
    const uti_string player = m_state ? m_state->getplayerfile() : uti_string();
    // When the level does not start, the map stays on the screen and the message box tells why.
    if (uti_string why; !app->startlevel(player, n.levelfile, &m_world, adventure, &why)) {
        const uti_string text = app_application::levelnotstarted(why);
        uti_log(3, "\nmap_desktop: %s", text.c_str());
        if (gui_manager* gui = gui_manager::get()) gui->messagebox(text, 0);
    }
}

int map_desktop::oncommand(gui_window* sender, int, int) {
    app_application* app = app_application::get();
    if (mapis(sender, "IDC_SAVE")) {
        if (app && app->getadventure()) m_savedlg.show(m_player.getfilename());
    } else if (mapis(sender, "IDC_BACK") && app) {
        // A custom world leads back to the title screen, the others to world select. The cast
        // gives both choices one type.
        app->enterscreen(iscustom() ? app->gettitlescreen() : static_cast<fsm_state&>(app->getworldselect()));
    } else if (mapis(sender, "IDC_PLAY")) {
        play();
    }
    return 0;
}
