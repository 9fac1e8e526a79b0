// Writer of the attack-wait table (.awd). Text form, one item a line ('#'
// starts a comment):
//
//   levels D                   number of difficulty levels, first
//   class ADJ1 ADJ2            a new attack-wait class with the waits added
//                              to its first and second wait while both players play
//   first W0 .. W(D-1)         the class's first waits in frames, by level
//   second W0 .. W(D-1)        its second waits
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct AwdClass {
    std::vector<int32_t> first, second;   // D entries each
    int32_t              adjustFirst = 0, adjustSecond = 0;
};

struct AwdTable {
    int32_t               levels = 0;
    std::vector<AwdClass> classes;
};

// The file's bytes: N, D, the first rows, the second rows, the adjustments.
std::vector<uint8_t> AwdWriteTable(const AwdTable& table);

struct AwdParseResult {
    bool        ok = false;
    AwdTable    table;
    std::string error;   // "line N: message"
};
AwdParseResult AwdParse(const std::string& text);
