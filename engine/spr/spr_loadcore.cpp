/*
 * Reads sprite streams: a 27-byte header with the frame count, then for each frame a 50-byte
 * header and its pixels as 32-bit little-endian values. spr_loadcore gives each frame a surface,
 * hands the frame to the sprite and fills it, while spr_checkstream walks the same layout and only
 * steps over the pixels, so a change of format has to go into both. Sizes are compared with what
 * the file still holds before pixels are allocated, so a damaged header ends in an error code.
 * During a load, loadscope extends the shared context text and marks the sprite as loading.
 */
#include "engine/spr/spr_loadcore.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <strings.h>
#include <vector>

#include "engine/fio/fio_file.h"
#include "engine/spr/spr_sprite.h"
#include "engine/uti/uti_log.h"
#include "engine/vga/vga_surface.h"
#include "platform/core/byte_order.h"

namespace {

uti_string& loadcontext() {
    // Built at first use, so it can be called at any point of program start; there is one text for
    // the whole program.
    static uti_string context;
    return context;
}

constexpr int kheaderbytes = 27;      // magic, count, flag byte, reserved
constexpr int kframeheaderbytes = 50; // everything of a frame record before its pixels

int32_t le32(const unsigned char* p) { return int32_t(plat::load_le32(p)); }

// Puts the context back and ends the sprite's load mark on every way out.
class loadscope {
public:
    loadscope(spr_sprite* sprite, const uti_string& filename) : m_sprite(sprite), m_old(loadcontext()) {
        uti_string c;
        // Loads nest by appending: context "map" and file "hero.spr" give "map:hero.spr" until the
        // destructor puts "map" back.
        c.format("%s:%s", m_old.c_str(), filename.c_str());
        loadcontext() = c;
        int zero = 0;
        // The mark only goes from 0 to 1; if it is already set, it stays as it is. While it is not
        // zero, spr_sprite::draw refuses to draw.
        m_sprite->loadcounter().compare_exchange_strong(zero, 1);
    }
    ~loadscope() {
        loadcontext() = m_old;
        std::atomic<int>& counter = m_sprite->loadcounter();
        int v = counter.load();
        // A failed exchange reloads v, so the loop ends without going below zero even if reset has
        // cleared the mark in the meantime.
        while (v != 0 && !counter.compare_exchange_weak(v, v - 1)) {
        }
    }
    // A copy would put the context back and lower the mark a second time.
    loadscope(const loadscope&) = delete;
    loadscope& operator=(const loadscope&) = delete;

private:
    spr_sprite* m_sprite;
    uti_string m_old;
};

// Reads exactly n bytes; false when the stream ends first.
bool readexact(fio_file& file, void* out, int n) {
    unsigned char* p = static_cast<unsigned char*>(out);
    int got = 0;
    // One read may deliver less than asked, say 30 of 50 bytes, so the rest is requested until all
    // is there. A result of 0 or less ends the loop, which could otherwise spin at the end of the
    // file.
    while (got < n) {
        int r = file.read(p + got, n - got);
        if (r <= 0) return false;
        got += r;
    }
    return true;
}

} // namespace

// Stricter than spr_loadcore in one point: the file must end right after the last frame.
int spr_checkstream(fio_file& file, uti_string* why) {
    const auto fail = [&](const char* text) {
        uti_log(3, "\nspr_checkstream: %s: %s.", file.getname().c_str(), text);
        if (why) *why = text;
        return -2;
    };
    unsigned char head[kheaderbytes];
    if (!readexact(file, head, kheaderbytes)) return fail("it ends early");
    if (strncasecmp(reinterpret_cast<const char*>(head), "BRXS161", 7) != 0) return fail("it is not a sprite");
    const uint32_t count = uint32_t(le32(head + 7));
    for (uint32_t i = 0; i < count; ++i) {
        unsigned char fh[kframeheaderbytes];
        if (!readexact(file, fh, kframeheaderbytes)) return fail("it ends early");
        const int32_t w = le32(fh), h = le32(fh + 4);
        if (w <= 0 || h <= 0 || w > spr_maxframeside || h > spr_maxframeside) return fail("it is damaged");
        // With both sides at most 4096 this is at most 67,108,864 bytes, so the cast to int for
        // the seek loses nothing.
        const int64_t bytes = int64_t(w) * h * 4;
        // Compared before the seek, so missing pixels are noticed without reading them.
        if (bytes > int64_t(file.getsize()) - file.getposition()) return fail("it ends early");
        file.seek(int(bytes), 1);
    }
    if (!file.atend()) return fail(fio_morefollows);
    return 0;
}

uti_string spr_getloadcontext() { return loadcontext(); }

void spr_setloadcontext(const uti_string& context) { loadcontext() = context; }

