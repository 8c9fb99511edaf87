#pragma once

// Names of key codes as the user sees them ("Escape (ESC)", "Numeric Pad 7"). Key codes are
// the scan codes of platform/input/key_codes.h, 0 to 255.

// The name of a key code; "**UNKNOWN**" for codes without one (0 and codes outside 0..255
// included). Never null.
const char* kjm_getkeyname(int code);

// The lowest key code with that name, names compared ignoring case; -1 for a name not in the
// table, "**UNKNOWN**" and null included.
int kjm_getkeybyname(const char* name);
