#include "music/alLibrary.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>

#include "music/alFileStream.h"
#include "music/alHttpStream.h"
#include "music/alPlayerStream.h"
#include "music/alStream.h"
#include "platform/audio/periodic_timer.h"
#include "platform/core/lock.h"

#include "music/alDecoderStream.h"

namespace {

enum : int {
    TYPE_FREE = 2,
    TYPE_INPUT = 3,
    TYPE_OUTPUT = 4,
    TYPE_HTTP = 5,
    TYPE_DECODER = 6,
    TYPE_PLAYER = 7,
};

constexpr int kSlots = 64;
constexpr int kMixBlocks = 8;
constexpr int kMixSamples = 1024; // 2,048 bytes: the pump's unit
constexpr int kMixBytes = kMixSamples * 2;

struct Slot {
    int32_t count = 0;
    int32_t type = TYPE_FREE;
    int32_t link[2] = {0, 0}; // 0 the redirection target, 1 the decoder's source
    float bytespersecond = 0;
    int32_t framebytes = 0; // bytes of one output frame of a decoder
    alStream* stream = nullptr;
};

struct Library {
    // The lock lives as long as the process: nothing can take it after it is gone.
    plat::Lock lock;
    std::atomic<bool> initialised{false};
    Slot slots[kSlots];

    std::atomic<bool> running{false};
    std::mutex timermutex; // guards `timer` only; never held while waiting for a pass
    std::unique_ptr<plat::PeriodicTimer> timer;

