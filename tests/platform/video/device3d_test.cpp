/*
 * Exercises the 3D device through its public calls and checks both the result codes and the pixels
 * left in the target. Every test starts from the fixture, which sets up a 32-bit desktop, gets the
 * 3D interface from the display device and makes a 16 x 8 render target; most then build a device
 * on it with make(). Drawing has a fixed order: begin_scene, draw_quad_strip with the four corners
 * from strip(), end_scene. Pixels can be read back before the scene ends.
 */
#include <cstring>
#include <string>

#include "platform/video/device3d.h"
#include "video_fixture.h"

using plat::Vertex3D;
namespace vr = plat::vr;
namespace caps = plat::caps;

namespace {

class Device3DTest : public VideoTest {
protected:
    void SetUp() override {
        VideoTest::SetUp();
        // Must come before the surfaces are made: poke writes four bytes a pixel and the tests
        // compare 24-bit colours.
        plat::video().config().desktop.bpp = 32;
        ASSERT_EQ(plat::Direct3D::query(device, d3d), vr::ok);
        target = offscreen(16, 8, caps::render_target);
    }

    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    std::shared_ptr<plat::Device3D> make(const plat::VideoGuid& g = plat::device3d_hal_guid) {
        std::shared_ptr<plat::Device3D> dev;
        EXPECT_EQ(d3d->create_device(g, target, dev), vr::ok);
        return dev;
    }

    // Rows are found by the pitch, not by width * 4, since a surface may pad its rows. The lock
    // has to be closed again before drawing: the rasteriser answers surface_busy for a locked
    // target.
    static void poke(plat::Surface& s, int x, int y, uint32_t raw) {
        uint8_t* bits = nullptr;
        int32_t pitch = 0;
        ASSERT_EQ(s.lock(&bits, &pitch), vr::ok);
        std::memcpy(bits + size_t(y) * pitch + size_t(x) * 4, &raw, 4);
        ASSERT_EQ(s.unlock(), vr::ok);
    }

    // The strip a sprite sends for a rectangle with the whole texture on it.
    static void strip(Vertex3D v[4], float l, float t, float r, float b, uint32_t diffuse = 0xFFFFFFFF) {
        // Corners run top left, top right, bottom left, bottom right, with the last two fields, u
        // and v, going from 0 to 1 along with them. Tests that bend or mirror a strip rely on this
        // order.
        v[0] = {l, t, 0, 1, diffuse, 0, 0, 0};
        v[1] = {r, t, 0, 1, diffuse, 0, 1, 0};
        v[2] = {l, b, 0, 1, diffuse, 0, 0, 1};
        v[3] = {r, b, 0, 1, diffuse, 0, 1, 1};
    }

