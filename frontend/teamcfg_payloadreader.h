#pragma once
#include <cstdint>
#include "engine/uti/uti_byteblob.h"
#include "engine/uti/uti_string.h"
#include "game/game_recordreader.h"
#include "platform/core/guid.h"

class game_gameresult;
class game_rules;

// Reads the fields of a received team-configuration or statistics payload in order, each
// checked against the bytes left: the first field that does not fit (or a text longer than any
// name the program makes) fails the reader, and the fields after it are not touched. Records
// (rules, game results) go through their own load, bounded by the payload; rules are then
// brought inside the limits of every rules value (game_rulelimits.h), results inside what a
// game records.
class teamcfg_payloadreader {
public:
    // Names, skin and portrait file names.
    static constexpr int maxtext = 255;

    teamcfg_payloadreader(const unsigned char* data, int length);
    teamcfg_payloadreader(const teamcfg_payloadreader&) = delete;
    teamcfg_payloadreader& operator=(const teamcfg_payloadreader&) = delete;

    bool readguid(plat::Guid& guid);
    bool readint(int32_t& v);
    bool readtext(uti_string& s);
    bool readrules(game_rules& rules);
    bool readresult(game_gameresult& result);

    // Every field read and nothing left over: 0, else -1 (a message that does not add up).
    int finish() const;

private:
    bool ok() const { return !m_reader.failed(); }

    uti_byteblob m_blob;
    game_recordreader m_reader;
};