int spr_loadcore(spr_sprite* sprite, fio_file& file, int loadflags) {
    if (!sprite) return -2;
    // From here on each return, early ones included, restores the context and lowers the mark. The
    // null check has to come first, as the scope uses the sprite.
    loadscope scope(sprite, file.getname());

    char magic[8] = {};
    file.read(magic, 7);
    if (strncasecmp(magic, "BRXS161", 7) != 0) {
        uti_log(3, "\nspr_loadcore: invalid header (header = %s).", magic);
        return -2;
    }
    // The magic is already consumed, so offsets are 7 lower than in spr_checkstream: the count is
    // at 0 and the flag byte at 4.
    unsigned char head[kheaderbytes - 7];
    if (!readexact(file, head, int(sizeof head))) {
        uti_log(3, "\nspr_loadcore: %s ends inside its header.", file.getname().c_str());
        return -2;
    }
    const uint32_t count = uint32_t(le32(head));
    sprite->setfileflags(head[4]);

    for (uint32_t i = 0; i < count; ++i) {
        // The count may use all 32 bits, while the messages print a signed number, so the index
        // shown stops at 2,147,483,647.
        const int index = int(i < 0x7fffffffu ? i : 0x7fffffffu);
        // Every size is checked against what the file still holds before anything is allocated.
        unsigned char fh[kframeheaderbytes];
        if (!readexact(file, fh, kframeheaderbytes)) {
            uti_log(3, "\nspr_loadcore: frame %d of %u runs past the end of %s.", index, count, file.getname().c_str());
            return -2;
        }
        const int32_t w = le32(fh), h = le32(fh + 4);
        if (w <= 0 || h <= 0 || w > spr_maxframeside || h > spr_maxframeside) {
            uti_log(3, "\nspr_loadcore: frame %d has a bad size %dx%d.", index, w, h);
            return -2;
        }
        const int64_t bytes = int64_t(w) * h * 4;
        if (bytes > int64_t(file.getsize()) - file.getposition()) {
            uti_log(3, "\nspr_loadcore: frame %d of %u runs past the end of %s.", index, count, file.getname().c_str());
            return -2;
        }
        int sw = w, sh = h;
        if (loadflags & SPR_LOAD_3D) {
            sw = spr_nextpow2(w);
            sh = spr_nextpow2(h);
        }
        // Surfaces are square: a 100x30 picture without SPR_LOAD_3D gets 100x100. With the flag
        // both sides go through spr_nextpow2 first.
        sw = sh = std::max(sw, sh);

        const int32_t xoff = le32(fh + 8), yoff = le32(fh + 12), delay = le32(fh + 16);
        int32_t rect[4] = {le32(fh + 20), le32(fh + 24), le32(fh + 28), le32(fh + 32)};
        // This field is only two bytes wide, so the key follows at 38. Bytes 42 to 49 of the
        // record are read but passed over.
        const int16_t transparency = int16_t(plat::load_le16(fh + 36));
        const uint32_t key = uint32_t(le32(fh + 38));

        std::vector<uint32_t> pixels;
        try {
            pixels.resize(size_t(w) * size_t(h));
        } catch (const std::bad_alloc&) {
            uti_log(3,
                    "\nspr_loadcore: sdata = NULL (out of memory), attempted to allocate %dx%d (%d bytes) for frame "
                    "%d.",
                    w, h, int(bytes), index);
            return -4;
        }
        std::vector<unsigned char> row(size_t(w) * 4);
        for (int y = 0; y < h; ++y) {
            // The length check above does not rule out a failing read, so each row is checked as
            // well.
            if (!readexact(file, row.data(), w * 4)) {
                uti_log(3, "\nspr_loadcore: frame %d of %u runs past the end of %s.", index, count,
                        file.getname().c_str());
                return -2;
            }
            uint32_t* out = pixels.data() + size_t(y) * size_t(w);
            for (int x = 0; x < w; ++x) out[x] = uint32_t(le32(row.data() + size_t(x) * 4));
        }

        std::unique_ptr<spr_spriteframe> frame;
        try {
            frame = std::make_unique<spr_spriteframe>();
        } catch (const std::bad_alloc&) {
            return -4;
        }
        frame->init(w, h, loadflags, key, sw, sh);
        // The frame still belongs to the local pointer here, so a failure frees it and the sprite
        // keeps just the earlier frames.
        if (frame->createsurface(sprite->getvga()) < 0 || !frame->getsurface()->getsurface()) {
            uti_log(3, "\nspr_loadcore: error loading frame %d.", index);
            return -3;
        }
        // Ownership moves to the sprite in the next step; the frame itself stays where it is on
        // the heap, so this pointer remains good for the settings below.
        spr_spriteframe* f = frame.get();
        sprite->appendframe(std::move(frame));
        // Keeps the bounds in step if a later frame fails. This frame's offsets are set only
        // afterwards, so the call behind the loop is needed to count the last ones.
        sprite->calcbounds();
        f->getsurface()->memtosurface(pixels.data(), w, h, 0);
        f->setoffsets(xoff, yoff);
        f->setdelay(delay);
        f->settransparency(transparency);
        f->setfilerect(rect);
    }
    sprite->calcbounds();
    // The top left corner stays and the size follows the bounds, which are one more than the
    // largest frame: left 5 and a widest frame of 32 give a right edge of 38.
    uti_rect r = sprite->getrect();
    r.right = r.left + sprite->getwidth();
    r.bottom = r.top + sprite->getheight();
    sprite->setrect(r);
    return 0;
}
