// Generated humanoid figures, their motions and their weapons.
#include "qnHumanoid.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Builds a box figure, its motions and its weapons in memory, laid out as the library's own
// structures. For the figure, kNodes gives the rest positions and boxes; AddBox turns boxes into
// shaded triangles, and BuildGroups or BuildRigid packs them into buffers and points the object at
// them. The node list must be complete and linked before either builder runs. Motions are written
// as degrees in the model's frame and Fill converts them to the skeleton's, so the table, the node
// turns and the keys depend on the same node numbers and the same two frames.
constexpr Uint32 kFloat = 0x1406, kUByte = 0x1401, kUShort = 0x1403;
// Integer division gives 182 units a degree, slightly under the exact 182.04: 90 degrees become
// 16380, while the quarter turns built into the skeleton are an exact 16384.
constexpr Angle32 kDegree = 65536 / 360;

// Skin, boots and dark gear, as R, G, B, A bytes.
constexpr Uint32 kSkin = 0xFF90B8E0u, kBoots = 0xFF203038u, kGear = 0xFF303030u;

// Half-width box around a bone from its node down (or along) to the child.
#define BOX(x0, y0, z0, x1, y1, z1) {x0, y0, z0}, {x1, y1, z1}
// Equal corners mean no box: qnMakeSampleHumanoid adds one only where max x is above min x.
#define NOBOX {0, 0, 0}, {0, 0, 0}

// Offsets are from the parent and boxes from the node itself, both along the model's axes with no
// turns applied. A parent always stands before its children. The row number is the node number,
// and LocalTurn, the extra nodes and the motions name rows by number (5 and 12 the thighs, 19 the
// chest, 35 the right hand), so a row inserted in the middle would shift them all. The heights add
// up to a sole at y 0: the left foot node is at 0.5 and its box reaches 0.5 below it.
const std::vector<QnHumanoidNode> kNodes = {
    {"root", -1, {0, 0, 0}, NOBOX, 0},
    {"hips", 0, {0, 9.5f, 0}, BOX(-1.6f, -0.6f, -0.9f, 1.6f, 0.5f, 0.9f), 0},
    {"waist", 1, {0, 0.5f, 0}, BOX(-1.4f, 0, -0.8f, 1.4f, 1.5f, 0.8f), 3},
    {"pelvis", 1, {0, -0.5f, 0}, NOBOX, 0},
    {"l_leg", 3, {1.0f, -0.5f, 0}, NOBOX, 0},
    {"l_thigh", 4, {0, -0.5f, 0}, BOX(-0.65f, -3.5f, -0.65f, 0.65f, 0.3f, 0.65f), 0},
    {"l_knee", 5, {0, -3.5f, 0}, BOX(-0.55f, -3.5f, -0.55f, 0.55f, 0, 0.55f), 0},
    {"l_ankle", 6, {0, -3.5f, 0}, BOX(-0.55f, -0.8f, -0.6f, 0.55f, 0.3f, 0.7f), 2},
    {"l_foot", 7, {0, -0.5f, 0.3f}, BOX(-0.55f, -0.5f, -0.6f, 0.55f, 0.3f, 1.0f), 2},
    {"l_toe", 8, {0, 0, 1.0f}, BOX(-0.5f, -0.5f, 0, 0.5f, 0.1f, 0.5f), 2},
    {"l_toe_tip", 9, {0, 0, 0.5f}, NOBOX, 2},
    {"r_leg", 3, {-1.0f, -0.5f, 0}, NOBOX, 0},
    {"r_thigh", 11, {0, -0.5f, 0}, BOX(-0.65f, -3.5f, -0.65f, 0.65f, 0.3f, 0.65f), 0},
    {"r_knee", 12, {0, -3.5f, 0}, BOX(-0.55f, -3.5f, -0.55f, 0.55f, 0, 0.55f), 0},
    {"r_ankle", 13, {0, -3.5f, 0}, BOX(-0.55f, -0.8f, -0.6f, 0.55f, 0.3f, 0.7f), 2},
    {"r_foot", 14, {0, -0.5f, 0.3f}, BOX(-0.55f, -0.5f, -0.6f, 0.55f, 0.3f, 1.0f), 2},
    {"r_toe", 15, {0, 0, 1.0f}, BOX(-0.5f, -0.5f, 0, 0.5f, 0.1f, 0.5f), 2},
    {"r_toe_tip", 16, {0, 0, 0.5f}, NOBOX, 2},
    {"spine", 2, {0, 1.5f, 0}, BOX(-1.6f, 0, -0.9f, 1.6f, 2.0f, 0.9f), 0},
    {"chest", 18, {0, 2.0f, 0}, BOX(-1.9f, 0, -1.0f, 1.9f, 1.2f, 1.0f), 0},
    {"neck_base", 19, {0, 1.0f, 0}, NOBOX, 0},
    {"l_clavicle", 20, {0.6f, 0.5f, 0}, BOX(0, -0.5f, -0.5f, 1.4f, 0.3f, 0.5f), 0},
    {"l_upperarm", 21, {1.4f, 0, 0}, BOX(-0.5f, -3.0f, -0.5f, 0.5f, 0.3f, 0.5f), 0},
    {"l_forearm", 22, {0, -3.0f, 0}, BOX(-0.45f, -2.5f, -0.45f, 0.45f, 0, 0.45f), 0},
    {"l_hand", 23, {0, -2.5f, 0}, BOX(-0.35f, -0.7f, -0.4f, 0.35f, 0, 0.4f), 1},
    {"l_fingers", 24, {0, -0.7f, 0}, BOX(-0.3f, -0.5f, -0.35f, 0.3f, 0, 0.35f), 1},
    {"l_thumb", 24, {0, -0.3f, 0.3f}, NOBOX, 1},
    {"l_finger_tip", 25, {0, -0.5f, 0}, NOBOX, 1},
    {"neck", 20, {0, 1.0f, 0}, BOX(-0.45f, -0.2f, -0.45f, 0.45f, 0.8f, 0.45f), 1},
    {"head", 28, {0, 0.8f, 0}, BOX(-0.9f, 0, -0.9f, 0.9f, 1.8f, 1.0f), 1},
    {"face", 29, {0, 1.0f, 0.9f}, BOX(-0.6f, -0.1f, 0, 0.6f, 0.3f, 0.25f), 3},
    {"crown", 29, {0, 1.5f, 0}, BOX(-1.0f, 0, -1.0f, 1.0f, 0.6f, 1.1f), 0},
    {"r_clavicle", 20, {-0.6f, 0.5f, 0}, BOX(-1.4f, -0.5f, -0.5f, 0, 0.3f, 0.5f), 0},
    {"r_upperarm", 32, {-1.4f, 0, 0}, BOX(-0.5f, -3.0f, -0.5f, 0.5f, 0.3f, 0.5f), 0},
    {"r_forearm", 33, {0, -3.0f, 0}, BOX(-0.45f, -2.5f, -0.45f, 0.45f, 0, 0.45f), 0},
    {"r_hand", 34, {0, -2.5f, 0}, BOX(-0.35f, -0.7f, -0.4f, 0.35f, 0, 0.4f), 1},
    {"r_fingers", 35, {0, -0.7f, 0}, BOX(-0.3f, -0.5f, -0.35f, 0.3f, 0, 0.35f), 1},
    {"r_thumb", 35, {0, -0.3f, 0.3f}, NOBOX, 1},
    {"r_weapon", 35, {0, -0.5f, 0.2f}, NOBOX, 3},
    {"back", 19, {0, 0, -1.0f}, BOX(-1.2f, -1.6f, -0.8f, 1.2f, 1.0f, 0), 3},
};
#undef BOX
#undef NOBOX

