/*
 * Gets the gamma control from the front surface and scales a linear ramp by one factor per
 * channel. init() must succeed before setgamma() has an effect, and uninit() drops the control
 * again.
 */
#include "engine/vga/vga_gammamanager.h"

#include "engine/uti/uti_log.h"
#include "engine/vga/vga_surface.h"

int vga_gammamanager::init(vga_surface* front) {
    // Dropping the old control first means a failed init() leaves none behind, and setgamma() then
    // does nothing.
    m_gamma.reset();
    if (!front || !front->getsurface()) {
        uti_log(3, "vga_gammamanager::init(): lpsurf == NULL, wtf?");
        return -1;
    }
    if (front->getsurface()->gamma_control(m_gamma) != plat::vr::ok || !m_gamma) {
        m_gamma.reset();
        uti_log(3, "vga_gammamanager::init(): ERROR: couldn't Query for gamma interface!");
        return -1;
    }
    uti_log(6, "vga_gammamanager::init(): got gamma interface, returning success!");
    return 0;
}

void vga_gammamanager::uninit() {
    uti_log(6, "vga_gammamanager::uninit(): entered function.");
    if (m_gamma) {
        uti_log(6, "vga_gammamanager::init(): releasing gamma interface.");
        m_gamma.reset();
    }
    uti_log(6, "vga_gammamanager::init(): exited function.");
}

void vga_gammamanager::setgamma(float red, float green, float blue) {
    if (!m_gamma) return;
    auto fill = [](std::array<uint16_t, 256>& ramp, float f) {
        for (int i = 0; i < 256; ++i) {
            // With factor 1 entry 128 is 32767.5, stored as 32767; with factor 2 it is exactly
            // 65535 and the entries above it are held there.
            double v = double(i) / 256.0 * double(f) * 65535.0;
            // Factors below zero would wrap in 16 bits: such entries are 0.
            ramp[size_t(i)] = v >= 65536.0 ? 65535 : v <= 0.0 ? 0 : uint16_t(v);
        }
    };
    fill(m_ramp.red, red);
    fill(m_ramp.green, green);
    fill(m_ramp.blue, blue);
    m_gamma->set_ramp(m_ramp);
}
