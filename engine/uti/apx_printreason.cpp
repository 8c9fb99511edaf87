/*
 * Translates a signed result code into a readable log line by a linear search through a constant
 * table. Each entry pairs a code with a complete format string, and a code that matches none falls
 * through to a generic line. The lookup only reads the table and keeps no state between calls.
 */
#include "engine/uti/apx_printreason.h"

#include "engine/uti/uti_log.h"

namespace {

// text is handed to uti_log as the format itself, so an entry needs exactly one conversion, the %x
// that prints the code.
struct reason {
    // Unsigned because the listed codes have the top bit set: 0x80004005 does not fit an int32_t,
    // and the braces of the table would reject the narrowing.
    uint32_t code;
    const char* text;
};

// The labels stand as the program has always logged them: five display codes carry an input
// label, and the generic code a doubled parenthesis.
const reason reasons[] = {
    {0x80004001, "Reason: %x (DDERR_UNSUPPORTED)"},
    {0x80004005, "Reason: %x (DDERR_GENERIC))"},
    {0x8007000C, "Reason: %x (DIERR_NOTACQUIRED)"},
    {0x8007000E, "Reason: %x (DIERR_OUTOFMEMORY)"},
    {0x8007001E, "Reason: %x (DIERR_INPUTLOST)"},
    {0x80070057, "Reason: %x (DDERR_INVALIDPARAMS)"},
    {0x8007047E, "Reason: %x (DIERR_OLDDIRECTINPUTVERSION)"},
    {0x80070481, "Reason: %x (DIERR_BETADIRECTINPUTVERSION)"},
    {0x8876005F, "Reason: %x (DIERR_INCOMPATIBLEPRIMARY)"},
    {0x8876006E, "Reason: %x (DDERR_INVALIDCLIPLIST)"},
    {0x88760082, "Reason: %x (DDERR_INVALIDOBJECT)"},
    {0x88760096, "Reason: %x (DDERR_INVALIDRECT)"},
    {0x887600B4, "Reason: %x (DDERR_NOALPHAHW)"},
    {0x887600CD, "Reason: %x (DDERR_NOCLIPLIST)"},
    {0x887600E1, "Reason: %x (DIERR_NOEXCLUSIVEMODE)"},
    {0x887600FA, "Reason: %x (DDERR_NOMIRRORHW)"},
    {0x88760118, "Reason: %x (DDERR_NORASTEROPHW)"},
    {0x88760122, "Reason: %x (DDERR_NOROTATIONHW)"},
    {0x88760136, "Reason: %x (DDERR_NOSTRETCHHW)"},
    {0x88760154, "Reason: %x (DDERR_NOZBUFFERHW)"},
    {0x887601AE, "Reason: %x (DDERR_SURFACEBUSY)"},
    {0x887601C2, "Reason: %x (DDERR_SURFACELOST)"},
    {0x8876021C, "Reason: %x (DDERR_WASSTILLDRAWING)"},
    {0x88760237, "Reason: %x (DDERR_CLIPPERISUSINGHWND)"},
    {0x8876023F, "Reason: %x (DDERR_NOBLTHW)"},
    {0x88760240, "Reason: %x (DDERR_NODDROPSHW)"},
    {0x8876024B, "Reason: %x (DIERR_WRONGMODE)"},
    {0x8876024C, "Reason: %x (DIERR_IMPLICITLYCREATED)"},
    {0x88770005, "Reason: %x (DPERR_ALREADYINITIALIZED)"},
    {0x8877000A, "Reason: %x (DPERR_ACCESSDENIED)"},
    {0x88770078, "Reason: %x (DPERR_INVALIDFLAGS)"},
    {0x88770096, "Reason: %x (DPERR_INVALIDPLAYER)"},
    {0x887700AA, "Reason: %x (DPERR_NOCONNECTION)"},
    {0x887700E6, "Reason: %x (DPERR_SENDTOOBIG)"},
    {0x887700F0, "Reason: %x (DPERR_TIMEOUT)"},
    {0x88770118, "Reason: %x (DPERR_USERCANCEL)"},
    {0x88770140, "Reason: %x (DPERR_UNINITIALIZED)"},
    {0x8877014A, "Reason: %x (DPERR_NONEWPLAYERS)"},
    {0x88770154, "Reason: %x (DPERR_INVALIDPASSWORD)"},
    {0x8877015E, "Reason: %x (DPERR_CONNECTING)"},
    {0x88770168, "Reason: %x (DPERR_CONNECTIONLOST)"},
    {0x887707D0, "Reason: %x (DPERR_AUTHENTICATIONFAILED)"},
    {0x887707DA, "Reason: %x (DPERR_CANTLOADSSPI)"},
    {0x887707E4, "Reason: %x (DPERR_ENCRYPTIONFAILED)"},
    {0x887707EE, "Reason: %x (DPERR_SIGNFAILED)"},
    {0x887707F8, "Reason: %x (DPERR_CANTLOADSECURITYPACKAGE)"},
    {0x8877080C, "Reason: %x (DPERR_CANTLOADCAPI)"},
    {0x88770816, "Reason: %x (DPERR_NOTLOGGEDIN)"},
    {0x88770820, "Reason: %x (DPERR_LOGONDENIED)"},
    // The session transport's own: a session of another version of the game.
    {0x8877F010, "Reason: %x (another version of the game)"},
};

} // namespace

void apx_printreason(int level, int32_t code) {
    // Brings the code into the table's form. 0x887601C2 arrives as -2005532222, and the cast gives
    // back the same 32 bits, so the comparison matches and %x prints the familiar hex value.
    uint32_t c = static_cast<uint32_t>(code);
    for (const reason& r : reasons) {
        // The first match ends the search, so a code entered twice would show only its earlier
        // label.
        if (r.code == c) {
            uti_log(level, r.text, c);
            return;
        }
    }
    // Any unlisted value ends here, 0 included, which logs as "Reason: **Unknown: 0".
    uti_log(level, "Reason: **Unknown: %x", c);
}
