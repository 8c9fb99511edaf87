/*
 * Cuts written bytes into equal blocks and hands each full one to the wave-out device. rawwrite
 * fills the current block and queues it under a ticket; a header marks the block as taken until
 * unpreparedone sees that ticket done, which makes it free to fill again. Waits for the device, in
 * writing and in closing, go through Watch. open allocates the blocks up front, and rawclose
 * optionally drains, then drops the device before the memory.
 */
#include "music/alPlayerStream.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <thread>

#include "platform/audio/pcm_format.h"
#include "platform/audio/wave_out.h"

// Bounds a wait for the device: it goes on while the device keeps playing, and ends once the
// device has played nothing for kStallMs (a lost or stuck device must not hang the caller,
// who holds the library's lock).
class alPlayerStream::Watch {
public:
    explicit Watch(plat::WaveOut& device)
        : device_(device), played_(device.played()), since_(std::chrono::steady_clock::now()) {}

    // Sleeps `ms`; false once the device has stalled.
    bool wait(int ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        auto now = std::chrono::steady_clock::now();
        // Any change in the played count restarts the clock, so a wait has no overall limit while
        // the device advances. Without a change, polling every 50 ms fails at the first check at
        // or past 250 ms.
        uint64_t played = device_.played();
        if (played != played_) {
            played_ = played;
            since_ = now;
            return true;
        }
        return now - since_ < std::chrono::milliseconds(kStallMs);
    }

private:
    plat::WaveOut& device_;
    uint64_t played_;
    std::chrono::steady_clock::time_point since_;
};

// Closed here because the overrides of this class can no longer be reached from the base
// destructor.
alPlayerStream::~alPlayerStream() { close(); }

int alPlayerStream::open(int rate, int stereo, int bits16, int samplesperblock, int blockcount, int device) {
    close();
    if (rate < plat::PcmFormat::min_rate || rate > plat::PcmFormat::max_rate || samplesperblock < 1 || blockcount < 1)
        return -1;
    const int channels = stereo ? 2 : 1;
    const int bits = bits16 ? 16 : 8;
    const int64_t blockbytes = int64_t(samplesperblock) * channels * (bits / 8);
    // Testing one block first bounds the product below 2^57, so it cannot overflow. 1024 stereo
    // samples of 16 bits make a block of 4096 bytes.
    if (blockbytes > kMaxBytes || blockbytes * blockcount > kMaxBytes) return -1;
    try {
        headers_.assign(size_t(blockcount), Header());
        memory_.assign(size_t(blockbytes * blockcount), 0);
    } catch (const std::bad_alloc&) {
        headers_.clear();
        memory_.clear();
        return -1;
    }
    device_ = plat::WaveOut::open(device, plat::PcmFormat::pcm(rate, channels, bits));
    if (!device_) {
        std::vector<Header>().swap(headers_);
        std::vector<unsigned char>().swap(memory_);
        return -1;
    }
    blockbytes_ = int(blockbytes);
    current_ = 0;
    fill_ = 0;
    blocking_ = 1;
    drain_ = -1;
    alStream::open(FLAG_WRITE, 0, 0);
    return 0;
}

void alPlayerStream::unpreparedone() {
    for (Header& h : headers_) {
        if (h.prepared && device_->done(h.ticket)) h.prepared = false;
    }
}

int alPlayerStream::firstfree() const {
    for (size_t i = 0; i < headers_.size(); ++i) {
        if (!headers_[i].prepared) return int(i);
    }
    return -1;
}

int alPlayerStream::queued() const {
    return int(std::count_if(headers_.begin(), headers_.end(), [](const Header& h) { return h.prepared; }));
}

int alPlayerStream::rawwrite(const void* buffer, int length) {
    if (!device_ || !buffer || length <= 0) return 0;
    const unsigned char* src = static_cast<const unsigned char*>(buffer);
    std::optional<Watch> watch;
    int taken = 0;
    while (taken < length) {
        // A free block is sought only between blocks: one being filled is not yet marked prepared,
        // so firstfree could hand it out again. With 4096-byte blocks, a write of 5000 queues one
        // block and leaves 904 bytes in the next for a later call.
        if (fill_ == 0) {
            unpreparedone();
            int free = firstfree();
            if (free < 0) {
                // Without blocking the caller gets the count taken so far, possibly 0.
                if (!blocking_) break;
                if (!watch) watch.emplace(*device_);
                if (!watch->wait(1)) break; // the device stopped playing: a short write, not a hang
                continue;
            }
            current_ = free;
        }
        int n = std::min(length - taken, blockbytes_ - fill_);
        unsigned char* block = memory_.data() + size_t(current_) * size_t(blockbytes_);
        std::memcpy(block + fill_, src + taken, size_t(n));
        fill_ += n;
        taken += n;
        if (fill_ == blockbytes_) {
            headers_[size_t(current_)].ticket = device_->queue(block, uint32_t(blockbytes_));
            headers_[size_t(current_)].prepared = true;
            fill_ = 0;
        }
    }
    return taken;
}

int alPlayerStream::rawclose() {
    int r = alStream::rawclose();
    if (device_) {
        // Only a negative drain_ waits for queued blocks; zero or more goes straight to the reset.
        if (drain_ < 0) {
            Watch watch(*device_);
            for (;;) {
                unpreparedone();
                if (queued() == 0 || !watch.wait(50)) break;
            }
        }
        // A partly filled block is dropped.
        device_->reset();
        // The arrow call above resets the device, this one destroys it. The memory must go after
        // it, since queue was given pointers into memory_.
        device_.reset();
    }
    std::vector<Header>().swap(headers_);
    std::vector<unsigned char>().swap(memory_);
    fill_ = 0;
    current_ = 0;
    return r;
}

int64_t alPlayerStream::control(int code, void* pointer, int64_t value) {
    int64_t old;
    switch (code) {
    case CONTROL_ROOM:
        if (!device_) return 0;
        unpreparedone();
        // Counts whole blocks: 4 blocks of 4096 bytes with one queued give 12288.
        return int64_t(blockbytes_) * (int64_t(headers_.size()) - queued());
    case CONTROL_SETBLOCKING:
        old = blocking_;
        blocking_ = value != 0;
        return old;
    case CONTROL_BLOCKING: return blocking_;
    case CONTROL_SETDRAIN:
        old = drain_;
        // Clamping keeps the sign, which is all rawclose looks at; a plain cast could make 2^31
        // negative.
        drain_ = int(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
        return old;
    case CONTROL_DRAIN: return drain_;
    default: return alStream::control(code, pointer, value);
    }
}

int alPlayerStream::describedevice(int device, char* buffer, int size) {
    if (!buffer || size < 1) return 0;
    std::string name;
    if (!plat::WaveOut::device_name(device, &name)) {
        buffer[0] = 0;
        return 0;
    }
    // One byte is kept for the terminator: size 5 copies at most 4 characters and returns that
    // count.
    size_t n = std::min(name.size(), size_t(size - 1));
    std::memcpy(buffer, name.data(), n);
    buffer[n] = 0;
    return int(n);
}
