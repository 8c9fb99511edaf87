#pragma once
#include "engine/uti/uti_string.h"

class state_teamconfig;
class teamcfg_screen;

// What the team configuration needs of the application around it: its screen, message boxes,
// the frame time, the common frame steps, and the start of the game. The defaults run without
// a screen, on the engine's timer, and start nothing.
class teamcfg_hooks {
public:
    virtual ~teamcfg_hooks() = default;

    // The screen, made, loaded and installed as the GUI's desktop when the state starts; null
    // runs without one. It stays valid until dropscreen, which the state calls when it ends.
    virtual teamcfg_screen* makescreen(state_teamconfig&) { return nullptr; }
    virtual void dropscreen() {}

    // A message box with the text (the GUI manager's when there is one, else a log line).
    virtual void messagebox(const uti_string& text);
    // The countdown ran out (or a game on one computer was started): the game state, for a
    // multiplayer game of these teams.
    virtual void gotogame() {}
    // The player left the screen: the title screen.
    virtual void gototitle() {}

    // Milliseconds of the last frame (the engine's timer; 0 without one).
    virtual int frametime();
    // The frame's common steps.
    virtual void fadeout(float) {}
    virtual void fadein(float) {}
    virtual int render() { return 0; }
};
