#pragma once
#include <cstdint>

// Logs one line naming a failed display, input or network call's result code, as in
// "Reason: 887601c2 (DDERR_SURFACELOST)". The line has no leading line feed: it continues the
// caller's line. Codes outside the table give "Reason: **Unknown: <code>".
void apx_printreason(int level, int32_t code);
