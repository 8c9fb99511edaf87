#include "platform/video/sdl_presenter.h"

#include <SDL.h>

#include "platform/video/video_system.h"
#include "platform/video/window.h"

namespace plat {

SdlPresenter::~SdlPresenter() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (video_init_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // Nothing else of SDL in use: let it free everything it loaded.
        if (SDL_WasInit(0) == 0) SDL_Quit();
    }
}

VResult SdlPresenter::open() {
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
    if (window_) return true;
    if (!video_init_) return false;
    uint32_t flags = w.fullscreen() ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
    window_ = SDL_CreateWindow(w.title().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w.client_width(),
                               w.client_height(), flags | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        error_ = SDL_GetError();
        return false;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    // Presenting waits for the display as a flip did, which paces the main loop.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        error_ = SDL_GetError();
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    SDL_ShowCursor(w.cursor_visible() ? SDL_ENABLE : SDL_DISABLE);
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    w.post({WindowEventType::move, x, y});
    return true;
}

void SdlPresenter::window_changed(Window& w) {
    if (!window_) return;
    SDL_SetWindowTitle(window_, w.title().c_str());
    const int cursor = w.cursor_visible() ? SDL_ENABLE : SDL_DISABLE;
    if (SDL_ShowCursor(SDL_QUERY) != cursor) SDL_ShowCursor(cursor);
    uint32_t want = w.fullscreen() ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != want) SDL_SetWindowFullscreen(window_, want);
    if (!w.fullscreen()) {
        int cw = 0, ch = 0;
        SDL_GetWindowSize(window_, &cw, &ch);
        if (cw != w.client_width() || ch != w.client_height())
            SDL_SetWindowSize(window_, w.client_width(), w.client_height());
        int x = 0, y = 0;
        SDL_GetWindowPosition(window_, &x, &y);
        if (x != w.x() || y != w.y()) SDL_SetWindowPosition(window_, w.x(), w.y());
    }
}

void SdlPresenter::collect_events(Window& w) {
    if (!video_init_) return;
    SDL_PumpEvents();
    // Only window events are taken; keyboard, mouse and controller events stay for the input layer.
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) > 0) w.post({WindowEventType::close, 0, 0});
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) > 0) {
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: w.post({WindowEventType::close, 0, 0}); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: w.post({WindowEventType::activate, 0, 0}); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: w.post({WindowEventType::deactivate, 0, 0}); break;
        case SDL_WINDOWEVENT_MOVED: w.post({WindowEventType::move, e.window.data1, e.window.data2}); break;
        case SDL_WINDOWEVENT_MINIMIZED: w.post({WindowEventType::minimise, 0, 0}); break;
        case SDL_WINDOWEVENT_RESTORED: w.post({WindowEventType::restore, 0, 0}); break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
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
    SDL_FlushEvents(SDL_WINDOWEVENT + 1, SDL_KEYDOWN - 1);
    SDL_FlushEvents(SDL_MULTIGESTURE + 1, SDL_LASTEVENT);
}

bool SdlPresenter::wait_events(uint32_t timeout_ms) {
    if (!video_init_) return true;
    // Looks without taking: the event stays for the window or input layer.
    return SDL_WaitEventTimeout(nullptr, int(timeout_ms > 0x7FFFFFFFu ? 0x7FFFFFFFu : timeout_ms)) == 1;
}

bool SdlPresenter::pointer_inside() { return window_ && SDL_GetMouseFocus() == window_; }

void SdlPresenter::render() {
    if (!renderer_) return;
    const Image& f = last_frame();
    if (f.width <= 0 || f.height <= 0) return;
    if (!texture_ || tex_w_ != f.width || tex_h_ != f.height) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, f.width, f.height);
        if (!texture_) {
            error_ = SDL_GetError();
            return;
        }
        tex_w_ = f.width;
        tex_h_ = f.height;
        SDL_RenderSetLogicalSize(renderer_, f.width, f.height);
    }
    SDL_UpdateTexture(texture_, nullptr, f.argb.data(), f.width * 4);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
}

void SdlPresenter::show() {
    if (!ensure_window(video().window())) return;
    render();
    SDL_RenderPresent(renderer_);
}

bool SdlPresenter::read_back(Image& out) {
    if (!renderer_ || !texture_) return false;
    // The renderer's output is read between drawing and presenting.
    render();
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return false;
    out.width = w;
    out.height = h;
    out.argb.assign(size_t(w) * size_t(h), 0);
    bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, out.argb.data(), w * 4) == 0;
    SDL_RenderPresent(renderer_);
    if (!ok) error_ = SDL_GetError();
    return ok;
}

} // namespace plat
