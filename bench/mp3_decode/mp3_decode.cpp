// mp3_decode FILE [OUT.pcm]: decodes an MPEG audio file through the decoder stream to raw
// 16-bit little-endian PCM, written to OUT or discarded. Exit code 0 on success, 1 when the
// file cannot be read or decoded or OUT cannot be written.
#include <cstdio>
#include <vector>

#include "music/alDecoderStream.h"
#include "music/alFileStream.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s FILE [OUT.pcm]\n", argv[0]);
        return 2;
    }
    alFileStream in;
    if (in.open(argv[1], alFileStream::MODE_READSEEK) < 0) {
        std::fprintf(stderr, "%s: cannot open %s\n", argv[0], argv[1]);
        return 1;
    }
    alFileStream out;
    if (argc == 3 && out.open(argv[2], alFileStream::MODE_READWRITE | alFileStream::CREATE_TRUNCATE) < 0) {
        std::fprintf(stderr, "%s: cannot create %s\n", argv[0], argv[2]);
        return 1;
    }
    alDecoderStream decoder;
    int rate = 0, stereo = 0;
    if (decoder.open(&in, &rate, &stereo, 1, 0, 0) < 0) {
        std::fprintf(stderr, "%s: %s is not an MPEG audio stream this decoder reads\n", argv[0], argv[1]);
        return 1;
    }
    std::vector<char> buffer(1 << 16);
    for (;;) {
        int n = decoder.read(buffer.data(), int(buffer.size()));
        if (n <= 0) break;
        if (argc == 3 && out.write(buffer.data(), n) != n) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
            return 1;
        }
    }
    decoder.close();
    if (argc == 3 && out.close() < 0) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
