/*
 * Carries a piece as its size plus a list of the balls in it. fill collects the occupied cells,
 * serialize writes them after a fixed header, and deserialize rebuilds the list. Both directions
 * apply the same limits to the size and the entry count.
 */
#include "game/net_message_game_piecechanged.h"
#include "game/game_netfields.h"
#include "game/game_piece.h"
#include "game/game_player.h"

// Beside the message, so that whatever uses the message links its maker too.
namespace {
net_message_game_piecechanged_maker g_piecechanged_maker;

// Zero is allowed for either side. It runs before width and height are multiplied, which keeps the
// product from being negative.
bool fitsarray(int width, int height) {
    return width >= 0 && width <= game_ballarray::maxcolumns && height >= 0 && height <= game_ballarray::maxrows;
}

} // namespace

void net_message_game_piecechanged::fill(const game_player& owner, const game_piece& piece, int whichpiece) {
    player = owner.guid;
    width = piece.getcolumns();
    height = piece.getrows();
    // Any value other than zero is sent as 1.
    which = static_cast<uint8_t>(whichpiece != 0);
    entries.clear();
    for (int c = 0; c < width; ++c) {
        for (int r = 0; r < height; ++r) {
            const game_ball* b = piece.getcell(c, r);
            // Null and empty cells are left out, so a position without an entry means no ball. A 2
            // by 2 piece with two balls gives two entries.
            if (b && !b->isempty()) entries.push_back({c, r, b->kind});
        }
    }
}

int net_message_game_piecechanged::serialize(unsigned char*& data, int& length) const {
    data = nullptr;
    length = 0;
    // The size test must come first: a negative product turned into size_t would be huge and let
    // any number of entries pass.
    if (!fitsarray(width, height) || entries.size() > static_cast<size_t>(width * height)) return -1;
    const int n = static_cast<int>(entries.size());
    uti_byteblob blob;
    game_writeguid(blob, player);
    blob.writeint(width);
    blob.writeint(height);
    blob.writechar(static_cast<char>(which));
    blob.writeint(n);
    for (const entry& e : entries) {
        blob.writeint(e.column);
        blob.writeint(e.row);
        blob.writeint(e.kind);
    }
    // Two entries make 29 + 2 * 12 = 53 bytes.
    return game_finishpayload(blob, headersize + n * entrysize, data, length);
}

int net_message_game_piecechanged::deserialize(const unsigned char* data, int length) {
    net_payloadreader r(data, length);
    plat::Guid g;
    int w = -1, h = -1, n = -1;
    unsigned char wh = 0;
    game_readguid(r, g);
    r.readint(w);
    r.readint(h);
    r.readbyte(wh);
    r.readint(n);
    // Size and count are checked against the bytes that are there before anything is allocated.
    if (!r.ok() || !fitsarray(w, h) || n < 0 || n > w * h || r.remaining() != n * entrysize) return -1;
    std::vector<entry> read(static_cast<size_t>(n));
    for (entry& e : read) {
        r.readint(e.column);
        r.readint(e.row);
        r.readint(e.kind);
    }
    if (!r.ok()) return -1;
    // The members change only from here on, after the whole payload has been read.
    player = g;
    width = w;
    height = h;
    which = wh;
    entries = std::move(read);
    return 0;
}
