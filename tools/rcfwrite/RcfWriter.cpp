// Floor collision writer and its text form.
#include "RcfWriter.h"

#include <cstring>
#include <sstream>

namespace {

// Shifting the value out low byte first fixes the file's byte order whatever the host's:
// 0x01020304 is appended as 04 03 02 01.
void U32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

void F32(std::vector<uint8_t>& b, float f)
{
    uint32_t bits;
    // Copies the bit pattern, where a cast would convert the value: 1.0f becomes 0x3F800000,
    // written 00 00 80 3F.
    memcpy(&bits, &f, 4);
    U32(b, bits);
}

// Height callback for the text form's grid: ctx points at a single float, returned for every
// vertex.
float FlatHeight(float, float, void* ctx) { return *static_cast<float*>(ctx); }

}  // namespace

void RcfAddGrid(RcfFloor* floor, int nx, int nz, float cell, float x0, float z0, int32_t attr,
                float (*height)(float x, float z, void* ctx), void* ctx)
{
    for (int i = 0; i < nx; ++i) {
        for (int k = 0; k < nz; ++k) {
            const float xa = x0 + cell * float(i), xb = xa + cell;
            const float za = z0 + cell * float(k), zb = za + cell;
            const float ya = height(xa, za, ctx), yb = height(xb, za, ctx);
            const float yc = height(xa, zb, ctx), yd = height(xb, zb, ctx);
            // Both triangles share the edge from (xb, za) to (xa, zb) and are wound so that (B -
            // A) x (C - A) points to +Y when cell is nonzero and the grid is flat; keep the vertex
            // order when editing.
            floor->tris.push_back(RcfTriangle{{xa, ya, za, xa, yc, zb, xb, yb, za}, attr});
            floor->tris.push_back(RcfTriangle{{xb, yb, za, xa, yc, zb, xb, yd, zb}, attr});
        }
    }
}

// Triangle vertices come before all attributes, and wall end points before all normals, so each
// array needs its own loop. One triangle and one wall take 4 + 36 + 4 + 4 + 24 + 12 = 84 bytes; an
// empty floor is two zero counts.
std::vector<uint8_t> RcfWriteFloor(const RcfFloor& floor)
{
    std::vector<uint8_t> b;
    U32(b, uint32_t(floor.tris.size()));
    for (const RcfTriangle& t : floor.tris)
        for (float f : t.v) F32(b, f);
    for (const RcfTriangle& t : floor.tris) U32(b, uint32_t(t.attr));
    U32(b, uint32_t(floor.walls.size()));
    for (const RcfWall& w : floor.walls) {
        for (float f : w.s) F32(b, f);
        for (float f : w.e) F32(b, f);
    }
    for (const RcfWall& w : floor.walls)
        for (float f : w.n) F32(b, f);
    return b;
}

RcfParseResult RcfParse(const std::string& text)
{
    RcfParseResult res;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream ls(line);
        std::string word, rest;
        // Blank and comment-only lines are skipped but still counted, so error messages give the
        // source's line number.
        if (!(ls >> word)) continue;
        bool ok = true;
        if (word == "tri") {
            RcfTriangle t;
            // After the first failed read the rest are skipped, and the partly filled triangle is
            // never stored.
            for (float& f : t.v) ok = ok && bool(ls >> f);
            ok = ok && bool(ls >> t.attr);
            if (ok) res.floor.tris.push_back(t);
        } else if (word == "wall") {
            RcfWall w;
            for (float& f : w.s) ok = ok && bool(ls >> f);
            for (float& f : w.e) ok = ok && bool(ls >> f);
            for (float& f : w.n) ok = ok && bool(ls >> f);
            if (ok) res.floor.walls.push_back(w);
        } else if (word == "grid") {
            int nx, nz;
            float cell, x0, z0, y;
            int32_t attr;
            // The bounds cap one grid line at 1024 x 1024 x 2 = 2097152 triangles.
            ok = bool(ls >> nx >> nz >> cell >> x0 >> z0 >> y >> attr) && nx > 0 && nz > 0 && nx <= 1024 && nz <= 1024;
            if (ok) RcfAddGrid(&res.floor, nx, nz, cell, x0, z0, attr, FlatHeight, &y);
        } else {
            res.error = "line " + std::to_string(lineNo) + ": unknown word '" + word + "'";
            return res;
        }
        // Leftover words also reject the line. On error, ok stays false while floor keeps the
        // items already read.
        if (!ok || (ls >> rest)) {
            res.error = "line " + std::to_string(lineNo) + ": bad " + word + " line";
            return res;
        }
    }
    res.ok = true;
    return res;
}
