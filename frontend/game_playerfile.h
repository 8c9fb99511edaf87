#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "engine/uti/uti_string.h"
#include "frontend/game_advsavegame.h"
#include "frontend/game_playerprofile.h"
#include "game/game_gameresult.h"

class fio_reader;
class fio_writer;
class game_recordreader;
class spr_manager;
class spr_sprite;

// Everything the program keeps about one person, stored as one player file "P%05d.PLR" in the
// working directory: the profile, the portrait's name, the saved adventures and the history of
// game results.
//
// A player file is a person's profile and history, so saving never destroys one: the new bytes
// replace the file only once they are all on disk, a file that failed to load is never
// written over by the record that tried to load it, and a read-only file is left alone.
class game_playerfile {
public:
    static const char magic[];             // the 38 characters, two line feeds and 0x1A
    static constexpr int magiclength = 41; // stored without a length
    // Larger files are refused rather than read into memory.
    static constexpr int64_t maxfilesize = 64 << 20;
    // The picture of a player who chose none (or whose choice is not in the title archive).
    static constexpr const char* defaultportrait = "port0000.s16";

    game_playerfile();
    ~game_playerfile();
    game_playerfile(const game_playerfile&) = delete;
    game_playerfile& operator=(const game_playerfile&) = delete;

    uti_string magictext;
    uti_string creationdate; // "MM/DD/YY"
    uti_string filename;     // where the record was last loaded from or saved to
    uti_string portraitfile; // a sprite of the title archive, "port0000.s16"
    game_playerprofile profile;
    std::vector<std::unique_ptr<game_gameresult>> results;     // oldest first
    std::vector<std::unique_ptr<game_advsavegame>> adventures; // in file order

    // Deletes the adventures and results; creation date today; profile defaults; file name and
    // portrait file empty; the portrait sprite freed.
    void clear();
    // Clears, then reads the file (a non-empty name becomes the file name, even when the load
    // fails). 0, also for a file that may be read but not written (getwriteproblem says why
    // not); -1 when the file does not open (or is no regular file, or may not be read), does
    // not start with the magic, is damaged or has more after its end; the record then holds
    // the defaults, and getproblem says why.
    int load(const uti_string& name);
    // Writes the record (an empty name: to the remembered file name). 0; -1 when it could not
    // be written, or when the target is the file this record failed to load or a read-only
    // file; the file on disk is then as it was, and getproblem says why.
    int save(const uti_string& name);
    // Adds one copy of the result to the history of the player file of that name. 0; -1 when
    // that file does not load (nothing is written then) or cannot be saved, with why for
    // people when asked ("The player file P00000.PLR could not be written (the disk is full).").
    static int appendresult(const uti_string& name, const game_gameresult& result, uti_string* why = nullptr);
    // A saved adventure a load had to bring inside is told to the player once in a run, by
    // whichever comes first: Continue, or a save writing the file back inside, which hands the
    // text to the teller (none: nobody is told). True the first time the adventure's damage is
    // asked for; false once told, or when the load brought nothing inside.
    bool tellonce(const game_advsavegame& adventure);
    using teller = void (*)(const uti_string& text);
    static void setteller(teller tell);
    // What the teller is told of a saved adventure written back inside.
    uti_string writtenback(const game_advsavegame& adventure) const;
    // Why the last load or save failed, for people ("it ends early", "it is read-only", "the
    // disk is full"); empty after one that worked.
    const uti_string& getproblem() const { return m_problem; }
    // Why the file the last load read may not be written ("it is read-only", "it belongs to
    // another user"): a save to it will fail. Empty when it may, and after a failed load.
    const uti_string& getwriteproblem() const { return m_writeproblem; }
    // The first "P%05d.PLR" that names no file of the working directory in any letter case
    // ("PERROR.PLR" when none is left) becomes the file name; nothing is written.
    void makenewfilename();

    // Frees the portrait sprite and loads the one the portrait file names from the title
    // archive through the sprite manager, "port0000.s16" when that fails. 0. The manager owns
    // the sprite and must outlive the record (or its next clear).
    int loadportrait(spr_manager& sprites);
    // Null until loadportrait (and when neither sprite loaded).
    spr_sprite* getportrait() const { return m_portrait; }

    uti_string getfilename() const { return filename; }
    uti_string getportraitfile() const { return portraitfile; }
    void setportraitfile(const uti_string& name) { portraitfile = name; }
    game_playerprofile& getprofile() { return profile; }
    const game_playerprofile& getprofile() const { return profile; }

    // The stored form through a stream: available is the number of bytes the reader holds
    // (-1 unknown). 0; -1 on a wrong magic or a damaged record.
    int load(fio_reader& reader, int64_t available);
    int save(fio_writer& writer) const;

private:
    void freeportrait();
    int read(game_recordreader& reader);
    void tellwrittenback();

    spr_sprite* m_portrait = nullptr;
    spr_manager* m_portraitmanager = nullptr;
    // The native path of a file this record failed to load; saving there is refused.
    std::string m_refused;
    // The native path of the file this record read.
    std::string m_readfrom;
    uti_string m_problem;
    uti_string m_writeproblem;
};
