#include "app/apx_blankapplication.h"
#include "app/apx_winmain.h"
#include "game/game_engine.h"

namespace {

// The game reaches the managers through its own view of the engine.
void showengine(apx_application& app, bool started) {
    game_engine& e = game_getengine();
    if (!started) {
        e = game_engine{};
        return;
    }
    e.vga = app.getvgamanager();
    e.d3d = app.getd3dmanager();
    e.spr = app.getsprmanager();
    e.net = app.getnetmanager();
    e.kjm = app.getkjmmanager();
    e.console = app.getconsole();
    e.timer = app.gettimmanager();
    e.gui = app.getguimanager();
    e.snd = app.getsndmanager();
}

} // namespace

int main(int argc, char** argv) {
    // The application object lives in main, so that it goes before the statics it uses.
    apx_blankapplication app;
    app.settoolboxlistener(showengine);
    return apx_main(app, argc, argv);
}
