// CCDB payload writer and its text form.
#include "CcdbWriter.h"

#include <cstring>
#include <sstream>

namespace {

// Reads collision records from text and writes records as a binary payload. A caller runs
// CcdbParseText first and hands its records to CcdbWrite; both hold to the limit of
// kCcdbRecordMax. The payload takes 16 bytes plus 64 for each record, so even an empty list gives
// a payload that is not empty.
constexpr char kTag[4] = {'C', 'C', 'D', 'B'};   // in reading order, as chunk tags
// The position is the shape number stored in the payload, so the order must stay as it is.
constexpr char const* kShapeNames[] = {"sphere", "capsule", "cylinder", "box", "rectangle"};

void U32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}
// Writes the float's bits, low byte first: 1.0f becomes 00 00 80 3F.
void F32(std::string& out, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, sizeof v);
    U32(out, v);
}

}  // namespace

std::string CcdbWrite(const std::vector<CcdbRecord>& records, std::string* error, int64_t count)
{
    if (records.size() > kCcdbRecordMax) {
        if (error) *error = "more than 256 records";
        return std::string();
    }
    std::string out(kTag, 4);
    // The override, 0 included, changes this field only; the records written stay the same.
    U32(out, count >= 0 ? uint32_t(count) : uint32_t(records.size()));
    U32(out, 0);
    U32(out, 0);
    for (const CcdbRecord& r : records) {
        U32(out, r.node);
        U32(out, r.shape);
        for (float l : r.length) F32(out, l);
        // These words fill the lengths up to the offset at byte 32 of the record: 2 + 3 + 3 words
        // of 4 bytes.
        for (int i = 0; i < 3; ++i) U32(out, 0);
        for (float o : r.offset) F32(out, o);
        F32(out, 1.0f);
        for (float q : r.rotation) F32(out, q);
    }
    return out;
}

bool CcdbParseText(const std::string& text, std::vector<CcdbRecord>* records, std::string* error)
{
    std::istringstream in(text);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string shape;
        if (!(words >> shape)) continue;
        const auto fail = [&](const std::string& why) {
            if (error) *error = "line " + std::to_string(n) + ": " + why;
            return false;
        };
        CcdbRecord r;
        bool named = false;
        for (uint32_t s = 0; s < 5; ++s) {
            if (shape == kShapeNames[s]) {
                r.shape = s;
                named = true;
            }
        }
        if (!named) {
            // The number must use up the word: 7 passes, 3x leaves the x and is refused.
            std::istringstream number(shape);
            if (!(number >> r.shape) || !number.eof()) return fail("unknown shape \"" + shape + "\"");
        }
        if (!(words >> r.node >> r.length[0] >> r.length[1] >> r.length[2] >> r.offset[0] >> r.offset[1] >>
              r.offset[2]))
            return fail("expected SHAPE NODE L1 L2 L3 X Y Z [QX QY QZ QW]");
        float q[4];
        if (words >> q[0]) {
            if (!(words >> q[1] >> q[2] >> q[3])) return fail("a rotation takes four numbers");
            // Copied only once all four numbers are read; without a rotation the record keeps 0 0
            // 0 1.
            std::memcpy(r.rotation, q, sizeof q);
        }
        std::string extra;
        if (words >> extra) return fail("unexpected \"" + extra + "\"");
        if (records->size() == kCcdbRecordMax) return fail("more than 256 records");
        records->push_back(r);
    }
    return true;
}
