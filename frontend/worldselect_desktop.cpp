/*
 * Runs the screen on which a world is chosen: six planets circle a sun, with a panel for the parts
 * and the chosen planet. init() loads the sprites and fits the orbits, after which postdraw()
 * moves and redraws the sky each frame, while wm_paint() draws the panel. A click on a planet sets
 * m_selected, which reveals the Play button and the planet's boxes and is the world that Play
 * starts. While a dialog is open postdraw() stands still and wm_paint() draws the sky instead.
 */
#include "frontend/worldselect_desktop.h"

#include <algorithm>

#include "engine/fio/fio_file.h"
#include "engine/fsm/fsm_statemachine.h"
#include "engine/spr/spr_manager.h"
#include "engine/spr/spr_sprite.h"
#include "engine/uti/uti_log.h"
#include "engine/uti/uti_random.h"
#include "engine/vga/vga_clipper.h"
#include "engine/vga/vga_manager.h"
#include "frontend/app_application.h"
#include "frontend/app_dialog.h"
#include "frontend/state_worldselect.h"

namespace {

bool worldselectis(gui_window* w, const char* name) { return w && w->getidname().comparenocase(name) == 0; }

// A sprite drawn into a control's rectangle (screen coordinates from the desktop's origin).
void drawin(spr_sprite* s, gui_window* control, int x, int y, int frame) {
    if (!s || !control) return;
    const uti_rect r = control->getrect();
    s->setrect(uti_rect(x + r.left, y + r.top, x + r.right, y + r.bottom));
    s->setcurframe(frame);
    s->setdrawmode(1);
    s->draw(0);
}

} // namespace

// A negative frame time counts as 0, so the planets never run backwards.
double worldselect_desktop::orbitadvance(int32_t frametime) {
    // The orbits count frames of the game's pace, 70 a second, whatever the display's rate.
    return std::max(frametime, 0) / orbitframems;
}

worldselect_desktop::worldselect_desktop() = default;

worldselect_desktop::~worldselect_desktop() { release(); }

// The planets release their own sprites. The other three were loaded through the sprite manager
// and go back to it, so without a manager there are none to delete.
void worldselect_desktop::release() {
    spr_manager* sprites = getspritemanager();
    for (worldselect_planet& p : m_planets) p.release();
    if (!sprites) return;
    for (spr_sprite** s : {&m_sun, &m_marker, &m_parts})
        if (*s) sprites->deletesprite(*s);
}

// An index out of range, or no running adventure, counts as not completed.
bool worldselect_desktop::completed(int i) {
    app_application* app = app_application::get();
    const game_advsavegame* a = app ? app->getadventure() : nullptr;
    return a && i >= 0 && i < game_advsavegame::worldcount && a->worlds[i].completed != 0;
}

// Each world has two frames side by side, the second for a completed one: world 3 uses frame 6, or
// 7 once it is done.
int worldselect_desktop::partframe(int i) { return completed(i) ? 2 * i + 1 : 2 * i; }

uti_string worldselect_desktop::partstext() {
    app_application* app = app_application::get();
    const game_advsavegame* a = app ? app->getadventure() : nullptr;
    uti_string s;
    s.format("%d of 6", a ? a->countdoneworlds() : 0);
    return s;
}

// The room is the shortest way from the centre to an edge of the orbit area, less the margin and
// half a planet. If the widest orbit does not fit, all six shrink in the same proportion: with
// room 150 and a widest orbit of 200, one of 100 becomes 100 * 150 / 200 = 75. The multiplication
// comes first, since the integer division would otherwise give 0. With no room left the radii are
// 0.
void worldselect_desktop::fitorbits(int centrex, int centrey, int reach, int radii[6]) {
    const int room = std::min({centrex, clipright - centrex, centrey, orbitarea - centrey}) - orbitmargin - reach;
    const int widest = *std::max_element(orbitradius, orbitradius + 6);
    for (int i = 0; i < 6; ++i)
        radii[i] = widest <= room ? orbitradius[i] : std::max(0, orbitradius[i] * std::max(room, 0) / widest);
}

