/*
 * Checks the text apx_printreason logs for an error code: hex and a name when the code is known,
 * otherwise an unknown marker and the hex. The table test captures each line through the hook,
 * while the other reads the log buffer to see the reason joined to a line already begun.
 */
#include "engine/uti/apx_printreason.h"

#include "engine/uti_log/log_fixture.h"

namespace {

TEST_F(LogTest, PrintReasonNamesTheCodeInLowerCaseHex) {
    struct Case {
        // Signed, so values from 0x80000000 up need the cast and -1 prints as ffffffff.
        int32_t code;
        const char* text;
    };
    const Case cases[] = {
        {static_cast<int32_t>(0x887601C2), "Reason: 887601c2 (DDERR_SURFACELOST)"},
        {static_cast<int32_t>(0x80004005), "Reason: 80004005 (DDERR_GENERIC))"},
        {static_cast<int32_t>(0x80004001), "Reason: 80004001 (DDERR_UNSUPPORTED)"},
        {static_cast<int32_t>(0x8876005F), "Reason: 8876005f (DIERR_INCOMPATIBLEPRIMARY)"},
        {static_cast<int32_t>(0x8876024C), "Reason: 8876024c (DIERR_IMPLICITLYCREATED)"},
        {static_cast<int32_t>(0x8007000C), "Reason: 8007000c (DIERR_NOTACQUIRED)"},
        {static_cast<int32_t>(0x887700E6), "Reason: 887700e6 (DPERR_SENDTOOBIG)"},
        {static_cast<int32_t>(0x88770820), "Reason: 88770820 (DPERR_LOGONDENIED)"},
        {static_cast<int32_t>(0x8877F010), "Reason: 8877f010 (another version of the game)"},
        {static_cast<int32_t>(0x887601C3), "Reason: **Unknown: 887601c3"},
        {0, "Reason: **Unknown: 0"},
        {-1, "Reason: **Unknown: ffffffff"},
        {0x1234abcd, "Reason: **Unknown: 1234abcd"},
    };
    uti_setloghook(capture);
    for (const Case& c : cases) {
        // Emptied for each case, so that exactly one line is expected and index 0 belongs to this
        // code.
        captured().clear();
        apx_printreason(3, c.code);
        ASSERT_EQ(captured().size(), 1u) << c.text;
        EXPECT_EQ(captured()[0], c.text);
    }
}

TEST_F(LogTest, PrintReasonContinuesTheCallersLine) {
    uti_loginitbuffer();
    uti_log(3, "\nvga_surface::blt: failed! ");
    apx_printreason(3, static_cast<int32_t>(0x887601C2));
    EXPECT_EQ(buffertext(), "\nvga_surface::blt: failed! Reason: 887601c2 (DDERR_SURFACELOST)");
}

} // namespace
