// Attack-wait table writer and its text form.
#include "AwdWriter.h"

#include <sstream>

namespace {

// Shifts the unsigned form, so negative values come out in two's complement, low byte first: -2
// becomes FE FF FF FF.
void PutS32(std::vector<uint8_t>& out, int32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

}  // namespace

// Values are grouped by kind, not by class. Two classes with three levels take 72 bytes: 8 for the
// counts, 24 for the first rows, 24 for the second rows and 8 for each group of adjustments.
std::vector<uint8_t> AwdWriteTable(const AwdTable& table)
{
    std::vector<uint8_t> out;
    PutS32(out, int32_t(table.classes.size()));
    PutS32(out, table.levels);
    for (const AwdClass& c : table.classes) {
        // Rows carry no length of their own, so each must hold exactly "levels" values or
        // everything after it shifts. AwdParse ensures this; a table built by hand must do so
        // itself.
        for (int32_t v : c.first) PutS32(out, v);
    }
    for (const AwdClass& c : table.classes) {
        for (int32_t v : c.second) PutS32(out, v);
    }
    for (const AwdClass& c : table.classes) PutS32(out, c.adjustFirst);
    for (const AwdClass& c : table.classes) PutS32(out, c.adjustSecond);
    return out;
}

namespace {

bool Fail(AwdParseResult& res, int line, const std::string& msg)
{
    res.ok = false;
    res.error = "line " + std::to_string(line) + ": " + msg;
    return false;
}

bool ReadRow(std::istringstream& in, int32_t count, std::vector<int32_t>* row)
{
    row->clear();
    int64_t v;
    while (in >> v) {
        // Read as 64-bit so that values outside the 32-bit range are refused rather than narrowed.
        if (v < INT32_MIN || v > INT32_MAX) return false;
        row->push_back(int32_t(v));
    }
    // The loop also ends at a word that is not a number. In "10 20 x" the stream stops at x before
    // its end, so the row is refused even when two values were wanted.
    return in.eof() && int32_t(row->size()) == count;
}

// Having no class counts as complete, which lets the first class follow the levels line. Since
// levels is at least 1, a row not yet read is never taken for a full one.
bool ClassComplete(const AwdParseResult& res)
{
    return res.table.classes.empty() ||
           (int32_t(res.table.classes.back().first.size()) == res.table.levels &&
            int32_t(res.table.classes.back().second.size()) == res.table.levels);
}

}  // namespace

// The levels line must come first because each row is measured against it. Within a class, the
// first and second rows may come in either order.
AwdParseResult AwdParse(const std::string& text)
{
    AwdParseResult res;
    res.ok = true;
    std::istringstream lines(text);
    std::string raw;
    int line = 0;
    bool haveLevels = false;
    while (std::getline(lines, raw)) {
        ++line;
        const size_t hash = raw.find('#');
        if (hash != std::string::npos) raw.erase(hash);
        std::istringstream in(raw);
        std::string word;
        if (!(in >> word)) continue;
        if (word == "levels") {
            int64_t d = 0;
            std::string rest;
            if (haveLevels || !(in >> d) || d < 1 || d > 1000 || (in >> rest)) {
                Fail(res, line, "expected once, first: levels D (1..1000)");
                return res;
            }
            res.table.levels = int32_t(d);
            haveLevels = true;
        } else if (word == "class") {
            int64_t a1 = 0, a2 = 0;
            std::string rest;
            // A new class is refused until the previous one has both rows, so only the last class
            // is left to check after the loop.
            if (!haveLevels || !ClassComplete(res) || !(in >> a1 >> a2) || (in >> rest) || a1 < INT32_MIN ||
                a1 > INT32_MAX || a2 < INT32_MIN || a2 > INT32_MAX) {
                Fail(res, line, "expected after levels and a complete class: class ADJ1 ADJ2");
                return res;
            }
            AwdClass c;
            c.adjustFirst = int32_t(a1);
            c.adjustSecond = int32_t(a2);
            res.table.classes.push_back(c);
        } else if (word == "first" || word == "second") {
            if (res.table.classes.empty()) {
                Fail(res, line, word + " belongs to a class");
                return res;
            }
            AwdClass& c = res.table.classes.back();
            std::vector<int32_t>* row = word == "first" ? &c.first : &c.second;
            // An empty row means not yet given, so a repeated "first" or "second" fails here
            // instead of replacing the earlier values.
            if (!row->empty() || !ReadRow(in, res.table.levels, row)) {
                Fail(res, line, "expected once per class: " + word + " and one wait per level (" +
                                    std::to_string(res.table.levels) + ")");
                return res;
            }
        } else {
            Fail(res, line, "unknown item " + word);
            return res;
        }
    }
    // Checks what only the end of the text can show. A levels line without classes passes and
    // gives a table of zero classes.
    if (!haveLevels) {
        Fail(res, line, "no levels line");
    } else if (!ClassComplete(res)) {
        Fail(res, line, "the last class lacks its first or second waits");
    }
    return res;
}
