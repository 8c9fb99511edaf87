/*
 * Implements a stream in which buffered reading, writing, seeking and bit access rest on a handful
 * of raw operations. Data operations first walk to the last stream of a chain and act there, so a
 * stream with a chain in front of it only forwards. A seekable stream keeps one buffer for both
 * directions and writes it back when it is marked dirty; a stream that cannot seek has separate
 * read and write buffers. While a read buffer is in use, position_ equals rstart_ + rpos_, and
 * each path that moves one has to move the others. open sets the flags that allow reading and
 * writing, so it has to come before either.
 */
#include "music/alStream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Largest buffer a control may ask for; beyond it the request fails like an allocation would.
constexpr int64_t kMaxBuffer = int64_t(1) << 30;

// A raw operation that reports more than it was asked for, or an error, counts as what it
// could have moved.
int64_t clampcount(int64_t got, int64_t asked) { return got < 0 ? 0 : (got > asked ? asked : got); }

} // namespace

alStream::alStream() = default;

// When this runs, the derived part is already destroyed, so close() on this object reaches the
// base raw operations, which move no data. A stream kind with bytes to flush has to call close in
// its own destructor.
alStream::~alStream() {
    close();
    // Still needed after close, which skips rawclose for a stream that is not open or that only
    // forwards to a chain.
    releasebuffers();
}

// Returns this when nothing is chained; the `s != this` tests in the other methods rely on that to
// stop forwarding.
alStream* alStream::last() {
    alStream* s = this;
    while (s->chained_) s = s->chained_;
    return s;
}

// Follows chain and tee links alike, since a loop through either would make forwarding endless.
// The recursion ends because chain and settee both refuse a link that leads back.
bool alStream::reaches(const alStream* target) const {
    if (this == target) return true;
    return (chained_ && chained_->reaches(target)) || (tee_ && tee_->reaches(target));
}

// Buffer memory and sizes survive a reopening; only the fill marks are reset. Bytes not yet
// flushed are forgotten rather than written, so close first when they matter.
void alStream::open(int flags, int64_t position, int64_t length) {
    if (chained_) {
        if (owned_) delete chained_;
        chained_ = nullptr;
        owned_ = false;
    }
    flags_ = flags | FLAG_OPEN;
    position_ = position;
    length_ = length;
    written_ = 0;
    rfill_ = rpos_ = 0;
    rstart_ = position;
    dirty_ = false;
    rawmoved_ = false;
    wpending_ = 0;
    rbitorder_ = wbitorder_ = 0;
    bitoffset_ = curbyte_ = 0;
    wbits_ = 0;
    wacc_ = 0;
    pad_ = 0;
    readshort_ = writeshort_ = 0;
    fillbyte_ = -1;
    tee_ = nullptr;
}

int alStream::chain(alStream* stream, bool owned, int clearflags, int64_t position, int64_t length) {
    // Checked before anything is changed, so a refused call leaves the present chain intact.
    if (!stream || stream->reaches(this)) return -1;
    // Passing the stream that is already chained only updates its ownership and settings, so it
    // must not be deleted here.
    if (chained_ && chained_ != stream && owned_) delete chained_;
    chained_ = stream;
    owned_ = owned;
    // The settings go to the end of the new chain, because that is the stream later operations act
    // on.
    alStream* other = stream->last();
    if (position != -1) {
        other->position_ = position;
        // Keeps position_ == rstart_ + rpos_ without touching buffered bytes: with 3 bytes
        // consumed and a new position of 100, the buffer is taken to start at 97.
        other->rstart_ = position - other->rpos_;
    }
    if (length != -1) other->length_ = length;
    other->flags_ &= ~clearflags;
    return 0;
}

int alStream::close() {
    if (chained_) {
        // Only the chain is closed on this path. The flags of this stream stay as they are, so if
        // it is open itself, another close reaches its own rawclose.
        int r = chained_->close();
        if (owned_) delete chained_;
        chained_ = nullptr;
        owned_ = false;
        return r;
    }
    if (!(flags_ & FLAG_OPEN)) return 0;
    int r = rawclose();
    // After a negative result the flags stay set, the stream still counts as open, and a later
    // close calls rawclose again.
    if (r >= 0) {
        flags_ = 0;
        position_ = 0;
        length_ = 0;
    }
    return r;
}

int alStream::getflags() { return last()->flags_; }

// ---------------------------------------------------------------- raw operations of the base

