// mp3_decode FILE [OUT.pcm]: decodes an MPEG audio file to raw 16-bit little-endian PCM,
// written to OUT or discarded. Exit code 0 on success, 1 when the file cannot be decoded.
#include <cstdio>
#include <vector>

#include "music/alMpxDecoder.h"

namespace {

class filesource : public alMpxSource {
public:
    explicit filesource(std::FILE* f) : f_(f)
    {
        std::fseek(f_, 0, SEEK_END);
        length_ = std::ftell(f_);
        std::fseek(f_, 0, SEEK_SET);
    }
    int read(void* buffer, int length) override
    {
        if (length <= 0)
            return 0;
        return int(std::fread(buffer, 1, size_t(length), f_));
    }
    int peek(void* buffer, int length) override
    {
        long at = std::ftell(f_);
        int n = read(buffer, length);
        std::fseek(f_, at, SEEK_SET);
        return n;
    }
    bool seekable() override { return true; }
    int64_t seek(int64_t p) override
    {
        std::fseek(f_, long(p < 0 ? 0 : p > length_ ? length_ : p), SEEK_SET);
        return std::ftell(f_);
    }
    int64_t position() override { return std::ftell(f_); }
    int64_t length() override { return length_; }
    bool ended() override { return std::ftell(f_) >= length_; }

private:
    std::FILE* f_;
    long length_ = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s FILE [OUT.pcm]\n", argv[0]);
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    if (!in) {
        std::fprintf(stderr, "%s: cannot open %s\n", argv[0], argv[1]);
        return 1;
    }
    std::FILE* out = nullptr;
    if (argc == 3 && !(out = std::fopen(argv[2], "wb"))) {
        std::fprintf(stderr, "%s: cannot create %s\n", argv[0], argv[2]);
        return 1;
    }
    filesource src(in);
    static alMpxDecoder decoder;
    int rate = 0, stereo = 0;
    if (decoder.open(&src, &rate, &stereo, 1, 0, 0) < 0) {
        std::fprintf(stderr, "%s: %s is not an MPEG audio stream this decoder reads\n", argv[0], argv[1]);
        return 1;
    }
    std::vector<char> buffer(1 << 16);
    for (;;) {
        int n = decoder.read(buffer.data(), int(buffer.size()));
        if (n <= 0)
            break;
        if (out && std::fwrite(buffer.data(), 1, size_t(n), out) != size_t(n)) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
            return 1;
        }
    }
    if (out && std::fclose(out) != 0)
        return 1;
    std::fclose(in);
    return 0;
}