// Part 0 and any unlisted number take the body colour, the only one a caller can choose.
Uint32 PartColour(int part, Uint32 body)
{
    switch (part) {
    case 1: return kSkin;
    case 2: return kBoots;
    case 3: return kGear;
    default: return body;
    }
}

// Shade by face as qnMakeSampleBoxes does: -x, +x, -y (bottom), +y (top), -z, +z.
Uint32 Shade(Uint32 abgr, int face)
{
    // Percentages in face order. Alpha is kept and each colour byte is scaled with truncation: the
    // skin's red 224 on the bottom face gives 224 * 40 / 100 = 89.
    static const Uint32 kShade[6] = {70, 80, 40, 100, 60, 90};
    Uint32 shaded = abgr & 0xFF000000u;
    for (int c = 0; c < 3; ++c) shaded |= (((abgr >> (8 * c)) & 0xFFu) * kShade[face] / 100u) << (8 * c);
    return shaded;
}

// Vertices gathered before they are packed. pos, col and bone run in parallel, one entry a vertex;
// tris holds three vertex indices a triangle, and being 16 bits wide they limit the total to 65536
// vertices.
struct Skinned {
    std::vector<QNS_VECTOR> pos;
    std::vector<Uint32>     col;
    std::vector<Uint8>      bone;
    std::vector<Uint16>     tris;
};

// A box of six shaded faces on one bone, given in model space, every face
// wound counter-clockwise seen from outside (qnBoxFaceTriangles), so that the
// closed box can be drawn with its back faces culled.
void AddBox(Skinned& s, const Float lo[3], const Float hi[3], Uint32 colour, int bone)
{
    for (int f = 0; f < 6; ++f) {
        // Faces come in pairs an axis, the low side first: face 3 gives axis 1 on its high side,
        // with u = 2 (z) and v = 0 (x). Taking u and v in cyclic order keeps the corners
        // consistent for the three axes.
        const int axis = f / 2, u = (axis + 1) % 3, v = (axis + 2) % 3;
        const Float at = (f & 1) ? hi[axis] : lo[axis];
        const Float corner[4][2] = {{lo[u], lo[v]}, {hi[u], lo[v]}, {hi[u], hi[v]}, {lo[u], hi[v]}};
        // Each face gets four vertices of its own, since neighbouring faces differ in shade: a box
        // makes 24 vertices and 36 indices.
        const Uint16 base = Uint16(s.pos.size());
        for (const auto& c : corner) {
            Float p[3];
            p[axis] = at;
            p[u] = c[0];
            p[v] = c[1];
            s.pos.push_back({p[0], p[1], p[2]});
            s.col.push_back(Shade(colour, f));
            s.bone.push_back(Uint8(bone));
        }
        // The corners run the same way round on the low and the high side, which seen from outside
        // are opposite directions, so the triangle order has to depend on the face.
        const Uint16* tri = qnBoxFaceTriangles(f);
        for (int k = 0; k < 6; ++k) s.tris.push_back(Uint16(base + tri[k]));
    }
}