int alStream::rawclose() {
    // Bits go first: a partial byte passes through the buffers, which are flushed after it and
    // only then released.
    bool ok = flushbits();
    // The flush stands on the left of && so that it runs even when an earlier step failed.
    ok = flushread(FLUSH_DROP) && ok;
    rfill_ = rpos_ = 0;
    if (rbuf_ && rbuf_ != rinline_) delete[] rbuf_;
    rbuf_ = nullptr;
    rsize_ = 0;
    if (flags_ & FLAG_SEEK) {
        // Leaves the raw position where the caller had got to, not where read-ahead or write-back
        // ended.
        rawseek(position_);
    } else {
        ok = flushwrite(FLUSH_DROP) && ok;
        if (wbuf_ && wbuf_ != winline_) delete[] wbuf_;
        wbuf_ = nullptr;
        wsize_ = 0;
    }
    return ok ? 0 : -1;
}

int alStream::rawread(void*, int) { return 0; }
int alStream::rawpeek(void*, int) { return 0; }
int alStream::rawwrite(const void*, int) { return 0; }
// seekinternal takes a result of 0 or more as the position reached, so a kind opened with
// FLAG_SEEK needs its own rawseek; this one would send each seek outside the buffer to 0.
int64_t alStream::rawseek(int64_t) { return 0; }

// ---------------------------------------------------------------- buffers

void alStream::releasebuffers() {
    // Sizes up to 8 bytes use the array inside the object, which must not be passed to delete[].
    if (rbuf_ && rbuf_ != rinline_) delete[] rbuf_;
    rbuf_ = nullptr;
    rsize_ = rfill_ = rpos_ = 0;
    if (wbuf_ && wbuf_ != winline_) delete[] wbuf_;
    wbuf_ = nullptr;
    wsize_ = wpending_ = 0;
}

bool alStream::setreadbuffer(int64_t size) {
    // Resizing would lose unread input or unwritten changes, so the caller has to consume or flush
    // them first.
    if (unread() > 0 || dirty_) return false;
    if (size < 0) size = 0;
    if (size > kMaxBuffer) return false;
    if (size != rsize_) {
        unsigned char* nb = nullptr;
        if (size > int64_t(sizeof rinline_)) {
            nb = new (std::nothrow) unsigned char[size_t(size)];
            // The new block is obtained before the old one is freed, so a failed request leaves
            // the old buffer working.
            if (!nb) return false;
        } else if (size > 0) {
            nb = rinline_;
        }
        if (rbuf_ && rbuf_ != rinline_) delete[] rbuf_;
        rbuf_ = nb;
        rsize_ = size;
    }
    rfill_ = rpos_ = 0;
    rstart_ = position_;
    // With nothing unread the raw position already matches position_, unless rawmoved_ says
    // otherwise.
    if ((flags_ & FLAG_SEEK) && rawmoved_) rawseek(position_);
    rawmoved_ = false;
    return true;
}

bool alStream::setwritebuffer(int64_t size) {
    // Pending output is not carried over to a new buffer, so it has to be flushed before the size
    // can change.
    if (wpending_ > 0) return false;
    if (size < 0) size = 0;
    if (size > kMaxBuffer) return false;
    if (size != wsize_) {
        unsigned char* nb = nullptr;
        if (size > int64_t(sizeof winline_)) {
            nb = new (std::nothrow) unsigned char[size_t(size)];
            if (!nb) return false;
        } else if (size > 0) {
            nb = winline_;
        }
        if (wbuf_ && wbuf_ != winline_) delete[] wbuf_;
        wbuf_ = nb;
        wsize_ = size;
    }
    return true;
}

// Empties the read buffer; its stream position becomes the current position. On a seekable
// stream the raw position follows, so that dropped read-ahead is read again later.
void alStream::emptyreadbuffer() {
    bool seekable = flags_ & FLAG_SEEK;
    // After plain reading the raw position is rstart_ + rfill_. With a start of 100, 8 bytes held
    // and 3 consumed, raw stands at 108 and has to go back to 103; with all 8 consumed the seek is
    // skipped.
    if (seekable && rsize_ > 0 && (rawmoved_ || rstart_ + rfill_ != position_)) rawseek(position_);
    rawmoved_ = false;
    rfill_ = rpos_ = 0;
    rstart_ = position_;
}

