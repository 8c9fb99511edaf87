// Base of every stream of the music library: buffering, chaining, tee, bit access and the
// numbered control interface on top of a few raw operations that each stream kind overrides.
#pragma once

#include <cstddef>
#include <cstdint>

class alStream {
public:
    // Stream flags (getflags).
    enum : int {
        FLAG_OPEN = 1,
        FLAG_READ = 2,
        FLAG_WRITE = 4,
        FLAG_SEEK = 8,
        FLAG_RWFILE = 16,
    };

    // Flush modes of the read and write buffers.
    enum : int { FLUSH_KEEP = 0, FLUSH_DROP = 1, FLUSH_DISCARD = 2 };

    // Control codes of every stream; the stream kinds add codes of their own.
    enum : int {
        CONTROL_POSITION = 0,
        CONTROL_WRITTEN = 1, // bytes written by a stream that cannot seek, else the position
        CONTROL_READEND = 2,
        CONTROL_WRITEEND = 3,
        CONTROL_LENGTH = 4,
        CONTROL_READSHORT = 9,
        CONTROL_TAKEREADSHORT = 10, // the flag, then cleared
        CONTROL_WRITESHORT = 11,
        CONTROL_TAKEWRITESHORT = 12,
        CONTROL_AVAILABLE = 13, // length - position; a socket: the bytes that can be read
        CONTROL_ROOM = 14,      // length - position; a player: the bytes that can be written
        CONTROL_SETREADBUFFER = 15,
        CONTROL_READBUFFER = 16,
        CONTROL_UNREAD = 17,
        CONTROL_SETWRITEBUFFER = 18, // a seekable stream: its read buffer
        CONTROL_WRITEBUFFER = 19,
        CONTROL_READBUFFERPOS = 20,
        CONTROL_SETFILLBYTE = 21,
        CONTROL_FILLBYTE = 22,
        CONTROL_SETREADBITORDER = 23,
        CONTROL_READBITORDER = 24,
        CONTROL_SETWRITEBITORDER = 25, // a seekable stream: the read bit order
        CONTROL_WRITEBITORDER = 26,
        CONTROL_SETPAD = 27,
        CONTROL_PAD = 28,
        CONTROL_FLUSHREAD_KEEP = 29, // the read buffer flushed in each flush mode
        CONTROL_FLUSHREAD_DROP = 30,
        CONTROL_FLUSHREAD_DISCARD = 31,
        CONTROL_FLUSHWRITE_KEEP = 32, // the write buffer flushed in each flush mode
        CONTROL_FLUSHWRITE_DROP = 33,
        CONTROL_FLUSHWRITE_DISCARD = 34,
        CONTROL_STOPREADING = 42,
        CONTROL_STOPWRITING = 43,
        CONTROL_FLUSHWRITING = 44,
        CONTROL_ATEND = 49,
        CONTROL_WRITEENDED = 50, // answered by streams that cannot seek
        CONTROL_SETTEE = 51,
    };

    alStream();
    alStream(const alStream&) = delete;
    alStream& operator=(const alStream&) = delete;
    virtual ~alStream();

    // Used by the stream kinds when they open: flags | FLAG_OPEN, position and length; clears
    // buffers, bit state and shortness; fill byte -1; no chain, no tee.
    void open(int flags, int64_t position, int64_t length);

    // Passes every later operation on to `stream` (deleted with this one when `owned`). Sets the
    // other's position and length (each unless -1) and clears `clearflags` on it. Returns 0, or
    // -1 when the chain would lead back to this stream.
    int chain(alStream* stream, bool owned, int clearflags, int64_t position, int64_t length);

    // Closes the chain (deleting an owned chained stream), or calls rawclose when open.
    // Returns the rawclose result; negative is an error.
    int close();

    // Bytes read into `buffer`; a null buffer skips `length` bytes in pieces of 256.
    int read(void* buffer, int length);
    // Like read without consuming.
    int peek(void* buffer, int length);
    int write(const void* buffer, int length);
    int64_t seek(int64_t position);
    int64_t seekrel(int64_t offset);
    int getflags();

    int readbyte(); // 0 when nothing could be read
    bool writebyte(int value);
    // 1 when the terminator was read; 0 at the end of data or when the line did not fit.
    // The stored text always ends with a zero byte; the terminator is not stored.
    int readline(char* buffer, int size, int terminator);
    bool writestring(const char* text);

    // Bit access, 1 to 24 bits at a time, in the order set by CONTROL_SETREADBITORDER and
    // CONTROL_SETWRITEBITORDER.
    bool skipbits(int64_t n);
    bool alignbits();
    int readbits(int n); // -1 when n is outside 1..24; missing bits read as 0
    bool writebits(uint32_t value, int n);
    bool flushbits();

    // Numbered controls; a stream kind handles its own codes and passes the rest here.
    // Positions, lengths and counts are 64-bit throughout: files and bodies may pass 2 GiB.
    virtual int64_t control(int code, void* pointer, int64_t value);

protected:
    virtual int rawclose();
    virtual int rawread(void* buffer, int length);
    virtual int rawpeek(void* buffer, int length);
    virtual int rawwrite(const void* buffer, int length);
    virtual int64_t rawseek(int64_t position);

    // The last stream of the chain, where every operation acts.
    alStream* last();

    bool flushread(int mode);
    bool flushwrite(int mode);
    bool setreadbuffer(int64_t size);
    bool setwritebuffer(int64_t size);
    int64_t unread() const { return rfill_ - rpos_; }

    int flags_ = 0;
    int64_t position_ = 0;
    int64_t length_ = 0;
    int64_t written_ = 0;
    int readshort_ = 0;
    int writeshort_ = 0;

private:
    // The base's controls by group.
    int64_t positioncontrol(int code);
    int64_t shortcontrol(int code);
    int64_t buffercontrol(int code, int64_t value);
    int64_t bitcontrol(int code, int64_t value);
    int64_t stopcontrol(int code);
    int64_t settee(alStream* tee);

    int bufferedread(void* buffer, int length);
    int64_t seekinternal(int64_t position);
    void releasebuffers();
    void emptyreadbuffer();
    bool reaches(const alStream* target) const;

    // Read buffer: on a seekable stream it doubles as a read/write cache.
    unsigned char rinline_[8] = {};
    unsigned char* rbuf_ = nullptr;
    int64_t rsize_ = 0;
    int64_t rfill_ = 0;  // bytes held
    int64_t rpos_ = 0;   // consumed position inside the buffer
    int64_t rstart_ = 0; // stream position of the buffer's first byte
    bool dirty_ = false;
    bool rawmoved_ = false; // the raw position is not at rstart_ + rfill_

    // Write buffer of streams that cannot seek.
    unsigned char winline_[8] = {};
    unsigned char* wbuf_ = nullptr;
    int64_t wsize_ = 0;
    int64_t wpending_ = 0;

    // Bit state.
    int rbitorder_ = 0; // 0 least significant bit first, 1 most significant first
    int bitoffset_ = 0;
    int curbyte_ = 0; // partial byte of a stream that cannot seek
    int wbitorder_ = 0;
    int wbits_ = 0; // pending write bits
    uint32_t wacc_ = 0;
    int pad_ = 0; // 0 or 1 (all ones)

    int fillbyte_ = -1;

    alStream* chained_ = nullptr;
    bool owned_ = false;
    alStream* tee_ = nullptr;
};
