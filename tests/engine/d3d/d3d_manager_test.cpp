/*
 * Tests the 3D manager without sprites: how init ends when different steps fail, what the new
 * device, viewport and matrices hold, how scenes open and close, and how the device is rebuilt
 * when the display changes. Failures are queued in the video system just before the step under
 * test. Results are read from return values, from the platform objects the manager exposes and
 * from the log lines the fixture collected.
 */
#include <cmath>

#include "d3d_fixture.h"
#include "engine/uti/uti_string.h"
#include "platform/video/device3d.h"

namespace vr = plat::vr;
using plat::VideoOp;

namespace {

TEST_F(D3dTest, InitPathsGiveTheirResultsAndTexts) {
    // One row per way through init. The call named by op is made to fail the given number of
    // times; with times at 0 nothing is failed and op is a filler. Each entry in lines must equal
    // one complete log call, but the log may hold others as well.
    struct Case {
        const char* name;
        plat::VideoGuid guid;
        VideoOp op;
        int times;
        int want; // 1: throws
        bool initialised;
        std::vector<std::string> lines;
    };
    const plat::VideoGuid hal = plat::device3d_hal_guid;
    const Case cases[] = {
        {"success",
         hal,
         VideoOp::count_,
         0,
         0,
         true,
         {"\nd3d_manager::init: init was successful!", "\nprint3dcaps:", "\n    D3DPBLENDCAPS_SRCALPHA "}},
        {"null device",
         plat::device3d_null_guid,
         VideoOp::count_,
         0,
         0,
         false,
         {"\nd3d_manager::init: NULL device selected, aborting init.  3D unavailable."}},
        {"no 3D interface",
         hal,
         VideoOp::query_direct3d,
         1,
         -1,
         false,
         {"\nd3d_manager::init: can't query interface for IID_IDirect3D3..", "Reason: 80004005 (DDERR_GENERIC))"}},
        {"no HAL device",
         hal,
         VideoOp::create_device3d,
         1,
         0,
         true,
         {"\nd3d_manager::init: can't create IDirect3DHALDevice... no 3D hardware?... ",
          "trying for software RGB renderer...", "\nd3d_manager::init: init was successful!"}},
        {"no device at all",
         hal,
         VideoOp::create_device3d,
         2,
         1,
         false,
         {"trying for software RGB renderer...", "\nd3d_manager::init: can't create RGB device, no 3D will be used."}},
        {"unknown identity, RGB instead",
         plat::VideoGuid{1, 2, 3},
         VideoOp::count_,
         0,
         0,
         true,
         {"trying for software RGB renderer...", "Reason: **Unknown: 887600ff"}},
        {"no viewport",
         hal,
         VideoOp::create_viewport3d,
         1,
         -3,
         false,
         {"\nd3d_manager::init: can't create viewport, no 3D will be used."}},
        {"no material",
         hal,
         VideoOp::create_material3d,
         1,
         0,
         false,
         {"\nd3d_manager::init: init was successful!", "d3d_manager::initdeviceobjects: CreateMaterial failed!",
          "\nprint3dcaps: GetCaps(..) failed."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture has already run SetUp once; running it again gives every row a freshly reset
        // video system and an empty log.
        SetUp();
        open();
        // With create_device3d, one failure hits just the HAL attempt and the software renderer
        // takes over, giving 0; two failures hit both attempts and init throws.
        if (c.times) plat::video().fail(c.op, vr::generic, c.times);
        int got = 0;
        try {
            got = d3d->init(display.get(), c.guid);
        } catch (const uti_string& s) {
            EXPECT_STREQ(s.c_str(), "d3d_manager::init: can't create rasterizer!");
            got = 1;
        }
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(d3d->isinitialised(), c.initialised);
        EXPECT_EQ(d3d->getdevice() != nullptr, c.initialised) << "nothing half-made is kept";
        for (const std::string& l : c.lines) EXPECT_TRUE(logged(l)) << l << "\n" << logtext();
        if (c.initialised) {
            EXPECT_EQ(d3d->getdevice()->target(), display->getbackbuffer()->getsharedsurface());
            const plat::ViewportDesc& v = d3d->getviewport()->desc();
            EXPECT_EQ(v.x, 0);
            EXPECT_EQ(v.y, 0);
            EXPECT_EQ(v.width, screenw);
            EXPECT_EQ(v.height, screenh);
            EXPECT_EQ(v.clip_x, -1.0f);
            EXPECT_EQ(v.clip_y, 1.0f);
            EXPECT_EQ(v.clip_width, 2.0f);
            EXPECT_EQ(v.max_z, 1.0f);
        }
        d3d.reset();
        display.reset();
    }

    open3d();
    EXPECT_EQ(d3d->init(display.get(), plat::device3d_hal_guid), -4);
    EXPECT_TRUE(logged("\nd3d_manager::init: we're already initted, wtf?!?"));
    EXPECT_TRUE(d3d->isinitialised());
}

// The view matrix copes with an up vector along the view direction; neither matrix moves
// sprites, but they are what the device holds.
TEST_F(D3dTest, DeviceObjectsHoldTheMaterialAndMatrices) {
    open3d();
    const plat::Device3D& dev = *d3d->getdevice();
    ASSERT_NE(dev.light_material(), nullptr);
    const plat::MaterialDesc& m = dev.light_material()->desc();
    EXPECT_EQ(m.diffuse.r, 1.0f);
    EXPECT_EQ(m.diffuse.a, 0.0f);
    EXPECT_EQ(m.ambient.g, 1.0f);
    EXPECT_EQ(m.specular.r, 0.0f);
    EXPECT_EQ(m.power, 40.0f);
    EXPECT_EQ(m.ramp_size, 16);

    // A shift of 20 along z, held in the last row because vectors are rows here: the origin ends
    // up at z = 20.
    const plat::Matrix4 view{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 20, 1}}};
    EXPECT_EQ(dev.transform(plat::TransformKind::view), view);
    const plat::Matrix4& p = dev.transform(plat::TransformKind::projection);
    // c is the cotangent of 0.785, about 1.0008, and q is far / (far - near) for planes at 1 and
    // 100. With row vectors z becomes z * q - q and w becomes z: z = 1 gives 0 / 1 = 0, and z =
    // 100 gives 100 / 100 = 1.
    const float c = std::cos(0.785f) / std::sin(0.785f), q = 100.0f / 99.0f;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float want = 0;
            if ((i == 0 && j == 0) || (i == 1 && j == 1)) want = c;
            if (i == 2 && j == 2) want = q;
            if (i == 2 && j == 3) want = 1;
            if (i == 3 && j == 2) want = -q;
            EXPECT_NEAR(p[i][j], want, 1e-5) << i << "," << j;
        }
    d3d->uninit();
    EXPECT_EQ(d3d->initdeviceobjects(), -1);
}

