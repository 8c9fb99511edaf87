#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "app/apx_factories.h"
#include "engine/uti/uti_string.h"
#include "platform/core/guid.h"
#include "platform/video/video_types.h"

class uti_byteblob;

// Results of inittoolbox. The two failures that end the program are also its exit codes; a
// shell sees a negative code as 256 plus the code: apx_nodisplay as 254, apx_nogame as 252.
enum apx_result : int {
    apx_ok = 0,
    apx_unexpected = -1, // an unexpected exception (the crash log was written when it could be)
    apx_nodisplay = -2,  // the display could not be set up
    apx_nogame = -4,     // another manager could not be set up
};

// Exit code of a start-up that failed in any other way (window, preinit, init, an exception).
constexpr int apx_exit_startfailed = 1;
// Exit code when the application's data is not where it runs, or does not load (shell: 253).
constexpr int apx_exit_nodata = -3;

// Hit-test codes of msg_setcursor: where the pointer is.
enum apx_hittest : int {
    apx_hit_nowhere = 0,
    apx_hit_client = 1,
    apx_hit_caption = 2,
    apx_hit_sysmenu = 3,
    apx_hit_menu = 5,
    apx_hit_minbutton = 8,
    apx_hit_maxbutton = 9,
    apx_hit_close = 20,
};

// Display flags.
constexpr int apx_fullscreen = 1;

// The font the sprite manager loads as every window's default.
constexpr const char* apx_defaultfont = "system.fnt";

// The application frame: owns every engine manager, starts and stops them (the toolbox), runs
// one frame per doevents, handles the window's messages, shows error boxes, keeps the settings
// and the frame's console commands. The program's one application object derives from it.
class apx_application {
public:
    apx_application();
    virtual ~apx_application();
    apx_application(const apx_application&) = delete;
    apx_application& operator=(const apx_application&) = delete;

    // The one application object, or null.
    static apx_application* get();

    // The application's start-up once the toolbox exists; negative aborts the start-up.
    virtual int init() = 0;
    // The application's shut-down, when the program is asked to quit.
    virtual int uninit() = 0;
    // The first step, given the raw command line: display mode, devices; negative ends the
    // program.
    virtual int preinit(const char* commandline) = 0;

    // Makes the main window (titled, half the screen, opened) and gives it this frame's window
    // procedure. 0, or -1 when no window can be shown.
    int initwindow(void* instance, int showcommand, plat::Window*& out);
    // Starts the managers in order. 0 (also when started already); apx_unexpected,
    // apx_nodisplay or apx_nogame after the error box; the program then ends with that code.
    int inittoolbox(plat::Window* window, void* instance);
    // Stops every manager but the state machine. 0.
    int uninittoolbox();
    // One frame.
    void doevents();
    int64_t windowproc(plat::Window* window, uint32_t message, uint64_t wparam, int64_t lparam);
    // Logs the text and shows it in a modal error box. False when no box could be shown and
    // the text went to standard error instead.
    bool messagebox(const char* text);
    // Waits for the next window message or system event (the loop's pause while inactive).
    void waitmessage();

    // The frame loop runs until a quit message arrives (or stop); then the exit code.
    bool isrunning() const { return m_running; }
    int getexitcode() const { return m_exitcode; }
    // Ends the frame loop at the end of the current frame with this exit code.
    void stop(int exitcode);
    // doevents for nested loops; false once the program is ending.
    apx_framefunction getframefunction();
    // Called at the start of every frame, nested ones too (the script driver).
    void setframehook(std::function<void()> hook) { m_framehook = std::move(hook); }
    void setfactories(apx_factories factories) { m_factories = std::move(factories); }
    // Told once every manager is made (true) and before they go (false): layers above the frame
    // keep their own view of the managers up to date through it.
    using toolboxlistener = std::function<void(apx_application& app, bool started)>;
    void settoolboxlistener(toolboxlistener listener) { m_toolboxlistener = std::move(listener); }

    // Registry stand-in: values under "Software\Kite Foundry\<product key>" in the settings store.
    bool setregstring(const uti_string& name, const uti_string& text);
    bool setregdword(const uti_string& name, uint32_t value);
    bool setregbinary(const uti_string& name, const void* data, int size);
    // name + "_Size" (the byte count) and name (the bytes), in one write.
    bool setregblob(const uti_string& name, const uti_byteblob& blob);
    // At most 1024 bytes, up to the first zero byte; the default when missing.
    uti_string getregstring(const uti_string& name, const uti_string& def);
    uint32_t getregdword(const uti_string& name, uint32_t def);
    // Copies at most size of the first 1024 stored bytes; false (buffer untouched) when missing.
    bool getregbinary(const uti_string& name, void* buffer, int size);
    // Empties the blob and appends name + "_Size" bytes (default 1) of the value, zeros where it
    // has none. False (blob empty) for a size above blobmax, which no blob of this program needs.
    bool getregblob(const uti_string& name, uti_byteblob& blob);
    static constexpr uint32_t blobmax = 1u << 20;
    // The bytes a value holds as it is stored (4 for a number), whatever any size value claims;
    // -1 when it is missing.
    int64_t getregsize(const uti_string& name);
    // Empties the blob and appends the stored bytes of a binary value, at most blobmax of them;
    // false when it is missing (or not binary).
    bool getregbytes(const uti_string& name, uti_byteblob& blob);

