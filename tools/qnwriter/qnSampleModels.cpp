// Generated sample models.
#include "qnSampleModels.h"

#include "Draw/qnMaterial.h"
#include "Draw/qnMaterialMotion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Builds small models and motions in memory, with the vertex, index, node and key data generated
// in code. A model maker adds its nodes with Root, fills matrixIndices if it is skinned, lays out
// vertices and indices, and then calls Finish, which ties everything to the object. The records
// hold raw pointers into the vectors of the same heap-allocated model, so those vectors must not
// grow once a pointer to them has been stored, and the model must outlive every use of its object.
// Motion makers work alike: keys first, then sub-motions, then the motion that points at them.
constexpr Uint32 kFloat = 0x1406, kUByte = 0x1401, kUShort = 0x1403;

// Adds node 0 without parent, child or sibling and with an identity bind matrix. It has to be the
// first node added, since the makers with more nodes copy nodes[0] as their template and count
// matrix numbers from it.
void Root(QnSampleModel& m)
{
    QNS_NODE n{};
    n.iMatrix = 0;
    n.iParent = n.iChild = n.iSibling = -1;
    n.Scaling = {1, 1, 1};
    n.InvInitMtx = qngUnitMatrix;
    n.Radius = 2.0f;
    m.nodes.push_back(n);
}

// Vertex block of float3 positions and RGBA8 colours (and optional blend
// arrays), laid out array after array.
void Vertices(QnSampleModel& m, const std::vector<QNS_VECTOR>& pos, const std::vector<Uint32>& rgba,
              const std::vector<Uint8>& mtxidx = {}, const std::vector<Uint8>& weights = {}, Sint32 nIdx = 0)
{
    const size_t n = pos.size();
    // Start of each array: 12 bytes per position, 4 per colour, then the blend bytes. For 24
    // vertices without blending, the colours start at 288 and end at 384.
    size_t off[4] = {0, n * 12, n * 16, n * 16 + mtxidx.size()};
    // The buffer gets its full size before any address is taken from it. The 4 spare bytes at the
    // end are counted on by qnMakeSampleBoxes, which subtracts them to find where its normals go.
    m.vertexData.assign(off[3] + weights.size() + 4, 0);
    std::memcpy(m.vertexData.data(), pos.data(), n * 12);
    std::memcpy(m.vertexData.data() + off[1], rgba.data(), n * 4);
    if (!mtxidx.empty()) std::memcpy(m.vertexData.data() + off[2], mtxidx.data(), mtxidx.size());
    if (!weights.empty()) std::memcpy(m.vertexData.data() + off[3], weights.data(), weights.size());
    Uint8* b = m.vertexData.data();
    m.arrays = {{QNF_VTXARRAY_POSITION, 3, kFloat, 0, b}, {QNF_VTXARRAY_COLOR, 4, kUByte, 0, b + off[1]}};
    Uint32 type = QNF_VTXARRAY_POSITION | QNF_VTXARRAY_COLOR;
    // nIdx is the number of matrix indices per vertex; mtxidx must hold that many bytes for each
    // vertex.
    if (nIdx > 0) {
        m.arrays.push_back({QNF_VTXARRAY_MTXIDX, nIdx, kUByte, 0, b + off[2]});
        type |= QNF_VTXARRAY_MTXIDX;
        // One weight fewer than indices is stored per vertex, so two indices go with a single
        // weight byte and one index needs no weight array.
        if (nIdx > 1) {
            m.arrays.push_back({QNF_VTXARRAY_WEIGHT, nIdx - 1, kUByte, 0, b + off[3]});
            type |= QNF_VTXARRAY_WEIGHT;
        }
    }
    // Takes the addresses of arrays and matrixIndices, so matrixIndices must be filled before this
    // function is called.
    m.vlist = {type, Sint32(n), Sint32(m.arrays.size()), m.arrays.data(), Sint32(m.vertexData.size()), b,
               Sint32(m.matrixIndices.size()), m.matrixIndices.empty() ? nullptr : m.matrixIndices.data(), 0};
    m.vptr = {QNF_VTXTYPE_GL, &m.vlist};
}

