#pragma once
#include "platform/video/presenter.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace plat {

// Shows frames in an SDL window (or on the desktop in full screen), scaled to the window with
// the frame's aspect kept. The gamma ramp is applied in software by the shared frame
// conversion, since window-system gamma is unreliable.
class SdlPresenter : public Presenter {
public:
    SdlPresenter() = default;
    ~SdlPresenter() override;

    VResult open() override;
    void window_changed(Window& window) override;
    void collect_events(Window& window) override;
    bool wait_events(uint32_t timeout_ms) override;
    bool pointer_inside() override;
    bool read_back(Image& out) override;

protected:
    void show() override;

private:
    bool ensure_window(Window& window);
    void render();

    bool video_init_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int tex_w_ = 0, tex_h_ = 0;
};

} // namespace plat
