/*
 * Holds a list of frames with one position, current frame and blend state, and loads, measures,
 * animates, copies and draws them. A load opens the file, resets the sprite, lets spr_loadcore
 * append the frames and then records the file name and flags that a later restore reads.
 * calcbounds has to follow changes to the frame list, since rectangles and erasers take their size
 * from m_width and m_height. An atomic mark, set during spr_loadcore, makes draw refuse a sprite
 * that is being filled.
 */
#include "engine/spr/spr_sprite.h"

#include <algorithm>
#include <climits>
#include <new>

#include "engine/fio/fio_file.h"
#include "engine/spr/spr_loadcore.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "engine/vga/vga_surface.h"

namespace {

int spriteclamppercent(int t) { return t < 0 ? 0 : t > 100 ? 100 : t; }

// The frames first..last that a range call covers out of count: a negative or too large last is
// the last frame, a negative first the first one. A first past last covers no frame.
void clamprange(int& first, int& last, int count) {
    // Of 5 frames, -1 to -1 becomes 0 to 4, and 7 to 9 becomes 7 to 4, which loops skip. With no
    // frames last is -1, so nothing is covered either.
    if (last < 0 || last >= count) last = count - 1;
    if (first < 0) first = 0;
}

} // namespace

// Without frames the bounds are 1 by 1, the largest size of 0 plus one.
spr_sprite::spr_sprite() { calcbounds(); }

spr_sprite::~spr_sprite() { deleteframes(); }

void spr_sprite::setnaturalrect() {
    m_rect.right = m_rect.left + m_width;
    m_rect.bottom = m_rect.top + m_height;
}

// Returns the sprite to an empty state but keeps file name, comment, draw mode, display manager
// and the erasers themselves; just their flag is cleared.
int spr_sprite::reset() {
    deleteframes();
    m_rect.moveto(0, 0);
    m_curframe = 0;
    m_eraserson = false;
    m_loadflags = 0;
    m_transparency = 100;
    calcbounds();
    m_loading.store(0);
    m_blendmode = BLENDMODE_NORMAL;
    return 0;
}

spr_spriteframe* spr_sprite::getframe(int index) const {
    if (index < 0 || index >= getframecount()) return nullptr;
    return m_frames[static_cast<size_t>(index)].get();
}

void spr_sprite::appendframe(std::unique_ptr<spr_spriteframe> frame) {
    if (frame) m_frames.push_back(std::move(frame));
}

void spr_sprite::deleteframes() { m_frames.clear(); }

bool spr_sprite::deleteframe(int index) {
    // An index equal to the count names no frame either.
    if (index < 0 || index >= getframecount()) return false;
    // Later frames move down by one while m_curframe stays, so it may now name a different frame
    // or none.
    m_frames.erase(m_frames.begin() + index);
    calcbounds();
    return true;
}

int spr_sprite::resize(int newwidth, int newheight) {
    for (auto& f : m_frames) {
        int rc = f->resize(newwidth, newheight, m_vga);
        // Stops at the first failure; the frames before it keep their new size.
        if (rc < 0) return rc;
    }
    return 0;
}

int spr_sprite::tint(uint32_t colour, float percentage) {
    for (auto& f : m_frames) f->tint(colour, percentage);
    return 0;
}

int spr_sprite::calcbounds(int first, int last, int* width, int* height, int* maxabsx, int* maxabsy, int* minx,
                           int* miny) {
    clamprange(first, last, getframecount());
    int maxw = 0, maxh = 0, ax = 0, ay = 0, mx = 0, my = 0;
    for (int i = first; i <= last; ++i) {
        const spr_spriteframe* f = m_frames[static_cast<size_t>(i)].get();
        maxw = std::max(maxw, f->getwidth());
        maxh = std::max(maxh, f->getheight());
        const int64_t x = f->getxoffset(), y = f->getyoffset();
        // Worked out in 64 bits, because the absolute value of INT_MIN does not fit an int; it is
        // capped at INT_MAX.
        ax = int(std::max<int64_t>(ax, std::min<int64_t>(x < 0 ? -x : x, INT_MAX)));
        ay = int(std::max<int64_t>(ay, std::min<int64_t>(y < 0 ? -y : y, INT_MAX)));
        // Starts from 0, so the minimum is never positive: offsets 3 and 7 give 0, offsets -2 and
        // 7 give -2.
        mx = std::min(mx, f->getxoffset());
        my = std::min(my, f->getyoffset());
    }
    const int w = maxw + 1, h = maxh + 1;
    // Without an output pointer the results become the sprite's own bounds. With at least one,
    // only the given outputs are written and the sprite stays unchanged.
    if (!width && !height && !maxabsx && !maxabsy && !minx && !miny) {
        m_width = w;
        m_height = h;
        m_maxabsx = ax;
        m_maxabsy = ay;
        m_minx = mx;
        m_miny = my;
        return 0;
    }
    if (width) *width = w;
    if (height) *height = h;
    if (maxabsx) *maxabsx = ax;
    if (maxabsy) *maxabsy = ay;
    if (minx) *minx = mx;
    if (miny) *miny = my;
    return 0;
}

