/*
 * Turns MPEG audio from a byte source into PCM, one block of 1,152 samples per channel (before
 * downsampling) at a time. Compressed bytes slide through an input buffer in which frame headers
 * are searched; the layer decoders fill 36 slots of 32 subbands, which are then mixed, scaled and
 * synthesised into the block. Reads, peeks and seeks share one held block and its position. An
 * open has to succeed first, since decoding the first block fixes the output format and the
 * figures that seeking relies on. Volume, matrix and equaliser changes are heard from the next
 * block decoded.
 */
#include "music/alMpxDecoder.h"

#include <algorithm>
#include <cstring>

namespace {

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The checks of the probe on four header bytes.
bool probecheck(const uint8_t* b, alMpxHeader& h) {
    if (b[0] != 0xFF || b[1] < 0xE0) return false;
    if (!h.parse(be32(b))) return false;
    if (h.version == alMpxHeader::MPEG25 && h.layer != alMpxHeader::LAYER_III) return false;
    // The rate is a divisor in probeheader, and without a bitrate the distance to the next frame
    // is unknown.
    return h.samplerate() != 0 && h.bitrate() != 0;
}

// Entries 0, 1 and 3, 4 mix the left and right outputs of a stereo stream, 6 and 7 weigh left and
// right in a downmix, 8 scales a mono stream, and 2 and 5 scale the two copies of a duplicated
// channel. These values change nothing beyond the plain average of a downmix.
const float defaultmatrix[9] = {1, 0, 1, 0, 1, 1, 0.5f, 0.5f, 1};

} // namespace

alMpxDecoder::alMpxDecoder() {
    std::memset(in_, 0, sizeof in_);
    std::memset(block_, 0, sizeof block_);
    std::memset(sb_, 0, sizeof sb_);
    for (int i = 0; i < 32; i++) eq_[i] = eqr_[i] = 1.0f;
    for (int i = 0; i < 576; i++) eqline_[i] = eqliner_[i] = 1.0f;
    for (int i = 0; i < 192; i++) eqshort_[i] = 1.0f;
}

// Lets go of the source without closing it. Volume, matrix and equaliser settings survive into the
// next open.
void alMpxDecoder::close() {
    src_ = nullptr;
    opened_ = false;
    havefirst_ = false;
    fill_ = 0;
    bitpos_ = 0;
    ended_ = false;
    curblock_ = 0;
    posinblock_ = 0;
    blockcount_ = 0;
    blockbytes_ = 0;
    heldvalid_ = false;
}

// Looks at the start of a seekable source and puts its position back on success and failure alike.
// A source that cannot seek is only peeked, so its bytes are still there for the decoder. The
// outputs are written only on success.
int alMpxDecoder::probeheader(alMpxSource* s, int* layer, int* version, int* samplerate, int* stereo, int* bitrate) {
    if (!s) return 0;
    bool seekable = s->seekable();
    int64_t saved = seekable ? s->position() : 0;
    auto done = [&](int r) {
        if (seekable) s->seek(saved);
        return r;
    };
    if (seekable) s->seek(0);
    uint8_t b[4];
    alMpxHeader h;
    if (s->peek(b, 4) < 4 || !probecheck(b, h)) return done(0);
    int rate = h.samplerate();
    int br = h.bitrate();
    // The bitrate may change from frame to frame in Layer III, so the average of the first eight
    // headers is reported. A bad header among them fails the whole probe.
    if (seekable && h.layer == alMpxHeader::LAYER_III) {
        int64_t sum = 0;
        alMpxHeader cur = h;
        for (int i = 0; i < 8; i++) {
            sum += cur.bitrate();
            if (i == 7) break;
            // Bytes from this header to the next: 128,000 bit/s at 44,100 Hz without padding gives
            // 128000 * 144 / 44100 = 417. The seek below counts from the header itself, as peeking
            // is expected to leave the position alone.
            int skip = cur.padding + cur.bitrate() * (cur.version ? 72 : 144) / cur.samplerate();
            s->seek(s->position() + skip);
            alMpxHeader next;
            if (s->peek(b, 4) < 4) continue; // the data ended: the last header counts again
            if (!probecheck(b, next)) return done(0);
            cur = next;
        }
        br = int(sum / 8);
    }
    if (layer) *layer = h.layer;
    if (version) *version = h.version;
    if (samplerate) *samplerate = rate;
    if (stereo) *stereo = h.mode != alMpxHeader::MONO;
    if (bitrate) *bitrate = br;
    return done(1);
}

