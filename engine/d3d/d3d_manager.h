#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/uti/uti_rect.h"
#include "platform/video/device3d.h"
#include "platform/video/video_types.h"

class vga_manager;

// The optional 3D device on the display's back buffer. Without it (no device configured, the
// null device, or no device could be made) everything is drawn in 2D.
class d3d_manager {
public:
    // From now on the sprite manager makes 3D sprites as d3d_sprite.
    d3d_manager();
    ~d3d_manager();
    d3d_manager(const d3d_manager&) = delete;
    d3d_manager& operator=(const d3d_manager&) = delete;

    // 0 (also for the null device, which leaves 3D off); -1 no 3D interface; -3 no viewport;
    // -4 already initialised. Throws a uti_string when no device at all can be made. While
    // initialised the device follows the display through its re-inits.
    int init(vga_manager* vga, const plat::VideoGuid& device);
    // 0; -1 not initialised or no material.
    int initdeviceobjects();
    int uninit();
    // 0; -1 not initialised or refused. A rectangle equal to the last one set is skipped.
    int setviewport(int left, int top, int right, int bottom);
    // 0 (also when already in a scene); -1 without a device or when the device refuses.
    int beginscene();
    int endscene();
    // A quad strip drawn inside the back buffer's clip list, as blits are: the device itself
    // keeps only to its viewport, so the viewport is narrowed to each clip rectangle in turn
    // (and put back). The device's result; a rectangle whose viewport is refused is left out.
    plat::VResult drawquad(const plat::Vertex3D* v, int count);
    void print3dcaps();

    bool isinitialised() const { return m_initialised != 0; }
    bool isinscene() const { return m_inscene != 0; }
    vga_manager* getvgamanager() const { return m_vga; }
    plat::Device3D* getdevice() const { return m_device.get(); }
    plat::Viewport3D* getviewport() const { return m_viewport3d.get(); }
    const uti_rect& getviewportrect() const { return m_viewport; }

private:
    void releaseall();
    void onreinit(int stage);

    uti_rect m_viewport;
    std::vector<plat::Rect> m_cliprects; // kept between draws
    vga_manager* m_vga = nullptr;
    std::shared_ptr<plat::Direct3D> m_d3d;
    std::shared_ptr<plat::Device3D> m_device;
    std::shared_ptr<plat::Viewport3D> m_viewport3d;
    uint8_t m_initialised = 0;
    uint8_t m_inscene = 0;
    std::shared_ptr<plat::Material3D> m_material;
    // For re-making the device after the display re-created its buffers.
    plat::VideoGuid m_guid{};
    bool m_hooked = false;
    bool m_rebind = false;
};

// The default 3D device of the configuration.
void d3d_gethaldeviceguid(plat::VideoGuid& out);