    std::shared_ptr<plat::Direct3D> d3d;
    std::shared_ptr<plat::Surface> target;
};

TEST_F(Device3DTest, DevicesAreMadeForTheRasteriserIdentitiesOnRenderTargetsOnly) {
    std::shared_ptr<plat::VideoDevice> other;
    ASSERT_EQ(plat::video().create_device(nullptr, other), vr::ok);
    // Size aside, each surface has one thing wrong with it: foreign belongs to another display
    // device, plain lacks the render target cap, and lost has the cap but was lost after it was
    // made.
    std::shared_ptr<plat::Surface> foreign, plain, lost;
    ASSERT_EQ(other->create_surface({caps::render_target, 8, 8, 0}, foreign), vr::ok);
    plain = offscreen(8, 8);
    lost = offscreen(8, 8, caps::render_target);
    lost->lose();

    struct Case {
        const char* name;
        plat::VideoGuid guid;
        std::shared_ptr<plat::Surface> target;
        plat::VResult want;
    };
    const Case cases[] = {
        {"hal", plat::device3d_hal_guid, target, vr::ok},
        {"rgb", plat::device3d_rgb_guid, target, vr::ok},
        {"null device", plat::device3d_null_guid, target, vr::not_found},
        {"all zero", plat::VideoGuid{}, target, vr::not_found},
        {"not a render target", plat::device3d_hal_guid, plain, vr::invalid_params},
        {"another display's surface", plat::device3d_hal_guid, foreign, vr::invalid_params},
        {"lost target", plat::device3d_hal_guid, lost, vr::surface_lost},
        {"no target", plat::device3d_hal_guid, nullptr, vr::invalid_params},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<plat::Device3D> dev;
        EXPECT_EQ(d3d->create_device(c.guid, c.target, dev), c.want);
        // A refusal must leave dev null; it starts null on each pass, so nothing carries over from
        // the case before.
        EXPECT_EQ(dev != nullptr, c.want == vr::ok);
        if (dev) {
            EXPECT_EQ(dev->guid(), c.guid);
        }
    }

    // Injected failures, the first call only: the second one goes through.
    plat::video().fail(plat::VideoOp::create_device3d, vr::generic);
    std::shared_ptr<plat::Device3D> dev;
    EXPECT_EQ(d3d->create_device(plat::device3d_hal_guid, target, dev), vr::generic);
    EXPECT_EQ(d3d->create_device(plat::device3d_rgb_guid, target, dev), vr::ok);
}

TEST_F(Device3DTest, ADeviceTheDisplayListsIsMadeAndItsRendererShowsTheFrames) {
    // Identities made from names are the same on every run, differ by name and are never zero.
    const plat::VideoGuid listed = plat::video_name_guid("renderer:opengl");
    EXPECT_EQ(listed, plat::video_name_guid("renderer:opengl"));
    EXPECT_NE(listed, plat::video_name_guid("renderer:opengles2"));
    EXPECT_NE(plat::video_name_guid(""), plat::VideoGuid{});
    plat::video().config().drivers[0].devices3d.push_back({"opengl", "shown accelerated", listed});
    std::shared_ptr<plat::VideoDevice> dd;
    ASSERT_EQ(plat::video().create_device(nullptr, dd), vr::ok);
    std::shared_ptr<plat::Direct3D> d3d2;
    ASSERT_EQ(plat::Direct3D::query(dd, d3d2), vr::ok);
    std::shared_ptr<plat::Surface> rt;
    ASSERT_EQ(dd->create_surface({caps::render_target, 8, 8, 0}, rt), vr::ok);
    std::shared_ptr<plat::Device3D> dev;
    EXPECT_EQ(d3d2->create_device(plat::video_name_guid("renderer:metal"), rt, dev), vr::not_found);
    ASSERT_EQ(d3d2->create_device(listed, rt, dev), vr::ok);
    EXPECT_EQ(plat::video().renderer(), "opengl");
    // The same target serves a second device, and the renderer name goes from "opengl" back to
    // empty: it follows the device made last.
    ASSERT_EQ(d3d2->create_device(plat::device3d_rgb_guid, rt, dev), vr::ok);
    EXPECT_EQ(plat::video().renderer(), "") << "not listed: the backend chooses";
}

TEST_F(Device3DTest, DrawingNeedsASceneAndARectangleStrip) {
    auto dev = make();
    Vertex3D v[4];
    strip(v, 0, 0, 4, 4);
    EXPECT_EQ(dev->draw_quad_strip(v, 4), vr::generic);
    EXPECT_EQ(dev->end_scene(), vr::generic);
    ASSERT_EQ(dev->begin_scene(), vr::ok);
    EXPECT_EQ(dev->begin_scene(), vr::generic);
    // The refused second begin_scene must not close the scene that is already open.
    EXPECT_TRUE(dev->in_scene());
    EXPECT_EQ(dev->draw_quad_strip(v, 3), vr::invalid_params);
    EXPECT_EQ(dev->draw_quad_strip(nullptr, 4), vr::invalid_params);
    Vertex3D skew[4];
    std::copy(v, v + 4, skew);
    // The top right corner stays at x = 4, so the right edge slants and the strip is no longer a
    // rectangle.
    skew[3].x = 5;
    EXPECT_EQ(dev->draw_quad_strip(skew, 4), vr::unsupported);
    // Copied afresh so that the colour is the only difference: one black corner among white ones
    // would need a gradient.
    std::copy(v, v + 4, skew);
    skew[2].diffuse = 0xFF000000;
    EXPECT_EQ(dev->draw_quad_strip(skew, 4), vr::unsupported);
    EXPECT_EQ(dev->draw_quad_strip(v, 4), vr::ok);
    ASSERT_EQ(dev->end_scene(), vr::ok);
    EXPECT_FALSE(dev->in_scene());

    auto tex = offscreen(4, 4, caps::texture);
    EXPECT_EQ(dev->set_texture(0, offscreen(4, 4)), vr::invalid_params);
    EXPECT_EQ(dev->set_texture(1, tex), vr::invalid_params);
    EXPECT_EQ(dev->set_texture(0, tex), vr::ok);
    EXPECT_EQ(dev->texture(), tex);
}

// The current viewport is the only clip of 3D drawing; a mirrored strip mirrors the picture.
TEST_F(Device3DTest, ViewportClipsAndMirroredStripsMirror) {
    auto dev = make();
    auto tex = offscreen(4, 1, caps::texture);
    // Texels 0x10, 0x20, 0x30 and 0x40: all different, and none is the 0 of an undrawn pixel.
    for (int x = 0; x < 4; ++x) poke(*tex, x, 0, uint32_t(0x10 * (x + 1)));
    ASSERT_EQ(dev->set_texture(0, tex), vr::ok);
    plat::DeviceStates st;
    // Shows the texel as it is, so pixels can be compared exactly.
    st.raster.color_op = plat::StageOp::select_arg1;
    dev->set_states(st);

    std::shared_ptr<plat::Viewport3D> vp, stray;
    ASSERT_EQ(d3d->create_viewport(vp), vr::ok);
    ASSERT_EQ(d3d->create_viewport(stray), vr::ok);
    EXPECT_EQ(dev->set_current_viewport(vp), vr::invalid_params) << "not added yet";
    ASSERT_EQ(dev->add_viewport(vp), vr::ok);
    ASSERT_EQ(dev->set_current_viewport(vp), vr::ok);
    EXPECT_EQ(vp->set({0, 0, -1, 4}), vr::invalid_params);
    // Given as x, y, width, height, so columns 2 to 11 and rows 1 to 2 are open.
    ASSERT_EQ(vp->set({2, 1, 10, 2}), vr::ok);

    Vertex3D v[4];
    strip(v, 0, 0, 16, 8);
    ASSERT_EQ(dev->begin_scene(), vr::ok);
    ASSERT_EQ(dev->draw_quad_strip(v, 4), vr::ok);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool in = x >= 2 && x < 12 && y >= 1 && y < 3;
            // Four texels over 16 pixels make four pixels each: x = 9 shows texel 2, 0x30. The
            // clip cuts the picture without moving it, so x = 2 still shows texel 0.
            ASSERT_EQ(target->pixel(x, y), in ? uint32_t(0x10 * (x / 4 + 1)) : 0u) << x << "," << y;
        }