int alMpxDecoder::open(alMpxSource* source, int* outrate, int* outstereo, int sixteenbit, int downsampling,
                       int requested) {
    close();
    if (!source) return -1;
    src_ = source;
    downsampling_ = std::clamp(downsampling, 0, 2);
    bytespersample_ = sixteenbit ? 2 : 4;
    requested_ = requested;
    // The filter history and Layer III state of an earlier stream would otherwise sound in the
    // first block.
    synth_.reset();
    if (!layer3_) layer3_ = std::make_unique<alMpxLayer3>();
    layer3_->reset();
    fill_ = 0;
    bitpos_ = 0;

    // First block: probe, then decode.
    unseekable_ = !src_->seekable();
    // The unread byte count at or below which refill reads more: a source that cannot seek is
    // topped up on each call, a seekable one only when 2,048 bytes or fewer remain.
    threshold_ = unseekable_ ? INPUT : 2048;
    int layer = 0, version = 0, rate = 0, stereo = 0, bitrate = 0;
    if (!probeheader(src_, &layer, &version, &rate, &stereo, &bitrate)) {
        close();
        return -1;
    }
    if (!unseekable_) src_->seek(0);
    // A bitrate of 0 keeps decodeblock from working out a block count, so the length stays unknown
    // for a source that cannot seek.
    probebitrate_ = unseekable_ ? 0 : bitrate;
    ended_ = false;
    curblock_ = 0;
    // Must run while opened_ is still false: that is how decodeblock knows to set up the rate, the
    // seek figures and the output format.
    if (!decodeblock(block_, true)) {
        close();
        return -1;
    }
    // curblock_ is the number of the block after the held one, so block 0 is held while it is 1.
    // The seek test for a held block depends on this.
    curblock_ = 1;
    posinblock_ = 0;
    heldvalid_ = true;
    opened_ = true;
    if (outrate) *outrate = outrate_;
    if (outstereo) *outstereo = outchannels_ == 2;
    return 0;
}

// Moves the unread bytes to the front of the buffer and reads more behind them. Byte offsets taken
// before a call are stale afterwards; bitpos_ and framestart_ are shifted along with the data.
void alMpxDecoder::refill() {
    size_t byte = bitpos_ >> 3;
    // A frame cut off by the end of the data leaves the position beyond the buffered bytes.
    // Pulling it back keeps the unread count from going negative.
    if (byte > size_t(fill_)) {
        byte = size_t(fill_);
        bitpos_ = byte * 8;
    }
    int unread = fill_ - int(byte);
    if (unread > threshold_) return;
    if (byte > 0) {
        std::memmove(in_, in_ + byte, size_t(unread));
        fill_ = unread;
        bitpos_ -= byte * 8;
        framestart_ -= int64_t(byte) * 8;
    }
    while (fill_ < INPUT) {
        int got = src_->read(in_ + fill_, INPUT - fill_);
        if (got > 0) fill_ += std::min(got, INPUT - fill_);
        // Stops at 2,048 bytes rather than a full buffer, so a source that delivers in small
        // pieces is not waited on longer than needed.
        if (fill_ >= 2048 || got <= 0 || src_->ended()) break;
    }
    // The bit reader loads 8 bytes at a time, even at its limit, so zeros must follow the data;
    // stale bytes would be taken for audio.
    std::memset(in_ + fill_, 0, size_t(INPUT + 16 - fill_));
}

