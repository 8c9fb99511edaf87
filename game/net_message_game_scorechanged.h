#pragma once
#include <cstdint>
#include "engine/net/net_message_maker.h"
#include "game/game_netmessageid.h"
#include "platform/core/guid.h"

class game_player;

// A player's score, sent by its own machine whenever it changes. 20 bytes: the player's GUID,
// then the score as int32.
class net_message_game_scorechanged : public net_message {
public:
    static constexpr int payloadsize = 20;

    plat::Guid player;
    int32_t score = 0;

    // The player's GUID and current score.
    void fill(const game_player& source);

    int serialize(unsigned char*& data, int& length) const override;
    // -1 unless the payload is exactly 20 bytes.
    int deserialize(const unsigned char* data, int length) override;
};

class net_message_game_scorechanged_maker : public net_message_makerfor<net_message_game_scorechanged> {
public:
    net_message_game_scorechanged_maker() : net_message_makerfor(game_netmessageid_scorechanged) {}
};
