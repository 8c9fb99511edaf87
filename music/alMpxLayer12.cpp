#include "music/alMpxLayer12.h"

#include <cmath>
#include <cstring>

alMpxLayer12::alMpxLayer12() {
    // Every three steps halve the factor: index 0 gives 2, index 3 gives 1 and index 6 gives 0.5.
    for (int i = 0; i < 63; i++) scale[i] = float(2.0 * std::pow(2.0, -i / 3.0));
    scale[63] = 0.0f;
}

// Fills 12 slots starting at slot0, which must therefore be at most 24.
void alMpxLayer12::decodelayer1(alMpxBits& bits, const alMpxHeader& h, float (*out)[36][32], int slot0) {
    int nch = h.channels();
    int bound = h.mode == alMpxHeader::JOINT_STEREO ? 4 * (h.modeextension + 1) : 32;
    for (int sb = 0; sb < 32; sb++)
        for (int ch = 0; ch < nch; ch++) {
            if (sb < bound || ch == 0)
                alloc_[ch][sb] = int(bits.get(4));
            else
                alloc_[ch][sb] = alloc_[0][sb];
        }
    // Both channels read a factor even above the bound; unallocated subbands read nothing and take
    // index 63, whose factor is zero.
    for (int sb = 0; sb < 32; sb++)
        for (int ch = 0; ch < nch; ch++) scf_[ch][sb][0] = alloc_[ch][sb] ? int(bits.get(6)) : 63;
    for (int s = 0; s < 12; s++) {
        for (int sb = 0; sb < 32; sb++) {
            // Carries channel 0's code to channel 1 above the bound, so the channel loop must stay
            // inside the subband loop.
            int shared = 0;
            for (int ch = 0; ch < nch; ch++) {
                int a = alloc_[ch][sb];
                float v = 0.0f;
                // Allocation 15 is forbidden: silence.
                if (a && a < 15) {
                    int nb = a + 1;
                    int code;
                    if (sb < bound || ch == 0)
                        shared = code = int(bits.get(nb));
                    else
                        code = shared;
                    int steps = (1 << nb) - 1;
                    // Centres the code around zero: allocation 2 gives 3 bits and 7 steps, so
                    // codes 0, 3 and 6 become -6/7, 0 and 6/7 before scaling.
                    v = float(2 * code - steps + 1) / float(steps) * scale[scf_[ch][sb][0]];
                } else if (a == 15 && (sb < bound || ch == 0)) {
                    // Skips the a + 1 bits such a sample would take, so that the following reads
                    // stay in step.
                    bits.get(16);
                }
                out[ch][slot0 + s][sb] = v;
            }
        }
    }
}

void alMpxLayer12::decodelayer2(alMpxBits& bits, const alMpxHeader& h, float (*out)[36][32]) {
    int nch = h.channels();
    const alMpxTables::l2alloc& table =
        alMpxTables::l2tables[alMpxTables::l2select(h.lsf(), h.samplerateindex, h.bitrate() / 1000, nch)];
    int sblimit = table.sblimit;
    int bound = h.mode == alMpxHeader::JOINT_STEREO ? 4 * h.modeextension + 4 : sblimit;
    if (bound > sblimit) bound = sblimit;
    for (int sb = 0; sb < sblimit; sb++)
        for (int ch = 0; ch < nch; ch++) {
            // A negative class means the subband is not coded; it then reads no selector, scale
            // factors or samples.
            if (sb < bound || ch == 0)
                alloc_[ch][sb] = table.classes[sb][bits.get(table.nbal[sb])];
            else
                alloc_[ch][sb] = alloc_[0][sb];
        }
    for (int sb = 0; sb < sblimit; sb++)
        for (int ch = 0; ch < nch; ch++) scfsi_[ch][sb] = alloc_[ch][sb] >= 0 ? int(bits.get(2)) : 0;
    for (int sb = 0; sb < sblimit; sb++)
        for (int ch = 0; ch < nch; ch++) {
            int* s = scf_[ch][sb];
            if (alloc_[ch][sb] < 0) {
                s[0] = s[1] = s[2] = 63;
                continue;
            }
            switch (scfsi_[ch][sb]) {
            case 0:
                s[0] = int(bits.get(6));
                s[1] = int(bits.get(6));
                s[2] = int(bits.get(6));
                break;
            case 1:
                s[0] = s[1] = int(bits.get(6));
                s[2] = int(bits.get(6));
                break;
            case 2: s[0] = s[1] = s[2] = int(bits.get(6)); break;
            default:
                s[0] = int(bits.get(6));
                s[1] = s[2] = int(bits.get(6));
                break;
            }
        }
    for (int gr = 0; gr < 12; gr++) {
        // Each pass yields three slots, so four passes share one of the three scale factors: pass
        // 5 uses part 1 and fills slots 15 to 17.
        int part = gr >> 2;
        for (int sb = 0; sb < sblimit; sb++) {
            // Lives across the channel loop so that channel 1 can reuse channel 0's codes above
            // the bound.
            int codes[3] = {0, 0, 0};
            for (int ch = 0; ch < nch; ch++) {
                int c = alloc_[ch][sb];
                // A slot is a row of 32 floats, so offsets 32 and 64 reach the same subband in the
                // next two slots.
                float* o0 = &out[ch][gr * 3][sb];
                if (c < 0) {
                    o0[0] = o0[32] = o0[64] = 0.0f;
                    continue;
                }
                const alMpxTables::l2class& q = alMpxTables::l2classes[c];
                if (sb < bound || ch == 0) {
                    if (q.grouped) {
                        // Three samples are packed as digits in base n, the first one lowest: with
                        // 3 steps, code 14 unpacks to 2, 1, 1.
                        int code = int(bits.get(q.bits));
                        int n = q.steps;
                        codes[0] = code % n;
                        code /= n;
                        codes[1] = code % n;
                        code /= n;
                        // Codes past n^3 - 1 are damage: clamp the last sample.
                        codes[2] = code < n ? code : n - 1;
                    } else {
                        codes[0] = int(bits.get(q.bits));
                        codes[1] = int(bits.get(q.bits));
                        codes[2] = int(bits.get(q.bits));
                    }
                }
                // With 3 steps the codes 0, 1 and 2 become -2/3, 0 and 2/3 of the scale factor.
                float f = scale[scf_[ch][sb][part]] / float(q.steps);
                float off = float(1 - q.steps);
                o0[0] = (float(2 * codes[0]) + off) * f;
                o0[32] = (float(2 * codes[1]) + off) * f;
                o0[64] = (float(2 * codes[2]) + off) * f;
            }
        }
        // Clears the subbands the table does not cover, since out may still hold values from an
        // earlier frame.
        for (int ch = 0; ch < nch; ch++)
            for (int k = 0; k < 3; k++)
                for (int sb = sblimit; sb < 32; sb++) out[ch][gr * 3 + k][sb] = 0.0f;
    }
}