// Finds the next acceptable header and leaves bitpos_ behind it and its checksum, with framestart_
// at its first byte. False means that too little data is left for a header, and h is then
// unchanged, which decodeblock relies on when a block's later frame is missing.
bool alMpxDecoder::nextframe(alMpxHeader& h) {
    for (;;) {
        // Headers start on whole bytes: bit 13 becomes bit 16.
        bitpos_ = (bitpos_ + 7) & ~size_t(7);
        refill();
        int pos = int(bitpos_ >> 3);
        if (fill_ - pos < 4) return false;
        int found = -1;
        for (int i = pos; i + 1 < fill_; i++) {
            if (in_[i] == 0xFF && in_[i + 1] >= 0xE0) {
                while (i + 2 < fill_ && in_[i + 1] == 0xFF && in_[i + 2] >= 0xE0) i++;
                found = i;
                break;
            }
        }
        if (found < 0) {
            // Keep the last byte: it may be the first half of a sync word.
            bitpos_ = size_t(fill_ - 1) * 8;
            refill();
            if (fill_ - int(bitpos_ >> 3) < 4) return false;
            continue;
        }
        // Both positions are set before the refill so that it can shift them. If it drops the sync
        // byte just passed, framestart_ becomes -8, which still gives the right frame end.
        framestart_ = int64_t(found) * 8;
        bitpos_ = size_t(found + 1) * 8 + 3;
        refill();
        alMpxBits b(in_, size_t(fill_) * 8, bitpos_);
        // The 11 sync bits were skipped, so they are put back above the 21 bits read to give parse
        // a full 32-bit header.
        uint32_t bits = 0xFFE00000u | b.get(21) << 0;
        bitpos_ = b.position();
        alMpxHeader c;
        bool ok = c.parse(bits);
        if (ok && c.version == alMpxHeader::MPEG25 && c.layer != alMpxHeader::LAYER_III) ok = false;
        // Once a first header is accepted, later ones must agree with it. This rejects sync
        // patterns inside audio data and keeps the output format from changing in mid-stream.
        if (ok && havefirst_) {
            ok = c.version == first_.version && c.layer == first_.layer &&
                 c.samplerateindex == first_.samplerateindex && c.modeclass() == first_.modeclass();
        }
        // Such a header gives no frame length, so the end of the frame could not be found.
        if (ok && (c.bitrateindex == 0 || c.bitrateindex == 15 || c.samplerate() == 0)) ok = false;
        if (!ok) {
            // From bit 32 of the rejected header back to bit 12, which the rounding above turns
            // into bit 16: the search resumes two bytes after the false sync.
            bitpos_ -= 20;
            continue;
        }
        if (!havefirst_) {
            first_ = c;
            havefirst_ = true;
        }
        // The checksum is stepped over, not verified.
        if (c.crc) bitpos_ += 16;
        h = c;
        last_ = c;
        return true;
    }
}

// Derives the channel layout from the stream and the request: 1 gives mono, 2 stereo, -2 two
// copies of a single channel, and other values follow the stream. Mono asked for as 2 is
// synthesised once and duplicated; stereo asked for as -2 is mixed down first, then duplicated.
void alMpxDecoder::setoutput() {
    streamchannels_ = first_.channels();
    int r = requested_;
    duplicate_ = (r == -2) || (streamchannels_ == 1 && r == 2);
    downmix_ = streamchannels_ == 2 && (r == -2 || r == 1);
    synthchannels_ = (downmix_ || duplicate_ || streamchannels_ == 1) ? 1 : 2;
    if (r == 1)
        outchannels_ = 1;
    else if (r == 2 || r == -2)
        outchannels_ = 2;
    else
        outchannels_ = streamchannels_;
    // The table rate is halved once per version step and once per downsampling step: 44,100 with
    // version 1 and downsampling 1 gives 11,025.
    outrate_ = alMpxTables::samplerates[first_.samplerateindex] >> (first_.version + downsampling_);
    // 16-bit stereo without downsampling gives 2 * 2 * 1152 = 4,608 bytes.
    blockbytes_ = bytespersample_ * outchannels_ * (1152 >> downsampling_);
    reduceequalisers();
}

// Averages neighbouring gains so that the full tables fit the fewer bands left by downsampling:
// with downsampling 1, gains 0 and 1 make entry 0. It has to run again whenever the gains or the
// downsampling change.
void alMpxDecoder::reduceequalisers() {
    int d = downsampling_;
    int n = 1 << d;
    for (int i = 0; i < (32 >> d); i++) {
        float s = 0;
        for (int k = 0; k < n; k++) s += eq_[i * n + k];
        eqr_[i] = s / float(n);
    }
    for (int i = 0; i < (576 >> d); i++) {
        float s = 0;
        for (int k = 0; k < n; k++) s += eqline_[i * n + k];
        eqliner_[i] = s / float(n);
    }
    // A short-block entry covers three neighbouring lines, so it takes their mean.
    for (int j = 0; j < (192 >> d); j++)
        eqshort_[j] = (eqliner_[3 * j] + eqliner_[3 * j + 1] + eqliner_[3 * j + 2]) / 3.0f;
}