// Changed bytes are written in each mode, FLUSH_DISCARD included; the mode decides what becomes of
// bytes the raw write did not take, and whether a stream that cannot seek loses its unread input.
bool alStream::flushread(int mode) {
    bool ok = true;
    if (dirty_) {
        // The raw position usually stands behind the buffered bytes, so it goes back to the
        // buffer's start before all rfill_ bytes are written.
        rawseek(rstart_);
        int64_t got = clampcount(rawwrite(rbuf_, int(rfill_)), rfill_);
        if (got < rfill_) {
            if (mode == FLUSH_KEEP) {
                // Keep the unwritten bytes for a later attempt; the consumed position must stay
                // inside the buffer.
                if (rpos_ >= got) {
                    // With 8 bytes held, 5 written and rpos_ at 6, the last 3 move to the front,
                    // rstart_ grows by 5 and rpos_ becomes 1, so position_ stays true. With rpos_
                    // below 5 nothing moves, and the whole buffer is written again next time.
                    std::memmove(rbuf_, rbuf_ + got, size_t(rfill_ - got));
                    rstart_ += got;
                    rfill_ -= got;
                    rpos_ -= got;
                }
                rawmoved_ = true;
                return false;
            }
            writeshort_ = 1;
            // If the lost bytes formed the end of the stream, the length shrinks to what was
            // really written. With a start of 100, 8 bytes held and 5 written, a length of 108
            // becomes 105, and a position beyond that is pulled back.
            if (rstart_ + rfill_ >= length_) {
                length_ = rstart_ + got;
                if (position_ > length_) position_ = length_;
            }
            ok = false;
            rawmoved_ = true;
        }
        dirty_ = false;
    }
    if (!(flags_ & FLAG_SEEK)) {
        // Input of a stream that cannot seek cannot be fetched again, so only FLUSH_DISCARD drops
        // it; the other modes just shift out the consumed part. The result tells whether nothing
        // was unread on entry.
        bool empty = unread() == 0;
        if (mode == FLUSH_DISCARD) {
            emptyreadbuffer();
        } else if (rpos_ > 0) {
            std::memmove(rbuf_, rbuf_ + rpos_, size_t(rfill_ - rpos_));
            rstart_ += rpos_;
            rfill_ -= rpos_;
            rpos_ = 0;
        }
        return empty;
    }
    emptyreadbuffer();
    return ok;
}

bool alStream::flushwrite(int mode) {
    if (flags_ & FLAG_SEEK) return flushread(mode);
    if (wpending_ == 0) return true;
    if (mode == FLUSH_DISCARD) {
        wpending_ = 0;
        // False because pending bytes were lost; an empty buffer has already returned true above.
        return false;
    }
    int64_t got = clampcount(rawwrite(wbuf_, int(wpending_)), wpending_);
    bool all = got == wpending_;
    if (mode == FLUSH_KEEP) {
        // Unsent bytes move to the front to keep their order: with 5 of 8 taken, the other 3 go
        // out first next time.
        std::memmove(wbuf_, wbuf_ + got, size_t(wpending_ - got));
        wpending_ -= got;
    } else {
        if (!all) writeshort_ = 1;
        wpending_ = 0;
    }
    return all;
}

// ---------------------------------------------------------------- reading

int alStream::bufferedread(void* buffer, int length) {
    // Serves a request in up to three steps: the bytes already held, one top-up of the buffer's
    // free tail, then either a full refill or a direct read. Each raw read is tried once, so a
    // short raw read can end the request short.
    unsigned char* out = static_cast<unsigned char*>(buffer);
    const int64_t n = length;
    int64_t got = 0;
    if (rsize_ == 0) {
        got = clampcount(rawread(out, length), n);
        position_ += got;
    } else {
        // Moves the buffer position, the count and position_ together, which keeps them consistent
        // after each copy.
        auto take = [&] {
            int64_t k = std::min(unread(), n - got);
            if (k > 0) {
                std::memcpy(out + got, rbuf_ + rpos_, size_t(k));
                rpos_ += k;
                got += k;
                position_ += k;
            }
        };
        take();
        if (got < n && rfill_ < rsize_) {
            // The raw position may be off after writes into the buffer or a partial flush; without
            // this seek the wrong bytes would be appended.
            if (dirty_ || rawmoved_) {
                rawseek(rstart_ + rfill_);
                rawmoved_ = false;
            }
            rfill_ += clampcount(rawread(rbuf_ + rfill_, int(rsize_ - rfill_)), rsize_ - rfill_);
            take();
        }
        if (got < n) {
            flushread(FLUSH_KEEP);
            // A changed buffer that could not be written back is still occupied, and refilling it
            // would destroy those changes, so the read ends short instead.
            if (rfill_ == 0) {
                int64_t rest = n - got;
                // A remainder of at least the buffer size goes straight to the caller. With a full
                // buffer of 8, 3 bytes unread and 20 wanted, 3 are copied and the other 17 are
                // read directly.
                if (rest < rsize_) {
                    rfill_ = clampcount(rawread(rbuf_, int(rsize_)), rsize_);
                    take();
                } else {
                    int64_t r = clampcount(rawread(out + got, int(rest)), rest);
                    got += r;
                    position_ += r;
                    rstart_ += r;
                }
            }
        }
    }
    if (got < n) {
        readshort_ = 1;
        // Filled bytes are not counted in the result, so callers can still tell how much was real.
        if (fillbyte_ >= 0) std::memset(out + got, fillbyte_, size_t(n - got));
    }
    return int(got);
}

