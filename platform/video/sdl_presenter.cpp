/*
 * Puts the last frame on an SDL window and holds the loop to a steady rate. A frame goes from show
 * through render to prepare, which sizes and fills the texture; it is then presented and reported
 * to the pacer. SDL's video subsystem must be up before a window can be made, and a change of
 * renderer name is picked up in prepare. The sizes and the frame count kept beside the texture
 * decide what is redone, so code that destroys the renderer must reset them too.
 */
#include "platform/video/sdl_presenter.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/core/log.h"
#include "platform/video/frame_rate.h"
#include "platform/video/sdl_drivers.h"
#include "platform/video/video_system.h"
#include "platform/video/window.h"

namespace plat {

namespace {

// MARBLETIDE_FRAME_PACING=0 leaves the loop paced by presenting alone, as before there was a
// pacer (for measuring what it saves).
bool pacing_wanted() {
    const char* v = std::getenv("MARBLETIDE_FRAME_PACING");
    return !v || (std::strcmp(v, "0") != 0 && std::strcmp(v, "off") != 0);
}

} // namespace

SdlPresenter::SdlPresenter() {
    const VideoConfig& config = video().config();
    // Both hooks are needed to replace the pacer; with only one set, the default pacer stays. The
    // replacement comes before set_enabled, which would otherwise act on the pacer being thrown
    // away.
    if (config.pacing_clock && config.pacing_sleep) pacer_ = FramePacer(config.pacing_clock, config.pacing_sleep);
    pacer_.set_enabled(pacing_wanted());
}

SdlPresenter::~SdlPresenter() {
    // Reverse order of creation: the texture belongs to the renderer, and the renderer draws to
    // the window.
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    // SDL counts the starts of a subsystem, so this gives back the single start made by open or
    // list_drivers, and nothing when neither succeeded.
    if (video_init_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // Nothing else of SDL in use: let it free everything it loaded.
        if (SDL_WasInit(0) == 0) SDL_Quit();
    }
}

VResult SdlPresenter::open() {
    // list_drivers may have started the subsystem already. The flag keeps it to one start, which
    // the destructor's one quit balances.
    if (!video_init_) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error_ = SDL_GetError();
            return vr::generic;
        }
        video_init_ = true;
    }
    if (!ensure_window(video().window())) return vr::generic;
    return vr::ok;
}

bool SdlPresenter::ensure_window(Window& w) {
    // Returns at once when the window exists, so show can call this for every frame.
    if (window_) return true;
    if (!video_init_) return false;
    uint32_t flags = w.fullscreen() ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
    window_ = SDL_CreateWindow(w.title().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w.client_width(),
                               w.client_height(), flags | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        error_ = SDL_GetError();
        return false;
    }
    // SDL reads this hint when a texture is created, so it is set before there is one; "0" asks
    // for nearest-pixel sampling.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    if (!make_renderer()) {
        // The text is copied before the window is destroyed, since later SDL calls may replace it.
        // With window_ null again, the next call starts over from the beginning.
        error_ = SDL_GetError();
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    SDL_ShowCursor(w.cursor_visible() ? SDL_ENABLE : SDL_DISABLE);
    follow_display();
    // SDL chose the centred position, so it is read back and posted as a move.
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    w.post({WindowEventType::move, x, y});
    return true;
}

bool SdlPresenter::make_renderer() {
    // Recorded whether or not a renderer of that name is found. follow_renderer compares against
    // this name, and would otherwise rebuild the renderer on every frame after a fallback.
    renderer_name_ = video().renderer();
    int index = -1;
    for (int i = 0; !renderer_name_.empty() && i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name && renderer_name_ == info.name) index = i;
    }
    // Presenting waits for the display as a flip did, which paces the main loop.
    if (index >= 0) renderer_ = SDL_CreateRenderer(window_, index, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    SDL_RendererInfo info{};
    // A renderer can come without the vertical sync it was asked for, so the answer is read from
    // the one that was made. The pacer needs the real state to know whether presents are said to
    // wait.
    const bool vsync =
        renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    pacer_.set_vsync(vsync);
    // Back to the starting value, so that findings about the new renderer are logged even if they
    // match those about the old one.
    told_ = FramePacer::Presents::said_to_wait;
    if (renderer_)
        log_line("\nplat::video: renderer %s, %s vertical sync", info.name ? info.name : "?",
                 vsync ? "with" : "without");
    return renderer_ != nullptr;
}

