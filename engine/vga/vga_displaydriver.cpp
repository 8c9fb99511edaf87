/*
 * Turns one driver reported by the platform into a list record, opening its device for a moment to
 * read the display modes and 3D devices. The device is held by a local pointer, so this function's
 * hold on it ends on return.
 */
#include "engine/vga/vga_displaydriver.h"

#include <cstring>
#include <memory>

#include "engine/uti/apx_printreason.h"
#include "engine/uti/uti_log.h"
#include "platform/video/video_device.h"
#include "platform/video/video_system.h"

int vga_displaydriverarray_enumerate(const plat::DriverInfo& driver, vga_displaydriverarray& list) {
    vga_displaydriver rec;
    // Without an identity the record keeps its zero bytes, and the device below is then asked for
    // with a null pointer.
    if (driver.has_guid) std::memcpy(rec.guid, driver.guid.data(), 16);
    rec.name = driver.name.c_str();
    rec.description = driver.description.c_str();
    uti_log(6, "\nvga_displaydriverarray_enumerate: successful enum of \"%s\" (%s)!", rec.name.c_str(),
            rec.description.c_str());

    std::shared_ptr<plat::VideoDevice> dd;
    plat::VResult rc = plat::video().create_device(driver.has_guid ? &driver.guid : nullptr, dd);
    // A driver whose device cannot be created is still listed, with no modes and no 3D devices,
    // and the enumeration goes on.
    if (rc != plat::vr::ok) {
        uti_log(3, "\nvga_displaydriverarray_enumerate: can't create DirectDraw COM object, reason:");
        apx_printreason(3, rc);
    } else {
        for (const plat::DisplayMode& m : dd->driver().modes) {
            rec.modes.push_back({m.width, m.height, m.bpp});
            uti_log(6, "\nvga_enumdisplaymodes: successfully enumerated display mode: %dx%dx%d", m.width, m.height,
                    m.bpp);
        }
        for (const plat::Device3DInfo& d : dd->driver().devices3d) {
            vga_3ddevice dev;
            dev.name = d.name.c_str();
            dev.description = d.description.c_str();
            std::memcpy(dev.guid, d.guid.data(), 16);
            uti_log(6, "\nd3d_enumdevices:  successful enumeration of \"%s\" (%s)", dev.name.c_str(),
                    dev.description.c_str());
            rec.devices.push_back(dev);
        }
    }
    list.push_back(std::move(rec));
    return 1;
}
