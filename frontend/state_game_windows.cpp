#include "frontend/state_game_windows.h"

#include "frontend/app_application.h"
#include "game/game_desktop.h"
#include "game/game_gridpowerup.h"
#include "game/game_team.h"
#include "game/game_teamlist.h"
#include "game/game_windowset.h"

namespace {

// The grid, powerup and next-piece windows of every grid and player, the first team's score
// and statistics windows and the skin's desktop, placed by the skin's table. The grid windows
// play their grids as they draw.
class skinwindows : public state_game_windows {
public:
    explicit skinwindows(app_application& app) : m_app(app) {}
    // The grid windows are the grids' views: they go last, once the skins are taken back.
    ~skinwindows() override { m_set.clear(); }

    int create(game_teamlist& list) override {
        m_set.build(list, m_app.getvgamanager(), m_app.getsprmanager());
        game_team* first = list.getteam(0);
        return first ? first->CreateSystemWindows() : -1;
    }
    void position(game_teamlist& list) override {
        if (game_team* first = list.getteam(0)) list.positionwindows(first->getskintree());
    }
    void destroy(game_teamlist& list) override {
        if (game_team* first = list.getteam(0)) first->destroysystemwindows();
    }
    bool stepsgrids() const override { return m_set.count() > 0; }
    void addchatline(const uti_string& line) override {
        if (game_desktop* d = desktop()) d->addchatline(line);
    }
    void setopeners(std::function<void()> menu, std::function<void()> chat) override {
        if (game_desktop* d = desktop()) {
            d->setmenuopener(std::move(menu));
            d->setchatopener(std::move(chat));
        }
    }

private:
    game_desktop* desktop() const { return dynamic_cast<game_desktop*>(m_app.getteamlist().getgamedesktop()); }

    app_application& m_app;
    game_windowset m_set;
};

} // namespace

std::unique_ptr<state_game_windows> state_game_skinwindows(app_application& app) {
    return std::make_unique<skinwindows>(app);
}
