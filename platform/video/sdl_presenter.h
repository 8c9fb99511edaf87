#pragma once
#include <string>
#include <vector>

#include "platform/video/frame_pacer.h"
#include "platform/video/frame_scaler.h"
#include "platform/video/presenter.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace plat {

// Shows frames in an SDL window (or on the desktop in full screen), scaled to the window with
// the frame's aspect kept by the FrameScaler, so that the renderer only copies pixels. The
// gamma ramp is applied in software by the shared frame conversion, since window-system gamma
// is unreliable.
class SdlPresenter : public Presenter {
public:
    SdlPresenter();
    ~SdlPresenter() override;

    VResult open() override;
    void window_changed(Window& window) override;
    void collect_events(Window& window) override;
    bool wait_events(uint32_t timeout_ms) override;
    bool pointer_inside() override;
    bool read_back(Image& out) override;
    bool list_drivers(std::vector<DriverInfo>& out) override;
    void end_frame() override;

protected:
    void show() override;

private:
    bool ensure_window(Window& window);
    // The renderer the video layer asks for (by name), else an accelerated one, else software.
    bool make_renderer();
    // A different renderer asked for since the window was made: made anew.
    void follow_renderer();
    // Brings the texture up to date with the last frame at the size it is shown at; false when
    // there is nothing to show.
    bool prepare();
    void render();
    // The frame at the size it is shown: the frame itself, or its scaled copy.
    const Image& shown_frame(int32_t w, int32_t h);
    // The pacer takes the refresh rate of the display the window is on (or the one the video
    // configuration gives).
    void follow_display();
    // The log says what the pacer has found of the presents, once each time it changes.
    void tell_pacing();

    bool video_init_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::string renderer_name_; // what make_renderer was asked for
    int tex_w_ = 0, tex_h_ = 0;
    int logical_w_ = 0, logical_h_ = 0;
    Rect placed_; // where the picture is in the output, in output pixels
    // The texture holds this frame (by present count), -1 when it holds none yet.
    int uploaded_ = -1;
    FrameScaler scaler_;
    Image scaled_;
    FramePacer pacer_;
    FramePacer::Presents told_ = FramePacer::Presents::said_to_wait; // what the log says, a renderer
    int refresh_hz_ = -1;
};

} // namespace plat