// Runs one block's frames through the Layer III decoder just to rebuild its state after a seek,
// with no subband output. MPEG-2 and 2.5 frames hold half a block, hence two of them.
bool alMpxDecoder::primeblock() {
    int frames = first_.version ? 2 : 1;
    for (int f = 0; f < frames; f++) {
        alMpxHeader h;
        if (!nextframe(h)) return false;
        size_t end = size_t(framestart_ + int64_t(h.framebytes()) * 8);
        alMpxBits b(in_, size_t(fill_) * 8, bitpos_);
        layer3_->primeframe(b, end, h);
        bitpos_ = end;
    }
    return true;
}

// Decodes the next block into dest. With output false the synthesis filters still advance but no
// PCM is written, which is how seek warms them up. At the end of the data it yields one last
// block, and after that false.
bool alMpxDecoder::decodeblock(uint8_t* dest, bool output) {
    if (ended_) return false;
    bool firstblock = curblock_ == 0 && !opened_;
    int sblimit = 32 >> downsampling_;
    const float* eql = eqlineon_ ? eqliner_ : nullptr;
    const float* eqs = eqlineon_ ? eqshort_ : nullptr;
    alMpxHeader h;
    if (!nextframe(h)) {
        if (firstblock) return false;
        // The data has ended: one more block lets the held state out.
        ended_ = true;
        std::memset(sb_, 0, sizeof sb_);
        if (last_.layer == alMpxHeader::LAYER_III) {
            layer3_->flushgranule(last_.channels(), sb_, 0, sblimit);
            layer3_->flushgranule(last_.channels(), sb_, 18, sblimit);
        }
    } else {
        if (firstblock) {
            rate_ = h.samplerate();
            int br = probebitrate_;
            if (h.layer == alMpxHeader::LAYER_I) {
                unit_ = 4;
                // A block takes whole_ + rem_ / rate_ units of unit_ bytes. At 128,000 bit/s and
                // 44,100 Hz, Layer III gets 417 and 42,300, about 417.96 bytes; keeping the
                // remainder stops the error from growing with the block number.
                whole_ = int(int64_t(br) * 36 / rate_);
                rem_ = int(int64_t(br) * 36 % rate_);
            } else {
                unit_ = 1;
                whole_ = int(int64_t(br) * 144 / rate_);
                rem_ = int(int64_t(br) * 144 % rate_);
            }
            priming_ = 0;
            if (h.layer == alMpxHeader::LAYER_III)
                priming_ = whole_ > 38 ? (h.version ? 254 : 510) / (whole_ - 38) + 3 : 3;
            blockcount_ = 0;
            if (br > 0 && !unseekable_) {
                int64_t len = src_->length();
                int64_t num = (len + unit_) * rate_;
                int64_t den = int64_t(unit_) * (int64_t(rate_) * whole_ + rem_);
                // Rounds to the nearest block: 1,000,000 bytes at 417.96 a block are 2,392.58
                // blocks, counted as 2,393. A count of 0 means that the length is not known.
                if (den > 0 && len > 0) blockcount_ = int(std::min<int64_t>((2 * num + den) / (2 * den), 0x7fffffff));
            }
        }
        // Valid only until the next nextframe call, which may shift the buffer. The position is
        // set to this end however many bits the layer decoder used.
        auto frameend = [&](const alMpxHeader& f) {
            return size_t(std::max<int64_t>(framestart_ + int64_t(f.framebytes()) * 8, 0));
        };
        if (h.layer == alMpxHeader::LAYER_I) {
            for (int f = 0; f < 3; f++) {
                if (f > 0 && !nextframe(h)) {
                    for (int ch = 0; ch < 2; ch++)
                        for (int s = 12 * f; s < 36; s++) std::memset(sb_[ch][s], 0, sizeof sb_[ch][s]);
                    break;
                }
                alMpxBits b(in_, size_t(fill_) * 8, bitpos_);
                layer12_.decodelayer1(b, h, sb_, 12 * f);
                bitpos_ = frameend(h);
            }
        } else if (h.layer == alMpxHeader::LAYER_II) {
            alMpxBits b(in_, size_t(fill_) * 8, bitpos_);
            layer12_.decodelayer2(b, h, sb_);
            bitpos_ = frameend(h);
        } else {
            int frames = h.version ? 2 : 1;
            for (int f = 0; f < frames; f++) {
                if (f > 0 && !nextframe(h)) {
                    // The second half of the block is missing, so the state held from the last
                    // frame is let out in its place.
                    layer3_->flushgranule(h.channels(), sb_, 18, sblimit);
                    break;
                }
                alMpxBits b(in_, size_t(fill_) * 8, bitpos_);
                size_t end = frameend(h);
                layer3_->decodeframe(b, end, h, sb_, 18 * f, sblimit, eql, eqs);
                bitpos_ = end;
            }
        }
    }
    // Needed before the two calls below, which use the channel layout it sets.
    if (firstblock) setoutput();
    process();
    synthesise(output ? dest : nullptr);
    return true;
}