// A box's face lies against another box: the other box starts where the face
// is and spans the whole face, so the face is inside the solid and no view
// from outside reaches it.
bool FaceInside(const std::vector<QnSampleBox>& boxes, size_t b, int f)
{
    const QnSampleBox& box = boxes[b];
    // Faces are numbered two per axis, the odd one on the max side: f = 3 is axis 1 at its max,
    // the top, and its plane is spanned by u = 2 (z) and v = 0 (x).
    const int axis = f / 2, u = (axis + 1) % 3, v = (axis + 2) % 3;
    for (size_t o = 0; o < boxes.size(); ++o) {
        const QnSampleBox& other = boxes[o];
        if (o == b) continue;
        // The comparison is exact, so boxes meant to join must use the same coordinate; a small
        // gap or overlap keeps both faces.
        const bool touches = (f & 1) ? other.min[axis] == box.max[axis] : other.max[axis] == box.min[axis];
        // One box has to cover the whole face; two that cover half each do not hide it. The last
        // condition leaves out boxes with no thickness along the axis, which have no inside to
        // bury a face in.
        if (touches && other.min[u] <= box.min[u] && other.max[u] >= box.max[u] && other.min[v] <= box.min[v] &&
            other.max[v] >= box.max[v] && other.max[axis] > other.min[axis])
            return true;
    }
    return false;
}

// Packs the index lists into one 16-bit buffer and records the length and start of each. counts
// and starts are appended to, so this runs once per model.
void Indices(QnSampleModel& m, Uint32 mode, const std::vector<std::vector<Uint16>>& prims)
{
    size_t total = 0;
    for (const auto& p : prims) total += p.size();
    // Sized for all lists at once, because starts keeps addresses inside it. Lists of 4 and 3
    // indices take 14 bytes, the second starting at byte 8.
    m.indexData.assign(total * 2, 0);
    size_t at = 0;
    for (const auto& p : prims) {
        std::memcpy(m.indexData.data() + at, p.data(), p.size() * 2);
        m.counts.push_back(Sint32(p.size()));
        m.starts.push_back(m.indexData.data() + at);
        at += p.size() * 2;
    }
    m.plist = {mode, m.counts.data(), kUShort, m.starts.data(), Sint32(prims.size()), Sint32(m.indexData.size()),
               m.indexData.data(), 0};
    m.pptr = {QNF_PRIMTYPE_GL, &m.plist};
}

// Must run after the last node is added, since the node count and address are taken here. The
// bounds it sets are a default radius of 2 around the origin; makers of other sizes overwrite them
// afterwards.
void Finish(QnSampleModel& m, Uint32 subobjType, Sint32 iMatrix)
{
    m.colour.Ambient = m.colour.Diffuse = {1, 1, 1, 1};
    m.colour.Shininess = 1.0f;
    m.material.fFlag = 0x2 | 0x1;  // unlit, both faces
    m.material.pColor = &m.colour;
    m.mptr = {QNF_MATTYPE_MATERIAL, &m.material};
    // The rigid makers pass matrix 0, the skinned ones -1, as their vertices choose matrices
    // through the index array instead.
    m.meshset = {{0, 0, 0}, 2.0f, 0, iMatrix, 0, 0, 0, 0, 0, 0};
    m.subobj = {subobjType, 1, &m.meshset, 0, nullptr};
    QNS_OBJECT& o = m.obj;
    o.fType |= subobjType & QNF_SUBOBJTYPE_DRAWTYPE_MASK;   // the union of its sub-objects' kinds
    o.Radius = 2.0f;
    o.nMaterial = 1, o.pMatPtrList = &m.mptr;
    o.nVtxList = 1, o.pVtxListPtrList = &m.vptr;
    o.nPrimList = 1, o.pPrimListPtrList = &m.pptr;
    o.nNode = Sint32(m.nodes.size()), o.pNodeList = m.nodes.data();
    o.nMtxPal = Sint32(m.nodes.size());
    o.nSubobj = 1, o.pSubobjList = &m.subobj;
    o.Version = 3;
}
}  // namespace

