#pragma once
#include <cstdint>

#include "engine/uti/uti_string.h"
#include "frontend/title_playerlistitem.h"
#include "platform/core/guid.h"

class game_gameresult;
class game_player;
class spr_sprite;

// A row of the results list: one player of the game with its place, portrait, name and team,
// and five lines of its statistics once they are here ("Receiving..." until another computer
// sends its player's, or word that it left). The player and the result belong to the team list, which outlives the
// rows.
class closure_playerlistitem : public title_playerlistitem {
public:
    enum column : int { column_rank = 0, column_portrait = 1, column_name = 2, column_stats = 3 };
    static constexpr int statsindent = 10;
    static constexpr int statslines = 5;

    int drawcell(spr_manager* sprites, spr_font* font, int column, const uti_rect& cell) override;

    // The five lines of the statistics column.
    static void describe(const game_gameresult& result, uti_string lines[statslines]);

    game_player* getplayer() const { return m_player; }
    void setplayer(game_player* player) { m_player = player; }
    const plat::Guid& getguid() const { return m_guid; }
    void setguid(const plat::Guid& guid) { m_guid = guid; }
    int getrank() const { return m_rank; }
    void setrank(int rank) { m_rank = rank; }
    bool isreceived() const { return m_received; }
    void setreceived(bool on) { m_received = on; }
    // The player's computer left the session: its statistics will not come.
    bool hasleft() const { return m_left; }
    void setleft(bool on) { m_left = on; }
    const game_gameresult* getresult() const { return m_result; }
    void setresult(const game_gameresult* result) { m_result = result; }
    uti_string getteamname() const { return m_teamname; }
    void setteamname(const uti_string& name) { m_teamname = name; }
    uti_string getplayername() const { return m_playername; }
    void setplayername(const uti_string& name) { m_playername = name; }
    // The picture rank 1 shows in place of its number (not owned); null shows the number.
    void setcrown(spr_sprite* crown) { m_crown = crown; }

private:
    game_player* m_player = nullptr;
    plat::Guid m_guid{};
    int32_t m_rank = 0;
    bool m_received = false;
    bool m_left = false;
    const game_gameresult* m_result = nullptr;
    uti_string m_teamname;
    uti_string m_playername;
    spr_sprite* m_crown = nullptr;
};
