// MCDB image writer and its text form.
#include "McdbWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

namespace {

// Turns triangle meshes into one binary image, and reads such meshes from text. McdbWrite first
// checks the meshes, then plans the offset of each record and array, and only then writes bytes,
// so the header and records can name arrays that follow them. The writing pass pads up to each
// planned offset, so the sizes in the plan and the order of the writes have to change together.
// McdbParseText builds the mesh list that McdbWrite takes and checks indices as it reads;
// McdbWrite checks them again, since its meshes may come from elsewhere.
constexpr char kTag[4] = {'M', 'C', 'D', 'B'};   // in reading order, as chunk tags
constexpr uint16_t kVersion = 1;
constexpr uint32_t kMeshMax = 256;
constexpr uint32_t kHeaderSize = 32;
constexpr uint32_t kMeshRecordSize = 64;

struct Vec3 {
    float x, y, z;
};

Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec3 Vertex(const McdbMesh& m, uint32_t i) { return {m.xyz[3 * i], m.xyz[3 * i + 1], m.xyz[3 * i + 2]}; }

struct Sphere {
    Vec3  center{0.0f, 0.0f, 0.0f};
    float radius = 0.0f;
};

// The box's centre and the farthest vertex from it, widened a little so
// that every vertex lies inside after rounding.
Sphere Bound(const std::vector<const McdbMesh*>& meshes)
{
    bool any = false;
    Vec3 lo{}, hi{};
    for (const McdbMesh* m : meshes) {
        for (size_t i = 0; i + 2 < m->xyz.size(); i += 3) {
            const Vec3 v{m->xyz[i], m->xyz[i + 1], m->xyz[i + 2]};
            if (!any) lo = hi = v;
            lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
            hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
            any = true;
        }
    }
    Sphere s;
    if (!any) return s;
    s.center = {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f};
    double far = 0.0;
    for (const McdbMesh* m : meshes) {
        for (size_t i = 0; i + 2 < m->xyz.size(); i += 3) {
            const double dx = m->xyz[i] - s.center.x, dy = m->xyz[i + 1] - s.center.y, dz = m->xyz[i + 2] - s.center.z;
            far = std::max(far, std::sqrt(dx * dx + dy * dy + dz * dz));
        }
    }
    s.radius = float(far) * 1.0001f + 0.0001f;
    return s;
}

class Bytes {
public:
    // Shifting out the low byte first makes the order independent of the host: 0x01020304 becomes
    // 04 03 02 01.
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i) m_out.push_back(char((v >> (8 * i)) & 0xFF));
    }
    void U8(uint8_t v) { m_out.push_back(char(v)); }
    void U16(uint16_t v)
    {
        m_out.push_back(char(v & 0xFF));
        m_out.push_back(char(v >> 8));
    }
    void F32(float f)
    {
        uint32_t u;
        // Copies the float's bits unchanged, so U32 can put them in the same byte order as the
        // integers.
        std::memcpy(&u, &f, 4);
        U32(u);
    }
    void Vec(const Vec3& v, float w)
    {
        F32(v.x);
        F32(v.y);
        F32(v.z);
        F32(w);
    }
    // Fills with zeros up to an absolute offset. A smaller offset would cut off bytes already
    // written, so callers must pass offsets in rising order.
    void PadTo(size_t at) { m_out.resize(at, '\0'); }
    size_t Size() const { return m_out.size(); }
    // Moves the buffer out, so this has to be the last call on the object.
    std::string Take() { return std::move(m_out); }

private:
    std::string m_out;
};

// Rounds up to a multiple of 16 and leaves multiples alone: 36 becomes 48, 48 stays 48.
uint32_t Align16(uint64_t v) { return uint32_t((v + 15) & ~uint64_t(15)); }

struct MeshLayout {
    uint32_t record, vertex, color, polygon, normal, edge, distance, end;
};

}  // namespace