int alStream::read(void* buffer, int length) {
    alStream* s = last();
    if (s != this) return s->read(buffer, length);
    if (!(flags_ & FLAG_READ) || length <= 0) return 0;
    if (buffer) {
        int got = bufferedread(buffer, length);
        // The tee gets bytes as they are consumed. Skipping with a null buffer passes through here
        // too, piece by piece, so skipped bytes also reach the tee.
        if (tee_ && got > 0) tee_->write(buffer, got);
        return got;
    }
    unsigned char piece[256];
    int total = 0;
    while (total < length) {
        int want = std::min(length - total, int(sizeof piece));
        int got = read(piece, want);
        total += got;
        if (got < want) break;
    }
    return total;
}

int alStream::peek(void* buffer, int length) {
    alStream* s = last();
    if (s != this) return s->peek(buffer, length);
    if (!(flags_ & FLAG_READ) || length <= 0 || !buffer) return 0;
    unsigned char* out = static_cast<unsigned char*>(buffer);
    if (flags_ & FLAG_SEEK) {
        // Reads normally and then moves back. Both helpers lie below the tee handling, so a peek
        // neither feeds the tee nor moves it.
        int64_t at = position_;
        int got = bufferedread(buffer, length);
        seekinternal(at);
        return got;
    }
    int64_t got;
    if (rsize_ > 0) {
        // Shifting out consumed bytes frees the whole buffer, which is also the limit: with a
        // buffer of 8, a peek for 20 yields at most 8 and sets readshort_.
        if (rpos_ > 0) {
            std::memmove(rbuf_, rbuf_ + rpos_, size_t(rfill_ - rpos_));
            rstart_ += rpos_;
            rfill_ -= rpos_;
            rpos_ = 0;
        }
        if (rfill_ < length && rfill_ < rsize_)
            rfill_ += clampcount(rawread(rbuf_ + rfill_, int(rsize_ - rfill_)), rsize_ - rfill_);
        got = std::min<int64_t>(rfill_, length);
        std::memcpy(out, rbuf_, size_t(got));
    } else {
        got = clampcount(rawpeek(out, length), length);
    }
    if (got < length) {
        readshort_ = 1;
        if (fillbyte_ >= 0) std::memset(out + got, fillbyte_, size_t(length - got));
    }
    return int(got);
}

int alStream::readbyte() {
    // A real zero byte and a failed read both give 0; the read-short flag tells them apart.
    unsigned char b = 0;
    return read(&b, 1) == 1 ? b : 0;
}

int alStream::readline(char* buffer, int size, int terminator) {
    alStream* s = last();
    if (s != this) return s->readline(buffer, size, terminator);
    if (!buffer || size < 1) return 0;
    // Compared as an unsigned byte, so a terminator passed as a negative char still matches.
    const unsigned char term = static_cast<unsigned char>(terminator);
    int stored = 0;
    for (;;) {
        unsigned char c = 0;
        // With size 4, "abc" plus terminator fills the buffer and returns 1, while "abcd" stores
        // "abc", drops the rest through the terminator and returns 0.
        if (stored == size - 1) {
            // No room but for the zero byte: the rest of the line is dropped. A terminator
            // right here means the line did fit.
            buffer[stored] = 0;
            if (read(&c, 1) != 1) return 0;
            if (c == term) return 1;
            while (read(&c, 1) == 1 && c != term) {
            }
            return 0;
        }
        if (read(&c, 1) != 1) {
            buffer[stored] = 0;
            return 0;
        }
        if (c == term) {
            buffer[stored] = 0;
            return 1;
        }
        buffer[stored++] = char(c);
    }
}

// ---------------------------------------------------------------- writing

