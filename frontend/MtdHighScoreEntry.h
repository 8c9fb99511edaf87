#pragma once
#include <cstdint>

#include "engine/uti/uti_string.h"

class fio_reader;
class fio_writer;

// One high score: the score, who made it, when, and the portrait shown beside it. Stored as
// the score (int32) then three strings, in that order.
class MtdHighScoreEntry {
public:
    MtdHighScoreEntry() = default;
    MtdHighScoreEntry(int32_t s, const uti_string& name, const uti_string& when, const uti_string& portrait)
        : score(s), playername(name), date(when), portraitfile(portrait) {}
    virtual ~MtdHighScoreEntry() = default;
    MtdHighScoreEntry(const MtdHighScoreEntry&) = default;
    MtdHighScoreEntry& operator=(const MtdHighScoreEntry&) = default;

    // True, or false when the stream failed. A reader that runs short leaves the fields it
    // could not read empty or 0.
    virtual bool serialize(fio_writer& out) const;
    virtual bool deserialize(fio_reader& in);

    // Nothing in it: what bytes past the end of a stored list read as.
    bool isblank() const;

    int32_t score = 0;
    uti_string playername;
    uti_string date;         // "MM/DD/YY"
    uti_string portraitfile; // a sprite of the title archive; may be empty
};
