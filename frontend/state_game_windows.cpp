#include "frontend/state_game_windows.h"

#include "engine/uti/uti_log.h"
#include "engine/vga/vga_manager.h"
#include "frontend/app_application.h"
#include "game/game_gridpowerup.h"
#include "game/game_teamlist.h"
#include "gui/gui_manager.h"
#include "gui/gui_window_desktop.h"

namespace {

// Black, with Escape and Enter handed to the state.
class plaindesktop : public gui_window_desktop {
public:
    bool oncancel() override {
        if (menu) menu();
        return true;
    }
    bool onok() override {
        if (chat) chat();
        return true;
    }
    std::function<void()> menu, chat;
};

class plainwindows : public state_game_windows {
public:
    explicit plainwindows(app_application& app) : m_app(app) {}

    int create(game_teamlist&) override {
        gui_manager* gui = m_app.getguimanager();
        if (!gui) return 0;
        auto desktop = std::make_unique<plaindesktop>();
        desktop->init();
        if (vga_manager* vga = m_app.getvgamanager()) desktop->setrect(vga->getscreenrect());
        m_desktop = desktop.get();
        gui->setdesktop(std::move(desktop));
        return 0;
    }
    void destroy(game_teamlist&) override {
        gui_manager* gui = m_app.getguimanager();
        if (gui && m_desktop && gui->getdesktop() == m_desktop) gui->setdesktop(nullptr);
        m_desktop = nullptr;
    }
    bool stepsgrids() const override { return false; }
    void addchatline(const uti_string& line) override { uti_log(4, "\nchat: %s", line.c_str()); }
    void setopeners(std::function<void()> menu, std::function<void()> chat) override {
        if (!m_desktop) return;
        m_desktop->menu = std::move(menu);
        m_desktop->chat = std::move(chat);
    }

private:
    app_application& m_app;
    plaindesktop* m_desktop = nullptr;
};

} // namespace

std::unique_ptr<state_game_windows> state_game_plainwindows(app_application& app) {
    return std::make_unique<plainwindows>(app);
}