TEST_F(D3dTest, ViewportIsSetOnlyWhenItChanges) {
    open();
    EXPECT_EQ(d3d->setviewport(1, 2, 3, 4), -1) << "not initialised";
    ASSERT_EQ(d3d->init(display.get(), plat::device3d_hal_guid), 0);
    plat::Viewport3D* vp = d3d->getviewport();
    // init sets the viewport itself, so the count is taken afterwards as a baseline; the two equal
    // calls below may add just one to it.
    const int sets = vp->set_count();
    EXPECT_EQ(d3d->setviewport(10, 5, 40, 25), 0);
    EXPECT_EQ(d3d->setviewport(10, 5, 40, 25), 0);
    EXPECT_EQ(vp->set_count(), sets + 1);
    EXPECT_EQ(vp->desc().x, 10);
    EXPECT_EQ(vp->desc().y, 5);
    // The arguments are edges, with right and bottom exclusive: 40 - 10 = 30 wide and 25 - 5 = 20
    // high.
    EXPECT_EQ(vp->desc().width, 30);
    EXPECT_EQ(vp->desc().height, 20);

    EXPECT_EQ(d3d->setviewport(40, 5, 10, 25), -1) << "reversed";
    EXPECT_EQ(vp->desc().width, 30);
    // The width would be 2^32 - 1, which a 32-bit signed int can't hold, so it can't be checked by
    // a plain int subtraction.
    EXPECT_EQ(d3d->setviewport(INT32_MIN, 0, INT32_MAX, 10), -1) << "wider than any viewport";

    // A new device covers the screen again, so the same rectangle must reach it.
    d3d->uninit();
    ASSERT_EQ(d3d->init(display.get(), plat::device3d_hal_guid), 0);
    EXPECT_EQ(d3d->getviewport()->desc().width, screenw);
    // If the manager still remembered this rectangle from the old device it would skip the call,
    // and the width would stay 64.
    EXPECT_EQ(d3d->setviewport(10, 5, 40, 25), 0);
    EXPECT_EQ(d3d->getviewport()->desc().width, 30);
}

