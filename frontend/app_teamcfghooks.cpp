#include "frontend/app_teamcfghooks.h"

#include "engine/fsm/fsm_statemachine.h"
#include "engine/uti/uti_log.h"
#include "frontend/app_application.h"
#include "game/game_engine.h"

void app_teamcfghooks::gotogame() {
    uti_log(6, "\napp_teamcfghooks::gotogame: the network game starts.");
    m_app.setgametype(game_gametype_network);
    fsm_statemachine* states = m_app.getstatemachine();
    if (states && m_app.getgamestate()) states->gotostate(m_app.getgamestate());
}

void app_teamcfghooks::fadeout(float level) { m_app.fadeoutstep(level); }

void app_teamcfghooks::fadein(float level) { m_app.fadeinstep(level); }

int app_teamcfghooks::render() { return m_app.commonrender(); }
