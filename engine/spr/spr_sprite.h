#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/spr/spr_erasearray.h"
#include "engine/spr/spr_spriteframe.h"
#include "engine/uti/uti_rect.h"
#include "engine/uti/uti_string.h"

class fio_file;
class vga_manager;

// The drawable object of the engine: frames, a destination rectangle, a current frame, a draw
// mode and a transparency. Callers set the rectangle, frame and mode, then call draw.
class spr_sprite {
public:
    spr_sprite();
    virtual ~spr_sprite();
    spr_sprite(const spr_sprite&) = delete;
    spr_sprite& operator=(const spr_sprite&) = delete;

    // opaque 1 = opaque, 0 = with the source colour key. 0 drawn (or nothing to draw); -1 the
    // current frame is out of range or there is no display; -2 no frame at the index; -3 a
    // load is running.
    virtual int draw(int opaque);

    // 0; -1 package not open or name not openable; -2 bad data.
    int load(const uti_string& name, int loadflags, fio_file* package);
    // Loads an open archive entry by its leaf name inside its container.
    int loadfromresource(fio_file& entry, int loadflags);
    int reset();

    spr_spriteframe* getframe(int index) const;
    int getframecount() const { return static_cast<int>(m_frames.size()); }
    // Appends a frame the sprite then owns (the loader's and copy's way in).
    void appendframe(std::unique_ptr<spr_spriteframe> frame);
    void deleteframes();
    bool deleteframe(int index);
    int resize(int newwidth, int newheight);
    int tint(uint32_t colour, float percentage);

    // Over frames first..last (-1 = the last). Without outputs the sprite's own bounds are set.
    int calcbounds(int first = 0, int last = -1, int* width = nullptr, int* height = nullptr, int* maxabsx = nullptr,
                   int* maxabsy = nullptr, int* minx = nullptr, int* miny = nullptr);
    int getanimlength(int first, int last) const;
    int getanimframe(int& time, int step, int first, int last, int wrap) const;
    int copy(const spr_sprite& other);

    int createeraserarray(int n);
    int erase();
    int savebackground(spr_erasearray* erasers = nullptr);
    spr_erasearray& geterasers() { return m_erasers; }

    int getwidth() const { return m_width; }
    int getheight() const { return m_height; }
    int getmaxabsxoffset() const { return m_maxabsx; }
    int getmaxabsyoffset() const { return m_maxabsy; }
    int getminxoffset() const { return m_minx; }
    int getminyoffset() const { return m_miny; }

    const uti_rect& getrect() const { return m_rect; }
    void setrect(const uti_rect& r) { m_rect = r; }
    int getcurframe() const { return m_curframe; }
    void setcurframe(int i) { m_curframe = i; }
    int getdrawmode() const { return m_drawmode; }
    void setdrawmode(int mode) { m_drawmode = mode; }
    int gettransparency() const { return m_transparency; }
    void settransparency(int t) { m_transparency = t; }
    int getblendmode() const { return m_blendmode; }
    void setblendmode(int mode) { m_blendmode = mode; }
    bool geteraserson() const { return m_eraserson; }
    const uti_string& getfilename() const { return m_filename; }
    const uti_string& getcomment() const { return m_comment; }
    int getloadflags() const { return m_loadflags; }
    uint8_t getfileflags() const { return m_fileflags; }
    void setfileflags(uint8_t f) { m_fileflags = f; }
    bool isloading() const { return m_loading.load() != 0; }
    std::atomic<int>& loadcounter() { return m_loading; }
    vga_manager* getvga() const { return m_vga; }
    void setvga(vga_manager* vga) { m_vga = vga; }

protected:
    // Rectangle = natural size at its current origin.
    void setnaturalrect();

    bool m_eraserson = false;
    int32_t m_transparency = 100;
    uti_string m_filename;
    uti_string m_comment;
    spr_erasearray m_erasers;
    std::vector<std::unique_ptr<spr_spriteframe>> m_frames;
    uti_rect m_rect;
    int32_t m_curframe = 0;
    int32_t m_width = 1, m_height = 1;
    int32_t m_maxabsx = 0, m_maxabsy = 0, m_minx = 0, m_miny = 0;
    int32_t m_loadflags = 0;
    int32_t m_drawmode = DRAWMODE_UPPERLEFT;
    uint8_t m_fileflags = 0;
    std::atomic<int> m_loading{0};
    vga_manager* m_vga = nullptr;
    int32_t m_blendmode = BLENDMODE_NORMAL;
};
