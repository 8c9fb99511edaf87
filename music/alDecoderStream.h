// A stream that decodes an MPEG audio bit stream (Layers I, II and III of MPEG-1, MPEG-2 and
// MPEG-2.5) read from another stream into 16-bit or float PCM, mono or stereo, at the full,
// half or quarter rate; seekable when its source is.
#pragma once

#include <cstdint>
#include <memory>

#include "music/alMpxDecoder.h"
#include "music/alStream.h"

class alDecoderStream : public alStream {
public:
    // Decoder controls (the others are the base's).
    enum : int {
        CONTROL_VOLUME = 4096,        // pointer to a float gain; null is 1.0
        CONTROL_MATRIX = 4097,        // pointer to 9 floats; null or the default turns it off
        CONTROL_EQUALISER = 4098,     // pointer to 32 subband gains; null or all 1.0 is off
        CONTROL_LINEEQUALISER = 4099, // pointer to 576 line gains
        CONTROL_SETFASTSEEK = 4100,   // value: on when not 0; returns the old flag
        CONTROL_FASTSEEK = 4101,
    };

    alDecoderStream();
    ~alDecoderStream() override;

    // Decodes from `source` (not owned). 16-bit output when `sixteenbit` is 1, float when 0;
    // downsampling 0 to 2 (clamped); requested channels 0 as the stream has, 1 mono, 2 stereo,
    // -2 stereo with the mono mix on both. 0, or -1 when the first block cannot be decoded.
    int open(alStream* source, int* outrate, int* outstereo, int sixteenbit, int downsampling, int requested);

    // 1 when `stream` starts with a usable frame header, else 0; for Layer III on a seekable
    // stream the bitrate is the mean of the first 8 frames. The stream's position is kept.
    static int probeheader(alStream* stream, int* layer, int* version, int* samplerate, int* stereo, int* bitrate);

    int64_t control(int code, void* pointer, int64_t value) override;

protected:
    int rawclose() override;
    int rawread(void* buffer, int length) override;
    int rawpeek(void* buffer, int length) override;
    int64_t rawseek(int64_t position) override;

private:
    // The source as the decoder sees it.
    class source : public alMpxSource {
    public:
        alStream* stream = nullptr;
        int read(void* buffer, int length) override;
        int peek(void* buffer, int length) override;
        bool seekable() override;
        int64_t seek(int64_t position) override;
        int64_t position() override;
        int64_t length() override;
        bool ended() override;
    };

    source source_;
    std::unique_ptr<alMpxDecoder> decoder_;
};