int worldselect_desktop::init() {
    gui_fancywindow::init();
    if (const int rc = loadpack(windowfile); rc != 0)
        uti_log(3, "\nworldselect_desktop::init: %s does not load (%d).", windowfile, rc);
    // The window system has no disabled look: a button that cannot be used is not shown.
    if (gui_window* play = getchild("IDC_PLAY")) play->sethidden(true);
    m_selected = -1;
    showchosen(false);
    fillmanagers();
    spr_manager* sprites = getspritemanager();
    fio_file* archive = &fio_globalarchive();
    int reach = 0;
    for (int i = 0; i < 6; ++i) {
        worldselect_planet& p = m_planets[i];
        p.load(i, sprites, archive);
        p.step = orbitstep[i];
        p.phase = uti_random(p.orbitlength());
        // The reach is half the largest planet's width or height, rounded up, so a planet 51 wide
        // counts 26 and its rim stays inside the area too.
        if (p.planet) reach = std::max({reach, (p.planet->getwidth() + 1) / 2, (p.planet->getheight() + 1) / 2});
    }
    if (sprites) {
        m_sun = sprites->loadsprite("sun.s16", 0, archive);
        m_marker = sprites->loadsprite("pln_complete.s16", 0, archive);
        m_parts = sprites->loadsprite("parts.s16", 0, archive);
    }
    // Centred in the part drawn in, not under the panel beside it.
    m_centrex = clipright / 2;
    m_centrey = orbitarea / 2;
    if (m_sun) {
        m_sun->createeraserarray(suneraser);
        const int w = m_sun->getwidth(), h = m_sun->getheight();
        // The orbits' centre is taken from the sun's final rectangle, so the planets circle the
        // middle of the sun as it is drawn.
        const int left = (clipright - w) / 2, top = (orbitarea - h) / 2;
        m_sun->setrect(uti_rect(left, top, left + w, top + h));
        m_sun->setdrawmode(1);
        m_centrex = left + w / 2;
        m_centrey = top + h / 2;
    }
    int radii[6];
    // This needs both the reach of all the loaded planets and the final centre, so it has to come
    // after the planets and the sun.
    fitorbits(m_centrex, m_centrey, reach, radii);
    for (int i = 0; i < 6; ++i) m_planets[i].radius = radii[i];
    m_suntime = 0;
    // One marker sprite serves every completed planet and may save up to six backgrounds in a
    // frame, so its eraser array needs room for them all.
    if (m_marker) m_marker->createeraserarray(markererasers);
    m_savedlg.init();
    return 0;
}

bool worldselect_desktop::isheld() const { return app_isdialogopen(m_savedlg) || app_modalshown(); }

// Draws everything where it stands and moves nothing, so that both postdraw() and a repaint under
// a dialog can use it. The sun comes first, which lets the planets pass in front of it, and each
// marker goes over its planet.
void worldselect_desktop::drawsky() {
    if (m_sun) m_sun->draw(0);
    for (int i = 0; i < 6; ++i) {
        worldselect_planet& p = m_planets[i];
        if (!p.planet || p.planet->getframecount() == 0) continue;
        p.planet->setdrawmode(1);
        p.planet->draw(0);
        if (m_marker && completed(i)) {
            m_marker->setrect(p.planet->getrect());
            m_marker->setdrawmode(1);
            m_marker->draw(0);
        }
    }
}

// The order of the steps matters. Everything is first erased at its old place, then all sprites
// are moved and their new backgrounds saved, and only then is anything drawn. If one sprite were
// drawn before the next had saved its background, the saved piece would contain the first sprite
// and leave a trace of it when erased.
int worldselect_desktop::postdraw() {
    if (isheld()) return 0;
    vga_manager* vga = getdisplay();
    if (!vga) return 0;
    vga_clipper& clip = vga->getbackclipper();
    // The clip keeps the orbits off the panel beside them. It is popped at the end only if the
    // push succeeded, so that the clipper's stack stays balanced.
    const bool pushed = clip.push(uti_rect(0, 0, clipright, orbitarea), vga_clipper::CLIP_INTERSECT, 1) == 0;
    if (m_sun) m_sun->erase();
    for (worldselect_planet& p : m_planets)
        if (p.planet) p.planet->erase();
    if (m_marker) m_marker->erase();
    const int32_t ms = app_framems();
    if (m_sun) {
        // The sun's animation is given at least 1 ms even when the frame time is 0; the orbits
        // take the time as it is.
        m_sun->setcurframe(m_sun->getanimframe(m_suntime, std::max(ms, 1), 0, -1, 1));
        m_sun->savebackground();
    }
    for (int i = 0; i < 6; ++i) {
        worldselect_planet& p = m_planets[i];
        if (!p.planet || p.planet->getframecount() == 0) continue;
        // The planet must be placed before its background is saved, and before the marker takes
        // over its rectangle.
        p.place(m_centrex, m_centrey, orbitadvance(ms));
        p.planet->savebackground();
        if (m_marker && completed(i)) {
            m_marker->setrect(p.planet->getrect());
            m_marker->savebackground();
        }
    }
    drawsky();
    if (pushed) clip.pop(1);
    return 0;
}