    // The pump's mix area: sums are kept wide and saturated into the blocks written.
    int32_t sums[kMixBlocks][kMixSamples];
    int16_t block[kMixSamples];
    int16_t input[kMixSamples];
};

Library& lib() {
    static Library* l = new Library;
    return *l;
}

bool valid(int h) {
    Library& L = lib();
    if (!L.initialised.load() || h < 1 || h >= kSlots) return false;
    const Slot& s = L.slots[h];
    return s.type != 0 && s.type != TYPE_FREE && s.stream && s.count > 0;
}

void reference(int h) {
    if (valid(h)) ++lib().slots[h].count;
}

void release(int h) {
    if (!valid(h)) return;
    Slot& s = lib().slots[h];
    if (--s.count > 0) return;
    alStream* stream = s.stream;
    s.stream = nullptr;
    delete stream;
    s.type = TYPE_FREE;
    s.bytespersecond = 0;
    s.framebytes = 0;
    for (int i = 0; i < 2; ++i) {
        int l = s.link[i];
        s.link[i] = 0;
        release(l);
    }
}

// True when `to` can be reached from `from` through links.
bool reaches(int from, int to) {
    bool seen[kSlots] = {};
    int stack[kSlots];
    int n = 0;
    stack[n++] = from;
    seen[from] = true;
    while (n > 0) {
        int h = stack[--n];
        if (h == to) return true;
        for (int l : lib().slots[h].link) {
            if (l > 0 && l < kSlots && !seen[l]) {
                seen[l] = true;
                stack[n++] = l;
            }
        }
    }
    return false;
}

// The lowest open handle that no open handle links to, or 0.
int unlinkedhandle() {
    bool linked[kSlots] = {};
    for (int h = 1; h < kSlots; ++h) {
        if (!valid(h)) continue;
        for (int l : lib().slots[h].link) {
            if (l > 0 && l < kSlots) linked[l] = true;
        }
    }
    for (int h = 1; h < kSlots; ++h) {
        if (valid(h) && !linked[h]) return h;
    }
    return 0;
}

// Points link `which` of `holder` at `target`, keeping the target open while it is linked.
// Clearing (target 0) succeeds; an invalid target, or one whose links lead back to the holder,
// fails and leaves the link cleared. Setting the link it already has changes nothing.
bool setlink(int holder, int which, int target) {
    if (!valid(holder)) return false;
    Slot& s = lib().slots[holder];
    const int old = s.link[which];
    if (target != 0 && target == old) return true;
    const bool ok = target != 0 && valid(target) && !reaches(target, holder);
    if (ok) reference(target);
    s.link[which] = 0;
    release(old);
    if (!ok) return target == 0;
    s.link[which] = target;
    return true;
}

// First free slot made ready for `stream` (count 1), or 0; the stream is deleted on failure.
int newhandle(int type, alStream* stream) {
    Library& L = lib();
    if (!stream) return 0;
    for (int h = 1; h < kSlots; ++h) {
        Slot& s = L.slots[h];
        if (s.type == TYPE_FREE) {
            s = Slot();
            s.type = type;
            s.count = 1;
            s.stream = stream;
            return h;
        }
    }
    delete stream;
    return 0;
}

template <class T>
T* make() {
    return new (std::nothrow) T;
}

bool initialised() { return lib().initialised.load(); }

// Bytes of `seconds` of a decoder's output, whole frames, 0 when it is not a number.
int64_t secondsbytes(const Slot& s, double seconds) {
    double bytes = seconds * double(s.bytespersecond);
    if (!std::isfinite(bytes)) return 0;
    bytes = std::clamp(bytes, -9.0e15, 9.0e15);
    int64_t b = int64_t(bytes);
    int64_t frame = s.framebytes > 0 ? s.framebytes : 1;
    return b >= 0 ? b / frame * frame : -((-b + frame - 1) / frame * frame);
}

// One pass of the pump: moves 2,048 bytes from every redirected handle into its target,
// adding the sources that share a target. 1 when something was moved.
int pumppass() {
    Library& L = lib();
    plat::ScopedLock guard(L.lock);
    if (!L.initialised.load()) return 0;

    int index[kSlots];
    bool asked[kSlots] = {};
    std::fill(index, index + kSlots, -1);
    int targets = 0;
    for (int h = 1; h < kSlots; ++h) {
        int t = L.slots[h].link[0];
        if (!valid(h) || !valid(t) || asked[t]) continue;
        asked[t] = true;
        // Up to 8 targets are served in a pass; further ones wait until these are full.
        if (targets < kMixBlocks && L.slots[t].stream->control(alStream::CONTROL_ROOM, nullptr, 0) >= 1024)
            index[t] = targets++;
    }
    if (targets == 0) return 0;

    for (int i = 0; i < targets; ++i) std::fill(L.sums[i], L.sums[i] + kMixSamples, 0);
    for (int h = 1; h < kSlots; ++h) {
        int t = L.slots[h].link[0];
        if (t <= 0 || t >= kSlots || index[t] < 0 || !valid(h)) continue;
        int got = alRead(h, L.input, kMixBytes);
        int32_t* sum = L.sums[index[t]];
        for (int k = 0; k < got / 2; ++k) sum[k] += L.input[k];
        if (got < kMixBytes) alSetRedirection(h, 0); // the source has ended
    }
    for (int t = 1; t < kSlots; ++t) {
        if (index[t] < 0 || L.slots[t].type == TYPE_FREE) continue;
        const int32_t* sum = L.sums[index[t]];
        for (int k = 0; k < kMixSamples; ++k) L.block[k] = int16_t(std::clamp<int32_t>(sum[k], -32768, 32767));
        alWrite(t, L.block, kMixBytes);
    }
    return 1;
}

} // namespace

