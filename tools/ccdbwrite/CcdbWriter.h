// Writer of character collision data ("CCDB" chunk payloads) for tests,
// benchmarks and the ccdbwrite tool: a 16-byte header (tag, record count,
// two reserved words) and one 64-byte record per primitive, field by field
// in little-endian order. The text form read by CcdbParseText, one record a
// line, '#' starting a comment:
//
//   SHAPE NODE L1 L2 L3 X Y Z [QX QY QZ QW]
//
// SHAPE is sphere, capsule, cylinder, box, rectangle or a number; NODE the
// mesh node that carries it; L1..L3 the lengths (radius, axis length or
// height, half-extents); X Y Z the centre in the node's frame; the rotation
// in the node's frame defaults to none (0 0 0 1).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct CcdbRecord {
    uint32_t shape = 0;   // 0 sphere, 1 capsule, 2 cylinder, 3 box, 4 rectangle
    uint32_t node = 0;
    float    length[3] = {0.0f, 0.0f, 0.0f};
    float    offset[3] = {0.0f, 0.0f, 0.0f};
    float    rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

constexpr uint32_t kCcdbRecordMax = 256;

// The payload; an empty string with *error set for more than 256 records.
// count overrides the header's record count when not negative (for tests of
// broken data).
std::string CcdbWrite(const std::vector<CcdbRecord>& records, std::string* error = nullptr, int64_t count = -1);

// The records of a text description; false with *error ("line N: ...").
bool CcdbParseText(const std::string& text, std::vector<CcdbRecord>* records, std::string* error);
