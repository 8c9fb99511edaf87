/*
 * Supplies the base destructor and a default that ignores the end of a music track.
 */
#include "engine/fsm/fsm_state.h"

fsm_state::~fsm_state() = default;

void fsm_state::musicfinished() {}
