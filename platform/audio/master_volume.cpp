/*
 * Reads and changes the list of controls held by the mixer, under the mixer's mutex, so a change
 * never lands in the middle of a mix and applies from the next one. Indexes are checked inside the
 * same lock, because configure can change the length of the list.
 */
#include "platform/audio/master_volume.h"

#include <algorithm>

#include "platform/audio/mixer.h"

namespace plat {

namespace {

template <class F>
auto with_controls(F f) {
    Mixer& m = Mixer::instance();
    std::lock_guard<std::mutex> lock(m.mutex());
    return f(m.controls_locked());
}

} // namespace

std::vector<MasterVolume::Control> MasterVolume::defaults() {
    Control volume; // 0..65535 at full
    Control mute;
    mute.minimum = 0;
    mute.maximum = 1;
    mute.value = 0;
    return {volume, mute};
}

int MasterVolume::count() {
    return with_controls([](std::vector<Control>& c) { return int(c.size()); });
}

bool MasterVolume::range(int index, uint32_t* minimum, uint32_t* maximum) {
    return with_controls([&](std::vector<Control>& c) {
        if (index < 0 || size_t(index) >= c.size()) return false;
        if (minimum) *minimum = c[size_t(index)].minimum;
        if (maximum) *maximum = c[size_t(index)].maximum;
        return true;
    });
}

bool MasterVolume::get(int index, uint32_t* value) {
    return with_controls([&](std::vector<Control>& c) {
        if (index < 0 || size_t(index) >= c.size()) return false;
        if (value) *value = c[size_t(index)].value;
        return true;
    });
}

bool MasterVolume::set(int index, uint32_t value) {
    return with_controls([&](std::vector<Control>& c) {
        if (index < 0 || size_t(index) >= c.size()) return false;
        Control& k = c[size_t(index)];
        // std::clamp needs its lower bound first, hence the min and max: with minimum 100 and
        // maximum 0, a value of 250 is stored as 100.
        k.value = std::clamp(value, std::min(k.minimum, k.maximum), std::max(k.minimum, k.maximum));
        return true;
    });
}

void MasterVolume::configure(const std::vector<Control>& controls) {
    with_controls([&](std::vector<Control>& c) {
        // Values given out of range are pulled in below, since the mixer subtracts the lower bound
        // from them unsigned and would wrap under it.
        c = controls;
        for (Control& k : c)
            k.value = std::clamp(k.value, std::min(k.minimum, k.maximum), std::max(k.minimum, k.maximum));
        return 0;
    });
}

} // namespace plat
