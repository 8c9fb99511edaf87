/*
 * Checks the PNG writer against a decoder that shares no code with it. The test builds an image
 * and, pixel by pixel, the hex text it should decode to, writes the file to a temporary folder,
 * and compares that text with what a Python script prints for the file.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/video/png_writer.h"
#include "support/temp_folder.h"

namespace {

// Decodes with an independent reader (Python's zlib) and returns "w h" and the hex pixels,
// or an empty text when python3 is missing.
std::string decode_with_python(const std::string& path) {
    // The script checks each chunk's CRC and accepts only 8-bit RGB without interlace. A row is
    // one filter byte, which it skips, plus three bytes a pixel: 901 bytes at width 300.
    std::string cmd = "python3 -c \"import sys,zlib,struct\n"
                      "d=open(sys.argv[1],'rb').read()\n"
                      "assert d[:8]==b'\\x89PNG\\r\\n\\x1a\\n'\n"
                      "p=8;idat=b''\n"
                      "while p<len(d):\n"
                      "  n,=struct.unpack('>I',d[p:p+4]);t=d[p+4:p+8];b=d[p+8:p+8+n]\n"
                      "  assert zlib.crc32(t+b)==struct.unpack('>I',d[p+8+n:p+12+n])[0],t\n"
                      "  if t==b'IHDR': w,h=struct.unpack('>II',b[:8]);assert b[8:]==bytes([8,2,0,0,0])\n"
                      "  if t==b'IDAT': idat+=b\n"
                      "  p+=12+n\n"
                      "raw=zlib.decompress(idat);s=1+3*w;assert len(raw)==s*h\n"
                      "print(w,h,''.join(raw[y*s+1:(y+1)*s].hex() for y in range(h)))\n\" " +
                      path + " 2>&1";
    std::FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {};
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int rc = pclose(p);
    // A script that fails gives "error: " and its messages, which 2>&1 brings into the same pipe.
    return rc == 0 ? out : "error: " + out;
}

} // namespace

TEST(PngWriterTest, AnIndependentDecoderReadsThePixelsBack) {
    if (std::system("python3 -c pass >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
    // Wide enough to need several stored blocks.
    plat::Image img{300, 80, {}};
    std::string want;
    char hex[8];
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            // Each channel follows its own formula, so swapped channels or axes show up: x = 2, y
            // = 1 gives 020302.
            uint32_t p = 0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(y * 3) << 8 | uint32_t((x * y) & 0xFF);
            img.argb.push_back(p);
            std::snprintf(hex, sizeof hex, "%06x", p & 0xFFFFFF);
            want += hex;
        }
    mt_test::TempFolder dir("mt-png");
    const std::string path = dir.file("png_writer_test.png");
    ASSERT_TRUE(plat::PngWriter::write(img, path));
    EXPECT_EQ(decode_with_python(path), "300 80 " + want + "\n");
    std::remove(path.c_str());

    EXPECT_FALSE(plat::PngWriter::write(img, "/nonexistent-dir/x.png"));
}