std::unique_ptr<QnSampleModel> qnMakeSampleCube()
{
    auto m = std::make_unique<QnSampleModel>();
    Root(*m);
    // One opaque colour per face in the order -x, +x, -y, +y, -z, +z, the red byte lowest: the -x
    // face is red and the +x face green.
    static const Uint32 kFace[6] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFF00FFFFu, 0xFFFF00FFu, 0xFFFFFF00u};
    std::vector<QNS_VECTOR> pos;
    std::vector<Uint32> col;
    std::vector<std::vector<Uint16>> prims(1);
    // For each axis and sign, a face of four corners.
    for (int f = 0; f < 6; ++f) {
        const int axis = f / 2;
        const Float s = (f & 1) ? 0.5f : -0.5f;
        const Float uv[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
        // Corners are not shared between faces because each face has its own colour, so the cube
        // has 24 vertices and 36 indices.
        const Uint16 base = Uint16(pos.size());
        for (const auto& c : uv) {
            Float v[3];
            v[axis] = s;
            v[(axis + 1) % 3] = c[0];
            v[(axis + 2) % 3] = c[1];
            pos.push_back({v[0], v[1], v[2]});
            col.push_back(kFace[f]);
        }
        // The corners run the same way round on both sides of an axis, so three of the faces wind
        // inward. They still show because the cube keeps the both-faces flag from Finish.
        for (Uint16 k : {0, 1, 2, 0, 2, 3}) prims[0].push_back(Uint16(base + k));
    }
    Vertices(*m, pos, col);
    Indices(*m, 0x0004 /* GL_TRIANGLES */, prims);
    Finish(*m, QNF_SUBOBJTYPE_OPAQUE | QNF_SUBOBJTYPE_RIGID, 0);
    return m;
}