void SdlPresenter::follow_display() {
    // The mode the display is in now: a window and the desktop's full screen both show at its rate.
    int hz = video().config().refresh_hz;
    // A configured rate of zero or more is used as it is; a negative one means the display is
    // asked. Without a window or a readable mode the rate becomes 0, which stands for unknown.
    if (hz < 0) {
        SDL_DisplayMode mode;
        const int display = window_ ? SDL_GetWindowDisplayIndex(window_) : -1;
        hz = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
    }
    // The field starts at -1, so the first call gets past this test even when the rate is unknown
    // (0).
    if (hz == refresh_hz_) return;
    refresh_hz_ = hz;
    pacer_.set_refresh_rate(hz);
    if (hz > 0)
        log_line("\nplat::video: the display refreshes at %d Hz", hz);
    else
        log_line("\nplat::video: the display's refresh rate is unknown; presents that do not wait for it are paced to "
                 "%d a second",
                 game_frames_per_second);
}

void SdlPresenter::tell_pacing() {
    using Presents = FramePacer::Presents;
    const Presents now = pacer_.presents();
    if (!pacer_.enabled() || now == told_) return;
    told_ = now;
    // The period is in microseconds: 16667 gives about 60.0 a second.
    const double rate = 1e6 / double(pacer_.period_us());
    switch (now) {
    case Presents::said_to_wait: break;
    case Presents::said_not_to:
        log_line("\nplat::video: the renderer does not wait for the display; frames are held to %.1f a second at most",
                 rate);
        break;
    case Presents::seen_not_to:
        log_line("\nplat::video: presents came sooner than the display refreshes and do not wait for it; frames are "
                 "held to %.1f a second at most",
                 rate);
        break;
    case Presents::seen_to_wait:
        log_line("\nplat::video: presents wait for the display, which refreshes every %.1f ms (%.1f a second)",
                 double(pacer_.learnt_us()) / 1000.0, rate);
        break;
    }
}

void SdlPresenter::end_frame() { pacer_.frame_ended(); }

void SdlPresenter::follow_renderer() {
    if (!window_ || video().renderer() == renderer_name_) return;
    // The texture goes with its renderer. Zeroed sizes and an upload mark of -1 make prepare set
    // the logical size, create a texture and fill it again.
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    tex_w_ = tex_h_ = 0;
    logical_w_ = logical_h_ = 0;
    uploaded_ = -1;
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (!make_renderer()) error_ = SDL_GetError();
}

bool SdlPresenter::list_drivers(std::vector<DriverInfo>& out) {
    // Drivers can be listed before open. The subsystem then stays up for the window, until the
    // destructor.
    if (!video_init_) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error_ = SDL_GetError();
            return false;
        }
        video_init_ = true;
    }
    return sdl_list_drivers(out);
}

void SdlPresenter::window_changed(Window& w) {
    if (!window_) return;
    SDL_SetWindowTitle(window_, w.title().c_str());
    const int cursor = w.cursor_visible() ? SDL_ENABLE : SDL_DISABLE;
    if (SDL_ShowCursor(SDL_QUERY) != cursor) SDL_ShowCursor(cursor);
    uint32_t want = w.fullscreen() ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
    // The desktop full-screen flag consists of more than one bit, so the masked value is compared
    // with the whole flag; a test for non-zero would also accept ordinary full screen.
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != want) SDL_SetWindowFullscreen(window_, want);
    // Size and position apply to a window only, as desktop full screen takes the display's size.
    // Each is set only where it differs from what SDL reports.
    if (!w.fullscreen()) {
        int cw = 0, ch = 0;
        SDL_GetWindowSize(window_, &cw, &ch);
        if (cw != w.client_width() || ch != w.client_height())
            SDL_SetWindowSize(window_, w.client_width(), w.client_height());
        int x = 0, y = 0;
        SDL_GetWindowPosition(window_, &x, &y);
        if (x != w.x() || y != w.y()) SDL_SetWindowPosition(window_, w.x(), w.y());
    }
    follow_display();
}

void SdlPresenter::collect_events(Window& w) {
    if (!video_init_) return;
    // SDL_PeepEvents does not gather events itself, so the system's events have to be pumped into
    // the queue first.
    SDL_PumpEvents();
    // Only window events are taken; keyboard, mouse and controller events stay for the input layer.
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) > 0) w.post({WindowEventType::close, 0, 0});
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) > 0) {
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: w.post({WindowEventType::close, 0, 0}); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: w.post({WindowEventType::activate, 0, 0}); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: w.post({WindowEventType::deactivate, 0, 0}); break;
        case SDL_WINDOWEVENT_MOVED:
            follow_display(); // onto another display, perhaps
            w.post({WindowEventType::move, e.window.data1, e.window.data2});
            break;
        case SDL_WINDOWEVENT_MINIMIZED: w.post({WindowEventType::minimise, 0, 0}); break;
        case SDL_WINDOWEVENT_RESTORED: w.post({WindowEventType::restore, 0, 0}); break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // Draws the last frame again at once, fitted to the new output size if that changed.
            // The pacer is not told, because it counts only the presents made by show.
            render();
            SDL_RenderPresent(renderer_);
            w.post({WindowEventType::expose, 0, 0});
            break;
        default: break;
        }
    }
    // Events that no layer reads (display, clipboard, audio devices, drops, render resets) would
    // stay queued and wake every wait at once.
    SDL_FlushEvents(SDL_APP_TERMINATING, SDL_WINDOWEVENT - 1);
    // Together the three ranges leave out window events and everything from SDL_KEYDOWN to
    // SDL_MULTIGESTURE, so keyboard, mouse, controller and touch input stays queued.
    SDL_FlushEvents(SDL_WINDOWEVENT + 1, SDL_KEYDOWN - 1);
    SDL_FlushEvents(SDL_MULTIGESTURE + 1, SDL_LASTEVENT);
}