// One rigid meshset on node 0 over the vertices.
void BuildRigid(QnSampleModel& m, const Skinned& s)
{
    const size_t n = s.pos.size();
    // The positions, 12 bytes each, come first and the colours, 4 bytes each, follow as a second
    // block, with 4 spare bytes at the end. Four boxes make 96 vertices, so the colours start at
    // 1152 and the buffer has 1540 bytes. The arrays below point into this buffer, so it must not
    // be resized afterwards.
    m.vertexData.assign(n * 16 + 4, 0);
    Uint8* b = m.vertexData.data();
    std::memcpy(b, s.pos.data(), n * 12);
    std::memcpy(b + n * 12, s.col.data(), n * 4);
    m.arrays = {{QNF_VTXARRAY_POSITION, 3, kFloat, 0, b}, {QNF_VTXARRAY_COLOR, 4, kUByte, 0, b + n * 12}};
    m.vlist = {QNF_VTXARRAY_POSITION | QNF_VTXARRAY_COLOR, Sint32(n), Sint32(m.arrays.size()), m.arrays.data(),
               Sint32(m.vertexData.size()), b, 0, nullptr, 0};
    // From here on the structures hold addresses of other members of m, so m must stay where it is
    // once built; the makers keep it behind a unique_ptr.
    m.vptr = {QNF_VTXTYPE_GL, &m.vlist};
    m.indexData.assign(s.tris.size() * 2, 0);
    std::memcpy(m.indexData.data(), s.tris.data(), m.indexData.size());
    m.counts = {Sint32(s.tris.size())};
    m.starts = {m.indexData.data()};
    m.plist = {0x0004 /* GL_TRIANGLES */, m.counts.data(), kUShort, m.starts.data(), 1, Sint32(m.indexData.size()),
               m.indexData.data(), 0};
    m.pptr = {QNF_PRIMTYPE_GL, &m.plist};

    m.colour.Ambient = m.colour.Diffuse = {1, 1, 1, 1};
    m.colour.Shininess = 1.0f;
    m.material.fFlag = 0x2;   // unlit, front faces: the boxes are closed
    m.material.pColor = &m.colour;
    m.mptr = {QNF_MATTYPE_MATERIAL, &m.material};
    const Uint32 subobj = QNF_SUBOBJTYPE_OPAQUE | QNF_SUBOBJTYPE_RIGID;
    // Placeholder bounds, a unit sphere at the origin. Bound replaces them and so has to be called
    // after this function.
    m.meshset = {{0, 0, 0}, 1.0f, 0, 0, 0, 0, 0, 0, 0, 0};
    m.subobj = {subobj, 1, &m.meshset, 0, nullptr};
    QNS_OBJECT& o = m.obj;
    o.fType |= subobj & QNF_SUBOBJTYPE_DRAWTYPE_MASK;
    o.nMaterial = 1, o.pMatPtrList = &m.mptr;
    o.nVtxList = 1, o.pVtxListPtrList = &m.vptr;
    o.nPrimList = 1, o.pPrimListPtrList = &m.pptr;
    // Takes the address of the node list, so a node added after this point could leave the object
    // with a stale pointer and count.
    o.nNode = Sint32(m.nodes.size()), o.pNodeList = m.nodes.data();
    o.nMtxPal = Sint32(m.nodes.size());
    o.nSubobj = 1, o.pSubobjList = &m.subobj;
    o.Version = 3;
}