extern "C" {

void alInitLibrary(void) {
    Library& L = lib();
    plat::ScopedLock guard(L.lock);
    if (L.initialised.load()) return;
    for (Slot& s : L.slots) s = Slot();
    L.initialised.store(true);
}

void alEndLibrary(void) {
    Library& L = lib();
    for (;;) {
        // The pump is stopped and its thread joined without the lock, so a pass that waits for
        // the lock can finish.
        alDisableRedirection();
        plat::ScopedLock guard(L.lock);
        if (!L.initialised.load()) return;
        {
            std::lock_guard<std::mutex> timerguard(L.timermutex);
            if (L.timer) continue; // enabled again meanwhile
        }
        // A handle goes only once nothing links to it, with every reference it has left, and
        // what it links to is released with it. One close per slot in slot order would drop a
        // link's own reference where the caller had closed the target already: a decoder's
        // source would go before the decoder, which seeks it on its way out. Links never loop,
        // so while any handle is open one of them is linked by none.
        for (int h; (h = unlinkedhandle()) != 0;) {
            L.slots[h].count = 1;
            release(h);
        }
        L.initialised.store(false);
        return;
    }
}

int alOpenInputFile(const char* path) {
    plat::ScopedLock guard(lib().lock);
    if (!initialised() || !path) return 0;
    alFileStream* f = make<alFileStream>();
    int h = newhandle(TYPE_INPUT, f);
    if (h && f->open(path, alFileStream::MODE_READSEEK) != 0) {
        alClose(h);
        return 0;
    }
    return h;
}

int alOpenOutputFile(const char* path) {
    plat::ScopedLock guard(lib().lock);
    if (!initialised() || !path) return 0;
    alFileStream* f = make<alFileStream>();
    int h = newhandle(TYPE_OUTPUT, f);
    if (h && f->open(path, alFileStream::MODE_READWRITE | alFileStream::CREATE_TRUNCATE) != 0) {
        alClose(h);
        return 0;
    }
    return h;
}

int alOpenHttpFile(const char* url, const char* proxy) {
    plat::ScopedLock guard(lib().lock);
    if (!initialised() || !url) return 0;
    alHttpStream* s = make<alHttpStream>();
    int h = newhandle(TYPE_HTTP, s);
    if (h && s->open(url, proxy, 0, 0) != 0) {
        alClose(h);
        return 0;
    }
    return h;
}

int alOpenDecoder(int source) {
    Library& L = lib();
    plat::ScopedLock guard(L.lock);
    if (!valid(source) || (L.slots[source].type != TYPE_INPUT && L.slots[source].type != TYPE_HTTP)) return 0;
    alDecoderStream* d = make<alDecoderStream>();
    int h = newhandle(TYPE_DECODER, d);
    if (!h) return 0;
    int rate = 0, stereo = 0;
    if (!setlink(h, 1, source) || d->open(L.slots[source].stream, &rate, &stereo, 1, 0, 2) != 0 || rate <= 0) {
        alClose(h);
        return 0;
    }
    L.slots[h].framebytes = stereo ? 4 : 2;
    L.slots[h].bytespersecond = float(L.slots[h].framebytes) * float(rate);
    return h;
}

int alGetMPXHeader(int handle, int* layer, int* version, int* samplerate, int* stereo, int* bitrate) {
    Library& L = lib();
    plat::ScopedLock guard(L.lock);
    if (!valid(handle) || (L.slots[handle].type != TYPE_INPUT && L.slots[handle].type != TYPE_HTTP)) return 0;
    // The probe keeps the source's position: a decoder may already be reading it.
    int l = 0, v = 0, r = 0, st = 0, b = 0;
    int found = alDecoderStream::probeheader(L.slots[handle].stream, &l, &v, &r, &st, &b);
    if (layer) *layer = l;
    if (version) *version = v;
    if (samplerate) *samplerate = r;
    if (stereo) *stereo = st;
    if (bitrate) *bitrate = b;
    return found;
}

int alDescribePlayerDevice(int device, char* buffer, int length) {
    return alPlayerStream::describedevice(device, buffer, length);
}

int alOpenPlayer(int device, int samplerate, int stereo, float seconds) {
    plat::ScopedLock guard(lib().lock);
    if (!initialised()) return 0;
    // Past ten seconds of buffering (or for a time that is not a number) the request is refused.
    if (!(seconds >= 0.0f && seconds <= 10.0f)) return 0;
    const int channels = stereo ? 2 : 1;
    double blocks = std::ceil(double(channels) * double(samplerate) * double(seconds) / 1024.0);
    // At least one block: without any a blocking write would wait for ever.
    int count = int(std::clamp(blocks, 1.0, 1.0e6));
    alPlayerStream* p = make<alPlayerStream>();
    int h = newhandle(TYPE_PLAYER, p);
    if (h && p->open(samplerate, stereo ? 1 : 0, 1, 1024, count, device) != 0) {
        alClose(h);
        return 0;
    }
    return h;
}

int alClose(int handle) {
    plat::ScopedLock guard(lib().lock);
    if (!valid(handle)) return 0;
    release(handle);
    return 1;
}

int alRead(int handle, void* buffer, int length) {
    plat::ScopedLock guard(lib().lock);
    if (!valid(handle)) return 0;
    return lib().slots[handle].stream->read(buffer, length);
}

int alWrite(int handle, const void* buffer, int length) {
    plat::ScopedLock guard(lib().lock);
    if (!valid(handle)) return 0;
    return lib().slots[handle].stream->write(buffer, length);
}

int alEnableRedirection(float period) {
    Library& L = lib();
    plat::ScopedLock guard(L.lock);
    if (!L.initialised.load()) return 0;
    std::lock_guard<std::mutex> timerguard(L.timermutex);
    if (L.timer) return 0;
    const double ms = double(period) * 1000.0;
    if (!(ms >= 1.0 && ms <= double(plat::PeriodicTimer::max_period_ms))) return 0;
    auto timer = std::make_unique<plat::PeriodicTimer>();
    plat::PeriodicTimer* t = timer.get();
    L.running.store(true);
    bool started = timer->start(uint32_t(ms), [t] {
        Library& lb = lib();
        while (lb.running.load() && !t->stopping() && pumppass() == 1) {
        }
    });
    if (!started) {
        L.running.store(false);
        return 0;
    }
    L.timer = std::move(timer);
    return 1;
}

void alDisableRedirection(void) {
    Library& L = lib();
    L.running.store(false);
    std::unique_ptr<plat::PeriodicTimer> timer;
    {
        std::lock_guard<std::mutex> timerguard(L.timermutex);
        timer = std::move(L.timer);
    }
    if (timer) timer->stop(); // waits for a running pass
}

int alSetRedirection(int source, int target) {
    plat::ScopedLock guard(lib().lock);
    return setlink(source, 0, target) ? 1 : 0;
}

int alGetRedirection(int source) {
    plat::ScopedLock guard(lib().lock);
    return valid(source) ? lib().slots[source].link[0] : 0;
}

int alDecSetVolume(int decoder, float gain) {
    Library& L = lib();
    plat::ScopedLock guard(L.lock);
    if (!valid(decoder) || L.slots[decoder].type != TYPE_DECODER || !std::isfinite(gain)) return 0;
    L.slots[decoder].stream->control(alDecoderStream::CONTROL_VOLUME, &gain, 0);
    return 1;
}

int alDecSeekAbs(int decoder, float seconds) {
    Library& L = lib();
    plat::ScopedLock guard(L.lock);
    if (!valid(decoder) || L.slots[decoder].type != TYPE_DECODER || !std::isfinite(seconds)) return 0;
    const Slot& s = L.slots[decoder];
    s.stream->seek(std::max<int64_t>(0, secondsbytes(s, seconds)));
    return 1;
}

int alDecSeekRel(int decoder, float seconds) {
    Library& L = lib();
    plat::ScopedLock guard(L.lock);
    if (!valid(decoder) || L.slots[decoder].type != TYPE_DECODER || !std::isfinite(seconds)) return 0;
    const Slot& s = L.slots[decoder];
    int64_t position = s.stream->control(alStream::CONTROL_POSITION, nullptr, 0);
    int64_t frame = s.framebytes > 0 ? s.framebytes : 1;
    int64_t target = position / frame * frame + secondsbytes(s, seconds);
    s.stream->seek(std::max<int64_t>(0, target));
    return 1;
}

float alDecGetPos(int decoder) {
    Library& L = lib();
    plat::ScopedLock guard(L.lock);
    if (!valid(decoder) || L.slots[decoder].type != TYPE_DECODER || L.slots[decoder].bytespersecond <= 0) return 0.0f;
    const Slot& s = L.slots[decoder];
    return float(double(s.stream->control(alStream::CONTROL_POSITION, nullptr, 0)) / double(s.bytespersecond));
}

float alDecGetLen(int decoder) {
    Library& L = lib();
    plat::ScopedLock guard(L.lock);
    if (!valid(decoder) || L.slots[decoder].type != TYPE_DECODER || L.slots[decoder].bytespersecond <= 0) return 0.0f;
    const Slot& s = L.slots[decoder];
    int64_t length = s.stream->control(alStream::CONTROL_LENGTH, nullptr, 0);
    return length > 0 ? float(double(length) / double(s.bytespersecond)) : 0.0f;
}

} // extern "C"
