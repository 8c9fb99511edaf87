/*
 * Owns sprites and fonts in two lists and hands out plain pointers, which hold until the object is
 * removed or deleteall runs. New objects get the display manager when they enter a list, before
 * they load anything. After the display has lost its surfaces, restoreall makes new ones, loads
 * the pictures again from the recorded file names and puts back the state that a load resets. The
 * default font is an ordinary entry of the font list, so m_defaultfont only borrows it.
 */
#include "engine/spr/spr_manager.h"

#include <algorithm>
#include <new>

#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "engine/vga/vga_surface.h"

namespace {

spr_d3dspritemaker g_d3dmaker = nullptr;

int clamppercent(int t) { return t < 0 ? 0 : t > 100 ? 100 : t; }

// Re-creates the surfaces of a sprite's frames and own erasers (their pictures are gone).
void recreatesurfaces(spr_sprite* s) {
    // Callers test displaylost first, which also rules out a missing display manager. Results are
    // not looked at, so one frame that fails does not stop the others.
    for (int i = 0; i < s->getframecount(); ++i) s->getframe(i)->createsurface(s->getvga());
    spr_erasearray& erasers = s->geterasers();
    for (int i = 0; i < erasers.getcount(); ++i) erasers.get(i)->recreate();
}

// A sprite without frames counts as not lost, so restoreall(0) passes it by.
bool anyframelost(const spr_sprite* s) {
    for (int i = 0; i < s->getframecount(); ++i)
        if (s->getframe(i)->islost()) return true;
    return false;
}

// No display manager counts as lost too, which keeps the front buffer from being asked for through
// a null pointer.
bool displaylost(const spr_sprite* s) { return !s->getvga() || s->getvga()->getfrontbuffer()->islost(); }

} // namespace

// The maker is looked up at each newd3dsprite call, so a change affects later sprites only.
void spr_setd3dspritemaker(spr_d3dspritemaker maker) { g_d3dmaker = maker; }

spr_manager::spr_manager(vga_manager* vga, d3d_manager* d3d, const uti_string& defaultfont, int loadflags)
    : m_vga(vga), m_d3d(d3d) {
    m_defaultfont = newfont();
    uti_log(6, "spr_manager::spr_manager: loading default font \"%s\"", defaultfont.c_str());
    // A font that fails to load does not stop construction: it stays in the list and only the
    // loaded flag remains 0. Here -1 also stands for a font that could not be created.
    const int rc = m_defaultfont ? m_defaultfont->load(defaultfont, loadflags) : -1;
    if (rc >= 0)
        m_defaultfontloaded = 1;
    else
        uti_log(3,
                "\nspr_manager::spr_manager: the default font \"%s\" could not be read (%d); no text can be drawn "
                "with it.",
                defaultfont.c_str(), rc);
    uti_log(6, "spr_manager::spr_manager:load complete!");
}

spr_manager::~spr_manager() { deleteall(); }

int spr_manager::deleteall() {
    m_sprites.clear();
    m_fonts.clear();
    // The font was freed with the list, so the borrowed pointer must go too. Sprite and font
    // pointers held by callers are dead from here on.
    m_defaultfont = nullptr;
    m_defaultfontloaded = 0;
    return 1;
}

spr_sprite* spr_manager::registersprite(std::unique_ptr<spr_sprite> sprite) {
    if (!sprite) return nullptr;
    sprite->setvga(m_vga);
    try {
        m_sprites.push_back(std::move(sprite));
    } catch (const std::bad_alloc&) {
        // When the list cannot grow, the sprite has not been moved out of the parameter, so it is
        // freed on return.
        return nullptr;
    }
    return m_sprites.back().get();
}

bool spr_manager::removesprite(const spr_sprite* sprite) {
    // Compares addresses only and does not look into the sprite, so a pointer that is not in the
    // list does no harm here.
    auto it = std::find_if(m_sprites.begin(), m_sprites.end(), [sprite](const auto& s) { return s.get() == sprite; });
    if (it == m_sprites.end()) return false;
    // Frees the sprite and shifts the later ones down, so indexes used with getsprite change.
    m_sprites.erase(it);
    return true;
}