// True when an event is waiting, false when the time runs out. The timeout is capped because SDL
// takes a signed int: 0xFFFFFFFF would turn into -1, which waits without end.
bool SdlPresenter::wait_events(uint32_t timeout_ms) {
    if (!video_init_) return true;
    // Looks without taking: the event stays for the window or input layer.
    return SDL_WaitEventTimeout(nullptr, int(timeout_ms > 0x7FFFFFFFu ? 0x7FFFFFFFu : timeout_ms)) == 1;
}

bool SdlPresenter::pointer_inside() { return window_ && SDL_GetMouseFocus() == window_; }

bool SdlPresenter::prepare() {
    // Comes first because it may replace the renderer, or leave none, and the steps below depend
    // on which one is there.
    follow_renderer();
    if (!renderer_) return false;
    const Image& f = last_frame();
    if (f.width <= 0 || f.height <= 0) return false;
    // The logical size maps the pointer back to frame pixels and places the picture centred.
    if (logical_w_ != f.width || logical_h_ != f.height) {
        SDL_RenderSetLogicalSize(renderer_, f.width, f.height);
        logical_w_ = f.width;
        logical_h_ = f.height;
    }
    int ow = 0, oh = 0;
    if (SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0) ow = oh = 0;
    placed_ = fit_frame(f.width, f.height, ow, oh);
    // With no usable placement the picture keeps the frame's own size, so the texture is not
    // created with a zero side.
    if (placed_.empty()) placed_ = Rect{0, 0, f.width, f.height};
    const auto w = int32_t(placed_.width()), h = int32_t(placed_.height());
    if (!texture_ || tex_w_ != w || tex_h_ != h) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (!texture_) {
            error_ = SDL_GetError();
            return false;
        }
        // Already at its shown size: the renderer must copy it, never filter it.
        SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
        tex_w_ = w;
        tex_h_ = h;
        // A new texture holds no picture, so the upload below must run even if the frame has not
        // changed.
        uploaded_ = -1;
    }
    // The present count identifies the frame. Redrawing the same one, for an exposed window or a
    // read-back, skips both the scaling and the upload.
    if (uploaded_ != present_count()) {
        const Image& shown = shown_frame(w, h);
        SDL_UpdateTexture(texture_, nullptr, shown.argb.data(), w * 4);
        uploaded_ = present_count();
    }
    return true;
}

void SdlPresenter::render() {
    if (!prepare()) return;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    // With no target rectangle the copy fills the logical viewport, where the picture sits
    // centred; the clear before it leaves the bars black.
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
}

const Image& SdlPresenter::shown_frame(int32_t w, int32_t h) {
    const Image& f = last_frame();
    // The result refers to the last frame or to scaled_, which the next scaling overwrites, so it
    // is for immediate use.
    if (w == f.width && h == f.height) return f;
    scaler_.scale(f, w, h, scaled_);
    return scaled_;
}

void SdlPresenter::show() {
    if (!ensure_window(video().window())) return;
    render();
    SDL_RenderPresent(renderer_);
    // As a flip did, every present takes its refresh: fades included, whose steps each present.
    pacer_.presented();
    tell_pacing();
}

bool SdlPresenter::read_back(Image& out) {
    if (!prepare()) return false;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return false;
    // With a logical size the renderer reads back only the picture's viewport: draw the same
    // picture once without one and read the whole output, bars included.
    SDL_RenderSetLogicalSize(renderer_, 0, 0);
    // The renderer no longer has a logical size, and zeros here make the render call at the end
    // set it again.
    logical_w_ = logical_h_ = 0;
    // Coordinates are now plain output pixels, so the picture needs the place that prepare worked
    // out.
    const SDL_Rect dst{placed_.left, placed_.top, tex_w_, tex_h_};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    out.width = w;
    out.height = h;
    out.argb.assign(size_t(w) * size_t(h), 0);
    // Read before presenting, because the back buffer's contents are not defined after a present.
    bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, out.argb.data(), w * 4) == 0;
    if (!ok) error_ = SDL_GetError();
    render(); // with the logical size again
    SDL_RenderPresent(renderer_);
    return ok;
}

} // namespace plat
