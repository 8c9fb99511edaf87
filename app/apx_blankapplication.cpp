/*
 * Sets the product key, names and an 800 by 600 windowed display in preinit, then enters the blank
 * state in init.
 */
#include "app/apx_blankapplication.h"

#include "engine/fsm/fsm_statemachine.h"

int apx_blankapplication::preinit(const char*) {
    apx_setproductkey("Marbletide");
    setdisplay(800, 600, 16, 0);
    settitle("Marbletide");
    setclassname("Marbletide");
    return 0;
}

int apx_blankapplication::init() {
    if (!getstatemachine()) return -1;
    getstatemachine()->gotostate(&m_blank);
    return 0;
}
