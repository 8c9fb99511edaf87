#pragma once
#include <cstdint>
#include <vector>

namespace plat {

// The program's own output volume, shaped like the controls of a mixer line: every control has
// a range and a value. Volume controls scale the whole mix (effects and music alike) by
// (value - minimum) / (maximum - minimum); a switch (a range of 0 or 1) mutes it while its value
// differs from its minimum. It never touches the desktop's system volume.
// By default there is one volume control 0..65535 at 65535 and one mute switch 0..1 at 0.
class MasterVolume {
public:
    struct Control {
        uint32_t minimum = 0;
        uint32_t maximum = 65535;
        uint32_t value = 65535;
    };

    static int count();
    // False for an index outside 0..count()-1.
    static bool range(int index, uint32_t* minimum, uint32_t* maximum);
    static bool get(int index, uint32_t* value);
    // The value is clamped into the control's range (either order of minimum and maximum).
    static bool set(int index, uint32_t value);

    // Replaces the set of controls (the headless backend uses this to model other mixers;
    // an empty set is a machine without a mixer).
    static void configure(const std::vector<Control>& controls);
    static std::vector<Control> defaults();
};

} // namespace plat