TEST_F(D3dTest, ScenesAndUninit) {
    open();
    EXPECT_EQ(d3d->beginscene(), -1) << "no device";
    ASSERT_EQ(d3d->init(display.get(), plat::device3d_hal_guid), 0);
    EXPECT_EQ(d3d->beginscene(), 0);
    // Beginning twice is accepted but doesn't nest: one endscene closes the scene, and a second
    // one returns -1.
    EXPECT_EQ(d3d->beginscene(), 0) << "already in a scene";
    EXPECT_TRUE(d3d->isinscene());
    EXPECT_EQ(d3d->endscene(), 0);
    EXPECT_FALSE(d3d->isinscene());
    EXPECT_EQ(d3d->endscene(), -1);

    // Nobody else holds the device, so uninit has nothing to warn about.
    plat::Device3D* dev = d3d->getdevice();
    // Watched through a weak pointer, because a shared one would itself keep the surface alive and
    // make the later check pass regardless.
    std::weak_ptr<plat::Surface> target = dev->target();
    lines().clear();
    EXPECT_EQ(d3d->uninit(), 0);
    EXPECT_FALSE(logged("\nd3d_manager::uninit: warning, refcount for device is not zero!"));
    EXPECT_FALSE(d3d->isinitialised());
    EXPECT_EQ(d3d->getdevice(), nullptr);
    EXPECT_EQ(d3d->getviewport(), nullptr);
    EXPECT_FALSE(target.expired()) << "the display still owns its back buffer";
    EXPECT_EQ(d3d->uninit(), 0) << "twice is harmless";
}

// Switching full screen on and off or changing the mode re-creates the display's buffers;
// the device moves to the new back buffer and lets the old one go.
TEST_F(D3dTest, DeviceFollowsTheDisplayThroughReinit) {
    open3d();
    std::weak_ptr<plat::Surface> old = display->getbackbuffer()->getsharedsurface();
    ASSERT_EQ(display->togglefullscreen(), 0);
    EXPECT_TRUE(old.expired());
    ASSERT_TRUE(d3d->isinitialised());
    EXPECT_EQ(d3d->getdevice()->target(), display->getbackbuffer()->getsharedsurface());

    ASSERT_GE(display->setmode(32, 24, 16), 0);
    ASSERT_TRUE(d3d->isinitialised());
    EXPECT_EQ(d3d->getdevice()->target()->width(), 32);
    EXPECT_EQ(d3d->getviewport()->desc().width, 32);

    // No device on the new buffers: the program goes on in 2D, nothing escapes.
    plat::video().fail(VideoOp::create_device3d, vr::generic, 2);
    // Both the HAL and the RGB attempt fail here. Called directly, init throws a uti_string in
    // that case; during a mode change the exception has to be caught before it reaches the caller.
    EXPECT_NO_THROW(display->setmode(64, 48, 16));
    EXPECT_FALSE(d3d->isinitialised());
    EXPECT_TRUE(logged("\nd3d_manager::init: can't create RGB device, no 3D will be used."));
    // Nor is a manager that was off brought back.
    EXPECT_GE(display->setmode(32, 24, 16), 0);
    // The two queued failures are used up by now, so a device could be made; its absence shows
    // that the mode change didn't initialise a layer that was off.
    EXPECT_FALSE(d3d->isinitialised());
}

TEST_F(D3dTest, HalIdentityIsTheDefault) {
    plat::VideoGuid g{};
    d3d_gethaldeviceguid(g);
    EXPECT_EQ(g, plat::device3d_hal_guid);
    EXPECT_NE(g, plat::device3d_null_guid);
}

} // namespace
