// Checks on what stage scripts, layouts and callers hand the heads-up display
// and the UI slots (slot numbers, players, ranking positions). The debug
// configuration stops with the check's text; the release configuration logs
// it with the place and refuses the call.
#pragma once

bool uiCheckFailed(const char* text, const char* file, int line);

// True when cond holds; otherwise the failure path above (false in release).
#define UI_CHECK(cond, text) ((cond) ? true : uiCheckFailed(text, __FILE__, __LINE__))