spr_sprite* spr_manager::newsprite() {
    return registersprite(std::unique_ptr<spr_sprite>(new (std::nothrow) spr_sprite()));
}

spr_sprite* spr_manager::newd3dsprite() {
    std::unique_ptr<spr_sprite> s;
    try {
        // The maker may return null or run out of memory; both end as a null result through
        // registersprite.
        s.reset(g_d3dmaker ? g_d3dmaker(m_d3d, m_vga) : new spr_sprite());
    } catch (const std::bad_alloc&) {
        s.reset();
    }
    return registersprite(std::move(s));
}

spr_font* spr_manager::newfont() {
    std::unique_ptr<spr_font> f(new (std::nothrow) spr_font());
    if (!f) return nullptr;
    f->setvga(m_vga);
    try {
        m_fonts.push_back(std::move(f));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return m_fonts.back().get();
}

spr_sprite* spr_manager::loadsprite(const uti_string& name, int loadflags, fio_file* package) {
    if (name.getlength() == 0) return nullptr;
    spr_sprite* s = (loadflags & SPR_LOAD_3D) ? newd3dsprite() : newsprite();
    if (!s) return nullptr;
    s->setvga(m_vga);
    if (s->load(name, loadflags, package) == 0) return s;
    // A sprite that failed may hold part of its frames; it is taken out of the list again, so
    // callers get a fully loaded sprite or null.
    removesprite(s);
    return nullptr;
}

int spr_manager::deletesprite(spr_sprite*& sprite) {
    if (!sprite) return -1;
    // The pointer must name a live sprite even when it is not in the list, because the message
    // below asks it for its file name.
    if (!removesprite(sprite)) {
        // Not ours: whoever made it still owns it, so it is not freed here.
        uti_log(3, "\nspr_manager::deletesprite: sprite \"%s\" is not under sprite management, not deleted.",
                sprite->getfilename().c_str());
        sprite = nullptr;
        return -2;
    }
    sprite = nullptr;
    return 0;
}

void spr_manager::printstatus(int first, int last) {
    const int n = getspritecount();
    uti_log(6, "\nspr_manager::printstatus:");
    uti_log(6, "\n# of sprites under sprite management: %d", n);
    uti_log(6, "\n#    filename of sprite               comment              gfxmem nf# bytes");
    uti_log(6, "\n==== ================================ ==================== ====== === =======");
    if (first < 0) first = 0;
    // With an empty list last becomes -1 and the loop does not run.
    if (last < 0 || last >= n) last = n - 1;
    for (int i = first; i <= last; ++i) {
        const spr_sprite* s = m_sprites[static_cast<size_t>(i)].get();
        bool video = false;
        // An estimate: 124 for the sprite, then 100 and four bytes per pixel for each frame. One
        // 10x10 frame gives 124 + 400 + 100 = 624.
        int64_t bytes = 124;
        for (int k = 0; k < s->getframecount(); ++k) {
            const spr_spriteframe* f = s->getframe(k);
            // One frame in graphics memory is enough for the sprite to be shown as YES.
            if (f->getsurface() && f->getsurface()->isingfxmem() == 1) video = true;
            bytes += int64_t(f->getwidth()) * f->getheight() * 4 + 100;
        }
        uti_log(6, "\n#%3d %32s %20s %s %3d %7d", i, s->getfilename().c_str(), s->getcomment().c_str(),
                video ? "   YES" : "    NO", s->getframecount(), int(bytes));
    }
}

int spr_manager::restoreall(int all) {
    uti_log(6, "\nspm_restoreall: restoring sprites...");
    if (all) uti_log(6, "unconditionally...");
    if (!m_vga) return -1;
    // Gives up before touching a sprite; the caller has to call again once the front buffer is
    // back.
    if (m_vga->getfrontbuffer()->islost()) {
        uti_log(3, "\nspm_restoreall: front buffer isn't restored, aborting...");
        return -1;
    }
    m_vga->restore();

    const int n = getspritecount();
    for (int i = 0; i < n; ++i) {
        spr_sprite* s = m_sprites[static_cast<size_t>(i)].get();
        // The load below replaces the frames but not the erasers, which are made anew here. A
        // sprite without a file name gets new surfaces and no picture.
        if (all && !displaylost(s)) recreatesurfaces(s);
        if (!all && !anyframelost(s)) continue;

        uti_log(6, "\nspr_manager::restoreall: restoring sprite %s...", s->getfilename().c_str());
        // Frame 0 speaks for all frames. Without one the values stay -1 and the resize below is
        // skipped.
        int stretchw = -1, stretchh = -1;
        if (const spr_spriteframe* f0 = s->getframe(0)) {
            stretchw = f0->getstretchwidth();
            stretchh = f0->getstretchheight();
        }
        // Rectangle, current frame, transparency and blend mode are taken now because the load
        // resets them.
        const uti_rect rect = s->getrect();
        const int frame = s->getcurframe();
        const int transparency = clamppercent(s->gettransparency());
        const int blend = s->getblendmode();

        if (s->getfilename().getlength() > 0) {
            // Progress goes straight to the front buffer at each tenth sprite, so sprite 20 of 80
            // shows 25%. The back buffer is made active again afterwards.
            if (i % 10 == 0 && m_vga->isfullscreen()) {
                m_vga->setactivesurface(m_vga->getfrontbuffer());
                m_vga->solidrect(0, 0, m_vga->getscreenrect().right, 20, 0);
                m_vga->vgaprintf(0, 0, 0x00FFFFFF, "Loading... (%02.0f%c complete)", double(i) / double(n) * 100.0,
                                 '%');
                m_vga->setactivesurface(m_vga->getbackbuffer());
            }
            // The name was kept as the archive layer's full name, so it opens by itself.
            const uti_string name = s->getfilename();
            // SPR_LOAD_PATH makes load ignore packages; after a success it is part of the sprite's
            // stored flags.
            if (s->load(name, s->getloadflags() | SPR_LOAD_PATH, nullptr) < 0)
                uti_log(3, "spr_manager::restoreall: error loading sprite %s!", name.c_str());
        }
        if (stretchw >= 0 && stretchh >= 0) s->resize(stretchw, stretchh);
        // Has to follow the load, which ends by setting the rectangle to the natural size.
        s->setrect(rect);
        s->setcurframe(frame);
        s->settransparency(transparency);
        s->setblendmode(blend);
    }

    m_vga->clearscreen(0);

    bool fontlost = false;
    for (auto& font : m_fonts) {
        spr_font* f = font.get();
        // Fonts are loaded again on each restore, whatever the argument says.
        if (!displaylost(f)) recreatesurfaces(f);
        const uti_string name = f->getfilename();
        const int rc = f->load(name, f->getloadflags());
        if (f != m_defaultfont) continue;
        // Its frames went with the failed load: text drawn with it would be blank.
        if (rc < 0) {
            uti_log(3,
                    "\nspr_manager::restoreall: the default font \"%s\" could not be read again (%d); no text can be "
                    "drawn with it.",
                    name.c_str(), rc);
            fontlost = m_defaultfontloaded != 0;
        }
        // Updated after the test above, which needs the old value: a font that was not loaded
        // before is not reported as lost again.
        m_defaultfontloaded = rc >= 0 ? 1 : 0;
    }
    uti_log(6, "\nspr_manager::restoreall: done restoring sprites.");
    // Called last, so the handler finds the sprites restored and isdefaultfontloaded already
    // false.
    if (fontlost && m_fontlost) m_fontlost();
    return 0;
}
