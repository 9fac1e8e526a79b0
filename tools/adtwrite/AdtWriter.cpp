// Action-table writer and its text form.
#include "AdtWriter.h"

#include <sstream>

namespace {

// Least significant byte first, whatever the host's byte order: 1000 (0x3E8) becomes E8 03 00 00.
void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// The name has no terminator; a reader depends on the length byte. The limit of 127 is checked in
// ReadName while parsing, not here.
void PutName(std::vector<uint8_t>& out, const std::string& name)
{
    out.push_back(uint8_t(name.size()));
    out.insert(out.end(), name.begin(), name.end());
}

constexpr size_t kMaxName = 127;
constexpr size_t kGroundAttrNum = 8;

}  // namespace

// Each list is preceded by its count, with no padding or offsets, so the bytes can only be read
// front to back. A table with one action "run" and one empty set takes 25 bytes: 4 for the action
// count, 4 for the name, 4 for the motion, 1 for the loop, 4 for the set count and 4 each for the
// effect and sound counts. The number of sets and the trigger order are written as given; AdtParse
// is what checks them.
std::vector<uint8_t> AdtWriteTable(const AdtTable& table)
{
    std::vector<uint8_t> out;
    PutU32(out, uint32_t(table.actions.size()));
    for (const AdtAction& a : table.actions) {
        PutName(out, a.name);
        PutU32(out, uint32_t(a.motion));
        out.push_back(a.loop ? 1 : 0);
        PutU32(out, uint32_t(a.sets.size()));
        for (const AdtSet& s : a.sets) {
            PutU32(out, uint32_t(s.effects.size()));
            for (const AdtEffect& e : s.effects) {
                // The name comes first in the file, although the text form puts it last.
                PutName(out, e.name);
                PutU32(out, e.frame);
                PutU32(out, e.life);
                PutU32(out, e.bone);
            }
            PutU32(out, uint32_t(s.sounds.size()));
            for (const AdtSound& snd : s.sounds) {
                PutName(out, snd.name);
                PutU32(out, snd.frame);
            }
        }
    }
    return out;
}

namespace {

// Keeps what was read so far in the table, so callers must look at ok before using it. The false
// result lets a check fail and return in one statement.
bool Fail(AdtParseResult& res, int line, const std::string& msg)
{
    res.ok = false;
    res.error = "line " + std::to_string(line) + ": " + msg;
    return false;
}

// Checks an action once its last line is read.
bool CloseAction(AdtParseResult& res, int line)
{
    // The first action line has no predecessor to check. An empty source passes here too and gives
    // an empty table.
    if (res.table.actions.empty()) return true;
    const AdtAction& a = res.table.actions.back();
    if (a.sets.size() != 1 && a.sets.size() != kGroundAttrNum) {
        return Fail(res, line, "action " + a.name + " has " + std::to_string(a.sets.size()) +
                                   " sets; give one, or eight (ground attributes 0..7)");
    }
    return true;
}

bool ReadName(std::istringstream& in, std::string* name)
{
    // Reads the whole word before measuring it, so a long name is refused and not cut.
    if (!(in >> *name)) return false;
    return name->size() <= kMaxName;
}

// Extraction skips white space, so blanks left before a removed comment do not count as extra
// input.
bool AtEnd(std::istringstream& in)
{
    std::string rest;
    return !(in >> rest);
}

}  // namespace

// Goes line by line and stops at the first error. The only context is the table itself: a set
// joins the last action, and a trigger joins the last set of that action.
AdtParseResult AdtParse(const std::string& text)
{
    AdtParseResult res;
    res.ok = true;
    std::istringstream lines(text);
    std::string raw;
    int line = 0;
    while (std::getline(lines, raw)) {
        // Blank and comment lines count too, so the number in a message matches the source.
        ++line;
        const size_t hash = raw.find('#');
        // A '#' cuts the line even inside a word: "a#b" reads as "a".
        if (hash != std::string::npos) raw.erase(hash);
        std::istringstream in(raw);
        std::string word;
        if (!(in >> word)) continue;
        if (word == "action") {
            if (!CloseAction(res, line - 1)) return res;
            AdtAction a;
            int loop = -1;
            if (!ReadName(in, &a.name) || !(in >> a.motion >> loop) || (loop != 0 && loop != 1) || !AtEnd(in)) {
                Fail(res, line, "expected: action NAME MOTION LOOP (name up to 127 bytes, LOOP 0 or 1)");
                return res;
            }
            a.loop = loop == 1;
            res.table.actions.push_back(a);
        } else if (word == "set") {
            if (res.table.actions.empty() || !AtEnd(in)) {
                Fail(res, line, "a set belongs to an action");
                return res;
            }
            res.table.actions.back().sets.emplace_back();
        } else if (word == "effect" || word == "sound") {
            if (res.table.actions.empty() || res.table.actions.back().sets.empty()) {
                Fail(res, line, word + " belongs to a set");
                return res;
            }
            // Valid for this line only: a later set or action may grow its vector and move the
            // elements.
            AdtSet& set = res.table.actions.back().sets.back();
            // Read as 64-bit so that -1 or 4294967296 reaches the range check instead of wrapping
            // into a valid 32-bit value. A sound leaves life and bone at 0, which passes.
            int64_t frame = -1, life = 0, bone = 0;
            std::string name;
            bool ok = bool(in >> frame);
            if (word == "effect") ok = ok && bool(in >> life >> bone);
            ok = ok && frame >= 0 && frame <= 0xFFFFFFFFll && life >= 0 && life <= 0xFFFFFFFFll && bone >= 0 &&
                 bone <= 0xFFFFFFFFll && ReadName(in, &name) && AtEnd(in);
            if (!ok) {
                Fail(res, line, word == "effect" ? "expected: effect FRAME LIFE BONE NAME" : "expected: sound FRAME NAME");
                return res;
            }
            // Playback stops at the first trigger not yet due.
            const uint32_t last = word == "effect" ? (set.effects.empty() ? 0 : set.effects.back().frame)
                                                   : (set.sounds.empty() ? 0 : set.sounds.back().frame);
            // Equal frames are allowed, and effects and sounds are ordered separately: after an
            // effect at 30, a sound at 10 passes but an effect at 20 is refused.
            if (uint32_t(frame) < last) {
                Fail(res, line, "triggers of a set go in ascending frame order");
                return res;
            }
            if (word == "effect") {
                set.effects.push_back(AdtEffect{uint32_t(frame), uint32_t(life), uint32_t(bone), name});
            } else {
                set.sounds.push_back(AdtSound{uint32_t(frame), name});
            }
        } else {
            Fail(res, line, "unknown item " + word);
            return res;
        }
    }
    // No action line follows the last action, so it is checked here; a failure reaches the caller
    // through res.
    CloseAction(res, line);
    return res;
}
