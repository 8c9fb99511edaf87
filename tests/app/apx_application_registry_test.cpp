// The registry operations over a file-backed settings store.
#include <cstring>

#include "apx_fixture.h"
#include "engine/uti/uti_byteblob.h"

namespace {

// Runs the application over a settings file in the test's own directory. The store is installed
// before the application is made, so that whatever preinit reads comes from this file.
class FrameSettings : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        path = dir + "/settings";
        store = std::make_unique<plat::Settings>(path);
        // The global setting is a plain pointer and the fixture keeps ownership, so it has to be
        // moved or cleared whenever the store is replaced.
        plat::set_settings(store.get());
        app = std::make_unique<testapp>();
        app->preinit("");
    }
    void TearDown() override {
        // The global pointer is cleared before the store is destroyed, or it would be left
        // pointing at a dead object.
        plat::set_settings(nullptr);
        store.reset();
        FrameTest::TearDown();
    }
    // A store read back from the file, as the next run of the program sees it.
    void reopen() {
        // The assignment destroys the old store once the new one is built, so the global pointer
        // must be set again straight after it.
        store = std::make_unique<plat::Settings>(path);
        plat::set_settings(store.get());
    }
    std::string path;
    std::unique_ptr<plat::Settings> store;
};

TEST_F(FrameSettings, ValuesSurviveTheNextRunUnderTheProductKey) {
    EXPECT_TRUE(app->setregstring("LastPlayer", "Ada"));
    EXPECT_TRUE(app->setregdword("ScreenXRes", 1024));
    // Sixteen different bytes, so that a shifted, swapped or shortened value fails the comparison.
    const uint8_t guid[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_TRUE(app->setregbinary("3DDriverGUID", guid, 16));
    uti_byteblob blob;
    blob.writeint(2);
    blob.writestring("hi");
    EXPECT_TRUE(app->setregblob("HighScores", blob));

    reopen();
    EXPECT_STREQ(app->getregstring("LastPlayer", "none").c_str(), "Ada");
    EXPECT_EQ(app->getregdword("ScreenXRes", 800), 1024u);
    uint8_t back[16] = {};
    EXPECT_TRUE(app->getregbinary("3DDriverGUID", back, 16));
    EXPECT_EQ(std::memcmp(back, guid, 16), 0);
    uti_byteblob read;
    EXPECT_TRUE(app->getregblob("HighScores", read));
    // This must hold before the memcmp, which reads as many bytes from both blobs.
    ASSERT_EQ(read.getsize(), blob.getsize());
    EXPECT_EQ(std::memcmp(read.getdataptr(), blob.getdataptr(), size_t(blob.getsize())), 0);
    int count = 0;
    EXPECT_EQ(read.readint(count), 0) << "the blob reads from its start";
    EXPECT_EQ(count, 2);
    // A blob is kept as two values: its bytes under the name and its length under the name with
    // "_Size" added.
    EXPECT_EQ(store->get_dword("Software\\Kite Foundry\\Marbletide", "HighScores_Size"),
              std::optional<uint32_t>(uint32_t(blob.getsize())));
}

TEST_F(FrameSettings, MissingValuesGiveTheDefaults) {
    EXPECT_STREQ(app->getregstring("LastPlayer", "nobody").c_str(), "nobody");
    EXPECT_EQ(app->getregdword("SFXVol", 75), 75u);
    // Filled with a value other than zero, to tell a buffer left alone from one that was cleared.
    uint8_t buffer[4] = {9, 9, 9, 9};
    EXPECT_FALSE(app->getregbinary("2DDriverGUID", buffer, 4));
    EXPECT_EQ(buffer[0], 9) << "untouched";
    // A missing blob is one zero byte, which reads as a count of 0.
    uti_byteblob blob;
    // Gives the blob old content, to show that a read of a missing value replaces it instead of
    // adding to it.
    blob.writeint(77);
    EXPECT_TRUE(app->getregblob("HighScores", blob));
    ASSERT_EQ(blob.getsize(), 1);
    EXPECT_EQ(blob.getdataptr()[0], 0);
    // A value of another type is as good as missing.
    app->setregstring("ScreenYRes", "600");
    EXPECT_EQ(app->getregdword("ScreenYRes", 480), 480u);
}

TEST_F(FrameSettings, ReadsStopWhereAFixedBufferWould) {
    app->setregstring("Long", std::string(1500, 'x').c_str());
    EXPECT_EQ(app->getregstring("Long", "").getlength(), 1024);
    // The length is given because a literal alone would end at the zero. The value goes in through
    // the store, as the C strings passed to setregstring would lose the same tail.
    const std::string withzero("ab\0cd", 5);
    store->set_string("Software\\Kite Foundry\\Marbletide", "Zero", withzero);
    EXPECT_STREQ(app->getregstring("Zero", "").c_str(), "ab");

    std::vector<uint8_t> big(2000, 7);
    app->setregbinary("Big", big.data(), int(big.size()));
    std::vector<uint8_t> out(2000, 0);
    EXPECT_TRUE(app->getregbinary("Big", out.data(), 2000));
    // Index 1023 is the last byte inside the 1024 limit and 1024 the first one outside, so the two
    // checks fix the limit exactly.
    EXPECT_EQ(out[1023], 7);
    EXPECT_EQ(out[1024], 0) << "at most 1024 bytes are read";
    // The array is larger than the size of 2 passed below, so the spare bytes show a write past
    // that size.
    uint8_t two[4] = {};
    EXPECT_TRUE(app->getregbinary("Big", two, 2));
    EXPECT_EQ(two[2], 0) << "at most the buffer's size is copied";
}

TEST_F(FrameSettings, ABlobTakesItsStoredSizeButNoMoreThanTheCap) {
    const std::string key = "Software\\Kite Foundry\\Marbletide";
    const uint8_t three[3] = {1, 2, 3};
    // Shorter data than its size: the rest reads as zeros; longer: cut to the size.
    store->set_dword(key, "A_Size", 5);
    store->set_binary(key, "A", three, 3);
    store->set_dword(key, "B_Size", 2);
    store->set_binary(key, "B", three, 3);
    uti_byteblob a, b;
    EXPECT_TRUE(app->getregblob("A", a));
    EXPECT_EQ(std::vector<uint8_t>(a.getdataptr(), a.getdataptr() + a.getsize()),
              (std::vector<uint8_t>{1, 2, 3, 0, 0}));
    EXPECT_TRUE(app->getregblob("B", b));
    EXPECT_EQ(std::vector<uint8_t>(b.getdataptr(), b.getdataptr() + b.getsize()), (std::vector<uint8_t>{1, 2}));

    // A size no blob needs is refused instead of allocated.
    logtofile();
    // As a signed 32-bit int this size would be -16 and pass a plain upper limit, so the expected
    // message gives it unsigned, as 4294967280.
    store->set_dword(key, "Huge_Size", 0xFFFFFFF0u);
    uti_byteblob huge;
    // The refused read must leave the blob empty, so it starts with content that has to go.
    huge.writeint(1);
    EXPECT_FALSE(app->getregblob("Huge", huge));
    EXPECT_EQ(huge.getsize(), 0);
    EXPECT_NE(logtext().find("\napx_application::getregblob: \"Huge\" claims 4294967280 bytes, refused"),
              std::string::npos);
    // The limit itself is still accepted. Only the size is stored, with no bytes under "Cap", and
    // the read still succeeds at full size.
    store->set_dword(key, "Cap_Size", apx_application::blobmax);
    uti_byteblob cap;
    EXPECT_TRUE(app->getregblob("Cap", cap));
    EXPECT_EQ(cap.getsize(), int(apx_application::blobmax));
}

} // namespace
