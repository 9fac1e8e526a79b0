// Writer of polygon collision models ("MCDB" images) for tests, benchmarks
// and the mcdbwrite tool. It derives what the image precomputes (unit face
// normals, plane distances, edge vectors, culling spheres) and lays out the
// header, mesh records, arrays and relocation list, field by field in
// little-endian order. The text form read by McdbParseText, one item a line,
// '#' starting a comment:
//
//   mesh [two-sided]          starts a mesh
//   v X Y Z                   a vertex of the last mesh
//   f A B C [MATERIAL]        a triangle of the last mesh: vertex indices from
//                             0, corners counter-clockwise seen from the front
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct McdbTriangle {
    uint32_t v[3];
    uint32_t material;
};

struct McdbMesh {
    bool                  twoSided = false;
    std::vector<float>    xyz;        // three floats a vertex
    std::vector<McdbTriangle> triangles;
};

struct McdbOptions {
    bool padTable = true;   // the mesh table reserves all 256 entries
};

// The image; an empty string with *error set when a triangle names a vertex
// that is not there or there are more than 256 meshes.
std::string McdbWrite(const std::vector<McdbMesh>& meshes, const McdbOptions& options, std::string* error);
inline std::string McdbWrite(const std::vector<McdbMesh>& meshes, std::string* error = nullptr)
{
    return McdbWrite(meshes, McdbOptions{}, error);
}

// The meshes of a text description; false with *error ("line N: ...").
bool McdbParseText(const std::string& text, std::vector<McdbMesh>* meshes, std::string* error);