// The test uses the planets' current rectangles, edges included, and stops at the first hit, so
// where two overlap the lower index is chosen. A click beside all the planets leaves the earlier
// choice standing.
int worldselect_desktop::lbuttondown(int x, int y) {
    for (int i = 0; i < 6; ++i) {
        spr_sprite* s = m_planets[i].planet;
        if (!s || s->getframecount() == 0) continue;
        const uti_rect r = s->getrect();
        if (x < r.left || x > r.right || y < r.top || y > r.bottom) continue;
        m_selected = i;
        if (gui_window* play = getchild("IDC_PLAY")) play->sethidden(false);
        showchosen(true);
        setdirty(gui_repaintframes);
        break;
    }
    return 0;
}

// The six pieces form two rows of three, each placed by its own frame's size. With pieces 60 wide,
// the first three start at 0, 60 and 120 from the left; after the third, x goes back to the left
// edge and y moves down by that piece's height.
void worldselect_desktop::drawparts() {
    gui_window* frame = getchild("IDC_PARTSFRAME");
    if (!m_parts || !frame) return;
    const uti_point o = getclientoffset();
    const int left = m_rect.left + o.x + frame->getrect().left;
    int x = left, y = m_rect.top + o.y + frame->getrect().top;
    for (int i = 0; i < 6; ++i) {
        const spr_spriteframe* f = m_parts->getframe(partframe(i));
        if (!f) continue;
        const int w = f->getwidth(), h = f->getheight();
        m_parts->setcurframe(partframe(i));
        m_parts->setrect(uti_rect(x, y, x + w, y + h));
        m_parts->setdrawmode(1);
        m_parts->draw(0);
        if (i == 2) {
            x = left;
            y += h;
        } else {
            x += w;
        }
    }
}

void worldselect_desktop::showchosen(bool shown) {
    // Until a planet is chosen its boxes would stand empty.
    for (const char* box : chosenboxes)
        if (gui_window* w = getchild(box)) w->sethidden(!shown);
}

void worldselect_desktop::drawselected() {
    // m_selected is -1 until a planet is clicked and must not index the array before that.
    if (m_selected < 0) return;
    const worldselect_planet& p = m_planets[m_selected];
    const uti_point o = getclientoffset();
    const int x = m_rect.left + o.x, y = m_rect.top + o.y;
    drawin(p.icon, getchild(chosenboxes[0]), x, y, 0);
    drawin(p.name, getchild(chosenboxes[1]), x, y, 0);
    drawin(p.description, getchild(chosenboxes[2]), x, y, 0);
}

int worldselect_desktop::wm_paint(int x, int y) {
    gui_fancywindow::wm_paint(x, y);
    // The parts are drawn after the base class has painted the window, or its painting would cover
    // them.
    drawparts();
    if (gui_window* label = getchild("IDC_LBL_NUMPARTS")) {
        // The count is read again at every paint, so the label follows the adventure without being
        // told of a change.
        label->settext(partstext());
        label->setdirty(gui_repaintframes);
    }
    drawselected();
    // A dialog over the screen holds the orbits still: the sun and the planets stay in view
    // under it, where they stood, instead of being drawn over it each frame.
    if (vga_manager* vga = getdisplay(); vga && isheld()) {
        vga_clipper& clip = vga->getbackclipper();
        const bool pushed = clip.push(uti_rect(0, 0, clipright, orbitarea), vga_clipper::CLIP_INTERSECT, 1) == 0;
        drawsky();
        if (pushed) clip.pop(1);
    }
    return 0;
}

int worldselect_desktop::oncommand(gui_window* sender, int, int) {
    app_application* app = app_application::get();
    // Play needs a chosen planet even though its button is hidden until then, because m_selected
    // is passed on as the world's index.
    if (worldselectis(sender, "IDC_PLAY") && m_selected >= 0) {
        worldselect_playworld(m_selected);
    } else if (worldselectis(sender, "IDC_SAVE")) {
        if (app && app->getadventure()) m_savedlg.show(state_worldselect::playername());
    } else if (worldselectis(sender, "IDC_QUIT") && app) {
        app->enterscreen(app->gettitlescreen());
    }
    return 0;
}
