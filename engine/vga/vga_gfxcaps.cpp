/*
 * Copies the device's capability record into the engine's own summary and writes that to the log.
 * fill() sets every field, so it needs no clear() before it; printall() only reads, and shows
 * zeros and NO if nothing was filled in.
 */
#include "engine/vga/vga_gfxcaps.h"

#include "engine/uti/uti_log.h"

void vga_gfxcaps::fill(const plat::DeviceCaps& c) {
    hardware = !c.no_hardware;
    colorfill = c.blt_color_fill;
    // Keying counts as supported only if the device has colour keys at all and can also use them
    // on this side of a blit.
    destcolorkeying = c.color_key && c.dest_blt_key;
    srccolorkeying = c.color_key && c.src_blt_key;
    overlays = c.max_visible_overlays != 0;
    maxvisibleoverlays = c.max_visible_overlays;
    alignboundarysrc = c.align_boundary_src;
    alignsizesrc = c.align_size_src;
    alignboundarydest = c.align_boundary_dest;
    alignsizedest = c.align_size_dest;
    alignstride = c.align_stride;
    minoverlaystretch = c.min_overlay_stretch;
    maxoverlaystretch = c.max_overlay_stretch;
    totalvideomemory = c.total_video_memory;
}

void vga_gfxcaps::printall() const {
    auto yn = [](int v) { return v ? "YES" : "NO"; };
    uti_log(6, "\nvga_gfxcaps::printall:");
    uti_log(6, "\n==================");
    uti_log(6, "\nHardware support  : %s", yn(hardware));
    uti_log(6, "\nColor fill support: %s", yn(colorfill));
    uti_log(6, "\nDest. Colorkeying : %s", yn(destcolorkeying));
    uti_log(6, "\nSource Colorkeying: %s", yn(srccolorkeying));
    uti_log(6, "\nOverlays           : %s", yn(overlays));
    // The alignment and stretch limits concern overlays only, so they are left out when the device
    // can show none.
    if (overlays) {
        uti_log(6, "\n  Max Vis. Overlays :%d", maxvisibleoverlays);
        uti_log(6, "\n  Align Boundry Src :%d", alignboundarysrc);
        uti_log(6, "\n  Align Size    Src :%d", alignsizesrc);
        uti_log(6, "\n  Align Boundry Dest:%d", alignboundarydest);
        uti_log(6, "\n  Align Size    Dest:%d", alignsizedest);
        uti_log(6, "\n  Align Stride      :%d", alignstride);
        uti_log(6, "\n  Stretch Minimum   :%d", minoverlaystretch);
        uti_log(6, "\n  Stretch Maximum   :%d", maxoverlaystretch);
    }
    // The kilobyte figure is rounded down: 1000000 bytes show as 976 K.
    uti_log(6, "\nTotal Video Memory: %ld bytes (%d K)", long(totalvideomemory), int(totalvideomemory / 1024));
}
