/*
 * Wraps an open file handle in a serializer for an item's own save and load, and compares record
 * magics.
 */
#include "game/CPieceOrderableItem.h"
#include <cctype>
#include "engine/fio/fio_diskserializer.h"

int CPieceOrderableItem::savetofile(int handle) const {
    fio_diskserializer file(handle, true);
    return save(file);
}

int CPieceOrderableItem::loadfromfile(int handle) {
    fio_diskserializer file(handle, true);
    return load(file);
}

bool game_magicequal(const char* bytes, const char* magic) {
    for (int i = 0; i < 8; ++i) {
        // toupper needs the unsigned value, as a plain char may be negative.
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(magic[i]);
        if (std::toupper(a) != std::toupper(b)) return false;
    }
    return true;
}
