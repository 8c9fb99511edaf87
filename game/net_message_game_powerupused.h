#pragma once
#include <cstdint>
#include "engine/net/net_message_maker.h"
#include "game/game_netmessageid.h"
#include "platform/core/guid.h"

class game_player;

// A purchase, sent by the buyer's machine so that every machine applies it. 48 bytes: the
// buyer's GUID, the powerup kind, the target grid's GUID, the placement (game_embedmode), the
// column and the timer in seconds. The decoy flag does not travel.
class net_message_game_powerupused : public net_message {
public:
    static constexpr int payloadsize = 48;

    plat::Guid player;
    int32_t kind = 0;
    plat::Guid target;
    int32_t placement = 0;
    int32_t column = 0;
    int32_t timer = 0;

    void fill(const game_player& buyer, const plat::Guid& targetgrid, int powerupkind, int where, int atcolumn,
              int seconds);

    int serialize(unsigned char*& data, int& length) const override;
    // -1 unless the payload is exactly 48 bytes.
    int deserialize(const unsigned char* data, int length) override;
};

class net_message_game_powerupused_maker : public net_message_makerfor<net_message_game_powerupused> {
public:
    net_message_game_powerupused_maker() : net_message_makerfor(game_netmessageid_powerupused) {}
};