    void setclassname(const uti_string& name) { m_classname = name; }
    void settitle(const uti_string& title) { m_title = title; }
    // flags: apx_fullscreen or 0.
    void setdisplay(int width, int height, int depth, int flags);
    void setd3dguid(const plat::VideoGuid& guid) { m_d3dguid = guid; }
    void setnetguid(const plat::Guid& guid) { m_netguid = guid; }

    vga_manager* getvgamanager() const { return m_vga.get(); }
    d3d_manager* getd3dmanager() const { return m_d3d.get(); }
    spr_manager* getsprmanager() const { return m_spr.get(); }
    net_manager* getnetmanager() const { return m_net.get(); }
    kjm_manager* getkjmmanager() const { return m_kjm.get(); }
    cns_console* getconsole() const { return m_cns.get(); }
    tim_manager* gettimmanager() const { return m_tim.get(); }
    fsm_statemachine* getstatemachine() const { return m_fsm.get(); }
    gui_manager* getguimanager() const { return m_gui.manager.get(); }
    snd_manager* getsndmanager() const { return m_snd.get(); }
    uti_string getclassname() const { return m_classname; }
    uti_string gettitle() const { return m_title; }
    // The command line, upper-cased.
    const uti_string& getcommandline() const { return m_commandline; }
    void setcommandline(const uti_string& line);
    plat::Window* getwindow() const { return m_window; }
    int getwidth() const { return m_width; }
    int getheight() const { return m_height; }
    int getdepth() const { return m_depth; }
    int getflags() const { return m_flags; }
    // True when "/WINDOW" made this run a window, whatever the settings ask for.
    bool iswindowforced() const { return m_windowforced; }
    bool isactive() const { return m_active; }
    bool istoolboxinitialised() const { return m_toolboxinitialised; }
    bool getshowcursor() const { return m_showcursor; }
    void setshowcursor(bool on) { m_showcursor = on; }
    bool getshowfps() const { return m_showfps; }
    void setshowfps(bool on) { m_showfps = on; }
    // Whether the arrow cursor is shown for a pointer at that hit-test code.
    bool showsarrow(int hittest) const;

private:
    int maketoolbox();
    int makegame();
    void registercommands();
    void writecrashlog();
    void setdesktopdirty();
    // The display came back empty: its pictures are put back and everything is repainted.
    void repaintrestored();
    // Takes the oldest message and dispatches it; false when it was the quit message.
    bool takemessage();
    void onmove(plat::Window* window);
    void onactivate(bool active);
    void ontimer();
    void onclose();
    // "Software\Kite Foundry\<product key>".
    std::string regkey() const;

    plat::VideoGuid m_d3dguid{};
    plat::Guid m_netguid{};
    uti_string m_commandline;
    std::unique_ptr<fsm_statemachine> m_fsm;
    std::unique_ptr<vga_manager> m_vga;
    std::unique_ptr<tim_manager> m_tim;
    std::unique_ptr<spr_manager> m_spr;
    std::unique_ptr<kjm_manager> m_kjm;
    std::unique_ptr<cns_console> m_cns;
    apx_gui m_gui;
    std::unique_ptr<snd_manager> m_snd;
    std::unique_ptr<d3d_manager> m_d3d;
    std::unique_ptr<net_manager> m_net;
    uti_string m_classname;
    uti_string m_title;
    int m_width = 640;
    int m_height = 480;
    int m_flags = 0;
    bool m_windowforced = false;
    int m_depth = 8;
    bool m_active = true;
    bool m_toolboxinitialised = false;
    bool m_showcursor = false;
    bool m_showfps = false;
    plat::Window* m_window = nullptr;
    void* m_instance = nullptr;

    apx_factories m_factories;
    std::function<void()> m_framehook;
    toolboxlistener m_toolboxlistener;
    bool m_running = true;
    int m_exitcode = 0;
    // The quit message is posted once, however many frames pass before it is taken.
    bool m_quitposted = false;
};

// The product key of the settings (the application sets it before the first setting is read).
void apx_setproductkey(const uti_string& key);
const uti_string& apx_getproductkey();