int alStream::write(const void* buffer, int length) {
    alStream* s = last();
    if (s != this) return s->write(buffer, length);
    if (!(flags_ & FLAG_WRITE) || length < 1 || !buffer) return 0;
    const unsigned char* in = static_cast<const unsigned char*>(buffer);
    const int64_t n = length;
    const bool seekable = flags_ & FLAG_SEEK;
    int64_t done = 0;

    // Without a buffer for its direction the data goes straight to rawwrite; otherwise a seekable
    // stream writes into its shared buffer and any other stream into wbuf_.
    if ((seekable && rsize_ == 0) || (!seekable && wsize_ == 0)) {
        done = clampcount(rawwrite(in, length), n);
        if (seekable) {
            position_ += done;
            length_ = std::max(length_, position_);
            rstart_ = position_;
        } else {
            written_ += done;
        }
    } else if (seekable) {
        while (done < n) {
            // Room counts from rpos_, not rfill_, so cached bytes are overwritten in place; taking
            // the larger of rfill_ and rpos_ afterwards keeps cached bytes behind the written
            // ones.
            int64_t room = rsize_ - rpos_;
            if (room > 0) {
                int64_t k = std::min(room, n - done);
                std::memcpy(rbuf_ + rpos_, in + done, size_t(k));
                rpos_ += k;
                rfill_ = std::max(rfill_, rpos_);
                dirty_ = true;
                position_ += k;
                length_ = std::max(length_, position_);
                done += k;
                continue;
            }
            // Success leaves the buffer empty, so the next pass has full room. A refused
            // write-back ends the loop, which could make no progress otherwise.
            if (!flushread(FLUSH_KEEP) || rfill_ != 0) break;
            int64_t rest = n - done;
            // With an empty buffer of 8 and 20 bytes to write, 8 are cached and flushed, then the
            // remaining 12 go out directly; with 12 bytes the last 4 would be cached.
            if (rest >= rsize_) {
                int64_t got = clampcount(rawwrite(in + done, int(rest)), rest);
                done += got;
                position_ += got;
                length_ = std::max(length_, position_);
                rstart_ = position_;
                break;
            }
        }
    } else {
        while (done < n) {
            int64_t k = std::min(wsize_ - wpending_, n - done);
            if (k > 0) {
                std::memcpy(wbuf_ + wpending_, in + done, size_t(k));
                wpending_ += k;
                done += k;
            }
            if (done == n) break;
            // A partial flush is enough to go on, as it frees some room; the loop gives up only
            // when the buffer is still completely full.
            flushwrite(FLUSH_KEEP);
            int64_t rest = n - done;
            if (wpending_ == 0 && rest > wsize_) {
                done += clampcount(rawwrite(in + done, int(rest)), rest);
                break;
            }
            if (wpending_ == wsize_) break;
        }
        // Counts accepted bytes, some of which may still be waiting in wbuf_.
        written_ += done;
    }
    if (done < n) writeshort_ = 1;
    return int(done);
}

bool alStream::writebyte(int value) {
    unsigned char b = static_cast<unsigned char>(value);
    return write(&b, 1) == 1;
}

bool alStream::writestring(const char* text) {
    if (!text) return false;
    size_t n = std::strlen(text);
    size_t done = 0;
    while (done < n) {
        // write takes an int length, so longer text goes out in pieces of at most 1 GiB.
        int piece = int(std::min<size_t>(n - done, 1u << 30));
        int got = write(text + done, piece);
        done += size_t(got);
        if (got < piece) return false;
    }
    return true;
}

// ---------------------------------------------------------------- seeking

int64_t alStream::seekinternal(int64_t p) {
    if (p < 0) p = 0;
    // The end of the buffered range counts as inside: the next read then tops up or refills.
    // Changes in the buffer stay cached, as nothing is flushed here.
    if (rfill_ > 0 && p >= rstart_ && p <= rstart_ + rfill_) {
        rpos_ = p - rstart_;
        position_ = p;
        return position_;
    }
    // Has to precede the clamping below, since a failed write-back can shorten length_.
    flushread(FLUSH_DROP);
    int64_t target = std::min(p, length_);
    int64_t r = rawseek(target);
    position_ = r >= 0 ? r : target;
    rfill_ = rpos_ = 0;
    rstart_ = position_;
    rawmoved_ = false;
    return position_;
}

int64_t alStream::seek(int64_t position) {
    alStream* s = last();
    if (s != this) return s->seek(position);
    if (!(flags_ & FLAG_SEEK)) return position_;
    int64_t p = seekinternal(position);
    // The tee is sent to the position actually reached, not the one asked for.
    if (tee_) tee_->seek(p);
    return p;
}

int64_t alStream::seekrel(int64_t offset) {
    alStream* s = last();
    if (s != this) return s->seekrel(offset);
    return seek(position_ + offset);
}

// ---------------------------------------------------------------- bits

bool alStream::skipbits(int64_t n) {
    alStream* s = last();
    if (s != this) return s->skipbits(n);
    if (n < 0) return false;
    if (n == 0) return true;
    if (flags_ & FLAG_SEEK) {
        // On a seekable stream position_ stays on the byte holding the next bit. From offset 5,
        // skipping 6 bits makes 11, so it moves one byte on to offset 3.
        int64_t total = bitoffset_ + n;
        bitoffset_ = int(total % 8);
        int64_t target = position_ + total / 8;
        // A target beyond the length is clamped by seek, which shows here as false.
        return seek(target) == target;
    }
    int64_t total = bitoffset_ + n;
    int64_t bytes = total / 8;
    bool held = bitoffset_ != 0;
    // Here the partly used byte is already consumed and held in curbyte_, so it is not skipped
    // again. From offset 5, skipping 14 bits makes 19: one whole byte is skipped, and the next is
    // read into curbyte_ for offset 3.
    int64_t skip = held && bytes > 0 ? bytes - 1 : (held ? 0 : bytes);
    bool ok = true;
    while (skip > 0 && ok) {
        int piece = int(std::min<int64_t>(skip, 1 << 30));
        ok = read(nullptr, piece) == piece;
        skip -= piece;
    }
    int newoffset = int(total % 8);
    if (newoffset != 0 && (!held || bytes > 0)) {
        unsigned char b = 0;
        if (read(&b, 1) != 1) ok = false;
        curbyte_ = b;
    }
    bitoffset_ = newoffset;
    return ok;
}

