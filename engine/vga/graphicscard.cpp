/*
 * Works out how many bits each colour channel has by peeling the channel masks off from the lowest
 * upwards.
 */
#include "engine/vga/graphicscard.h"

#include "engine/uti/uti_log.h"

void graphicscard::masktonumbits(uint32_t rmask, uint32_t gmask, uint32_t bmask, uint8_t& rbits, uint8_t& gbits,
                                 uint8_t& bbits) {
    // Ties go red, blue, green.
    uint32_t masks[3] = {rmask, bmask, gmask};
    uint8_t* out[3] = {&rbits, &bbits, &gbits};
    bool taken[3] = {false, false, false};
    int shift = 0;
    for (int pass = 0; pass < 3; ++pass) {
        int pick = -1;
        for (int i = 0; i < 3; ++i)
            if (!taken[i] && (pick < 0 || masks[i] < masks[pick])) pick = i;
        taken[pick] = true;
        // With 0xF800, 0x07E0 and 0x001F blue goes first with 5 bits; green shifted by 5 gives
        // 0x3F, 6 bits; red shifted by 11 gives 5.
        uint32_t v = shift < 32 ? masks[pick] >> shift : 0;
        int bits = 0;
        for (int n = 1; n <= 8; ++n)
            if (v == (1u << n) - 1) bits = n;
        if (bits == 0) {
            uti_log(3, "\ngraphicscard::masktonumbits: Unknown value encountered.");
            bits = 8;
        }
        *out[pick] = uint8_t(bits);
        shift += bits;
    }
}