// The humanoid: one skinned group for every 16 bones, their vertices' matrix indices
// into the group's palette.
void BuildGroups(QnHumanoidModel& m, const Skinned& s)
{
    // Only the layout's nodes carry boxes; the extra ones need no palette.
    const size_t bones = std::min(m.nodes.size(), size_t(kQnHumanoidNodes));
    // Rounds up, so a last group may be partly filled: 40 bones at 16 a group give three, for
    // bones 0 to 15, 16 to 31 and 32 to 39.
    const size_t groups = (bones + kQnHumanoidPalette - 1) / kQnHumanoidPalette;
    m.groups.resize(groups);
    for (size_t g = 0; g < groups; ++g) {
        QnHumanoidModel::Group& grp = m.groups[g];
        const size_t first = g * kQnHumanoidPalette, last = std::min(bones, first + kQnHumanoidPalette);
        for (size_t b = first; b < last; ++b) grp.palette.push_back(Uint16(b));
        // Maps a vertex of s to its number in this group, with 0xFFFF for one not yet taken. A
        // group must therefore stay below 65535 vertices, or a real number would read as untaken.
        std::vector<Uint16> remap(s.pos.size(), 0xFFFF);
        std::vector<QNS_VECTOR> pos;
        std::vector<Uint32> col;
        std::vector<Uint8> idx;
        std::vector<Uint16> tris;
        for (size_t t = 0; t + 2 < s.tris.size(); t += 3) {
            // The first corner decides for the whole triangle. That holds because AddBox puts all
            // vertices of a box on one bone; a triangle across two bones could get a matrix index
            // outside its palette.
            const size_t bone = s.bone[s.tris[t]];
            if (bone < first || bone >= last) continue;
            for (int k = 0; k < 3; ++k) {
                const Uint16 v = s.tris[t + size_t(k)];
                if (remap[v] == 0xFFFF) {
                    remap[v] = Uint16(pos.size());
                    pos.push_back(s.pos[v]);
                    col.push_back(s.col[v]);
                    // The index counts within the group's palette, not over the skeleton: bone 35
                    // in the group that starts at 32 becomes 3.
                    idx.push_back(Uint8(s.bone[v] - first));
                }
                tris.push_back(remap[v]);
            }
        }
        const size_t n = pos.size();
        // Four blocks one after the other, 12 + 4 + 2 + 1 = 19 bytes a vertex: positions, colours,
        // two matrix indices and one weight.
        const size_t offCol = n * 12, offIdx = offCol + n * 4, offW = offIdx + n * 2;
        grp.vertexData.assign(offW + n + 4, 0);
        Uint8* b = grp.vertexData.data();
        // An empty vector may return a null pointer, which memcpy must not be given even for zero
        // bytes. The index copy below is guarded for the same reason.
        if (n) {
            std::memcpy(b, pos.data(), n * 12);
            std::memcpy(b + offCol, col.data(), n * 4);
        }
        for (size_t i = 0; i < n; ++i) {
            // Both indices name the same bone, so however the weight is shared between them, the
            // vertex follows that bone alone and the box stays rigid.
            b[offIdx + i * 2] = b[offIdx + i * 2 + 1] = idx[i];
            b[offW + i] = 255;
        }
        grp.arrays = {{QNF_VTXARRAY_POSITION, 3, kFloat, 0, b},
                      {QNF_VTXARRAY_COLOR, 4, kUByte, 0, b + offCol},
                      {QNF_VTXARRAY_MTXIDX, 2, kUByte, 0, b + offIdx},
                      {QNF_VTXARRAY_WEIGHT, 1, kUByte, 0, b + offW}};
        grp.indexData.assign(tris.size() * 2, 0);
        if (!tris.empty()) std::memcpy(grp.indexData.data(), tris.data(), grp.indexData.size());
        grp.counts = {Sint32(tris.size())};
        grp.starts = {grp.indexData.data()};
    }
    const Uint32 type = QNF_VTXARRAY_POSITION | QNF_VTXARRAY_COLOR | QNF_VTXARRAY_MTXIDX | QNF_VTXARRAY_WEIGHT;
    // The lists get their full size before the loop takes addresses of their elements; growing
    // them one by one inside it would move elements already pointed to.
    m.vlists.resize(groups);
    m.vptrs.resize(groups);
    m.plists.resize(groups);
    m.pptrs.resize(groups);
    m.meshsets.resize(groups);
    for (size_t g = 0; g < groups; ++g) {
        QnHumanoidModel::Group& grp = m.groups[g];
        // Gets the vertex count back from the buffer size, so the 4 and the 19 must follow the
        // layout above: 24 vertices give 24 * 19 + 4 = 460 bytes, and (460 - 4) / 19 = 24.
        const Sint32 n = Sint32((grp.vertexData.size() - 4) / 19);
        m.vlists[g] = {type, n, Sint32(grp.arrays.size()), grp.arrays.data(), Sint32(grp.vertexData.size()),
                       grp.vertexData.data(), Sint32(grp.palette.size()), grp.palette.data(), 0};
        m.vptrs[g] = {QNF_VTXTYPE_GL, &m.vlists[g]};
        m.plists[g] = {0x0004 /* GL_TRIANGLES */, grp.counts.data(), kUShort, grp.starts.data(), 1,
                       Sint32(grp.indexData.size()), grp.indexData.data(), 0};
        m.pptrs[g] = {QNF_PRIMTYPE_GL, &m.plists[g]};
        // Each group carries the bounds of the whole figure, since its bones can move anywhere
        // within it. The sphere reaches from a quarter height below the feet to a quarter above
        // the full height.
        m.meshsets[g] = {{0, kQnHumanoidHeight * 0.5f, 0}, kQnHumanoidHeight * 0.75f, 0, -1, 0, Sint32(g), Sint32(g),
                         0, 0, 0};
    }
    m.colour.Ambient = m.colour.Diffuse = {1, 1, 1, 1};
    m.colour.Shininess = 1.0f;
    m.material.fFlag = 0x2;   // unlit, front faces: the boxes are closed
    m.material.pColor = &m.colour;
    m.mptr = {QNF_MATTYPE_MATERIAL, &m.material};
    const Uint32 subobj = QNF_SUBOBJTYPE_OPAQUE | QNF_SUBOBJTYPE_BLEND;
    m.subobj = {subobj, Sint32(groups), m.meshsets.data(), 0, nullptr};
    QNS_OBJECT& o = m.obj;
    o.fType |= subobj & QNF_SUBOBJTYPE_DRAWTYPE_MASK;
    o.nMaterial = 1, o.pMatPtrList = &m.mptr;
    o.nVtxList = Sint32(groups), o.pVtxListPtrList = m.vptrs.data();
    o.nPrimList = Sint32(groups), o.pPrimListPtrList = m.pptrs.data();
    o.nNode = Sint32(m.nodes.size()), o.pNodeList = m.nodes.data();
    o.nMtxPal = Sint32(m.nodes.size());
    o.nSubobj = 1, o.pSubobjList = &m.subobj;
    o.Version = 3;
    o.Center = {0, kQnHumanoidHeight * 0.5f, 0};
    o.Radius = kQnHumanoidHeight * 0.75f;
}

// Keeps the object's and the meshset's spheres equal. The weapon makers pass a centre in the
// skeleton's frame, where forward is +X.
void Bound(QnSampleModel& m, QNS_VECTOR centre, Float radius)
{
    m.obj.Center = m.meshset.Center = centre;
    m.obj.Radius = m.meshset.Radius = radius;
}

// The root turns the figure from the skeleton's frame, in which it faces +X
// with its left at -Z, to the model's, in which it faces +Z with its left at
// +x: the legs' and feet's bones run along their nodes' X axes there (legs
// down with Y forward, feet forward), as the foot IK expects.
constexpr Angle32 kRootTurn = Angle32(-16384);   // about Y

// The model's frame (the table's) to the skeleton's.
QNS_VECTOR ToSkeleton(QNS_VECTOR v) { return {v.z, v.y, -v.x}; }

// Turns about Z in the skeleton's frame.
Angle32 LocalTurn(int node)
{
    // Quarter turns at the thighs (5 and 12) point the leg bones down along X, and the opposite
    // turns at the feet (8 and 15) cancel them. The knees and ankles between them inherit the
    // thigh's turn and need none of their own.
    switch (node) {
    case 5: case 12: return Angle32(-16384);
    case 8: case 15: return Angle32(16384);
    default: return 0;
    }
}
// The turns from the node up to the root simply add, because all of them are about the same Z
// axis. The knee, node 6, gets -16384 from the thigh; the foot, node 8, gets -16384 + 16384 = 0.
Angle32 WorldTurn(int node)
{
    Angle32 a = 0;
    for (int i = node; i >= 0; i = kNodes[size_t(i)].parent) a += LocalTurn(i);
    return a;
}

