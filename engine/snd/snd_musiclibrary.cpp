/*
 * Hands out one shared table of pointers to the music library's functions.
 */
#include "engine/snd/snd_musiclibrary.h"

#include "music/alLibrary.h"

const snd_musiclibrary& snd_musiclibrary::exports() {
    // Filled by position, so the entries must keep the order of the struct's fields.
    static const snd_musiclibrary table = {
        alInitLibrary,       alEndLibrary,     alOpenInputFile,  alGetMPXHeader, alOpenDecoder, alOpenPlayer, alClose,
        alEnableRedirection, alSetRedirection, alGetRedirection, alDecSetVolume, alDecGetPos,   alDecGetLen,
    };
    return table;
}