    // Changed inside the scene, and the next draw already uses it.
    ASSERT_EQ(vp->set({0, 0, 16, 8}), vr::ok);
    // Right to left: the texture coordinates swap sides; the strip's order swaps too,
    // which alone changes nothing.
    std::swap(v[0].u, v[1].u);
    std::swap(v[2].u, v[3].u);
    // Afterwards v[0] is the top right corner with u = 0 and v[1] the top left with u = 1.
    std::swap(v[0], v[1]);
    std::swap(v[2], v[3]);
    ASSERT_EQ(dev->draw_quad_strip(v, 4), vr::ok);
    ASSERT_EQ(dev->end_scene(), vr::ok);
    // Row 5 lay outside the first viewport, so only the mirrored draw reached it: 0x40 at x = 0
    // down to 0x10 at x = 15.
    for (int x = 0; x < 16; ++x) EXPECT_EQ(target->pixel(x, 5), uint32_t(0x10 * (4 - x / 4))) << x;
}

// The device holds its target: after everyone else let go it still draws, and the surface
// lives exactly as long as the device.
TEST_F(Device3DTest, DeviceKeepsItsTargetAlive) {
    auto dev = make();
    // A weak pointer sees the surface without keeping it alive; once the fixture's own reference
    // is dropped, the device's is what remains.
    std::weak_ptr<plat::Surface> watch = target;
    target.reset();
    ASSERT_FALSE(watch.expired());
    Vertex3D v[4];
    strip(v, 0, 0, 4, 4);
    ASSERT_EQ(dev->begin_scene(), vr::ok);
    EXPECT_EQ(dev->draw_quad_strip(v, 4), vr::ok);
    EXPECT_EQ(dev->target()->pixel(1, 1), 0xFFFFFFu) << "no texture: the diffuse white";
    // The scene is still open here: letting go of the device in the middle of one must free the
    // target too.
    dev.reset();
    EXPECT_TRUE(watch.expired());
}

} // namespace