// A node at model position pos with the skeleton-frame turn worldTurn about
// Z, below a parent at parentPos turned by parentTurn (the root has parent -1).
QNS_NODE Node(int index, int parent, QNS_VECTOR pos, QNS_VECTOR parentPos, Angle32 parentTurn, Angle32 worldTurn)
{
    QNS_NODE n{};
    n.iMatrix = Sint16(index);
    n.iParent = Sint16(parent);
    // Links start empty; LinkChildren relies on this and fills them once the nodes are all there.
    n.iChild = n.iSibling = -1;
    n.Scaling = {1, 1, 1};
    if (parent < 0) {
        // Turned about Z first, then about Y: the root's pitch stays about the
        // skeleton's Z, the model's sideways axis.
        n.fType = QNF_NODETYPE_ROTATE_ZXY;
        n.Rotation = {0, kRootTurn, 0};
    } else {
        // The offset goes from model to skeleton axes and is then turned back by the parent's
        // angle, as a translation is given in the parent's frame. The left knee lies 3.5 below the
        // thigh, which is turned by -90 degrees: (0, -3.5, 0) becomes (3.5, 0, 0), straight along
        // the thigh's X axis.
        const QNS_VECTOR d = ToSkeleton({pos.x - parentPos.x, pos.y - parentPos.y, pos.z - parentPos.z});
        const Float a = Float(parentTurn) * 6.2831853f / 65536.0f;
        n.Translation = {d.x * std::cos(a) + d.y * std::sin(a), -d.x * std::sin(a) + d.y * std::cos(a), d.z};
        n.Rotation = {0, 0, Angle32(worldTurn - parentTurn)};
    }
    // Builds the node's rest matrix in model space and stores its inverse. This undoes the rest
    // pose, so vertices given in model space stay in place until a motion moves the node away from
    // it.
    QNS_MATRIX w;
    qnMakeRotateYMatrix(&w, kRootTurn);   // the root's turn, then the node's own
    qnRotateZMatrix(&w, &w, worldTurn);
    qnCopyVectorMatrixTranslation(&w, &pos);
    qnInvertMatrix(&n.InvInitMtx, &w);
    return n;
}

// Links each node into its parent's child list, children in index order.
void LinkChildren(std::vector<QNS_NODE>& nodes)
{
    // Runs from the last node down to 1 and puts each at the front of its parent's list, which
    // leaves the lists ascending: for nodes 2 and 3 below node 1, 3 is linked first, then 2 with 3
    // as its sibling. Node 0 is skipped because it has no parent to index.
    for (size_t i = nodes.size(); i-- > 1;) {
        QNS_NODE& parent = nodes[size_t(nodes[i].iParent)];
        nodes[i].iSibling = parent.iChild;
        parent.iChild = Sint16(i);
    }
}
}  // namespace

const std::vector<QnHumanoidNode>& qnHumanoidNodes() { return kNodes; }

// Gives the rest position in model space by adding the offsets up to the root: the left knee, node
// 6, comes out at (1, 4.5, 0). A negative node gives the origin. A node past the table is not
// caught, so extra nodes must not be passed.
QNS_VECTOR qnHumanoidNodePosition(int node)
{
    QNS_VECTOR p = {0, 0, 0};
    for (int i = node; i >= 0; i = kNodes[size_t(i)].parent) {
        p.x += kNodes[size_t(i)].offset[0];
        p.y += kNodes[size_t(i)].offset[1];
        p.z += kNodes[size_t(i)].offset[2];
    }
    return p;
}

std::unique_ptr<QnHumanoidModel> qnMakeSampleHumanoid(Uint32 colour, int nodes, int weaponNode)
{
    auto m = std::make_unique<QnHumanoidModel>();
    // A smaller request is raised to the full layout. weaponNode therefore has an effect only when
    // it lies from kQnHumanoidNodes up to nodes - 1.
    nodes = std::max(nodes, kQnHumanoidNodes);
    Skinned s;
    for (int i = 0; i < nodes; ++i) {
        if (i < kQnHumanoidNodes) {
            const QnHumanoidNode& d = kNodes[size_t(i)];
            const QNS_VECTOR w = qnHumanoidNodePosition(i);
            const QNS_VECTOR parentPos = d.parent >= 0 ? qnHumanoidNodePosition(d.parent) : QNS_VECTOR{0, 0, 0};
            m->nodes.push_back(Node(i, d.parent, w, parentPos, d.parent >= 0 ? WorldTurn(d.parent) : 0, WorldTurn(i)));
            if (d.max[0] > d.min[0]) {
                // The boxes are placed at the rest position in model space, matching the rest
                // matrices that Node inverted.
                const Float lo[3] = {w.x + d.min[0], w.y + d.min[1], w.z + d.min[2]};
                const Float hi[3] = {w.x + d.max[0], w.y + d.max[1], w.z + d.max[2]};
                AddBox(s, lo, hi, PartColour(d.part, colour), i);
            }
            continue;
        }
        // Extra nodes: the weapon node on the right hand, the others on the chest.
        const int parent = i == weaponNode ? 35 : 19;
        const QNS_VECTOR offset = i == weaponNode ? QNS_VECTOR{0, -0.5f, 0.2f} : QNS_VECTOR{0, 0.6f, 0};
        const QNS_VECTOR base = qnHumanoidNodePosition(parent);
        m->nodes.push_back(Node(i, parent, {base.x + offset.x, base.y + offset.y, base.z + offset.z}, base, 0, 0));
    }
    // Linking comes before BuildGroups, which records the address and count of the nodes.
    LinkChildren(m->nodes);
    BuildGroups(*m, s);
    return m;
}

const char* qnHumanoidMotionName(int motion)
{
    // The order must follow the motion numbers, since the number is the index. Any number outside
    // the range gives an empty string, not null.
    static const char* const kNames[kQnHumanoidMotionCount] = {"idle",   "walk",   "aim",  "fire",
                                                               "crouch", "damage", "death"};
    return motion >= 0 && motion < kQnHumanoidMotionCount ? kNames[motion] : "";
}

