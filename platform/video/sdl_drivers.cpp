/*
 * Builds a driver list from what SDL reports at the moment of the call. The renderer list is made
 * once and copied into each display's entry, while the modes are asked for display by display.
 * Nothing is kept between calls, and the caller's vector is emptied only once SDL has reported a
 * display, so a false return leaves it as it was.
 */
#include "platform/video/sdl_drivers.h"

#include <SDL.h>

#include <algorithm>
#include <string>
#include <utility>

namespace plat {

namespace {

// The first accelerated renderer takes the default device's identity, so that a fresh
// configuration selects it; SDL's software renderer takes the software one.
std::vector<Device3DInfo> renderers() {
    std::vector<Device3DInfo> out;
    bool defaulttaken = false;
    const int n = SDL_GetNumRenderDrivers();
    for (int i = 0; i < n; ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) != 0 || !info.name) continue;
        Device3DInfo d;
        d.name = info.name;
        const bool accelerated = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
        d.description = accelerated ? "software 3D, shown accelerated" : "software 3D, shown in software";
        // The flag is tested before the name, and only one entry can take this identity. A second
        // accelerated renderer falls through to an identity made from its own name.
        if (accelerated && !defaulttaken) {
            d.guid = device3d_hal_guid;
            defaulttaken = true;
        } else if (d.name == "software") {
            d.guid = device3d_rgb_guid;
        } else {
            d.guid = video_name_guid("renderer:" + d.name);
        }
        out.push_back(std::move(d));
    }
    if (out.empty()) out.push_back({"Software rasterizer", "Blended quads in software", device3d_hal_guid});
    return out;
}

std::vector<DisplayMode> modes(int display) {
    // The classic frame sizes are always offered: frames are scaled to the display anyway.
    std::vector<std::pair<int, int>> sizes{{640, 480}, {800, 600}};
    const int n = SDL_GetNumDisplayModes(display);
    for (int m = 0; m < n; ++m) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(display, m, &mode) == 0 && mode.w > 0 && mode.h > 0) sizes.emplace_back(mode.w, mode.h);
    }
    // Sorting puts equal sizes side by side, as unique needs. A display can list one size at
    // several refresh rates, and its own 800 x 600 merges with the built-in one.
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    std::vector<DisplayMode> out;
    for (const auto& [w, h] : sizes)
        for (int bpp : {16, 32}) out.push_back({w, h, bpp});
    return out;
}

} // namespace

bool sdl_list_drivers(std::vector<DriverInfo>& out) {
    const int displays = SDL_GetNumVideoDisplays();
    if (displays < 1) return false;
    const char* video = SDL_GetCurrentVideoDriver();
    const std::vector<Device3DInfo> devices = renderers();
    out.clear();
    for (int i = 0; i < displays; ++i) {
        DriverInfo d;
        const char* name = SDL_GetDisplayName(i);
        d.name = name && *name ? name : "Display " + std::to_string(i + 1);
        d.description = "display " + std::to_string(i + 1) + " of " + (video ? video : "SDL");
        // The index in the hashed text keeps two displays of the same name apart.
        if (i > 0) {
            d.has_guid = true;
            d.guid = video_name_guid("display:" + std::to_string(i) + ":" + d.name);
        }
        d.modes = modes(i);
        d.devices3d = devices;
        out.push_back(std::move(d));
    }
    return true;
}

} // namespace plat