std::string McdbWrite(const std::vector<McdbMesh>& meshes, const McdbOptions& options, std::string* error)
{
    auto fail = [&](const std::string& what) {
        if (error) *error = what;
        return std::string();
    };
    if (meshes.size() > kMeshMax) return fail("more than 256 meshes");
    for (size_t j = 0; j < meshes.size(); ++j) {
        const McdbMesh& m = meshes[j];
        // These checks come before any vertex is read, because Vertex indexes the coordinates
        // without a bounds check.
        if (m.xyz.size() % 3) return fail("mesh " + std::to_string(j) + ": vertex coordinates not in threes");
        const uint32_t count = uint32_t(m.xyz.size() / 3);
        for (const McdbTriangle& t : m.triangles) {
            if (t.v[0] >= count || t.v[1] >= count || t.v[2] >= count)
                return fail("mesh " + std::to_string(j) + ": triangle names a missing vertex");
        }
    }

    const uint32_t meshCount = uint32_t(meshes.size());
    const uint32_t tableEntries = options.padTable ? kMeshMax : meshCount;
    uint64_t at = Align16(kHeaderSize + 4ull * tableEntries);
    std::vector<MeshLayout> layout(meshCount);
    // The records stand side by side before the first array. With the padded table they start at
    // 32 + 4 * 256 = 1056, the second one at 1120.
    for (auto& l : layout) {
        l.record = uint32_t(at);
        at += kMeshRecordSize;
    }
    for (uint32_t j = 0; j < meshCount; ++j) {
        const uint64_t vc = meshes[j].xyz.size() / 3, pc = meshes[j].triangles.size();
        MeshLayout& l = layout[j];
        // Sizes per element: 16 bytes a vertex, 4 a colour, 16 a polygon, 16 a normal, 48 for
        // three edges, 4 a distance. One mesh with 3 vertices and 1 triangle, without table
        // padding, has its record at 48 and its arrays at 112, 160, 176, 192, 208 and 256, and
        // ends at 272.
        l.vertex = Align16(at);
        l.color = Align16(l.vertex + 16 * vc);
        l.polygon = Align16(l.color + 4 * vc);
        l.normal = Align16(l.polygon + 16 * pc);
        l.edge = Align16(l.normal + 16 * pc);
        l.distance = Align16(l.edge + 48 * pc);
        at = l.end = Align16(l.distance + 4 * pc);
    }
    const uint32_t relocations = uint32_t(at);
    if (at + 4 + 28ull * meshCount > 0xFFFFFFFFull) return fail("image larger than 4 GiB");

    std::vector<const McdbMesh*> all;
    for (const McdbMesh& m : meshes) all.push_back(&m);
    const Sphere model = Bound(all);

    Bytes out;
    for (char c : kTag) out.U8(uint8_t(c));
    out.U16(kVersion);
    out.U16(uint16_t(meshCount));
    out.U32(relocations);
    out.F32(model.radius);
    out.Vec(model.center, 1.0f);
    // Unused entries of a padded table hold 0, and the relocation list leaves them out.
    for (uint32_t j = 0; j < tableEntries; ++j) out.U32(j < meshCount ? layout[j].record : 0);
    // Without meshes there is no record to pad to, so the padding runs to the relocation list, and
    // the image is still not empty.
    out.PadTo(layout.empty() ? relocations : layout[0].record);
    for (uint32_t j = 0; j < meshCount; ++j) {
        const McdbMesh& m = meshes[j];
        const MeshLayout& l = layout[j];
        const Sphere s = Bound({&m});
        // The order of these writes fixes the field offsets inside the 64-byte record: the array
        // offsets fall at 8, 12, 20, 24, 28 and 32, which the relocation loop below repeats as
        // numbers. The two zero words bring the radius to 44 and the centre to 48.
        out.U32(m.twoSided ? 2 : 0);
        out.U32(uint32_t(m.xyz.size() / 3));
        out.U32(l.vertex);
        out.U32(l.color);
        out.U32(uint32_t(m.triangles.size()));
        out.U32(l.polygon);
        out.U32(l.normal);
        out.U32(l.edge);
        out.U32(l.distance);
        out.U32(0);
        out.U32(0);
        out.F32(s.radius);
        out.Vec(s.center, 1.0f);
    }
    for (uint32_t j = 0; j < meshCount; ++j) {
        const McdbMesh& m = meshes[j];
        const MeshLayout& l = layout[j];
        const uint32_t vc = uint32_t(m.xyz.size() / 3);
        out.PadTo(l.vertex);
        for (uint32_t i = 0; i < vc; ++i) out.Vec(Vertex(m, i), 1.0f);
        out.PadTo(l.color);
        // McdbMesh carries no colours, so each vertex gets the same value with all bits set.
        for (uint32_t i = 0; i < vc; ++i) out.U32(0xFFFFFFFFu);
        out.PadTo(l.polygon);
        for (const McdbTriangle& t : m.triangles) {
            out.U32(t.v[0]);
            out.U32(t.v[1]);
            out.U32(t.v[2]);
            out.U32(t.material);
        }
        std::vector<Vec3> normals;
        for (const McdbTriangle& t : m.triangles) {
            const Vec3 a = Vertex(m, t.v[0]), b = Vertex(m, t.v[1]), c = Vertex(m, t.v[2]);
            // The corner order decides the side the normal points to: (0,0,5), (1,0,5), (0,1,5)
            // give (0,0,1), and swapping the last two corners gives (0,0,-1).
            const Vec3 n = Cross(Sub(b, a), Sub(c, a));
            const double len = std::sqrt(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z);
            // A triangle whose cross product is zero gets a zero normal instead of a division by
            // zero; its plane distance is then 0 too.
            normals.push_back(len > 0.0 ? Vec3{float(n.x / len), float(n.y / len), float(n.z / len)} : Vec3{0, 0, 0});
        }
        out.PadTo(l.normal);
        for (const Vec3& n : normals) out.Vec(n, 0.0f);
        out.PadTo(l.edge);
        for (const McdbTriangle& t : m.triangles) {
            const Vec3 a = Vertex(m, t.v[0]), b = Vertex(m, t.v[1]), c = Vertex(m, t.v[2]);
            out.Vec(Sub(b, a), 0.0f);
            out.Vec(Sub(c, b), 0.0f);
            out.Vec(Sub(a, c), 0.0f);
        }
        out.PadTo(l.distance);
        // Any corner would do, as all three lie in the plane; the triangle at height 5 above gets
        // distance 5. The normals must be in triangle order for the index to match.
        for (size_t i = 0; i < m.triangles.size(); ++i) out.F32(Dot(normals[i], Vertex(m, m.triangles[i].v[0])));
        out.PadTo(l.end);
    }
    // Every offset field: the mesh table entries, then each record's six arrays.
    out.U32(7 * meshCount);
    for (uint32_t j = 0; j < meshCount; ++j) out.U32(kHeaderSize + 4 * j);
    for (const MeshLayout& l : layout) {
        for (uint32_t field : {8u, 12u, 20u, 24u, 28u, 32u}) out.U32(l.record + field);
    }
    return out.Take();
}

