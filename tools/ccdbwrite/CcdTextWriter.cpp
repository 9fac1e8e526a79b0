// ".ccd" text writer.
#include "CcdTextWriter.h"

#include <cstdio>

// Formats node names, shape names and collision entries as three braced text blocks, in that
// order. An entry is written with its node and shape names, so the numbers in its record do not
// reach the text. CcdSampleText builds small fixed sets of entries and passes them through the
// same writer.
std::string CcdWriteText(const std::vector<CcdSymbol>& nodes, const std::vector<CcdSymbol>& shapes,
                         const std::vector<CcdEntry>& entries)
{
    std::string out = "Character Collision Data 1.0\n\nNODE {\n";
    char line[1024];
    for (const CcdSymbol& s : nodes) {
        std::snprintf(line, sizeof line, "  NODE_NAME(%d %s)\n", s.id, s.name.c_str());
        out += line;
    }
    out += "}\n\nSHAPE {\n";
    for (const CcdSymbol& s : shapes) {
        std::snprintf(line, sizeof line, "  SHAPE_NAME(%d %s)\n", s.id, s.name.c_str());
        out += line;
    }
    out += "}\n\nDATA {\n";
    for (const CcdEntry& e : entries) {
        const CcdbRecord& r = e.record;
        // The fourth vector component is fixed at 1, as the record holds three. Each number gets
        // six decimals and a literal f after it: 0.25 becomes 0.250000f.
        std::snprintf(line, sizeof line,
                      "  COLLI_DEF(\n    %s\n    %s\n    PxVector(%ff %ff %ff %ff)\n    PxQuaternion(%ff %ff %ff %ff)\n"
                      "    %ff\n    %ff\n    %ff\n  )\n",
                      e.nodename.c_str(), e.shapename.c_str(), double(r.offset[0]), double(r.offset[1]),
                      double(r.offset[2]), 1.0, double(r.rotation[0]), double(r.rotation[1]), double(r.rotation[2]),
                      double(r.rotation[3]), double(r.length[0]), double(r.length[1]), double(r.length[2]));
        out += line;
    }
    out += "}\n";
    return out;
}

// Models add up: 0 has two entries, 1 adds a cylinder on the root, and 2 or more also adds a box.
std::string CcdSampleText(int model)
{
    const std::vector<CcdSymbol> nodes = {{0, "root"}, {1, "body"}, {2, "head"}};
    const std::vector<CcdSymbol> shapes = {
        {0, "sphere"}, {1, "capsule"}, {2, "cylinder"}, {3, "box"}, {4, "rectangle"}};
    // node and shape index the lists above, where each id equals its position, so names and record
    // numbers agree. Only the y offset is set; x, z and the rotation keep their defaults.
    auto entry = [&](int node, int shape, float a, float b, float c, float y) {
        CcdEntry e;
        e.nodename = nodes[size_t(node)].name;
        e.shapename = shapes[size_t(shape)].name;
        e.record.node = uint32_t(node);
        e.record.shape = uint32_t(shape);
        e.record.length[0] = a;
        e.record.length[1] = b;
        e.record.length[2] = c;
        e.record.offset[1] = y;
        return e;
    };
    std::vector<CcdEntry> entries = {entry(1, 1, 0.5f, 1.5f, 0.0f, 0.25f), entry(2, 0, 0.375f, 0.0f, 0.0f, 0.5f)};
    if (model >= 1) entries.push_back(entry(0, 2, 0.25f, 0.5f, 1.0f, 0.0f));
    if (model >= 2) entries.push_back(entry(0, 3, 0.25f, 0.25f, 0.75f, -0.125f));
    return CcdWriteText(nodes, shapes, entries);
}