namespace {

// A turn of one node about one axis, in the model's frame. frames and degrees are read in
// parallel, so degrees needs at least as many entries as frames, which ascend from 0.
struct Turn {
    int                   node;
    Uint32                axis;   // QNF_SUBMOTION_ROTATION_X, _Y or _Z
    std::vector<Float>    frames;
    std::vector<int>      degrees;
};
// A shift of one node along one axis. Unlike turns, the values are written to the keys unconverted
// and take the place of the node's own translation: the hips are keyed around their rest height of
// 9.5, not around 0.
struct Move {
    int                node;
    Uint32             axis;   // QNF_SUBMOTION_TRANSLATION_X, _Y or _Z
    std::vector<Float> frames;
    std::vector<Float> values;
};

// The arms held up to the shoulder, the weapon forward.
const std::vector<Turn> kAimArms = {
    {33, QNF_SUBMOTION_ROTATION_X, {0}, {-85}},
    {22, QNF_SUBMOTION_ROTATION_X, {0}, {-70}},
    {22, QNF_SUBMOTION_ROTATION_Z, {0}, {-30}},
};

void Fill(QnHumanoidMotionData& m, Float end, bool loop, std::vector<Turn> turns, const std::vector<Move>& moves)
{
    // A stable sort keeps the given order of turns on the same node. The later merge with the
    // moves relies on both lists ascending by node.
    std::stable_sort(turns.begin(), turns.end(), [](const Turn& a, const Turn& b) { return a.node < b.node; });
    m.turns.reserve(turns.size());
    m.moves.reserve(moves.size());
    const Uint32 mode = loop ? QNF_MOTIONTYPE_LOOP : QNF_MOTIONTYPE_CLAMP;
    // Each submotion covers frames 0 to end, even one with a single key at frame 0, as the held
    // poses of kAimArms have.
    auto sub = [&](Uint32 type, int node, Sint32 keys, Sint32 size, const void* list) {
        QNS_SUBMOTION s{};
        s.fType = type;
        s.fIPType = QNF_SMOTIPTYPE_LINEAR | mode;
        s.Id = node;
        s.StartFrame = s.StartKeyFrame = 0;
        s.EndFrame = s.EndKeyFrame = end;
        s.nKeyFrame = keys;
        s.KeySize = size;
        s.pKeyList = list;
        return s;
    };
    // Node order: the turns and moves of one node together, nodes ascending.
    size_t t = 0, v = 0;
    std::vector<Move> sortedMoves = moves;
    std::stable_sort(sortedMoves.begin(), sortedMoves.end(), [](const Move& a, const Move& b) { return a.node < b.node; });
    while (t < turns.size() || v < sortedMoves.size()) {
        // Merges the two sorted lists, a turn going before a move on the same node. The length
        // checks come first, so neither list is read past its end.
        const bool turnNext = v >= sortedMoves.size() || (t < turns.size() && turns[t].node <= sortedMoves[v].node);
        if (turnNext) {
            // Given in the model's frame: a turn about its X (left) is one
            // about the skeleton's -Z, on the node's own turn; about its Z
            // (forward) one about the skeleton's X.
            const Turn& tr = turns[t++];
            const bool pitch = tr.axis == QNF_SUBMOTION_ROTATION_X;
            // A turn about the forward axis becomes one about the node's own X, which is the
            // skeleton's X only where the world turn is 0. This holds for nodes 22, 29 and 33,
            // which use it; on a leg, X points down the bone.
            const Uint32 axis = pitch ? QNF_SUBMOTION_ROTATION_Z
                                      : tr.axis == QNF_SUBMOTION_ROTATION_Z ? QNF_SUBMOTION_ROTATION_X : tr.axis;
            std::vector<QNS_MOTION_KEY_ROTATION_X> keys;
            // The pitch key replaces the node's whole Z rotation, so the built-in turn has to be
            // added in. The walk's -25 degrees on the left thigh gives -16384 + 25 * 182 = -11834.
            for (size_t k = 0; k < tr.frames.size(); ++k)
                keys.push_back({tr.frames[k], pitch ? Angle32(LocalTurn(tr.node) - tr.degrees[k] * kDegree)
                                                    : Angle32(tr.degrees[k] * kDegree)});
            // The keys are moved into m first and their address taken from there, since the local
            // vector ends with this block. m must therefore outlive any use of its motion.
            m.turns.push_back(std::move(keys));
            m.subs.push_back(sub(axis | QNF_SUBMOTION_ANGLE32, tr.node, Sint32(m.turns.back().size()),
                                 Sint32(sizeof(QNS_MOTION_KEY_ROTATION_X)), m.turns.back().data()));
        } else {
            const Move& mv = sortedMoves[v++];
            std::vector<QNS_MOTION_KEY_TRANSLATION_X> keys;
            for (size_t k = 0; k < mv.frames.size(); ++k) keys.push_back({mv.frames[k], mv.values[k]});
            m.moves.push_back(std::move(keys));
            m.subs.push_back(sub(mv.axis, mv.node, Sint32(m.moves.back().size()),
                                 Sint32(sizeof(QNS_MOTION_KEY_TRANSLATION_X)), m.moves.back().data()));
        }
    }
    // The address of subs is taken only now that the list is complete, as it may move while it
    // grows.
    m.mot = {QNF_MOTIONTYPE_NODE | mode, 0, end, Sint32(m.subs.size()), m.subs.data(), 30, 0, 0};
}

std::vector<Turn> With(std::vector<Turn> a, const std::vector<Turn>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

// Gives the motion for a number, with angles in degrees about the model's axes. A negative X turn
// swings a hanging limb forward and tips an upright part backward. In the looping motions the
// first and last keys of each channel agree, so the loop closes without a jump.
std::unique_ptr<QnHumanoidMotionData> qnMakeHumanoidMotion(int motion)
{
    auto m = std::make_unique<QnHumanoidMotionData>();
    constexpr Uint32 X = QNF_SUBMOTION_ROTATION_X, Z = QNF_SUBMOTION_ROTATION_Z;
    switch (motion) {
    case kQnHumanoidIdle:
        Fill(*m, 60, true,
             {{19, X, {0, 30, 60}, {0, 4, 0}},
              {33, X, {0, 30, 60}, {-40, -44, -40}},
              {22, X, {0, 30, 60}, {-35, -38, -35}},
              {29, Z, {0, 30, 60}, {-3, 3, -3}}},
             {});
        break;
    // Opposite thighs and arms swing against each other over 32 frames, the right arm staying
    // raised in front. The hips rise twice a cycle, once for each step.
    case kQnHumanoidWalk:
        Fill(*m, 32, true,
             {{5, X, {0, 16, 32}, {-25, 25, -25}},
              {6, X, {0, 8, 16, 24, 32}, {10, 40, 5, 10, 10}},
              {12, X, {0, 16, 32}, {25, -25, 25}},
              {13, X, {0, 8, 16, 24, 32}, {5, 10, 10, 40, 5}},
              {22, X, {0, 16, 32}, {15, -15, 15}},
              {33, X, {0, 16, 32}, {-40, -30, -40}}},
             {{1, QNF_SUBMOTION_TRANSLATION_Y, {0, 8, 16, 24, 32}, {9.5f, 9.8f, 9.5f, 9.8f, 9.5f}}});
        break;
    // Starts from the arm angles that open the idle motion and ends in the pose of kAimArms at
    // frame 12; the remaining 8 frames hold it.
    case kQnHumanoidAim:
        Fill(*m, 20, false,
             {{33, X, {0, 12}, {-40, -85}},
              {22, X, {0, 12}, {-35, -70}},
              {22, Z, {0, 12}, {0, -30}},
              {29, X, {0, 12}, {0, 8}}},
             {});
        break;
    // Five kicks of forearm and chest, at frames 2, 8, 14, 20 and 26, on top of the constant
    // aiming arms.
    case kQnHumanoidFire:
        Fill(*m, 30, false,
             With(kAimArms, {{34, X, {0, 2, 6, 8, 12, 14, 18, 20, 24, 26, 30}, {0, -15, 0, -15, 0, -15, 0, -15, 0, -15, 0}},
                             {19, X, {0, 2, 6, 8, 12, 14, 18, 20, 24, 26, 30}, {0, -4, 0, -4, 0, -4, 0, -4, 0, -4, 0}}}),
             {});
        break;
    // The three pitches of each leg add up to 0, so the feet stay level: -80 + 110 - 30 on the
    // left and -20 + 100 - 80 on the right. The hips sink from 9.5 to about 6 to go with the
    // folded legs.
    case kQnHumanoidCrouch:
        Fill(*m, 60, true,
             With(kAimArms, {{5, X, {0}, {-80}}, {6, X, {0}, {110}}, {7, X, {0}, {-30}},
                             {12, X, {0}, {-20}}, {13, X, {0}, {100}}, {14, X, {0}, {-80}}}),
             {{1, QNF_SUBMOTION_TRANSLATION_Y, {0, 30, 60}, {6.0f, 6.1f, 6.0f}}});
        break;
    case kQnHumanoidDamage:
        Fill(*m, 24, false,
             {{19, X, {0, 4, 24}, {0, -25, 0}},
              {29, X, {0, 4, 24}, {0, -30, 0}},
              {22, Z, {0, 4, 24}, {0, 40, 0}},
              {33, Z, {0, 4, 24}, {0, -40, 0}},
              {5, X, {0, 6, 24}, {0, -15, 0}}},
             {});
        break;
    // The root's pitch lays the figure on its back by frame 24. It goes to the root's Z channel,
    // so the Y turn that makes the figure face forward is left alone.
    case kQnHumanoidDeath:
        Fill(*m, 40, false,
             {{0, X, {0, 8, 24, 40}, {0, -15, -90, -90}},
              {19, X, {0, 8, 40}, {0, -30, -10}},
              {22, Z, {0, 24, 40}, {0, 80, 70}},
              {33, Z, {0, 24, 40}, {0, -80, -70}},
              {6, X, {0, 16, 40}, {0, 40, 10}},
              {13, X, {0, 16, 40}, {0, 30, 15}}},
             {{0, QNF_SUBMOTION_TRANSLATION_Y, {0, 24, 40}, {0, 0.8f, 0.8f}}});
        break;
    // An unknown number still gives a usable motion: one frame with one zero key on the root.
    default:
        Fill(*m, 1, false, {{0, X, {0}, {0}}}, {});
        break;
    }
    return m;
}

std::unique_ptr<QnSampleModel> qnMakeSampleWeapon(Float length, Uint32 colour)
{
    auto m = std::make_unique<QnSampleModel>();
    m->nodes.push_back(Node(0, -1, {0, 0, 0}, {0, 0, 0}, 0, 0));
    Skinned s;
    auto box = [&](Float x0, Float y0, Float z0, Float x1, Float y1, Float z1, Uint32 c) {
        // Swapping axes with a sign change reverses the order of x: -0.2 to 0.2 becomes z 0.2 to
        // -0.2. The minimum and maximum are therefore taken anew, as AddBox needs lo below hi for
        // outward faces.
        const QNS_VECTOR a = ToSkeleton({x0, y0, z0}), b = ToSkeleton({x1, y1, z1});
        const Float lo[3] = {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
        const Float hi[3] = {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
        AddBox(s, lo, hi, c, 0);
    };
    // A length of 0 or less asks for the blade, whose size is fixed.
    if (length > 0) {
        box(-0.2f, -0.9f, -0.3f, 0.2f, 0.1f, 0.3f, colour);                    // grip
        box(-0.25f, 0.1f, -1.2f, 0.25f, 0.7f, length * 0.5f, colour);          // body
        box(-0.12f, 0.3f, length * 0.5f, 0.12f, 0.55f, length, kGear);         // barrel
        box(-0.2f, -1.0f, 0.5f, 0.2f, 0.1f, 1.0f, kGear);                      // magazine
    } else {
        box(-0.15f, -0.6f, -0.2f, 0.15f, 0.1f, 0.2f, kGear);                   // handle
        box(-0.05f, -0.1f, 0.2f, 0.05f, 0.25f, 3.0f, colour);                  // blade
    }
    BuildRigid(*m, s);
    // The blade reaches 3, so that is the least reach. A length of 4 gives a centre at x 2 and a
    // radius of 3.2, spanning x from -1.2, the rear end of the body, to 5.2.
    const Float reach = std::max(length, 3.0f);
    Bound(*m, {reach * 0.5f, 0, 0}, reach * 0.5f + 1.2f);
    m->nodes[0].Radius = 0;
    return m;
}

namespace {

// A rigid model of boxes (model space, forward +z) on node 0, with bare
// nodes below it at the given model positions; the radius bounds the boxes.
std::unique_ptr<QnSampleModel> RigidWithNodes(const std::vector<QnSampleBox>& boxes,
                                              const std::vector<QNS_VECTOR>& nodes, Float reach)
{
    auto m = std::make_unique<QnSampleModel>();
    m->nodes.push_back(Node(0, -1, {0, 0, 0}, {0, 0, 0}, 0, 0));
    // The node's number is the list size at that moment, so the positions given become nodes 1, 2
    // and so on in order; callers find them by that number. As the root sits at the origin, each
    // translation is just the position in the skeleton's axes.
    for (const QNS_VECTOR& at : nodes) m->nodes.push_back(Node(int(m->nodes.size()), 0, at, {0, 0, 0}, 0, 0));
    LinkChildren(m->nodes);
    Skinned s;
    for (const QnSampleBox& b : boxes) {
        const QNS_VECTOR a = ToSkeleton({b.min[0], b.min[1], b.min[2]}), c = ToSkeleton({b.max[0], b.max[1], b.max[2]});
        const Float lo[3] = {std::min(a.x, c.x), std::min(a.y, c.y), std::min(a.z, c.z)};
        const Float hi[3] = {std::max(a.x, c.x), std::max(a.y, c.y), std::max(a.z, c.z)};
        AddBox(s, lo, hi, b.abgr, 0);
    }
    BuildRigid(*m, s);
    Bound(*m, {reach * 0.5f, 0, 0}, reach * 0.5f + 1.2f);
    m->nodes[0].Radius = 0;
    return m;
}

}  // namespace

std::unique_ptr<QnSampleModel> qnMakeSampleLauncher(Float length, Uint32 colour)
{
    // The origin, where the grip is, lies 40 percent of the length from the rear: a length of 5
    // runs from -2 to 3.
    const Float back = -length * 0.4f, front = length * 0.6f;
    const std::vector<QnSampleBox> boxes = {
        {{-0.2f, -0.9f, -0.3f}, {0.2f, 0.1f, 0.3f}, kGear},                 // grip
        {{-0.45f, 0.1f, back}, {0.45f, 1.0f, front}, colour},              // tube
        {{-0.55f, 0.0f, front - 0.4f}, {0.55f, 1.1f, front}, kGear},        // mouth ring
    };
    // 1 back sight, 2 front sight, 3 rear opening, 4 the shoulder, 5 the
    // rocket's seat at the mouth.
    const std::vector<QNS_VECTOR> nodes = {
        {0, 1.0f, back * 0.5f}, {0, 1.0f, front * 0.5f}, {0, 0.55f, back}, {0, 0.55f, -0.5f}, {0, 0.55f, front}};
    return RigidWithNodes(boxes, nodes, front);
}

std::unique_ptr<QnSampleModel> qnMakeSampleRocket(Uint32 colour)
{
    // Body and warhead meet at z 0.6 and together run from -1.6 to 2.2, where the nose node sits.
    const std::vector<QnSampleBox> boxes = {
        {{-0.3f, -0.3f, -1.6f}, {0.3f, 0.3f, 0.6f}, colour},    // body
        {{-0.55f, -0.55f, 0.6f}, {0.55f, 0.55f, 2.2f}, colour},  // warhead
        {{-0.6f, -0.05f, -1.8f}, {0.6f, 0.05f, -1.2f}, kGear},   // fins
    };
    // 1 the nose, 2 and 3 the exhaust behind the body.
    const std::vector<QNS_VECTOR> nodes = {{0, 0, 2.2f}, {0, 0, -1.8f}, {0, 0, -2.6f}};
    return RigidWithNodes(boxes, nodes, 2.6f);
}

std::unique_ptr<QnSampleModel> qnMakeSampleGrenade(Uint32 colour)
{
    const std::vector<QnSampleBox> boxes = {
        {{-0.6f, -0.6f, -0.6f}, {0.6f, 0.6f, 0.6f}, colour},       // body
        {{-0.15f, 0.6f, -0.15f}, {0.15f, 0.95f, 0.15f}, kGear},    // fuse
    };
    // The one extra node, number 1, sits inside the fuse, 0.8 above the centre.
    return RigidWithNodes(boxes, {{0, 0.8f, 0}}, 1.0f);
}

std::unique_ptr<QnHumanoidMotionData> qnMakeWeaponMotion()
{
    auto m = std::make_unique<QnHumanoidMotionData>();
    // A single zero key on the root leaves the weapon still, yet gives it a looping motion of 30
    // frames with one valid submotion.
    Fill(*m, 30, true, {{0, QNF_SUBMOTION_ROTATION_X, {0}, {0}}}, {});
    return m;
}