bool alStream::alignbits() {
    alStream* s = last();
    if (s != this) return s->alignbits();
    // The outer remainder makes an aligned stream skip nothing; at offset 3 it skips 5 bits.
    return skipbits((8 - bitoffset_) % 8);
}

int alStream::readbits(int n) {
    alStream* s = last();
    if (s != this) return s->readbits(n);
    // With an offset of up to 7, 24 bits span at most 31, which fits the four-byte arrays and the
    // 32-bit accumulator used for bits.
    if (n < 1 || n > 24) return -1;
    uint32_t value = 0;
    const bool msb = rbitorder_ != 0;
    if (flags_ & FLAG_SEEK) {
        unsigned char bytes[4] = {};
        int want = (bitoffset_ + n + 7) / 8;
        int got = peek(bytes, want);
        // peek may have put the fill byte here, but missing bits have to read as 0.
        for (int i = got; i < want; ++i) bytes[i] = 0;
        for (int i = 0; i < n; ++i) {
            int at = bitoffset_ + i;
            // Taking 4 bits of 0xB4 at offset 0 gives 4 with the least significant bit first and
            // 11 with the most significant first.
            int shift = msb ? 7 - at % 8 : at % 8;
            uint32_t bit = (bytes[at / 8] >> shift) & 1u;
            value = msb ? (value << 1) | bit : value | (bit << i);
        }
        skipbits(n);
        return int(value);
    }
    for (int i = 0; i < n; ++i) {
        // A new byte is fetched only at a byte boundary; between calls curbyte_ keeps the bits not
        // yet delivered.
        if (bitoffset_ == 0) {
            unsigned char b = 0;
            read(&b, 1);
            curbyte_ = b;
        }
        int shift = msb ? 7 - bitoffset_ : bitoffset_;
        uint32_t bit = (uint32_t(curbyte_) >> shift) & 1u;
        value = msb ? (value << 1) | bit : value | (bit << i);
        bitoffset_ = (bitoffset_ + 1) % 8;
    }
    return int(value);
}

bool alStream::writebits(uint32_t value, int n) {
    alStream* s = last();
    if (s != this) return s->writebits(value, n);
    if (n < 1 || n > 24 || !(flags_ & FLAG_WRITE)) return false;
    value &= (1u << n) - 1u;
    if (flags_ & FLAG_SEEK) {
        const bool msb = rbitorder_ != 0;
        unsigned char bytes[4];
        int want = (bitoffset_ + n + 7) / 8;
        // The peek below is internal and may run past the end, so the caller's read-short flag is
        // saved and restored around it.
        int shortflag = readshort_;
        int got = (flags_ & FLAG_READ) ? peek(bytes, want) : 0;
        readshort_ = shortflag;
        // Bytes that cannot be read back take the pad value, so bits around the written ones are
        // defined.
        for (int i = got; i < want; ++i) bytes[i] = pad_ ? 0xFF : 0x00;
        for (int i = 0; i < n; ++i) {
            int at = bitoffset_ + i;
            int shift = msb ? 7 - at % 8 : at % 8;
            uint32_t bit = msb ? (value >> (n - 1 - i)) & 1u : (value >> i) & 1u;
            bytes[at / 8] = static_cast<unsigned char>((bytes[at / 8] & ~(1u << shift)) | (bit << shift));
        }
        int put = write(bytes, want);
        bitoffset_ = (bitoffset_ + n) % 8;
        // Steps back onto the partly filled byte so that the next call can complete it. Writing 3
        // bits at offset 0 stores one byte and returns to it with offset 3.
        if (bitoffset_ != 0) seek(position_ - 1);
        return put == want;
    }
    unsigned char bytes[4];
    int count = 0;
    if (wbitorder_ == 0) {
        // Up to 7 bits wait between calls. With 5 waiting, 6 more make 11: one byte goes out and 3
        // stay.
        wacc_ |= value << wbits_;
        wbits_ += n;
        while (wbits_ >= 8) {
            bytes[count++] = static_cast<unsigned char>(wacc_ & 0xFF);
            wacc_ >>= 8;
            wbits_ -= 8;
        }
    } else {
        wacc_ = (wacc_ << n) | value;
        wbits_ += n;
        while (wbits_ >= 8) {
            bytes[count++] = static_cast<unsigned char>((wacc_ >> (wbits_ - 8)) & 0xFF);
            wbits_ -= 8;
        }
        // Unlike the other order, the loop above leaves emitted bits in wacc_; they have to be
        // cleared before the next shift.
        wacc_ &= (1u << wbits_) - 1u;
    }
    return count == 0 || write(bytes, count) == count;
}