// Clears the output first and, on failure, leaves the meshes read so far in it. Text without any
// mesh succeeds with an empty list.
bool McdbParseText(const std::string& text, std::vector<McdbMesh>* meshes, std::string* error)
{
    std::istringstream in(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& what) {
        if (error) *error = "line " + std::to_string(number) + ": " + what;
        return false;
    };
    meshes->clear();
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so that messages give the line's
        // real place in the text.
        ++number;
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream items(line);
        std::string word;
        if (!(items >> word)) continue;
        if (word == "mesh") {
            McdbMesh m;
            std::string option;
            while (items >> option) {
                if (option != "two-sided") return fail("unknown mesh option \"" + option + "\"");
                m.twoSided = true;
            }
            meshes->push_back(std::move(m));
            continue;
        }
        if (meshes->empty()) return fail("\"" + word + "\" before the first mesh");
        // Looked up again for each line, since adding a mesh can move the vector's elements.
        McdbMesh& m = meshes->back();
        if (word == "v") {
            float x, y, z;
            if (!(items >> x >> y >> z)) return fail("a vertex needs X Y Z");
            m.xyz.insert(m.xyz.end(), {x, y, z});
        } else if (word == "f") {
            McdbTriangle t{{0, 0, 0}, 0};
            // Signed and wider than the stored type, so that a negative or too large index is seen
            // and refused before the conversion to 32 bits.
            long long a, b, c;
            if (!(items >> a >> b >> c)) return fail("a triangle needs three vertex indices");
            // Counts only this mesh's vertices so far: after three "v" lines, indices 0 to 2 pass
            // and 3 is refused, even if a fourth vertex follows later.
            const long long count = (long long)(m.xyz.size() / 3);
            if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count)
                return fail("a triangle names a vertex not given before it");
            t.v[0] = uint32_t(a);
            t.v[1] = uint32_t(b);
            t.v[2] = uint32_t(c);
            long long material = 0;
            if (items >> material) {
                if (material < 0 || material > 0xFFFFFFFFll) return fail("material out of range");
                t.material = uint32_t(material);
            }
            m.triangles.push_back(t);
        } else {
            return fail("unknown item \"" + word + "\"");
        }
        // Catches surplus items, such as the 4 in "v 1 2 3 4". Mesh lines have already continued
        // the loop and check their own options.
        if (items >> word) return fail("unexpected \"" + word + "\"");
    }
    if (meshes->size() > kMeshMax) return fail("more than 256 meshes");
    return true;
}
