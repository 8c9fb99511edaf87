// The MPEG audio decoder behind alDecoderStream: input buffer, frame search and check, probe,
// block geometry, block decoding with channel processing and synthesis, reading and seeking.
#pragma once

#include <cstdint>
#include <memory>

#include "music/alMpxBits.h"
#include "music/alMpxHeader.h"
#include "music/alMpxLayer12.h"
#include "music/alMpxLayer3.h"
#include "music/alMpxSource.h"
#include "music/alMpxSynth.h"

class alMpxDecoder {
public:
    static constexpr int INPUT = 16384;
    static constexpr int MAXBLOCK = 1152 * 2 * 4;

    alMpxDecoder();

    // 0, or -1 when the first block cannot be decoded. Reports the output rate and whether
    // the output is stereo.
    int open(alMpxSource* source, int* outrate, int* outstereo, int sixteenbit, int downsampling, int requested);
    void close();

    // 1 when the stream starts with a usable frame header, else 0. The position of a
    // seekable source is kept.
    static int probeheader(alMpxSource* source, int* layer, int* version, int* samplerate, int* stereo, int* bitrate);

    int read(void* buffer, int length);
    int peek(void* buffer, int length);
    // The new output position; p is clamped and aligned to a whole sample frame.
    int64_t seek(int64_t p);

    bool seekable() const { return !unseekable_; }
    int64_t length() const { return int64_t(blockbytes_) * blockcount_; }
    int64_t position() const { return int64_t(curblock_ - 1) * blockbytes_ + posinblock_; }
    // Control 49: 1 when the held block is used up and the data has ended; -1 when the
    // answer is the base's (position against length).
    int atend() const;

    void setvolume(const float* gain);
    void setmatrix(const float* m);
    void setequaliser(const float* gains);
    void setlineequaliser(const float* gains);
    int setfastseek(int on) {
        int old = fastseek_;
        fastseek_ = on ? 1 : 0;
        return old;
    }
    int fastseek() const { return fastseek_; }

    // Read-only views for tests and the stream.
    const alMpxHeader& firstheader() const { return first_; }
    int blockbytes() const { return blockbytes_; }
    int blockcount() const { return blockcount_; }
    int primingblocks() const { return priming_; }
    int wholeunits() const { return whole_; }
    int remainder() const { return rem_; }
    int unitbytes() const { return unit_; }
    int outputchannels() const { return outchannels_; }
    int outputrate() const { return outrate_; }

private:
    void refill();
    bool nextframe(alMpxHeader& h);
    bool decodeblock(uint8_t* dest, bool output);
    bool primeblock();
    void setoutput();
    void process();
    void synthesise(uint8_t* dest);
    void reduceequalisers();

    alMpxSource* src_ = nullptr;
    alignas(16) uint8_t in_[INPUT + 16];
    int fill_ = 0;
    size_t bitpos_ = 0;
    int threshold_ = 2048;
    int64_t framestart_ = 0; // bit position of the current frame's first byte (may be < 0)

    alMpxHeader first_;
    alMpxHeader last_;
    bool havefirst_ = false;
    int probebitrate_ = 0;

    int unit_ = 1, whole_ = 0, rem_ = 0, rate_ = 0, priming_ = 0;
    bool unseekable_ = true;
    bool ended_ = false;
    int fastseek_ = 0;
    int blockcount_ = 0;
    int curblock_ = 0;
    int posinblock_ = 0;
    int blockbytes_ = 0;
    bool heldvalid_ = false;
    bool opened_ = false;
    alignas(16) uint8_t block_[MAXBLOCK];

    int downsampling_ = 0;
    int bytespersample_ = 2;
    int requested_ = 0;
    int downmix_ = 0;
    int duplicate_ = 0;
    int synthchannels_ = 2;
    int outchannels_ = 2;
    int outrate_ = 0;
    int streamchannels_ = 2;
    float matrix_[9] = {1, 0, 1, 0, 1, 1, 0.5f, 0.5f, 1};
    int matrixon_ = 0;
    float gain_ = 1.0f;
    float eq_[32];
    float eqr_[32];
    int eqon_ = 0;
    float eqline_[576];
    float eqliner_[576];
    float eqshort_[192];
    int eqlineon_ = 0;

    alMpxLayer12 layer12_;
    std::unique_ptr<alMpxLayer3> layer3_;
    alMpxSynth synth_;
    alignas(16) float sb_[2][36][32];
    alignas(16) float pcm_[2][36 * 32];
};
