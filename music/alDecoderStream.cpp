/*
 * Joins an alMpxDecoder to the alStream interface from both sides: the nested source adapter lets
 * the decoder pull compressed bytes from the stream given to open, and the raw methods pass on the
 * PCM it produces. source_.stream doubles as the open flag; while it is null, raw reads, peeks and
 * seeks return 0 and controls go to the base. Closing detaches the source stream without closing
 * it, since it is not owned.
 */
#include "music/alDecoderStream.h"

int alDecoderStream::source::read(void* buffer, int length) { return stream->read(buffer, length); }
int alDecoderStream::source::peek(void* buffer, int length) { return stream->peek(buffer, length); }
bool alDecoderStream::source::seekable() { return (stream->getflags() & FLAG_SEEK) != 0; }
int64_t alDecoderStream::source::seek(int64_t position) { return stream->seek(position); }
int64_t alDecoderStream::source::position() { return stream->control(CONTROL_POSITION, nullptr, 0); }
int64_t alDecoderStream::source::length() { return stream->control(CONTROL_LENGTH, nullptr, 0); }
bool alDecoderStream::source::ended() { return stream->control(CONTROL_READEND, nullptr, 0) != 0; }

alDecoderStream::alDecoderStream() = default;

// Closed here because virtual calls made from the base destructor no longer reach this class's
// rawclose.
alDecoderStream::~alDecoderStream() { close(); }

int alDecoderStream::open(alStream* source, int* outrate, int* outstereo, int sixteenbit, int downsampling,
                          int requested) {
    close();
    if (!source || source == this) return -1;
    if (!decoder_) decoder_ = std::make_unique<alMpxDecoder>();
    // The adapter needs its stream before the decoder opens, because the first block is read
    // through it. On failure the pointer is cleared again, which keeps the raw methods idle.
    source_.stream = source;
    int rate = 0, stereo = 0;
    if (decoder_->open(&source_, &rate, &stereo, sixteenbit, downsampling, requested) < 0) {
        source_.stream = nullptr;
        return -1;
    }
    if (outrate) *outrate = rate;
    if (outstereo) *outstereo = stereo;
    alStream::open(FLAG_READ | (decoder_->seekable() ? FLAG_SEEK : 0), 0, decoder_->length());
    return 0;
}

int alDecoderStream::probeheader(alStream* stream, int* layer, int* version, int* samplerate, int* stereo,
                                 int* bitrate) {
    if (!stream) return 0;
    // A temporary adapter is enough for probing, so no decoder object or open stream is involved.
    source s;
    s.stream = stream;
    return alMpxDecoder::probeheader(&s, layer, version, samplerate, stereo, bitrate);
}

int alDecoderStream::rawclose() {
    int r = alStream::rawclose();
    if (decoder_) decoder_->close();
    source_.stream = nullptr;
    return r;
}

int alDecoderStream::rawread(void* buffer, int length) { return source_.stream ? decoder_->read(buffer, length) : 0; }

int alDecoderStream::rawpeek(void* buffer, int length) { return source_.stream ? decoder_->peek(buffer, length) : 0; }

int64_t alDecoderStream::rawseek(int64_t position) {
    if (!source_.stream) return 0;
    return decoder_->seek(position);
}

int64_t alDecoderStream::control(int code, void* pointer, int64_t value) {
    if (!source_.stream || !decoder_) return alStream::control(code, pointer, value);
    switch (code) {
    case CONTROL_ATEND: {
        int end = decoder_->atend();
        // A negative answer means the decoder cannot tell, and the base decides.
        if (end >= 0) return end;
        return alStream::control(code, pointer, value);
    }
    case CONTROL_VOLUME: decoder_->setvolume(static_cast<const float*>(pointer)); return 0;
    case CONTROL_MATRIX: decoder_->setmatrix(static_cast<const float*>(pointer)); return 0;
    case CONTROL_EQUALISER: decoder_->setequaliser(static_cast<const float*>(pointer)); return 0;
    case CONTROL_LINEEQUALISER: decoder_->setlineequaliser(static_cast<const float*>(pointer)); return 0;
    case CONTROL_SETFASTSEEK: return decoder_->setfastseek(value != 0);
    case CONTROL_FASTSEEK: return decoder_->fastseek();
    default: return alStream::control(code, pointer, value);
    }
}
