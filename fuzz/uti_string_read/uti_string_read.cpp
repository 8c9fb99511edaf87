// Stored strings, string maps and byte blob reads over arbitrary bytes. The first byte picks how
// many bytes the file-like reader hands out per call; the rest is the stream.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/fio/fio_reader.h"
#include "engine/uti/uti_byteblob.h"
#include "engine/uti/uti_string.h"
#include "engine/uti/uti_stringmap.h"

namespace {

// Gives out at most m_chunk bytes per call, so code that takes a short read for the end of the
// stream shows itself. The bytes are borrowed, and m_pos stays within 0..m_n because both read and
// seek keep it there.
class chunkreader : public fio_reader {
public:
    chunkreader(const uint8_t* d, int n, int chunk) : m_d(d), m_n(n), m_chunk(chunk) {}
    int read(void* buffer, int length) override {
        // With 10 bytes left, a chunk of 4 and a request for 8, three calls give 4, 4 and 2, and
        // the next gives 0.
        int k = std::min({length, m_n - m_pos, m_chunk});
        if (k <= 0) return 0;
        std::memcpy(buffer, m_d + m_pos, static_cast<size_t>(k));
        m_pos += k;
        return k;
    }
    int seek(int offset, int whence) override {
        // The sum is made in 64 bits so that an extreme offset cannot overflow before the clamp.
        int64_t p = whence == 0 ? offset : whence == 1 ? int64_t(m_pos) + offset : int64_t(m_n) + offset;
        m_pos = static_cast<int>(std::clamp<int64_t>(p, 0, m_n));
        return m_pos;
    }
    int pos() const { return m_pos; }

private:
    const uint8_t* m_d;
    int m_n;
    int m_chunk;
    int m_pos = 0;
};

void check(bool ok) {
    if (!ok) std::abort();
}

// `available` is what was left in the stream before the read, so a longer string would hold bytes
// that never came from it. With zerocut, no zero byte may lie inside the length either.
void checkstring(const uti_string& s, int available, bool zerocut) {
    check(s.getlength() >= 0 && s.getlength() <= available);
    check(s.getcapacity() >= s.getlength());
    check(s.c_str()[s.getlength()] == 0);
    if (zerocut) check(std::memchr(s.c_str(), 0, static_cast<size_t>(s.getlength())) == nullptr);
}

// The top byte is widened first, since shifting 128 or more by 24 would not fit an int. FF FF FF
// FF gives -1.
int le32(const uint8_t* p) { return static_cast<int>(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1 << 20)) return 0;
    // 1 to 16, never 0, so the reader can always move on: a byte of 31 gives 16.
    int chunk = 1 + data[0] % 16;
    const uint8_t* body = data + 1;
    int n = static_cast<int>(size - 1);

    // Strings through a reader that hands out little at a time.
    {
        chunkreader r(body, n, chunk);
        while (r.pos() < n) {
            int before = r.pos();
            // At least one byte is left here, so even an untouched "x" would keep within the
            // length limit.
            uti_string s("x");
            s.read(r);
            checkstring(s, n - before, true);
            // A read that takes nothing would repeat forever.
            if (r.pos() == before) break;
        }
    }

    // The same through a blob, with its own all-or-nothing reads.
    {
        uti_byteblob b;
        b.setdata(body, n);
        for (int i = 0; i < 64; ++i) {
            int before = b.seek(0, 1);
            uti_string s;
            s.read(b);
            checkstring(s, n - before, true);
            check(b.seek(0, 1) >= before && b.seek(0, 1) <= n);
            if (b.seek(0, 1) == before) break;
        }
    }

    // A property map.
    {
        chunkreader r(body, n, chunk);
        uti_stringmap m;
        int pairs = m.read(r);
        check(pairs >= 0 && static_cast<size_t>(pairs) >= m.size());
    }

    // A program of blob reads and seeks, driven by the bytes themselves.
    {
        uti_byteblob b;
        b.setdata(body, n);
        const uint8_t* p = body;
        const uint8_t* end = body + n;
        while (p < end) {
            uint8_t op = *p++;
            int pos = b.seek(0, 1);
            // A position outside the blob counts as nothing left.
            int left = (pos >= 0 && pos <= n) ? n - pos : 0;
            switch (op % 7) {
            case 0: {
                int v = 0x5a5a5a5a;
                int r = b.readint(v);
                // On failure both the marker value and the position must be untouched.
                check(r == 0 ? b.seek(0, 1) == pos + 4 : (v == 0x5a5a5a5a && b.seek(0, 1) == pos));
                break;
            }
            case 1: {
                char c = 0;
                int r = b.readchar(c);
                check(b.seek(0, 1) == pos + (r == 0 ? 1 : 0));
                break;
            }
            case 2: {
                struct {
                    uint8_t bytes[16];
                } g{};
                int r = b.readguid(g);
                check(b.seek(0, 1) == pos + (r == 0 ? 16 : 0));
                break;
            }
            case 3: {
                uint8_t buf[64];
                int want = p < end ? *p++ % 65 : 0;
                int got = b.read(buf, want);
                // The blob gives all or nothing: with 5 bytes left, a request for 6 must return 0.
                check(got == (want <= left && want > 0 ? want : 0));
                break;
            }
            case 4: {
                uti_string s;
                b.readstring(s);
                checkstring(s, left, false);
                break;
            }
            case 5:
            case 6: {
                // A seek needs one byte for whence and four for the offset; with fewer left the
                // run ends.
                if (end - p < 5) return 0;
                int whence = p[0] % 4;
                int offset = le32(p + 1);
                p += 5;
                b.seek(offset, whence);
                break;
            }
            }
        }
    }
    return 0;
}