bool alStream::flushbits() {
    alStream* s = last();
    if (s != this) return s->flushbits();
    if (flags_ & FLAG_SEEK) {
        // writebits has already stored the partial byte, so finishing it only means stepping past
        // it.
        if (bitoffset_ != 0) {
            bitoffset_ = 0;
            seek(position_ + 1);
        }
        return true;
    }
    if (wbits_ == 0) return true;
    int padbits = 8 - wbits_;
    // With 3 bits 101 pending and pad 1, the byte is 0xFD with the least significant bit first and
    // 0xBF with the most significant first.
    uint32_t ones = pad_ ? (1u << padbits) - 1u : 0u;
    unsigned char b = wbitorder_ == 0 ? static_cast<unsigned char>((wacc_ | (ones << wbits_)) & 0xFF)
                                      : static_cast<unsigned char>(((wacc_ << padbits) | ones) & 0xFF);
    wbits_ = 0;
    wacc_ = 0;
    return writebyte(b);
}

// ---------------------------------------------------------------- controls

int64_t alStream::control(int code, void* pointer, int64_t value) {
    // This is a virtual call on the end stream, so codes handled by that stream's own kind work
    // through the chain as well.
    if (chained_) return last()->control(code, pointer, value);
    switch (code) {
    case CONTROL_POSITION:
    case CONTROL_WRITTEN:
    case CONTROL_READEND:
    case CONTROL_WRITEEND:
    case CONTROL_LENGTH:
    case CONTROL_AVAILABLE:
    case CONTROL_ROOM:
    case CONTROL_ATEND: return positioncontrol(code);
    case CONTROL_READSHORT:
    case CONTROL_TAKEREADSHORT:
    case CONTROL_WRITESHORT:
    case CONTROL_TAKEWRITESHORT: return shortcontrol(code);
    case CONTROL_SETREADBUFFER:
    case CONTROL_READBUFFER:
    case CONTROL_UNREAD:
    case CONTROL_SETWRITEBUFFER:
    case CONTROL_WRITEBUFFER:
    case CONTROL_READBUFFERPOS:
    case CONTROL_FLUSHREAD_KEEP:
    case CONTROL_FLUSHREAD_DROP:
    case CONTROL_FLUSHREAD_DISCARD:
    case CONTROL_FLUSHWRITE_KEEP:
    case CONTROL_FLUSHWRITE_DROP:
    case CONTROL_FLUSHWRITE_DISCARD: return buffercontrol(code, value);
    case CONTROL_SETFILLBYTE:
    case CONTROL_FILLBYTE:
    case CONTROL_SETREADBITORDER:
    case CONTROL_READBITORDER:
    case CONTROL_SETWRITEBITORDER:
    case CONTROL_WRITEBITORDER:
    case CONTROL_SETPAD:
    case CONTROL_PAD: return bitcontrol(code, value);
    case CONTROL_STOPREADING:
    case CONTROL_STOPWRITING:
    case CONTROL_FLUSHWRITING: return stopcontrol(code);
    case CONTROL_SETTEE: return settee(static_cast<alStream*>(pointer));
    default: return 0;
    }
}

// Position, length and the ends of reading and writing.
int64_t alStream::positioncontrol(int code) {
    const bool seekable = flags_ & FLAG_SEEK;
    switch (code) {
    case CONTROL_POSITION: return position_;
    case CONTROL_WRITTEN: return seekable ? position_ : written_;
    case CONTROL_READEND:
        if (!(flags_ & FLAG_READ)) return 1;
        if (unread() > 0) return 0;
        // Goes through the virtual control rather than answering here, so a stream kind can define
        // its own end; the write end below does the same.
        return control(CONTROL_ATEND, nullptr, 0);
    case CONTROL_WRITEEND:
        if (!(flags_ & FLAG_WRITE)) return 1;
        if (!seekable) return control(CONTROL_WRITEENDED, nullptr, 0);
        return position_ == length_ && !(flags_ & FLAG_RWFILE) ? 1 : 0;
    case CONTROL_LENGTH: return length_;
    case CONTROL_AVAILABLE:
    case CONTROL_ROOM: return length_ - position_;
    case CONTROL_ATEND: return position_ == length_ ? 1 : 0;
    default: return 0;
    }
}