int spr_sprite::getanimlength(int first, int last) const {
    clamprange(first, last, getframecount());
    int64_t sum = 0;
    for (int i = first; i <= last; ++i) sum += m_frames[static_cast<size_t>(i)]->getdelay();
    return int(std::clamp<int64_t>(sum, INT_MIN, INT_MAX));
}

int spr_sprite::getanimframe(int& time, int step, int first, int last, int wrap) const {
    const int n = getframecount();
    clamprange(first, last, n);
    // Unlike the bounds and the length, an animation always has a frame to show: a first frame
    // past the end starts it from frame 0.
    if (first >= n) first = 0;
    // A single frame needs no clock, so time is not advanced.
    if (first == last) return first;
    if (wrap) {
        int64_t sum = 0;
        for (int i = first; i <= last; ++i)
            if (const spr_spriteframe* f = getframe(i)) sum += f->getdelay();
        // Guards against a division by zero when no frame has a delay. A negative time stays
        // negative and shows the first frame.
        if (sum != 0) time = int(int64_t(time) % sum);
    }
    int i = first;
    int64_t d = time;
    // Each frame's delay is taken off the time until nothing is left. With delays 3, 3 and 3, time
    // 4 leaves 1 after frame 0 and -2 after frame 1, so frame 1 is shown; times 0 to 3 show frame
    // 0.
    for (;;) {
        const spr_spriteframe* f = getframe(i);
        // A sprite without frames gets here with index 0; the assumed delay of 1 ends the loop and
        // the result is 0.
        const int e = f ? f->getdelay() : 1;
        // A frame without a delay holds the animation: time is not advanced, so the next call with
        // it stops here again.
        if (e == 0) return i;
        ++i;
        if (i > last) break;
        d -= e;
        if (d <= 0) break;
    }
    // Time runs on (saturating) as long as the animation does.
    time = int(std::clamp<int64_t>(int64_t(time) + step, INT_MIN, INT_MAX));
    return i - 1;
}

int spr_sprite::draw(int opaque) {
    const int n = getframecount();
    // An index equal to the count passes and gives -2 below without a message, which is also what
    // an empty sprite at frame 0 returns.
    if (m_curframe < 0 || m_curframe > n) {
        uti_log(3, "\nspr_sprite::draw: curframe out of bounds.");
        return -1;
    }
    if (m_loading.load() != 0) {
        uti_log(3, "\nanother thread is loading data into this sprite!");
        return -3;
    }
    spr_spriteframe* f = getframe(m_curframe);
    if (!f) return -2;
    f->setrect(m_rect);
    // A value of 0 leaves the frame its own transparency, such as the one read from the file.
    // Other values overwrite it, kept within 0 to 100, and stay in the frame.
    if (m_transparency != 0) f->settransparency(spriteclamppercent(m_transparency));
    return f->draw(m_vga, m_drawmode, opaque);
}

int spr_sprite::copy(const spr_sprite& other) {
    // Copying onto itself would delete the frames before they are read.
    if (&other == this) return 0;
    m_blendmode = other.m_blendmode;
    m_fileflags = other.m_fileflags;
    m_comment = other.m_comment;
    m_curframe = other.m_curframe;
    m_drawmode = other.m_drawmode;
    m_filename = other.m_filename;
    m_loading.store(other.m_loading.load());
    m_eraserson = other.m_eraserson;
    m_loadflags = other.m_loadflags;
    m_width = other.m_width;
    m_height = other.m_height;
    m_maxabsx = other.m_maxabsx;
    m_maxabsy = other.m_maxabsy;
    m_minx = other.m_minx;
    m_miny = other.m_miny;
    m_rect = other.m_rect;
    m_transparency = other.m_transparency;
    // Must be set before the frames are copied, as their new surfaces are made with it.
    m_vga = other.m_vga;
    m_erasers.copy(other.m_erasers);
    deleteframes();
    for (const auto& of : other.m_frames) {
        try {
            auto f = std::make_unique<spr_spriteframe>();
            // A frame whose surface cannot be made is left out.
            if (f->copyfrom(*of, m_vga) == 0) m_frames.push_back(std::move(f));
        } catch (const std::bad_alloc&) {
            uti_log(3, "\nspr_sprite::copy: out of memory for a frame");
        }
    }
    // Frames may have been left out, so the copied bounds are worked out again.
    calcbounds();
    return 0;
}