// Mixes, scales and equalises the subband samples in place, before synthesis, so a downmix needs
// one filter run instead of two. The mixed channel ends up in L; R is then left alone because it
// is not synthesised.
void alMpxDecoder::process() {
    int n = 32 >> downsampling_;
    const float* m = matrix_;
    for (int s = 0; s < 36; s++) {
        float* L = sb_[0][s];
        float* R = sb_[1][s];
        if (matrixon_) {
            if (downmix_) {
                for (int i = 0; i < n; i++) L[i] = m[7] * R[i] + m[6] * L[i];
            } else if (streamchannels_ == 2) {
                for (int i = 0; i < n; i++) {
                    float l = L[i], r = R[i];
                    L[i] = m[0] * l + m[1] * r;
                    R[i] = m[3] * l + m[4] * r;
                }
            } else {
                for (int i = 0; i < n; i++) L[i] *= m[8];
            }
        } else if (downmix_) {
            for (int i = 0; i < n; i++) L[i] = (L[i] + R[i]) * 0.5f;
        }
        if (gain_ != 1.0f) {
            for (int i = 0; i < n; i++) L[i] *= gain_;
            if (synthchannels_ == 2)
                for (int i = 0; i < n; i++) R[i] *= gain_;
        }
        if (eqon_) {
            for (int i = 0; i < n; i++) L[i] *= eqr_[i];
            if (synthchannels_ == 2)
                for (int i = 0; i < n; i++) R[i] *= eqr_[i];
        }
    }
}

