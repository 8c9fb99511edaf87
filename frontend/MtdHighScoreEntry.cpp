/*
 * Writes and reads a high score as four fields in one fixed order, which serialize and deserialize
 * must keep alike, and tells an empty record from a filled one.
 */
#include "frontend/MtdHighScoreEntry.h"

#include "engine/fio/fio_reader.h"
#include "engine/fio/fio_writer.h"

bool MtdHighScoreEntry::serialize(fio_writer& out) const {
    try {
        // The chain stops at the first negative result; fields written before it are not taken
        // back.
        return out.writeint(score) >= 0 && out.writestring(playername) >= 0 && out.writestring(date) >= 0 &&
               out.writestring(portraitfile) >= 0;
    } catch (...) {
        return false;
    }
}

bool MtdHighScoreEntry::deserialize(fio_reader& in) {
    try {
        score = 0;
        playername = "";
        date = "";
        portraitfile = "";
        in.readint(score);
        in.readstring(playername);
        in.readstring(date);
        in.readstring(portraitfile);
        return true;
    } catch (...) {
        return false;
    }
}

bool MtdHighScoreEntry::isblank() const {
    return score == 0 && playername.getlength() == 0 && date.getlength() == 0 && portraitfile.getlength() == 0;
}
