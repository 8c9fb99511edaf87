#pragma once
#include <cstdint>
#include "engine/fio/fio_reader.h"
#include "engine/uti/uti_string.h"

// A reader for stored records that come from outside (player files, world files, saved
// adventures): it passes reads through to another reader and notes every read that runs short,
// so that a record which ends early is told apart from a complete one. With a known number of
// bytes left it also refuses strings and counts that could not fit in them, before anything
// is allocated for them.
class game_recordreader final : public fio_reader {
public:
    // available: the bytes the inner reader holds from its current position on; -1 unknown
    // (or, when the inner reader is a checking reader itself, the bytes it has left).
    explicit game_recordreader(fio_reader& inner, int64_t available = -1);
    game_recordreader(const game_recordreader&) = delete;
    game_recordreader& operator=(const game_recordreader&) = delete;

    int read(void* buffer, int length) override;
    // Strings are checked against the bytes left; the text ends at its first zero byte.
    int readstring(uti_string& s) override;
    int seek(int offset, int whence) override;
    // With the bytes left known, whether any are; else the inner reader's test.
    bool atend() override;

    // An int32 count of records of at least minbytes each: 0, or -1 (the reader is then
    // failed) when it cannot be read, is negative, exceeds limit or cannot fit in the bytes left.
    int readcount(int& n, int minbytes, int limit);

    // True once any read ran short or a length or count was refused.
    bool failed() const { return m_failed; }
    // True once a read ran short, or a length or count was refused only for the bytes left: the
    // record ends early (rather than holding a value that is wrong in itself).
    bool endedearly() const { return m_short; }
    void fail();
    // Bytes left, or -1 when unknown.
    int64_t remaining() const;
    int64_t position() const { return m_pos; }

private:
    fio_reader& m_inner;
    int64_t m_available;
    int64_t m_pos = 0;   // relative to where the reader started
    int64_t m_start = 0; // the inner reader's position at the start
    bool m_failed = false;
    bool m_short = false;
    game_recordreader* m_wrapped = nullptr; // the inner reader, when it checks too
};