// The read-short and write-short flags, read or taken.
int64_t alStream::shortcontrol(int code) {
    int64_t old;
    switch (code) {
    case CONTROL_READSHORT: return readshort_;
    case CONTROL_TAKEREADSHORT:
        old = readshort_;
        readshort_ = 0;
        return old;
    case CONTROL_WRITESHORT: return writeshort_;
    case CONTROL_TAKEWRITESHORT:
        old = writeshort_;
        writeshort_ = 0;
        return old;
    default: return 0;
    }
}

// Buffer sizes and flushes; a seekable stream's one buffer serves both directions.
int64_t alStream::buffercontrol(int code, int64_t value) {
    const bool seekable = flags_ & FLAG_SEEK;
    switch (code) {
    case CONTROL_SETREADBUFFER: return setreadbuffer(value) ? 1 : 0;
    case CONTROL_READBUFFER: return rsize_;
    case CONTROL_UNREAD: return unread();
    case CONTROL_SETWRITEBUFFER: return (seekable ? setreadbuffer(value) : setwritebuffer(value)) ? 1 : 0;
    case CONTROL_WRITEBUFFER: return seekable ? rsize_ : wsize_;
    case CONTROL_READBUFFERPOS: return rpos_;
    default: break;
    }
    // The flush codes run in the order of the flush modes.
    if (code >= CONTROL_FLUSHWRITE_KEEP) return flushwrite(code - CONTROL_FLUSHWRITE_KEEP) ? 1 : 0;
    // Relies on three consecutive codes for each buffer: 31 - 29 gives FLUSH_DISCARD, and 33 - 32
    // above gives FLUSH_DROP. A code added to this group needs its own case, or it ends up here as
    // a flush mode.
    return flushread(code - CONTROL_FLUSHREAD_KEEP) ? 1 : 0;
}

// The fill byte, the bit orders and the pad value; each setter returns the old value.
int64_t alStream::bitcontrol(int code, int64_t value) {
    const bool seekable = flags_ & FLAG_SEEK;
    int64_t old;
    switch (code) {
    case CONTROL_SETFILLBYTE:
        old = fillbyte_;
        // Any negative value turns filling off; otherwise the low 8 bits count, so 256 fills with
        // 0.
        fillbyte_ = value < 0 ? -1 : int(value & 0xFF);
        return old;
    case CONTROL_FILLBYTE: return fillbyte_;
    case CONTROL_SETREADBITORDER:
        old = rbitorder_;
        rbitorder_ = value != 0;
        return old;
    case CONTROL_READBITORDER: return rbitorder_;
    case CONTROL_SETWRITEBITORDER: {
        // writebits uses rbitorder_ on a seekable stream, so the setter has to change that one.
        int& order = seekable ? rbitorder_ : wbitorder_;
        old = order;
        order = value != 0;
        return old;
    }
    case CONTROL_WRITEBITORDER: return seekable ? rbitorder_ : wbitorder_;
    case CONTROL_SETPAD:
        old = pad_;
        pad_ = value != 0;
        return old;
    case CONTROL_PAD: return pad_;
    default: return 0;
    }
}

// Stop reading, stop writing, flush writing.
int64_t alStream::stopcontrol(int code) {
    switch (code) {
    case CONTROL_STOPREADING:
        if (flags_ & FLAG_READ) {
            alignbits();
            // On a stream that cannot seek this fails when unread bytes were thrown away. They are
            // gone by then, so asking again succeeds and ends reading.
            if (!flushread(FLUSH_DISCARD)) return 0;
            if (!(flags_ & FLAG_SEEK)) flags_ &= ~FLAG_READ;
        }
        return 1;
    case CONTROL_STOPWRITING:
        if (flags_ & FLAG_WRITE) {
            bool ok = flushbits();
            // Unsent bytes are kept and writing stays allowed on failure, so the caller can repeat
            // the request until everything is out.
            ok = flushwrite(FLUSH_KEEP) && ok;
            if (!ok) return 0;
            flags_ &= ~FLAG_WRITE;
        }
        return 1;
    case CONTROL_FLUSHWRITING:
        if (flags_ & FLAG_WRITE) {
            flushbits();
            // Results are ignored and unsent bytes dropped, so a loss shows only in the
            // write-short flag.
            flushwrite(FLUSH_DROP);
        }
        return 1;
    default: return 0;
    }
}

int64_t alStream::settee(alStream* tee) {
    // A null tee removes the present one. The tee is not owned: it has to outlive its use here or
    // be removed first.
    if (tee && tee->reaches(this)) return -1;
    tee_ = tee;
    return 0;
}