namespace {

typedef float v4 __attribute__((vector_size(16)));
typedef int32_t v4i __attribute__((vector_size(16)));
typedef int16_t v4s __attribute__((vector_size(8)));

// Copying lets p have any alignment.
inline v4 load4(const float* p) {
    v4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// To 16 bits: clipped in float first (NaN goes to the bottom), then truncated toward zero.
inline v4i clip16(v4 v) {
    // Converting an out-of-range float to an integer is undefined, so clipping comes first:
    // 40000.0 becomes 32767, and -1.9 becomes -1.
    const v4 lo = {-32768.0f, -32768.0f, -32768.0f, -32768.0f};
    const v4 hi = {32767.0f, 32767.0f, 32767.0f, 32767.0f};
    v = v >= lo ? v : lo;
    v = v <= hi ? v : hi;
    return __builtin_convertvector(v, v4i);
}

} // namespace

void alMpxDecoder::synthesise(uint8_t* dest) {
    int n = 32 >> downsampling_;
    int count = 36 * n;
    // Runs even without a destination, because the filters carry history from block to block.
    for (int ch = 0; ch < synthchannels_; ch++) synth_.run(ch, downsampling_, sb_[ch], 36, pcm_[ch]);
    if (!dest) return;
    const float* a = pcm_[0];
    // A single synthesised channel feeds both outputs.
    const float* b = synthchannels_ == 2 ? pcm_[1] : pcm_[0];
    v4 fa = {1, 1, 1, 1}, fb = {1, 1, 1, 1};
    if (duplicate_ && matrixon_) {
        fa = v4{1, 1, 1, 1} * matrix_[2];
        fb = v4{1, 1, 1, 1} * matrix_[5];
    }
    // count is a multiple of 8.
    if (bytespersample_ == 2) {
        // Sized for the largest block, two channels of 1,152 samples. The caller's buffer may have
        // any alignment, so it is filled by a byte copy at the end.
        int16_t out[2 * 36 * 32];
        if (outchannels_ == 1) {
            for (int i = 0; i < count; i += 4) {
                v4s x = __builtin_convertvector(clip16(load4(a + i)), v4s);
                std::memcpy(out + i, &x, sizeof x);
            }
        } else {
            for (int i = 0; i < count; i += 4) {
                v4i x = clip16(load4(a + i) * fa);
                v4i y = clip16(load4(b + i) * fb);
                // Interleaves the channels: x0 y0 x1 y1 here, x2 y2 x3 y3 below.
                v4s lo = __builtin_convertvector(__builtin_shufflevector(x, y, 0, 4, 1, 5), v4s);
                v4s hi = __builtin_convertvector(__builtin_shufflevector(x, y, 2, 6, 3, 7), v4s);
                std::memcpy(out + 2 * i, &lo, sizeof lo);
                std::memcpy(out + 2 * i + 4, &hi, sizeof hi);
            }
        }
        std::memcpy(dest, out, size_t(count * outchannels_) * 2);
    } else {
        // Float output is not clipped.
        float out[2 * 36 * 32];
        if (outchannels_ == 1) {
            std::memcpy(out, a, sizeof(float) * size_t(count));
        } else {
            for (int i = 0; i < count; i += 4) {
                v4 x = load4(a + i) * fa;
                v4 y = load4(b + i) * fb;
                v4 lo = __builtin_shufflevector(x, y, 0, 4, 1, 5);
                v4 hi = __builtin_shufflevector(x, y, 2, 6, 3, 7);
                std::memcpy(out + 2 * i, &lo, sizeof lo);
                std::memcpy(out + 2 * i + 4, &hi, sizeof hi);
            }
        }
        std::memcpy(dest, out, size_t(count * outchannels_) * 4);
    }
}

// Serves the rest of the held block, then decodes whole blocks straight into the caller's buffer
// and a final partial one through block_. With 4,608-byte blocks and nothing held, 10,000 bytes
// are two direct blocks and 784 bytes of a third. A short count means that the data ended.
int alMpxDecoder::read(void* buffer, int length) {
    if (!opened_ || !buffer || length <= 0) return 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    int done = 0;
    while (done < length) {
        if (posinblock_ >= blockbytes_ || !heldvalid_) {
            if (length - done >= blockbytes_) {
                if (!decodeblock(out + done, true)) break;
                // The held block stays the one just delivered, for peeks and seeks into it.
                std::memcpy(block_, out + done, size_t(blockbytes_));
                heldvalid_ = true;
                curblock_++;
                posinblock_ = blockbytes_;
                done += blockbytes_;
                continue;
            }
            if (!decodeblock(block_, true)) break;
            heldvalid_ = true;
            curblock_++;
            posinblock_ = 0;
        }
        int take = std::min(length - done, blockbytes_ - posinblock_);
        std::memcpy(out + done, block_ + posinblock_, size_t(take));
        posinblock_ += take;
        done += take;
    }
    return done;
}

// Never spans two blocks: with 100 bytes left in the held block, a request for 5,000 returns 100.
// Decoding the next block here does not move the position, since the end of one block is the start
// of the next.
int alMpxDecoder::peek(void* buffer, int length) {
    if (!opened_ || !buffer || length <= 0) return 0;
    if (posinblock_ >= blockbytes_ || !heldvalid_) {
        if (!decodeblock(block_, true)) return 0;
        heldvalid_ = true;
        curblock_++;
        posinblock_ = 0;
    }
    int take = std::min(length, blockbytes_ - posinblock_);
    std::memcpy(buffer, block_ + posinblock_, size_t(take));
    return take;
}

// 1 at the end, 0 when the length is unknown, and -1 otherwise.
int alMpxDecoder::atend() const {
    if (posinblock_ >= blockbytes_ && ended_) return 1;
    if (blockcount_ == 0) return 0; // length not known: only the end of the data counts
    return -1;
}

int64_t alMpxDecoder::seek(int64_t p) {
    if (!opened_ || unseekable_) return 0;
    int64_t total = length();
    p = std::clamp<int64_t>(p, 0, total);
    int frame = bytespersample_ * outchannels_;
    // Rounds down to a whole output frame, so channels cannot swap: with 4-byte frames, 10 becomes
    // 8.
    p -= p % frame;
    int64_t t = blockbytes_ ? p / blockbytes_ : 0;
    int e = int(p - t * blockbytes_);
    // The target lies in the held block, so nothing has to be decoded again.
    if (heldvalid_ && curblock_ == t + 1) {
        posinblock_ = e;
        return position();
    }
    // Starts early enough to prime Layer III, plus one block to warm the synthesis filters unless
    // seeking fast. g counts the lead-in blocks that would fall before the start of the data. With
    // t 2 and priming_ 4, s is -3, so g is 3 and reading starts at block 0: the loop decodes block
    // 0, the step after it block 1, and block 2 comes next.
    int64_t s = t - priming_ - (fastseek_ ? 0 : 1);
    int64_t g = s < 0 ? -s : 0;
    if (s < 0) s = 0;
    // An estimate from the average bitrate; nextframe then searches for a header from there. With
    // 417 and 42,300 at 44,100 Hz, block 100 starts at 95 + 41,700 = 41,795.
    src_->seek(int64_t(unit_) * (s * rem_ / rate_ + s * whole_));
    fill_ = 0;
    bitpos_ = 0;
    framestart_ = 0;
    ended_ = false;
    heldvalid_ = false;
    if (first_.layer == alMpxHeader::LAYER_III) {
        layer3_->resetreservoir();
        // Decoding resumes at the very first block, which must not overlap with audio from before
        // the seek.
        if (!fastseek_ && g >= priming_) layer3_->clearoverlap();
        for (int64_t b = g; b < priming_; b++) {
            // The last priming block is decoded in full, to rebuild the overlap and filter state
            // that primeblock does not produce.
            if (!fastseek_ && b == priming_ - 1)
                decodeblock(block_, false);
            else
                primeblock();
        }
    }
    if (!fastseek_) {
        // The target is block 0: there is no earlier block to warm the filters with, so they start
        // empty, as after an open.
        if (g == priming_ + 1)
            synth_.reset();
        else
            decodeblock(block_, false);
    }
    if (e != 0) {
        if (decodeblock(block_, true)) {
            heldvalid_ = true;
            curblock_ = int(t + 1);
            posinblock_ = e;
        } else {
            // No data at the target: the block counts as used up, so the next read tries to decode
            // again.
            curblock_ = int(t + 1);
            posinblock_ = blockbytes_;
        }
    } else {
        // The end of block t - 1 is the start of block t, so decoding waits for the next read or
        // peek.
        curblock_ = int(t);
        posinblock_ = blockbytes_;
    }
    return position();
}

void alMpxDecoder::setvolume(const float* gain) { gain_ = gain ? *gain : 1.0f; }

void alMpxDecoder::setmatrix(const float* m) {
    // The default matrix switches the mixing off, so process can skip it.
    if (!m || std::equal(m, m + 9, defaultmatrix)) {
        matrixon_ = 0;
        std::copy(defaultmatrix, defaultmatrix + 9, matrix_);
        return;
    }
    std::copy(m, m + 9, matrix_);
    matrixon_ = 1;
}

void alMpxDecoder::setequaliser(const float* gains) {
    bool off = !gains || std::all_of(gains, gains + 32, [](float g) { return g == 1.0f; });
    for (int i = 0; i < 32; i++) eq_[i] = off ? 1.0f : gains[i];
    eqon_ = off ? 0 : 1;
    // Band gains replace line gains on a Layer III stream, so the two are not multiplied together
    // after this call.
    if (first_.layer == alMpxHeader::LAYER_III) eqlineon_ = 0;
    reduceequalisers();
}

void alMpxDecoder::setlineequaliser(const float* gains) {
    bool off = !gains || std::all_of(gains, gains + 576, [](float g) { return g == 1.0f; });
    // Line gains apply inside the Layer III decoder. Other layers have no lines, so each run of 18
    // gains is averaged into one band gain: gains 18 to 35 make band 1. The choice rests on the
    // first header accepted, so the stream should be open by then.
    if (first_.layer == alMpxHeader::LAYER_III) {
        for (int i = 0; i < 576; i++) eqline_[i] = off ? 1.0f : gains[i];
        eqlineon_ = off ? 0 : 1;
    } else {
        float means[32];
        for (int i = 0; i < 32; i++) {
            float s = 0;
            for (int k = 0; k < 18; k++) s += off ? 1.0f : gains[18 * i + k];
            means[i] = s / 18.0f;
        }
        setequaliser(off ? nullptr : means);
        return;
    }
    reduceequalisers();
}
