/*
 * Turns slots of subband values into PCM samples. Each slot passes through a DCT, its coefficients
 * are unfolded by symmetry into a vector twice as long, and that vector enters the channel's ring;
 * the samples are the windowed sum over the 16 newest vectors. Full rate goes through an
 * eight-slot vector DCT, the reduced rates slot by slot. The ring and its index carry history from
 * call to call, so a channel's slots must arrive in time order.
 */
#include "music/alMpxSynth.h"
#include "music/alMpxTarget.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

typedef float v4 __attribute__((vector_size(16)));

inline v4 almpxsynthload4(const float* p) {
    v4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void almpxsynthstore4(float* p, v4 v) { std::memcpy(p, &v, sizeof v); }

// Butterfly factors 0.5 / cos((2l + 1) pi / (2N)) for N = 2, 4, 8, 16, 32.
struct dctfactors {
    // Row k serves N = 2^k and fills its first N / 2 entries; f[1][0] is 0.5 / cos(pi / 4), about
    // 0.7071.
    float f[6][16];
    dctfactors() {
        for (int k = 1; k <= 5; k++) {
            int n = 1 << k;
            for (int l = 0; l < n / 2; l++) f[k][l] = float(0.5 / std::cos((2 * l + 1) * M_PI / (2.0 * n)));
        }
    }
};
const dctfactors factors;

constexpr int log2of(int n) { return n <= 1 ? 0 : 1 + log2of(n / 2); }

typedef float v8 __attribute__((vector_size(32)));

// The full-rate windowing: 32 outputs from the 16 newest slots of the ring. Built for AVX2 as
// well where the processor has it; the arithmetic is the same (no fused multiply-add).
AL_MPX_HOT
void window32(const float (*ring)[64], int cur, const float* d, float* out) {
    v8 acc[4] = {};
    for (int i = 0; i < 8; i++) {
        // The index falls by one per slot, so cur + k is the slot k steps back. Even ages give
        // their first half and odd ages their second; with cur = 14, i = 1 reads rows 0 and 1.
        const float* even = ring[(cur + 2 * i) & 15];
        const float* odd = ring[(cur + 2 * i + 1) & 15] + 32;
        const float* de = d + 64 * i;
        const float* dd = de + 32;
        for (int j = 0; j < 4; j++) {
            v8 a, b, c, e;
            std::memcpy(&a, even + 8 * j, sizeof a);
            std::memcpy(&b, de + 8 * j, sizeof b);
            std::memcpy(&c, odd + 8 * j, sizeof c);
            std::memcpy(&e, dd + 8 * j, sizeof e);
            acc[j] += a * b + c * e;
        }
    }
    std::memcpy(out, acc, sizeof acc);
}

// DCT-II, X[m] = sum x[n] cos((2n + 1) m pi / 2N), by recursive halving.
template <int N>
__attribute__((always_inline)) inline void dct2(const float* x, float* X) {
    if constexpr (N == 1) {
        X[0] = x[0];
    } else {
        constexpr int H = N / 2;
        const float* f = factors.f[log2of(N)];
        float g[H], h[H], G[H], Hh[H];
        for (int n = 0; n < H; n++) {
            g[n] = x[n] + x[N - 1 - n];
            h[n] = (x[n] - x[N - 1 - n]) * f[n];
        }
        dct2<H>(g, G);
        dct2<H>(h, Hh);
        // Sums give the even coefficients. Each odd one is two neighbours of the half-size DCT
        // added, and the last stands alone because its upper neighbour would be zero. For x = {3,
        // 1}, X[0] = 4 and X[1] = 2 * 0.7071 = 1.414.
        for (int m = 0; m < H - 1; m++) {
            X[2 * m] = G[m];
            X[2 * m + 1] = Hh[m] + Hh[m + 1];
        }
        X[N - 2] = G[H - 1];
        X[N - 1] = Hh[H - 1];
    }
}

// The same DCT with one time slot per vector lane.
template <int N>
__attribute__((always_inline)) inline void dct2v(const v8* x, v8* X) {
    if constexpr (N == 1) {
        X[0] = x[0];
    } else {
        constexpr int H = N / 2;
        const float* f = factors.f[log2of(N)];
        v8 g[H], h[H], G[H], Hh[H];
        for (int n = 0; n < H; n++) {
            g[n] = x[n] + x[N - 1 - n];
            h[n] = (x[n] - x[N - 1 - n]) * f[n];
        }
        dct2v<H>(g, G);
        dct2v<H>(h, Hh);
        for (int m = 0; m < H - 1; m++) {
            X[2 * m] = G[m];
            X[2 * m + 1] = Hh[m] + Hh[m + 1];
        }
        X[N - 2] = G[H - 1];
        X[N - 1] = Hh[H - 1];
    }
}

// The 32-point DCT of up to 8 slots at once: C[m][slot].
AL_MPX_HOT
void batchdct32(const float (*in)[32], int n, float (*C)[8]) {
    v8 x[32], X[32];
    // Transposes so that lane l holds slot l; lanes from n on are zeroed, and in is not read past
    // its n slots.
    for (int k = 0; k < 32; k++)
        for (int l = 0; l < 8; l++) x[k][l] = l < n ? in[l][k] : 0.0f;
    dct2v<32>(x, X);
    std::memcpy(C, X, sizeof X);
}

} // namespace

