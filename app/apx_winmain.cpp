#include "app/apx_winmain.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/apx_application.h"
#include "app/apx_scriptdriver.h"
#include "engine/cns/cns_console.h"
#include "engine/uti/uti_log.h"
#include "platform/core/log.h"
#include "platform/core/process.h"

namespace {

// preinit to init; 0 when the program may run, else the exit code (the box was shown).
int startup(apx_application& app, void* instance, const std::string& commandline, int showcommand) {
    try {
        // A build without a display would otherwise run where nobody sees it, until it is killed.
        if (const std::string why = plat::backend_refusal(); !why.empty()) {
            app.messagebox(why.c_str());
            return apx_nodisplay;
        }
        uti_log(6, "\nWinMain(): theapp->preinit() starts...");
        // A refusal here is the application's own decision and needs no box.
        if (app.preinit(commandline.c_str()) < 0) return apx_exit_startfailed;
        uti_log(6, "\nWinMain(): theapp->preinit() ends...");

        uti_log(6, "\nWinMain(): theapp->initwindow() starts...");
        plat::Window* window = nullptr;
        if (app.initwindow(instance, showcommand, window) < 0) {
            app.messagebox("FATAL ERROR:  initwindow() fails, aborting.");
            return apx_exit_startfailed;
        }
        uti_log(6, "\nWinMain(): theapp->initwindow() ends...");

        uti_log(6, "\nWinMain(): theapp->inittoolbox() begins...");
        const int rc = app.inittoolbox(window, instance);
        uti_log(6, "\nWinMain(): theapp->inittoolbox() ends...");
        // The box has been shown; going on would run the application without its managers.
        if (rc == apx_nodisplay || rc == apx_nogame) return rc;
        if (rc < 0) return apx_exit_startfailed;

        uti_log(6, "\nWinMain(): theapp->init() begins...");
        if (app.init() < 0) {
            app.messagebox("WinMain:  theapp->init fails, aborting,,,");
            return apx_exit_startfailed;
        }
        uti_log(6, "\nWinMain(): theapp->init() ends...");
        return 0;
    } catch (...) {
        app.messagebox("apx_application: Caught unhandled exception from within WinMain, aborting app...");
        return apx_exit_startfailed;
    }
}

} // namespace

int apx_winmain(apx_application& app, void* instance, const std::string& commandline, int showcommand) {
    app.setcommandline(commandline.c_str());
    if (app.getcommandline().find("/DEBUG") >= 0) {
        uti_setfilelogging(true);
        uti_log(6, "\n=====================================================");
        uti_log(6, "\nBing!");
        uti_log(6, "\nWinMain(): Debug mode ON!");
    } else {
        uti_setfilelogging(false);
    }
    // The platform layer sits below the engine; its lines join the one log.
    plat::set_log_function([](const char* line) { uti_log(6, "%s", line); });

    int code = startup(app, instance, commandline, showcommand);
    if (code == 0) {
        if (app.getcommandline().find("/NOFPS") < 0 && app.getconsole()) app.getconsole()->execute("togglefps");
        uti_log(6, "\nWinMain(): entering primary doevents loop...");
        while (app.isrunning()) {
            app.doevents();
            if (app.isrunning() && !app.isactive()) app.waitmessage();
        }
        code = app.getexitcode();
    }
    // Every way out stops the managers here, in order, and not in static destruction.
    if (app.istoolboxinitialised()) app.uninittoolbox();
    uti_logfreebuffer();
    plat::set_log_function(nullptr);
    return code;
}

int apx_main(apx_application& app, int argc, char** argv) {
    plat::set_command_line(argc, argv);
    std::unique_ptr<apx_scriptdriver> driver;
    if (const char* script = std::getenv("MARBLETIDE_SCRIPT"); script && *script) {
        std::string errors;
        driver = apx_scriptdriver::load(script, errors);
        if (!driver) {
            std::fputs(errors.c_str(), stderr);
            return apx_script_bad;
        }
        driver->attach(app);
    }
    const int code = apx_winmain(app, nullptr, plat::command_line(), 1);
    return driver ? driver->finish(code) : code;
}
