#pragma once
#include "app/apx_application.h"
#include "tools/gallery/gallery_state.h"

// The gallery program: the application frame with one state that shows "gallery.sre" of the
// title archive in the working directory, in an 800 x 600 window (its icon list shows the balls
// of "default.skn" there).
class gallery_application : public apx_application {
public:
    gallery_application() : m_state(this) {}

    int preinit(const char* commandline) override;
    // Opens the title archive and puts the gallery on the desktop; -1 (after a box saying why)
    // when either is missing.
    int init() override;
    int uninit() override { return 0; }

private:
    gallery_state m_state;
};
