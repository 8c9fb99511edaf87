/*
 * Sends the final results of this computer's players and takes in those of the others. apply runs
 * all its checks before it writes anything, so a dropped message leaves both the player and the
 * caller's portrait untouched. It only updates the player in the team list; marking the row as
 * received is left to the caller.
 */
#include "frontend/closure_statsexchange.h"
#include <cctype>
#include <string>
#include "engine/net/net_manager.h"
#include "engine/uti/uti_log.h"
#include "frontend/game_playerfile.h"
#include "frontend/net_message_closure_stats.h"
#include "game/game_gridpowerup.h"
#include "game/game_player.h"
#include "game/game_teamlist.h"

namespace {

// A portrait is a sprite of the title archive: a bare ".s16" name, or none.
bool isportraitname(const uti_string& name) {
    const std::string s = name.c_str();
    if (s.empty()) return true;
    // The length test refuses a bare ".s16": "Bob.S16" passes, while "a/b.s16" and "Bob.bmp" do
    // not.
    if (s.size() <= 4 || s[0] == '.') return false;
    // Without the cast, letters above 0x7F would be negative where char is signed and would be
    // refused as control characters.
    for (char c : s)
        if (c == '/' || c == '\\' || c == '|' || c == '~' || c == ':' || static_cast<unsigned char>(c) < 0x20)
            return false;
    std::string ext = s.substr(s.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".s16";
}

int drop(const net_message_closure_stats& m, const char* why) {
    uti_log(3, "\nclosure_statsexchange::apply: dropped the statistics from player %d: %s.", m.getfrom(), why);
    return closure_statsexchange::dropped;
}

} // namespace

int closure_statsexchange::sendlocalresults(const game_teamlist& teams, net_manager* network) {
    if (!network) return 0;
    int sent = 0;
    for (int i = 0; const game_player* p = teams.getplayer(i); ++i) {
        if (p->remote) continue;
        game_playerfile file;
        // A player file that does not load still lets the statistics go out; the empty portrait
        // name is one that isportraitname accepts.
        const uti_string portrait = file.load(p->playerfile) == 0 ? file.getportraitfile() : uti_string();
        net_message_closure_stats m;
        m.fill(*p, portrait);
        if (network->send(&m, -1, -1, true) == 0) ++sent;
    }
    return sent;
}

int closure_statsexchange::apply(game_teamlist& teams, const net_message_closure_stats& m, uti_string* portrait) {
    game_player* p = teams.findplayerbyguid(m.player);
    if (!p) return drop(m, "no player has the GUID");
    if (!p->remote) return drop(m, "the player is one of this computer's");
    // The owner is compared with the sender so that one computer cannot set the results of another
    // one's player.
    if (teams.getownerid(*p) != m.getfrom()) return drop(m, "the player is not the sender's");
    if (!isportraitname(m.portraitfile)) return drop(m, "a portrait that is not the bare name of a sprite");
    for (const int32_t score : {m.result.score, m.result.startingscore})
        if (score < -game_player::maxscore || score > game_player::maxscore) return drop(m, "a score out of range");
    p->result.copy(m.result);
    if (portrait) *portrait = m.portraitfile;
    uti_log(6, "\nclosure_statsexchange::apply: the statistics of \"%s\" came in.", p->name.c_str());
    return applied;
}
