#pragma once

class fio_reader;
class fio_writer;

// An item of a piece order: a fixed piece (a level grid) or an operand. Items are stored as
// records with an 8-byte magic of their own kind.
class CPieceOrderableItem {
public:
    virtual ~CPieceOrderableItem() = default;
    virtual int save(fio_writer& writer) const = 0;
    // The same through an open file handle, which stays open.
    virtual int savetofile(int handle) const;
    // 0, or -1 when the record's magic is not this item's.
    virtual int load(fio_reader& reader) = 0;
    virtual int loadfromfile(int handle);
};

// Case-insensitive comparison of an 8-byte record magic.
bool game_magicequal(const char* bytes, const char* magic);
