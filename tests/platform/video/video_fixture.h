/*
 * Resets the one plat::video() layer around each test, creates a device on it, and lends tests
 * surfaces from that device and flat copies of their pixels and row padding to compare.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/video/clipper.h"
#include "platform/video/surface.h"
#include "platform/video/video_device.h"
#include "platform/video/video_system.h"

// A fresh headless video layer and one device per test.
class VideoTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::video().reset(plat::Backend::headless);
        ASSERT_EQ(plat::video().create_device(nullptr, device), plat::vr::ok);
    }
    void TearDown() override { plat::video().reset(plat::Backend::headless); }

    std::shared_ptr<plat::Surface> offscreen(int w, int h, uint32_t caps = 0) {
        std::shared_ptr<plat::Surface> s;
        // EXPECT, because gtest's ASSERT macros need a function that returns void; the test goes
        // on after a failure.
        EXPECT_EQ(device->create_surface({caps, w, h, 0}, s), plat::vr::ok);
        return s;
    }

    // Every pixel, row by row.
    static std::vector<uint32_t> snapshot(const plat::Surface& s) {
        std::vector<uint32_t> out;
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x) out.push_back(s.pixel(x, y));
        return out;
    }

    // The bytes between each row's last pixel and the next row.
    static std::vector<uint8_t> padding(const plat::Surface& s) {
        std::vector<uint8_t> out;
        // Counted in bytes, as the pitch is: 3 pixels of 2 bytes with a pitch of 8 give bytes 6
        // and 7 of each row.
        const int used = s.width() * s.format().bytes_per_pixel();
        for (int y = 0; y < s.height(); ++y)
            for (int i = used; i < s.pitch(); ++i) out.push_back(s.pixels()[size_t(y) * s.pitch() + i]);
        return out;
    }

    std::shared_ptr<plat::VideoDevice> device;
};
