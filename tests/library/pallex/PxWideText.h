// Test helper: wide texts shown as readable narrow strings, so failures print
// plainly. Units above 127 appear as <XXXX>.
#pragma once
#include "PxTypes.h"

#include <cstdio>
#include <string>

inline std::string PxWideText(const PxWchar* s, size_t n = std::string::npos)
{
    std::string r;
    if (s == nullptr) return "<null>";
    for (size_t i = 0; i < n && (n != std::string::npos || s[i] != 0); ++i) {
        if (s[i] < 128 && s[i] != 0) {
            r += char(s[i]);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%04X>", unsigned(s[i]));
            r += hex;
        }
    }
    return r;
}
