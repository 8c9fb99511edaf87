#pragma once
#include "app/apx_application.h"
#include "app/apx_blankstate.h"

// The application object while the program has none of its own: the menus' display mode in a
// window, and the blank screen.
class apx_blankapplication : public apx_application {
public:
    apx_blankapplication() : m_blank(this) {}

    int preinit(const char* commandline) override;
    int init() override;
    int uninit() override { return 0; }

    apx_blankstate& getblankstate() { return m_blank; }

private:
    apx_blankstate m_blank;
};