std::unique_ptr<QnSampleModel> qnMakeSampleBoxes(const std::vector<QnSampleBox>& boxes, bool lit)
{
    auto m = std::make_unique<QnSampleModel>();
    Root(*m);
    std::vector<QNS_VECTOR> pos, nrm;
    std::vector<Uint32> col;
    std::vector<std::vector<Uint16>> prims(1);
    // The bounds are seeded from the first box, not from these zeros; otherwise a model away from
    // the origin would have bounds stretched to reach it.
    Float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    // Shade by face: -x, +x, -y (bottom), +y (top), -z, +z.
    static const Uint32 kShade[6] = {70, 80, 40, 100, 60, 90};
    // Triangles are gathered by face so that they can be put in drawing order once the box is
    // complete.
    std::vector<Uint16> faces[6];
    for (size_t b = 0; b < boxes.size(); ++b) {
        const QnSampleBox& box = boxes[b];
        for (int a = 0; a < 3; ++a) {
            lo[a] = b == 0 ? box.min[a] : std::min(lo[a], box.min[a]);
            hi[a] = b == 0 ? box.max[a] : std::max(hi[a], box.max[a]);
        }
        for (int f = 0; f < 6; ++f) {
            if (FaceInside(boxes, b, f)) continue;
            const int axis = f / 2;
            const Float s = (f & 1) ? box.max[axis] : box.min[axis];
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            const Float corner[4][2] = {{box.min[u], box.min[v]}, {box.max[u], box.min[v]},
                                        {box.max[u], box.max[v]}, {box.min[u], box.max[v]}};
            // Alpha passes unshaded; each colour byte is scaled by the face's percentage and put
            // back in place. A red of 200 becomes 140 on the -x face and 80 on the bottom.
            Uint32 shaded = box.abgr & 0xFF000000u;
            for (int c = 0; c < 3; ++c) shaded |= (((box.abgr >> (8 * c)) & 0xFFu) * kShade[f] / 100u) << (8 * c);
            if (lit) shaded = box.abgr;   // the lights shade the faces
            QNS_VECTOR normal = {0, 0, 0};
            (axis == 0 ? normal.x : axis == 1 ? normal.y : normal.z) = (f & 1) ? 1.0f : -1.0f;
            // Indices are 16-bit, so all faces together may use at most 65536 vertices, enough for
            // 2730 boxes with no face left out.
            const Uint16 base = Uint16(pos.size());
            for (const auto& c : corner) {
                Float p[3];
                p[axis] = s;
                p[u] = c[0];
                p[v] = c[1];
                pos.push_back({p[0], p[1], p[2]});
                nrm.push_back(normal);
                col.push_back(shaded);
            }
            // Gives six corner numbers from 0 to 3 for this face, which base shifts to the face's
            // own four vertices.
            const Uint16* tri = qnBoxFaceTriangles(f);
            for (int k = 0; k < 6; ++k) faces[size_t(f)].push_back(Uint16(base + tri[k]));
        }
        // The top before the bottom and the front before the back: seen from
        // above and ahead, the renderer's depth test then rejects the hidden
        // face before it is shaded. Faces that share an edge keep their order,
        // so a pixel on the edge goes to the same face.
        for (const int f : {0, 1, 3, 2, 5, 4}) {
            prims[0].insert(prims[0].end(), faces[size_t(f)].begin(), faces[size_t(f)].end());
            // Emptied for the next box, which would otherwise draw these triangles again. A face
            // that was left out simply has an empty list here.
            faces[size_t(f)].clear();
        }
    }
    Vertices(*m, pos, col);
    if (lit) {
        // Normals after the colours; the vertex colours drive ambient and diffuse.
        const size_t n = pos.size(), at = m->vertexData.size() - 4;
        // Growing the buffer can move it, so every array pointer and the list's buffer pointer are
        // set anew below. With 24 vertices, the normals start at 384 in place of the spare bytes,
        // and the buffer becomes 384 + 288 + 4 = 676 bytes.
        m->vertexData.resize(at + n * 12 + 4);
        std::memcpy(m->vertexData.data() + at, nrm.data(), n * 12);
        Uint8* b = m->vertexData.data();
        m->arrays = {{QNF_VTXARRAY_POSITION, 3, kFloat, 0, b},
                     {QNF_VTXARRAY_COLOR, 4, kUByte, 0, b + n * 12},
                     {QNF_VTXARRAY_NORMAL, 3, kFloat, 0, b + at}};
        m->vlist.Type |= QNF_VTXARRAY_NORMAL;
        m->vlist.nArray = Sint32(m->arrays.size());
        m->vlist.pArray = m->arrays.data();
        m->vlist.VertexBufferSize = Sint32(m->vertexData.size());
        m->vlist.pVertexBuffer = b;
    }
    Indices(*m, 0x0004 /* GL_TRIANGLES */, prims);
    Finish(*m, QNF_SUBOBJTYPE_OPAQUE | QNF_SUBOBJTYPE_RIGID, 0);
    // What is left of the boxes is the outside of a solid, wound outward.
    m->material.fFlag = 0x2;   // unlit, back faces culled
    // These flags replace the ones from Finish, so they have to be set after it.
    if (lit) {
        m->material.fFlag = 0;                // lit, back faces culled
        m->colour.fFlag = 0x1;                // the vertex colours drive ambient and diffuse
        m->colour.VtxColMaterial = 0x1602;    // GL_AMBIENT_AND_DIFFUSE
    }
    // The sphere is centred on the bounding box and its radius is half the diagonal: a box of 2 by
    // 4 by 4 has a diagonal of 6 and so a radius of 3.
    const QNS_VECTOR centre = {(lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f};
    const Float radius = 0.5f * std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                                          (hi[2] - lo[2]) * (hi[2] - lo[2]));
    m->nodes[0].Center = m->meshset.Center = m->obj.Center = centre;
    m->nodes[0].Radius = m->meshset.Radius = m->obj.Radius = radius;
    return m;
}