int spr_sprite::createeraserarray(int n) {
    uti_string name;
    name.format("sprite: %s", m_filename.c_str());
    // Erasers get the size of the current bounds, so the frames should be loaded first.
    int rc = m_erasers.createarray(n, m_width, m_height, m_vga, name);
    if (rc < 0) {
        uti_log(3, "spr_sprite::createeraserarray: createarray fails, code: %d", rc);
        m_erasers.clear();
    }
    // The function returns 0 even on failure; this flag tells whether erasers are in use. A count
    // of 0 turns them off.
    m_eraserson = n > 0 && rc == 0;
    return 0;
}

int spr_sprite::erase() {
    m_erasers.restoreall();
    return 0;
}

int spr_sprite::savebackground(spr_erasearray* erasers) {
    spr_erasearray& array = erasers ? *erasers : m_erasers;
    uti_rect r = m_rect;
    if (const spr_spriteframe* f = getframe(m_curframe)) {
        // Offsets come from files: moved in 64 bits and kept inside the int range.
        auto move = [](int32_t v, int32_t by) {
            return int32_t(std::clamp<int64_t>(int64_t(v) + by, INT_MIN, INT_MAX));
        };
        // The saved area is moved by the current frame's offset: a left edge of 50 with offset -8
        // becomes 42.
        r.left = move(r.left, f->getxoffset());
        r.right = move(r.right, f->getxoffset());
        r.top = move(r.top, f->getyoffset());
        r.bottom = move(r.bottom, f->getyoffset());
    }
    spr_eraser* e = array.next();
    if (!e || !m_vga) return 0;
    // Meant to run before the sprite is drawn into the back buffer, or the saved picture would
    // contain the sprite itself.
    e->save(m_vga->getbackbuffer(), r, 0);
    return 0;
}

int spr_sprite::load(const uti_string& name, int loadflags, fio_file* package) {
    // Refused before anything changes, so the sprite keeps its frames; a name that cannot be
    // opened is noticed only after the reset.
    if (package && !package->isopen()) {
        uti_log(3, "\nspr_sprite::load:  attempt to load a sprite from a not-open package! (filename: %s)",
                name.c_str());
        return -1;
    }
    m_comment = spr_getloadcontext();
    fio_file file;
    if (loadflags & SPR_LOAD_PATH)
        file.open(name, nullptr);
    else
        file.open(name, package);
    if (!(loadflags & SPR_LOAD_APPEND)) reset();
    if (!file.isopen()) {
        uti_log(3, "\nspr_sprite::load: can't open %s.", name.c_str());
        return -1;
    }
    if (spr_loadcore(this, file, loadflags) < 0) {
        // Frames read before the failure stay in the sprite, but the new name and flags are not
        // recorded.
        uti_log(3, "\nspr_sprite::load: error in spr_loadcore!");
        return -2;
    }
    // Taken from the file and not from the argument, which may be a name inside a package; a
    // restore opens the recorded name without one.
    m_filename = file.getname();
    calcbounds();
    setnaturalrect();
    m_loadflags = loadflags;
    file.close();
    return 0;
}

int spr_sprite::loadfromresource(fio_file& entry, int loadflags) {
    const uti_string full = entry.getname();
    const uti_string leaf = entry.getleafname();
    // Equal lengths mean that the entry has no container in its name and loads as a plain file.
    if (leaf.getlength() == full.getlength()) return load(full, loadflags, nullptr);
    // The container is everything before the leaf's vertical bar.
    fio_file container;
    // For "pack.res|hero.spr" this is 17 - 8 - 1 = 8 characters, "pack.res".
    container.open(full.left(full.getlength() - leaf.getlength() - 1), nullptr);
    if (!container.isopen()) {
        uti_log(3, "\nspr_sprite::load: can't open %s.", full.c_str());
        return -1;
    }
    // SPR_LOAD_PATH is taken out because with it load would ignore the container and look for the
    // leaf name by itself.
    return load(leaf, loadflags & ~SPR_LOAD_PATH, &container);
}
