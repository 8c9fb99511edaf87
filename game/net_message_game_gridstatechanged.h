#pragma once
#include <cstdint>
#include "engine/net/net_message_maker.h"
#include "game/game_netmessageid.h"
#include "platform/core/guid.h"

class game_grid;

// A grid's state (game_gridstate), sent by its own machine for the states the other machines
// follow (finished, waiting). 20 bytes: the grid's GUID, then the state as int32.
class net_message_game_gridstatechanged : public net_message {
public:
    static constexpr int payloadsize = 20;

    plat::Guid grid;
    int32_t state = 0;

    // The grid's GUID and current state.
    void fill(const game_grid& source);

    int serialize(unsigned char*& data, int& length) const override;
    // -1 unless the payload is exactly 20 bytes.
    int deserialize(const unsigned char* data, int length) override;
};

class net_message_game_gridstatechanged_maker : public net_message_makerfor<net_message_game_gridstatechanged> {
public:
    net_message_game_gridstatechanged_maker() : net_message_makerfor(game_netmessageid_gridstatechanged) {}
};