std::unique_ptr<QnSampleModel> qnMakeSampleSkinnedStrip()
{
    auto m = std::make_unique<QnSampleModel>();
    Root(*m);
    // Copied before the root is given its child, so the new node starts with no child of its own.
    QNS_NODE child = m->nodes[0];
    child.iMatrix = 1;
    child.iParent = 0;
    child.Translation = {0, 1, 0};
    // The inverse of the bind pose: the child stands at y = 1, so model space is moved down by 1
    // to reach its space.
    qnMakeTranslateMatrix(&child.InvInitMtx, 0, -1, 0);
    m->nodes[0].iChild = 1;
    m->nodes.push_back(child);
    m->matrixIndices = {0, 1};
    std::vector<QNS_VECTOR> pos;
    std::vector<Uint32> col;
    std::vector<Uint8> idx, wgt;
    std::vector<std::vector<Uint16>> prims(1);
    for (int r = 0; r <= 4; ++r) {
        const Float y = 0.5f * Float(r);
        for (Float x : {-0.5f, 0.5f}) {
            pos.push_back({x, y, 0});
            col.push_back(0xFFFFFFFFu);
            idx.push_back(0);
            idx.push_back(1);
            // The first bone's share falls from row to row as 255, 192, 128, 64, 0, so the strip
            // bends smoothly from the root at y = 0 to the child's full hold at y = 2.
            wgt.push_back(Uint8(255 - r * 255 / 4));
            // The list's size before the push is the next vertex number, so the strip simply runs
            // through the vertices in order.
            prims[0].push_back(Uint16(prims[0].size()));
        }
    }
    Vertices(*m, pos, col, idx, wgt, 2);
    Indices(*m, 0x0005 /* GL_TRIANGLE_STRIP */, prims);
    Finish(*m, QNF_SUBOBJTYPE_OPAQUE | QNF_SUBOBJTYPE_BLEND, -1);
    return m;
}

std::unique_ptr<QnSampleModel> qnMakeSampleMorphQuad()
{
    auto m = std::make_unique<QnSampleModel>();
    Root(*m);
    const std::vector<QNS_VECTOR> pos = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}};
    Vertices(*m, pos, std::vector<Uint32>(4, 0xFFFFFFFFu));
    // Strip order: the two lower corners, then the two upper ones, which makes two triangles
    // sharing the diagonal.
    Indices(*m, 0x0005, {{0, 1, 2, 3}});
    Finish(*m, QNF_SUBOBJTYPE_OPAQUE | QNF_SUBOBJTYPE_RIGID, 0);
    // The same four corners in the same order as the base, with x doubled and y kept, so the full
    // morph makes the quad twice as wide. The target holds positions only.
    m->targetPositions = {-1, -0.5f, 0, 1, -0.5f, 0, -1, 0.5f, 0, 1, 0.5f, 0};
    m->targetArray = {QNF_VTXARRAY_POSITION, 3, kFloat, 0, m->targetPositions.data()};
    // The size is in bytes: 12 floats make 48.
    m->targetList = {QNF_VTXARRAY_POSITION, 4, 1, &m->targetArray, Sint32(m->targetPositions.size() * 4),
                     m->targetPositions.data(), 0, nullptr, 0};
    m->targetPtr = {QNF_TARGETTYPE_MORPH | QNF_VTXTYPE_GL, &m->targetList};
    m->target = {1, &m->targetPtr};
    m->targets = {1, &m->target};
    return m;
}

