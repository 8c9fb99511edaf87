#pragma once
#include <memory>

#include "platform/video/gamma_control.h"

class vga_surface;

// The gamma ramp of the front buffer (the application's fades go through it).
class vga_gammamanager {
public:
    int init(vga_surface* front);
    void uninit();
    // 1.0 is the identity factor; without a gamma control nothing happens.
    void setgamma(float red, float green, float blue);
    bool hasgamma() const { return m_gamma != nullptr; }
    const plat::GammaRamp& getramp() const { return m_ramp; }

private:
    std::shared_ptr<plat::GammaControl> m_gamma;
    plat::GammaRamp m_ramp = plat::GammaRamp::identity();
};
