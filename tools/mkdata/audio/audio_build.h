#pragma once

struct MkContext;

// The data build's sounds: checks every effect of the catalogue through the engine's WAVE
// reader, then makes the music into the game's working directory ("title.mp3",
// "endgame.mp3" and the in-game tracks), each encoded with lame and read back through the
// music library. Without lame no music is made, which the build output says, and the build
// goes on. The folder named by MT_MKDATA_CACHE, when set, keeps encoded tracks by a hash of
// what they are made from, so that a rebuild of unchanged music neither renders nor encodes.
// MT_MKDATA_NO_MUSIC=1 leaves the music out, for runs that look only at the other files.
void make_audio(MkContext& ctx);