// Built without Vertices and Indices, which make GL lists; here positions and colours are separate
// lists with float colours, each indexed on its own.
std::unique_ptr<QnSampleModel> qnMakeSampleCommonQuad()
{
    auto m = std::make_unique<QnSampleModel>();
    Root(*m);
    const QNS_VECTOR pos[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    const QNS_RGBA col[4] = {{1, 1, 0, 1}, {1, 1, 0, 1}, {1, 1, 0, 1}, {1, 1, 0, 1}};
    m->vertexData.assign(sizeof pos + sizeof col, 0);
    std::memcpy(m->vertexData.data(), pos, sizeof pos);
    std::memcpy(m->vertexData.data() + sizeof pos, col, sizeof col);
    m->clist.List0 = {QNF_VTXARRAYTYPE_P, 4, 12, m->vertexData.data()};
    m->clist.List1 = {QNF_VTXARRAYTYPE_COLOR, 4, 16, m->vertexData.data() + sizeof pos};
    m->vptr = {0x10000, &m->clist};
    // Each corner is a pair of position index and colour index, so the one quad takes four sets of
    // two.
    const Uint16 sets[8] = {0, 0, 1, 1, 2, 2, 3, 3};
    m->indexData.assign(sizeof sets, 0);
    std::memcpy(m->indexData.data(), sets, sizeof sets);
    m->cquads = {QNF_PRIMTYPE_COMMON_QUAD_LIST, 2, 1, reinterpret_cast<Uint16*>(m->indexData.data())};
    m->pptr = {QNF_PRIMTYPE_COMMON_QUAD_LIST, &m->cquads};
    Finish(*m, QNF_SUBOBJTYPE_OPAQUE | QNF_SUBOBJTYPE_RIGID, 0);
    m->obj.fType |= QNF_OBJECTTYPE_COMMON_VERTEX;
    return m;
}

std::unique_ptr<QnSampleModel> qnMakeSampleFigure()
{
    auto m = std::make_unique<QnSampleModel>();
    Root(*m);
    m->nodes[0].Radius = 3.0f;
    for (int b = 1; b <= 2; ++b) {
        QNS_NODE n = m->nodes[0];
        // From the second pass on, the copied root already has a child, so the links must be
        // cleared before the node is added.
        n.iChild = n.iSibling = -1;
        n.iMatrix = Sint16(b);
        n.iParent = Sint16(b - 1);
        n.Translation = {0, 1, 0};
        // Each node stands 1 above its parent, so node b is at height b in model space and its
        // inverse bind matrix moves down by b, not by 1.
        qnMakeTranslateMatrix(&n.InvInitMtx, 0, -Float(b), 0);
        m->nodes[size_t(b - 1)].iChild = Sint16(b);
        m->nodes.push_back(n);
    }
    m->matrixIndices = {0, 1, 2};
    // Arrays one after another: position, colour, texture coordinates,
    // matrix indices (two bytes), weight of the first (one byte).
    constexpr int kRows = 7, kVerts = kRows * 2;
    // With 14 vertices the arrays start at 0, 168, 224, 336 and 364, and the buffer is 382 bytes
    // with its 4 spare ones.
    const size_t offCol = kVerts * 12, offUV = offCol + kVerts * 4, offIdx = offUV + kVerts * 8,
                 offW = offIdx + kVerts * 2;
    m->vertexData.assign(offW + kVerts + 4, 0);
    Uint8* b = m->vertexData.data();
    std::vector<std::vector<Uint16>> prims(1);
    for (int r = 0, v = 0; r < kRows; ++r) {
        const Float y = 0.5f * Float(r);
        const int span = r >= 4 ? 2 : r / 2;                    // bone below the vertex
        const int lower = span, upper = span < 2 ? span + 1 : 2;
        // Even rows sit on a joint and follow one bone fully; odd rows lie halfway and get 255 -
        // 127 = 128, about half for each neighbour. Row 3 at y = 1.5 is shared by bones 1 and 2,
        // while from row 4 up only bone 2 acts.
        const Uint8 w = span < 2 ? Uint8(255 - (r % 2) * 255 / 2) : 255;
        for (Float x : {-0.5f, 0.5f}) {
            // The texture spans the figure once: u runs from 0 to 1 across the width and v from 0
            // to 1 over the height of 3.
            const Float pos[3] = {x, y, 0}, uv[2] = {x + 0.5f, y / 3.0f};
            const Uint32 white = 0xFFFFFFFFu;
            std::memcpy(b + v * 12, pos, 12);
            std::memcpy(b + offCol + v * 4, &white, 4);
            std::memcpy(b + offUV + v * 8, uv, 8);
            b[offIdx + v * 2] = Uint8(lower);
            b[offIdx + v * 2 + 1] = Uint8(upper);
            b[offW + v] = w;
            prims[0].push_back(Uint16(v));
            ++v;
        }
    }
    m->arrays = {{QNF_VTXARRAY_POSITION, 3, kFloat, 0, b},
                 {QNF_VTXARRAY_COLOR, 4, kUByte, 0, b + offCol},
                 {QNF_VTXARRAY_TEXCOORD0, 2, kFloat, 0, b + offUV},
                 {QNF_VTXARRAY_MTXIDX, 2, kUByte, 0, b + offIdx},
                 {QNF_VTXARRAY_WEIGHT, 1, kUByte, 0, b + offW}};
    const Uint32 type = QNF_VTXARRAY_POSITION | QNF_VTXARRAY_COLOR | QNF_VTXARRAY_TEXCOORD0 | QNF_VTXARRAY_MTXIDX |
                        QNF_VTXARRAY_WEIGHT;
    m->vlist = {type, kVerts, Sint32(m->arrays.size()), m->arrays.data(), Sint32(m->vertexData.size()), b,
                Sint32(m->matrixIndices.size()), m->matrixIndices.data(), 0};
    m->vptr = {QNF_VTXTYPE_GL, &m->vlist};
    Indices(*m, 0x0005 /* GL_TRIANGLE_STRIP */, prims);
    Finish(*m, QNF_SUBOBJTYPE_OPAQUE | QNF_SUBOBJTYPE_BLEND, -1);
    m->obj.Radius = 3.0f;
    m->obj.Center = {0, 1.5f, 0};
    m->meshset.Radius = 3.0f;
    m->texmap.fType = 0x100;   // coordinate set 0
    m->texmap.iTexIdx = 0;
    m->texmap.EnvMode = 0x2100;   // GL_MODULATE
    m->texmap.Scale = {1, 1};
    m->texmap.WrapS = m->texmap.WrapT = 0x2901;   // GL_REPEAT
    m->material.nTex = 1;
    m->material.pTexDesc = &m->texmap;
    m->obj.nTex = 1;
    m->texname = "figure.dds";
    // Points into texname, so the name must be set first and left unchanged while the file list is
    // in use.
    m->texfile.Filename = m->texname.data();
    m->texfile.MinFilter = 0x2601;   // GL_LINEAR
    m->texfile.MagFilter = 0x2601;
    m->texfiles = {1, &m->texfile};
    return m;
}

std::unique_ptr<QnSampleModel> qnMakeSampleChain(int links)
{
    auto m = std::make_unique<QnSampleModel>();
    Root(*m);
    // The nodes lie 1 apart along x, each the child of the one before, so a chain of n links has n
    // + 1 nodes.
    for (int b = 1; b <= links; ++b) {
        QNS_NODE n = m->nodes[0];
        n.iChild = n.iSibling = -1;
        n.iMatrix = Sint16(b);
        n.iParent = Sint16(b - 1);
        n.Translation = {1, 0, 0};
        qnMakeTranslateMatrix(&n.InvInitMtx, -Float(b), 0, 0);
        m->nodes[size_t(b - 1)].iChild = Sint16(b);
        m->nodes.push_back(n);
    }
    for (int b = 0; b <= links; ++b) m->matrixIndices.push_back(Uint16(b));
    static const Uint32 kLink[4] = {0xFF2080FFu, 0xFFFFD040u, 0xFF40E060u, 0xFFFF60E0u};   // R, G, B, A bytes
    std::vector<QNS_VECTOR> pos;
    std::vector<Uint32> col;
    std::vector<Uint8> idx, weights;
    std::vector<std::vector<Uint16>> prims(1);
    for (int r = 0; r <= 2 * links; ++r) {
        // Two rows per link, blended as in qnMakeSampleFigure. For 2 links, the rows are at x = 0,
        // 0.5, 1, 1.5, 2 with weights 255, 128, 255, 128, 255; the min keeps the last row from
        // naming a bone past the end.
        const int span = std::min(r / 2, links);
        const int upper = std::min(span + 1, links);
        const Uint8 w = span < links ? Uint8(255 - (r % 2) * 255 / 2) : 255;
        for (Float y : {-0.25f, 0.25f}) {
            prims[0].push_back(Uint16(pos.size()));
            pos.push_back({0.5f * Float(r), y, 0});
            col.push_back(kLink[span % 4]);
            idx.push_back(Uint8(span));
            idx.push_back(Uint8(upper));
            weights.push_back(w);
        }
    }
    Vertices(*m, pos, col, idx, weights, 2);
    Indices(*m, 0x0005 /* GL_TRIANGLE_STRIP */, prims);
    Finish(*m, QNF_SUBOBJTYPE_OPAQUE | QNF_SUBOBJTYPE_BLEND, -1);
    // Half the length plus a margin of 0.5, which takes in the strip's half width of 0.25: 2 links
    // give centre 1 and radius 1.5.
    const Float radius = 0.5f * Float(links) + 0.5f;
    m->obj.Center = m->meshset.Center = {0.5f * Float(links), 0, 0};
    m->obj.Radius = m->meshset.Radius = m->nodes[0].Radius = radius;
    return m;
}

namespace {
// A full turn is 65536 units. The integer division gives 182, so angles come out slightly short:
// 30 degrees are 5460 rather than 5461.
constexpr Angle32 kDegree = 65536 / 360;

void ZTurn(QnSampleNodeMotion& m, Sint32 node, std::vector<QNS_MOTION_KEY_ROTATION_X> keys)
{
    // The number of sub-motions so far picks the key slot, so the push at the end must come last.
    // The slot owns the keys and pKeyList points into it.
    std::vector<QNS_MOTION_KEY_ROTATION_X>& k = m.keys[m.subs.size()];
    k = std::move(keys);
    QNS_SUBMOTION s{};
    s.fType = QNF_SUBMOTION_ROTATION_Z | QNF_SUBMOTION_ANGLE32;
    s.fIPType = QNF_SMOTIPTYPE_LINEAR | QNF_MOTIONTYPE_LOOP;
    s.Id = node;
    s.StartFrame = s.StartKeyFrame = 0;
    s.EndFrame = s.EndKeyFrame = 30;
    s.nKeyFrame = Sint32(k.size());
    s.KeySize = Sint32(sizeof(QNS_MOTION_KEY_ROTATION_X));
    s.pKeyList = k.data();
    m.subs.push_back(s);
}

// Call after the last ZTurn, as it stores the count and address of the sub-motions.
void NodeMotion(QnSampleNodeMotion& m)
{
    m.mot = {QNF_MOTIONTYPE_NODE | QNF_MOTIONTYPE_LOOP, 0, 30, Sint32(m.subs.size()), m.subs.data(), 30, 0, 0};
}
}  // namespace

std::unique_ptr<QnSampleNodeMotion> qnMakeSampleFigureBend()
{
    auto m = std::make_unique<QnSampleNodeMotion>();
    m->subs.reserve(3);
    // Both joints turn from 0 to 30 degrees, and as node 2 hangs on node 1 the top turns by 60 in
    // all. The last key differs from the first, so the figure snaps straight when the loop
    // restarts.
    for (Sint32 node : {1, 2}) ZTurn(*m, node, {{0, 0}, {30, 30 * kDegree}});
    NodeMotion(*m);
    return m;
}

std::unique_ptr<QnSampleNodeMotion> qnMakeSampleFigureSway()
{
    auto m = std::make_unique<QnSampleNodeMotion>();
    m->subs.reserve(3);
    // Turning the root swings the whole figure. The first and last keys are equal, so the loop
    // closes without a jump.
    ZTurn(*m, 0, {{0, -20 * kDegree}, {15, 20 * kDegree}, {30, -20 * kDegree}});
    NodeMotion(*m);
    return m;
}

std::unique_ptr<QnSampleMaterialMotion> qnMakeSampleMaterialMotion()
{
    auto m = std::make_unique<QnSampleMaterialMotion>();
    // Opacity fades linearly from 1 to 0, being 0.5 at frame 5, while the gloss holds its single
    // key throughout. The sub-motions store the addresses of these keys, so both vectors are
    // filled before them.
    m->alpha = {{0, 1.0f}, {10, 0.0f}};
    m->gloss = {{0, 0.5f}};
    QNS_SUBMOTION a{QNF_MATMOT_DIFFUSE_A, QNF_SMOTIPTYPE_LINEAR | QNF_MOTIONTYPE_CLAMP, qnMakeMaterialMotionId(0, 0),
                    0, 10, 0, 10, 2, 8, m->alpha.data()};
    QNS_SUBMOTION g{QNF_MATMOT_GLOSS, QNF_SMOTIPTYPE_CONSTANT | QNF_MOTIONTYPE_CLAMP, qnMakeMaterialMotionId(0, 0),
                    0, 10, 0, 10, 1, 8, m->gloss.data()};
    m->subs = {a, g};
    m->mot = {QNF_MOTIONTYPE_MATERIAL | QNF_MOTIONTYPE_CLAMP, 0, 10, 2, m->subs.data(), 30, 0, 0};
    return m;
}
