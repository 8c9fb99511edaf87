#include "app/apx_winmain.h"
#include "frontend/app_application.h"

int main(int argc, char** argv) {
    // The application object lives in main, so that it goes before the statics it uses.
    app_application app;
    return apx_main(app, argc, argv);
}
