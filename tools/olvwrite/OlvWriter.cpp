// Stage-file and script-list writer and the text format's parser.
#include "OlvWriter.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Growing byte buffer that both file formats are built in. Multi-byte values all end up in U32, so
// the output does not depend on the byte order of the host.
struct Out {
    std::vector<uint8_t> bytes;
    void U32(uint32_t v)
    {
        // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
    }
    void S32(int32_t v) { U32(uint32_t(v)); }
    void F32(float f)
    {
        uint32_t bits;
        // Copies the bit pattern instead of converting the value: 1.0f becomes 0x3F800000, stored
        // as 00 00 80 3F.
        memcpy(&bits, &f, 4);
        U32(bits);
    }
    // A count, then 48 bytes per curve. An empty list still writes its four-byte zero count, which
    // keeps the fields after it in place.
    void Curves(const std::vector<OlvCurve>& curves)
    {
        S32(int32_t(curves.size()));
        for (const OlvCurve& c : curves)
            for (float f : c.p) F32(f);
    }
    void TimeScripts(const std::vector<OlvTimeScript>& scripts)
    {
        S32(int32_t(scripts.size()));
        for (const OlvTimeScript& s : scripts) {
            S32(s.script);
            U32(s.frame);
            U32(s.id);
        }
    }
};

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes what is still buffered, so a late failure such as a full disk shows up in
    // the test below. A failed open also leaves the stream in its error state and is caught there.
    out.close();
    if (!out) {
        fprintf(stderr, "olvwrite: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

OlvCurve OlvStraightCurve(float x0, float y0, float z0, float x1, float y1, float z1)
{
    OlvCurve c;
    // k / 3 gives t = 0, 1/3, 2/3, 1; from x0 = 0 to x1 = 3 the four x values are about 0, 1, 2
    // and 3.
    for (int k = 0; k < 4; ++k) {
        const float t = float(k) / 3.0f;
        c.p[3 * k + 0] = x0 + (x1 - x0) * t;
        c.p[3 * k + 1] = y0 + (y1 - y0) * t;
        c.p[3 * k + 2] = z0 + (z1 - z0) * t;
    }
    return c;
}

OlvKey OlvLensKey(float fovy, float aspect, float nearClip, float farClip)
{
    // The braces zero every field, which supplies the frame, distance, position, biases and
    // look-at flag that are not set below.
    OlvKey k{};
    k.fovy = fovy;
    k.aspect = aspect;
    k.nearClip = nearClip;
    k.farClip = farClip;
    // With x, y and z at zero, w = 1 makes the identity quaternion; all four at zero would be no
    // rotation at all.
    k.q[3] = 1;
    return k;
}

OlvRoute OlvOneCurveRoute(const OlvCurve& curve, float length, uint32_t frames, const OlvKey& lens)
{
    OlvRoute route;
    route.curves.push_back(curve);
    // Only frame, distance and position differ from the first key, so lens and rotation stay
    // constant along the route. The length is not measured from the curve; the caller must pass
    // one that matches it.
    OlvKey end = lens;
    end.frame = frames;
    end.dist = length;
    end.pos = 1;
    route.keys = {lens, end};
    return route;
}

// Serialises blocks, objects and routes in that fixed order, each list preceded by its count. The
// script names are not part of these bytes: they go through OlvWriteScriptNames, and the stage
// holds only indices to them.
std::vector<uint8_t> OlvWriteStage(const OlvStage& stage)
{
    Out o;
    o.bytes.push_back(0);
    // Exactly four bytes whatever the string's length: longer ones are cut, shorter ones padded
    // with zeros. With the leading zero byte this puts the block count at offset 5, so later
    // fields are not four-byte aligned.
    for (size_t i = 0; i < 4; ++i) o.bytes.push_back(i < stage.version.size() ? uint8_t(stage.version[i]) : 0);
    o.S32(int32_t(stage.blocks.size()));
    for (const OlvBlock& b : stage.blocks) {
        for (float f : b.pos) o.F32(f);
        for (float f : b.rot) o.F32(f);
        o.S32(b.model);
    }
    o.S32(int32_t(stage.objects.size()));
    for (const OlvObject& obj : stage.objects) {
        o.S32(obj.id);
        o.S32(obj.type);
        o.S32(int32_t(obj.paths.size()));
        for (const OlvPath& p : obj.paths) {
            o.Curves(p.curves);
            o.S32(int32_t(p.labels.size()));
            for (const OlvLabel& l : p.labels) {
                o.F32(l.dist);
                o.F32(l.pos);
            }
            o.S32(int32_t(p.posScripts.size()));
            for (const OlvPosScript& s : p.posScripts) {
                o.F32(s.dist);
                o.F32(s.pos);
                o.S32(s.script);
                o.U32(s.id);
            }
            o.TimeScripts(p.timeScripts);
        }
    }
    o.S32(int32_t(stage.routes.size()));
    for (const OlvRoute& r : stage.routes) {
        o.Curves(r.curves);
        o.S32(int32_t(r.keys.size()));
        // The file order differs from both the struct and the text format, so a key cannot be
        // copied as one block. Each takes 16 values, 64 bytes.
        for (const OlvKey& k : r.keys) {
            o.F32(k.aspect);
            o.F32(k.dist);
            o.F32(k.pos);
            o.F32(k.dirBias1);
            o.F32(k.dirBias2);
            for (float f : k.q) o.F32(f);
            o.F32(k.farClip);
            o.F32(k.fovy);
            o.S32(k.lookAtTangent);
            o.F32(k.nearClip);
            o.F32(k.posBias1);
            o.F32(k.posBias2);
            o.U32(k.frame);
        }
        o.TimeScripts(r.timeScripts);
    }
    return o.bytes;
}

// Each name is a length byte followed by its characters without a terminator: "ab" becomes 02 61
// 62. On failure *out is left untouched, because it is assigned only after the last name.
bool OlvWriteScriptNames(const std::vector<std::string>& names, std::vector<uint8_t>* out)
{
    Out o;
    o.S32(int32_t(names.size()));
    for (const std::string& n : names) {
        if (n.size() > 127) return false;
        o.bytes.push_back(uint8_t(n.size()));
        o.bytes.insert(o.bytes.end(), n.begin(), n.end());
    }
    *out = std::move(o.bytes);
    return true;
}

// Reads one statement per line and stops at the first error, when the stage still holds whatever
// was read before it. Empty text is accepted and gives a stage with the default version and no
// content.
OlvParseResult OlvParse(const std::string& text)
{
    OlvParseResult res;
    OlvStage& st = res.stage;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    // Where curve and time-script lines go: the last path or the last route.
    enum { NONE, PATH, ROUTE } target = NONE;
    const auto fail = [&](const std::string& what) {
        res.ok = false;
        res.error = "line " + std::to_string(lineNo) + ": " + what;
        return res;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        const size_t hash = line.find('#');
        // The cut applies anywhere in the line, even inside a word: "script a#b" adds the name
        // "a".
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream ls(line);
        std::string word;
        if (!(ls >> word)) continue;
        const auto floats = [&](float* dst, int n) {
            for (int i = 0; i < n; ++i)
                if (!(ls >> dst[i])) return false;
            return true;
        };
        std::string rest;
        if (word == "version") {
            if (!(ls >> st.version) || st.version.size() != 4) return fail("version needs 4 characters");
        } else if (word == "script") {
            std::string name;
            if (!(ls >> name)) return fail("script needs a name");
            if (name.size() > 127) return fail("script names have at most 127 bytes");
            st.scripts.push_back(name);
        } else if (word == "block") {
            OlvBlock b;
            if (!floats(b.pos, 3) || !floats(b.rot, 4) || !(ls >> b.model)) return fail("block X Y Z QX QY QZ QW MODEL");
            st.blocks.push_back(b);
        } else if (word == "object") {
            OlvObject obj;
            if (!(ls >> obj.id >> obj.type)) return fail("object ID TYPE");
            st.objects.push_back(obj);
            // Forces a new path line before any curve or label. Otherwise the target could still
            // be PATH while the new object has no paths, and back() below would be called on an
            // empty vector.
            target = NONE;
        } else if (word == "path") {
            if (st.objects.empty()) return fail("path before any object");
            st.objects.back().paths.emplace_back();
            target = PATH;
        } else if (word == "route") {
            st.routes.emplace_back();
            target = ROUTE;
        } else if (word == "curve") {
            OlvCurve c;
            if (!floats(c.p, 12)) return fail("curve needs 12 numbers");
            // PATH is set only after a path was added to the last object, and ROUTE only after a
            // route was added, so the back() calls have an element to return.
            if (target == PATH) {
                st.objects.back().paths.back().curves.push_back(c);
            } else if (target == ROUTE) {
                st.routes.back().curves.push_back(c);
            } else {
                return fail("curve outside a path or route");
            }
        } else if (word == "label") {
            OlvLabel l;
            if (target != PATH) return fail("label outside a path");
            if (!(ls >> l.dist >> l.pos)) return fail("label DIST POS");
            st.objects.back().paths.back().labels.push_back(l);
        } else if (word == "posscript") {
            OlvPosScript s;
            if (target != PATH) return fail("posscript outside a path");
            if (!(ls >> s.dist >> s.pos >> s.script >> s.id)) return fail("posscript DIST POS SCRIPT ID");
            st.objects.back().paths.back().posScripts.push_back(s);
        } else if (word == "timescript") {
            OlvTimeScript s;
            if (!(ls >> s.script >> s.frame >> s.id)) return fail("timescript SCRIPT FRAME ID");
            if (target == PATH) {
                st.objects.back().paths.back().timeScripts.push_back(s);
            } else if (target == ROUTE) {
                st.routes.back().timeScripts.push_back(s);
            } else {
                return fail("timescript outside a path or route");
            }
        } else if (word == "key") {
            OlvKey k;
            if (target != ROUTE) return fail("key outside a route");
            // The rotation sits in the middle of the line, so the order of these conditions is the
            // reading order. Short-circuiting stops at the first bad value.
            if (!(ls >> k.frame >> k.dist >> k.pos >> k.fovy >> k.aspect >> k.nearClip >> k.farClip) || !floats(k.q, 4) ||
                !(ls >> k.posBias1 >> k.posBias2 >> k.dirBias1 >> k.dirBias2 >> k.lookAtTangent)) {
                return fail("key FRAME DIST POS FOVY ASPECT NEAR FAR QX QY QZ QW PB1 PB2 DB1 DB2 LOOKAT");
            }
            st.routes.back().keys.push_back(k);
        } else {
            return fail("unknown word '" + word + "'");
        }
        // Catches surplus words and also half-read numbers: a block model of "3.5" is read as 3,
        // and ".5" is reported here.
        if (ls >> rest) return fail("unexpected '" + rest + "'");
    }
    res.ok = true;
    return res;
}

bool OlvWriteFiles(const OlvStage& stage, const std::string& stagePath)
{
    std::vector<uint8_t> names;
    // Names are encoded before either file is opened, so a name that is too long leaves existing
    // output files as they were.
    if (!OlvWriteScriptNames(stage.scripts, &names)) {
        fprintf(stderr, "olvwrite: a script name is longer than 127 bytes\n");
        return false;
    }
    // "a.olvbin" loses "bin" and becomes "a.olvbri". A path under three characters is dropped
    // whole, giving just "bri".
    const std::string listPath = stagePath.substr(0, stagePath.size() >= 3 ? stagePath.size() - 3 : 0) + "bri";
    // The list is written only once the stage file has succeeded; if the list then fails, the new
    // stage file stays on disk.
    return WriteBytes(stagePath, OlvWriteStage(stage)) && WriteBytes(listPath, names);
}