// Symmetric about n = 256, where the terms all add up to the peak of about 37519; at n = 0 they
// cancel to nearly zero.
double alMpxSynth::cosinewindow(int n) {
    static const double c[8] = {0.5,        -0.9999639, 0.9962405,   -0.9398047,
                                0.70710677, -0.3417122, 0.086630754, -0.00849729};
    double s = 0;
    for (int k = 0; k < 8; k++) s += c[k] * std::cos(k * n * M_PI / 256.0);
    return 8192.0 * s;
}

alMpxSynth::alMpxSynth() {
    for (int d = 0; d < 3; d++) {
        int size = 512 >> d;
        int block = 64 >> d;
        for (int n = 0; n < size; n++) {
            // A reduced rate takes every 2nd or 4th point of the same series and negates every
            // other block: for d = 1, entry 40 lies in block 1 and becomes -w(80).
            double w = cosinewindow(n << d);
            window_[d][n] = float((n / block) & 1 ? -w : w);
        }
    }
    reset();
}

void alMpxSynth::reset() {
    std::memset(ring_, 0, sizeof ring_);
    index_[0] = index_[1] = 0;
}

template <int M>
void alMpxSynth::slot(int channel, const float* in, float* out) {
    float C[M];
    dct2<M>(in, C);
    int cur = (index_[channel] - 1) & 15;
    index_[channel] = cur;
    float* v = ring_[channel][cur];
    constexpr int Q = M / 2;
    // Unfolds M coefficients into 2M values. For M = 16: v[0..7] = C[8..15], v[8] = 0 because the
    // cosine of coefficient M vanishes, v[9..23] = -C[15..1] and v[24..31] = -C[0..7].
    for (int i = 0; i < Q; i++) v[i] = C[Q + i];
    v[Q] = 0.0f;
    for (int i = Q + 1; i < 3 * Q; i++) v[i] = -C[3 * Q - i];
    for (int i = 3 * Q; i < 2 * M; i++) v[i] = -C[i - 3 * Q];
    const float* d = window_[log2of(32 / M)];
    const float(*ring)[64] = ring_[channel];
    if constexpr (M == 32) {
        window32(ring, cur, d, out);
        return;
    }
    constexpr int V = M / 4;
    v4 acc[V];
    for (int j = 0; j < V; j++) acc[j] = v4{0, 0, 0, 0};
    for (int i = 0; i < 8; i++) {
        const float* even = ring[(cur + 2 * i) & 15];
        const float* odd = ring[(cur + 2 * i + 1) & 15] + M;
        const float* de = d + 2 * M * i;
        const float* dd = de + M;
        for (int j = 0; j < V; j++)
            acc[j] += almpxsynthload4(even + 4 * j) * almpxsynthload4(de + 4 * j) +
                      almpxsynthload4(odd + 4 * j) * almpxsynthload4(dd + 4 * j);
    }
    for (int j = 0; j < V; j++) almpxsynthstore4(out + 4 * j, acc[j]);
}

void alMpxSynth::run(int channel, int downsampling, const float (*in)[32], int slots, float* out) {
    switch (downsampling) {
    case 0:
        for (int s0 = 0; s0 < slots; s0 += 8) {
            int n = std::min(8, slots - s0);
            alignas(32) float C[32][8];
            batchdct32(in + s0, n, C);
            // The DCTs do not depend on the ring, but each slot must be pushed and windowed before
            // the next one overwrites the oldest row.
            for (int l = 0; l < n; l++) {
                int cur = (index_[channel] - 1) & 15;
                index_[channel] = cur;
                float* v = ring_[channel][cur];
                for (int i = 0; i < 16; i++) v[i] = C[16 + i][l];
                v[16] = 0.0f;
                for (int i = 17; i < 48; i++) v[i] = -C[48 - i][l];
                for (int i = 48; i < 64; i++) v[i] = -C[i - 48][l];
                window32(ring_[channel], cur, window_[0], out + 32 * (s0 + l));
            }
        }
        break;
    case 1:
        for (int s = 0; s < slots; s++) slot<16>(channel, in[s], out + 16 * s);
        break;
    default:
        for (int s = 0; s < slots; s++) slot<8>(channel, in[s], out + 8 * s);
        break;
    }
}
