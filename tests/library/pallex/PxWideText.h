// Test helper: wide texts shown as readable narrow strings, so failures print
// plainly. Control units and units above 126 appear as <XXXX>.
#pragma once
#include "PxTypes.h"

#include <cstdio>
#include <string>

inline std::string PxWideText(const PxWchar* s, size_t n = std::string::npos)
{
    std::string r;
    if (s == nullptr) return "<null>";
    for (size_t i = 0; i < n && (n != std::string::npos || s[i] != 0); ++i) {
        if (s[i] >= 32 && s[i] < 127) {
            r += char(s[i]);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%04X>", unsigned(s[i]));
            r += hex;
        }
    }
    return r;
}
