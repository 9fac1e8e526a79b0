// The vehicles and the tank in the sample tree: the jeep's bank
// "object_Jeep2" and the tank's models in "object_Tank" (boxes on numbered
// nodes, a colour per kind: the jeep yellow, the tank's body magenta, its
// track cyan, its lines white), the action tables of every vehicle type and
// of the tank and its track, and the vehicle stage "kalvret/vehicle_1_2_1.*"
// with its scripts under "kalvret/vehicle/": a jeep carrying three riders
// (the story character kind 95) rolls slowly past a tank whose guns turn
// and whose track scrolls, under the boss helicopter (green, its rotor
// spinning, a red gun mounted in its cabin), with a blue gunship missile
// flying from it towards the camera and growing, in front of the play
// stage's scenery. Banks for the other vehicles (trucks, patrol boats,
// gunships with their guns, the helicopter's inside) and the missile's are
// written beside them.
#include "AdtWriter.h"
#include "BriAsm.h"
#include "CcdbWriter.h"
#include "ChunkFileWriter.h"
#include "Mkfs.h"
#include "MkfsStageScript.h"
#include "OlvWriter.h"
#include "RcfWriter.h"
#include "qnBinFileWriter.h"
#include "qnSampleModels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// ---- models ----------------------------------------------------------------------
constexpr Uint32 kFloatType = 0x1406, kUByteType = 0x1401, kUShortType = 0x1403;

// A box on a node: its corners in model space (the bind pose).
struct NodeBox {
    int         node;
    QnSampleBox box;
};

// Nodes at model-space positions, every one a child of the root (node 0 at
// the origin); each box skinned rigidly to its node; unlit faces shaded by
// side as the scenery's are. The model owns its storage.
std::unique_ptr<QnSampleModel> NodeBoxModel(const std::vector<QNS_VECTOR>& nodePos, const std::vector<NodeBox>& boxes)
{
    auto m = std::make_unique<QnSampleModel>();
    for (size_t k = 0; k < nodePos.size(); ++k) {
        QNS_NODE n{};
        n.iMatrix = Sint16(k);
        n.iParent = k == 0 ? Sint16(-1) : Sint16(0);
        n.iChild = n.iSibling = -1;
        n.Scaling = {1, 1, 1};
        n.Translation = k == 0 ? QNS_VECTOR{0, 0, 0} : nodePos[k];
        qnMakeTranslateMatrix(&n.InvInitMtx, -nodePos[k].x, -nodePos[k].y, -nodePos[k].z);
        n.Radius = 4.0f;
        m->nodes.push_back(n);
    }
    // The vertex list's palette holds only the nodes boxes sit on: a vertex's
    // matrix index is a palette slot.
    std::vector<int> slot(nodePos.size(), -1);
    for (const NodeBox& nb : boxes) {
        if (slot[size_t(nb.node)] >= 0) continue;
        slot[size_t(nb.node)] = int(m->matrixIndices.size());
        m->matrixIndices.push_back(Uint16(nb.node));
    }
    if (m->nodes.size() > 1) m->nodes[0].iChild = 1;
    for (size_t k = 1; k + 1 < m->nodes.size(); ++k) m->nodes[k].iSibling = Sint16(k + 1);

    std::vector<QNS_VECTOR> pos;
    std::vector<Uint32> col;
    std::vector<Uint8> idx, weights;
    std::vector<Uint16> tris;
    static const Uint32 kShade[6] = {70, 80, 40, 100, 60, 90};   // -x, +x, bottom, top, -z, +z
    Float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (const NodeBox& nb : boxes) {
        const QnSampleBox& box = nb.box;
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], box.min[a]);
            hi[a] = std::max(hi[a], box.max[a]);
        }
        for (int f = 0; f < 6; ++f) {
            const int axis = f / 2, u = (axis + 1) % 3, v = (axis + 2) % 3;
            const Float s = (f & 1) ? box.max[axis] : box.min[axis];
            const Float corner[4][2] = {{box.min[u], box.min[v]}, {box.max[u], box.min[v]},
                                        {box.max[u], box.max[v]}, {box.min[u], box.max[v]}};
            Uint32 shaded = box.abgr & 0xFF000000u;
            for (int c = 0; c < 3; ++c) shaded |= (((box.abgr >> (8 * c)) & 0xFFu) * kShade[f] / 100u) << (8 * c);
            const Uint16 base = Uint16(pos.size());
            for (const auto& c : corner) {
                Float p[3];
                p[axis] = s;
                p[u] = c[0];
                p[v] = c[1];
                pos.push_back({p[0], p[1], p[2]});
                col.push_back(shaded);
                idx.push_back(Uint8(slot[size_t(nb.node)]));
                idx.push_back(Uint8(slot[size_t(nb.node)]));
                weights.push_back(255);
            }
            for (Uint16 k : {0, 1, 2, 0, 2, 3}) tris.push_back(Uint16(base + k));
        }
    }
    // Positions, colours, matrix indices and weights, array after array.
    const size_t n = pos.size();
    const size_t off[4] = {0, n * 12, n * 16, n * 18};
    m->vertexData.assign(off[3] + n + 4, 0);
    std::memcpy(m->vertexData.data(), pos.data(), n * 12);
    std::memcpy(m->vertexData.data() + off[1], col.data(), n * 4);
    std::memcpy(m->vertexData.data() + off[2], idx.data(), idx.size());
    std::memcpy(m->vertexData.data() + off[3], weights.data(), weights.size());
    Uint8* b = m->vertexData.data();
    m->arrays = {{QNF_VTXARRAY_POSITION, 3, kFloatType, 0, b},
                 {QNF_VTXARRAY_COLOR, 4, kUByteType, 0, b + off[1]},
                 {QNF_VTXARRAY_MTXIDX, 2, kUByteType, 0, b + off[2]},
                 {QNF_VTXARRAY_WEIGHT, 1, kUByteType, 0, b + off[3]}};
    m->vlist = {QNF_VTXARRAY_POSITION | QNF_VTXARRAY_COLOR | QNF_VTXARRAY_MTXIDX | QNF_VTXARRAY_WEIGHT,
                Sint32(n), Sint32(m->arrays.size()), m->arrays.data(), Sint32(m->vertexData.size()), b,
                Sint32(m->matrixIndices.size()), m->matrixIndices.data(), 0};
    m->vptr = {QNF_VTXTYPE_GL, &m->vlist};
    m->indexData.assign(tris.size() * 2, 0);
    std::memcpy(m->indexData.data(), tris.data(), tris.size() * 2);
    m->counts.push_back(Sint32(tris.size()));
    m->starts.push_back(m->indexData.data());
    m->plist = {0x0004 /* GL_TRIANGLES */, m->counts.data(), kUShortType, m->starts.data(), 1,
                Sint32(m->indexData.size()), m->indexData.data(), 0};
    m->pptr = {QNF_PRIMTYPE_GL, &m->plist};

    const QNS_VECTOR centre = {(lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f};
    const Float radius = 0.5f * std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                                          (hi[2] - lo[2]) * (hi[2] - lo[2])) + 1.0f;
    m->colour.Ambient = m->colour.Diffuse = {1, 1, 1, 1};
    m->colour.Shininess = 1.0f;
    m->material.fFlag = 0x2 | 0x1;   // unlit, both faces
    m->material.pColor = &m->colour;
    m->mptr = {QNF_MATTYPE_MATERIAL, &m->material};
    const Uint32 subType = QNF_SUBOBJTYPE_OPAQUE | QNF_SUBOBJTYPE_BLEND;
    m->meshset = {centre, radius, 0, -1, 0, 0, 0, 0, 0, 0};
    m->subobj = {subType, 1, &m->meshset, 0, nullptr};
    QNS_OBJECT& o = m->obj;
    o.fType |= subType & QNF_SUBOBJTYPE_DRAWTYPE_MASK;
    o.Center = centre;
    o.Radius = radius;
    m->nodes[0].Center = centre;
    m->nodes[0].Radius = radius;
    o.nMaterial = 1, o.pMatPtrList = &m->mptr;
    o.nVtxList = 1, o.pVtxListPtrList = &m->vptr;
    o.nPrimList = 1, o.pPrimListPtrList = &m->pptr;
    o.nNode = Sint32(m->nodes.size()), o.pNodeList = m->nodes.data();
    o.nMtxPal = Sint32(m->nodes.size());
    o.nSubobj = 1, o.pSubobjList = &m->subobj;
    o.Version = 3;
    return m;
}

QnSampleBox Box(Float x0, Float y0, Float z0, Float x1, Float y1, Float z1, Uint32 abgr)
{
    return {{x0, y0, z0}, {x1, y1, z1}, abgr};
}

// Colours as the vertex bytes R, G, B, A in memory.
constexpr Uint32 kJeepYellow = 0xFF00DCFFu, kWheelGrey = 0xFF404040u, kShadowGrey = 0xFF202020u;
constexpr Uint32 kTankMagenta = 0xFFC800C8u, kTurretMagenta = 0xFFF040F0u, kTrackCyan = 0xFFC8C800u,
                 kLineWhite = 0xFFF0F0F0u;

// The jeep: node 1 the body (the shadow follows it), 2 and 3 the axles, 4, 5
// and 6 the riders' seats along the bed, 7 the gun mount; nose along +z.
std::unique_ptr<QnSampleModel> JeepModel()
{
    const std::vector<QNS_VECTOR> nodes = {{0, 0, 0},     {0, 0.5f, 0},   {0, 0.4f, 1.3f}, {0, 0.4f, -1.3f},
                                           {0, 1.2f, -1.7f}, {0, 1.2f, -1.0f}, {0, 1.2f, -0.3f},
                                           {0, 1.6f, 0.9f}};
    std::vector<NodeBox> boxes = {
        {1, Box(-1.0f, 0.4f, -2.0f, 1.0f, 1.2f, 2.0f, kJeepYellow)},     // body
        {1, Box(-0.9f, 1.2f, 0.4f, 0.9f, 1.6f, 0.6f, kJeepYellow)},      // windscreen frame
        {7, Box(-0.1f, 1.6f, 0.6f, 0.1f, 1.8f, 1.5f, kWheelGrey)},       // gun
    };
    for (int axle : {2, 3})
        for (Float x : {-1.15f, 0.75f}) {
            const Float z = nodes[size_t(axle)].z;
            boxes.push_back({axle, Box(x, 0.0f, z - 0.4f, x + 0.4f, 0.8f, z + 0.4f, kWheelGrey)});
        }
    return NodeBoxModel(nodes, boxes);
}

std::unique_ptr<QnSampleModel> ShadowModel(Float halfX, Float halfZ)
{
    return NodeBoxModel({{0, 0, 0}, {0, 0, 0}}, {{1, Box(-halfX, 0.01f, -halfZ, halfX, 0.03f, halfZ, kShadowGrey)}});
}

// The tank's body: node 1 the hull, 2 the main line's anchor, 3 the cannon
// line's, 4 to 6 the hatches, 7 and 8 the left and right gun mounts.
std::unique_ptr<QnSampleModel> TankBodyModel(Uint32 hull, Uint32 turret)
{
    const std::vector<QNS_VECTOR> nodes = {{0, 0, 0},       {0, 0.8f, 0},   {0, 1.6f, 2.6f}, {0, 2.4f, 1.4f},
                                           {0, 2.8f, 0},     {-1.0f, 1.6f, -2.0f}, {1.0f, 1.6f, -2.0f},
                                           {-1.0f, 2.3f, 0.4f}, {1.0f, 2.3f, 0.4f}};
    return NodeBoxModel(nodes, {{1, Box(-1.6f, 0.6f, -3.0f, 1.6f, 1.6f, 3.0f, hull)},
                                {1, Box(-1.0f, 1.6f, -1.2f, 1.0f, 2.6f, 1.2f, turret)},
                                {3, Box(-0.15f, 2.2f, 1.2f, 0.15f, 2.5f, 4.2f, turret)}});   // the cannon
}

// The track: a long belt on each side of the hull.
std::unique_ptr<QnSampleModel> TrackModel()
{
    return NodeBoxModel({{0, 0, 0}, {0, 0.4f, 0}}, {{1, Box(-2.1f, 0.0f, -3.2f, -1.5f, 0.9f, 3.2f, kTrackCyan)},
                                                    {1, Box(1.5f, 0.0f, -3.2f, 2.1f, 0.9f, 3.2f, kTrackCyan)}});
}

// A line: a thin white bar on node 0 and its end cap on node 1 (hidden by the tank).
std::unique_ptr<QnSampleModel> LineModel(Float length)
{
    return NodeBoxModel({{0, 0, 0}, {0, 0, length}}, {{0, Box(-0.05f, -0.05f, 0, 0.05f, 0.05f, length, kLineWhite)},
                                                     {1, Box(-0.15f, -0.15f, length, 0.15f, 0.15f, length + 0.3f, kLineWhite)}});
}

constexpr Uint32 kTruckBrown = 0xFF2878C8u, kBoatGrey = 0xFFA08070u, kHeliGreen = 0xFF288C1Eu,
                 kBladeGrey = 0xFFC8C8C8u, kCabinBeige = 0xFF90B4D2u, kGunRed = 0xFF1E1EF0u,
                 kMissileBlue = 0xFFF05A1Eu, kFlashWhite = 0xFFFFFFFFu;

// A mounted gun: node 1 the mount with the barrel along +z, the muzzle
// flash on flashNode (3, or 6 for the gunships' guns), which the gun hides.
std::unique_ptr<QnSampleModel> GunModel(int flashNode)
{
    const std::vector<QNS_VECTOR> nodes = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 3.0f},
                                           {0, 0, 0}, {0, 0, 0}, {0, 0, 3.0f}};
    return NodeBoxModel(nodes, {{1, Box(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f, kGunRed)},   // mount
                                {1, Box(-0.2f, -0.2f, 0.5f, 0.2f, 0.2f, 3.0f, kGunRed)},    // barrel
                                {flashNode, Box(-0.3f, -0.3f, 3.0f, 0.3f, 0.3f, 3.6f, kFlashWhite)}});
}

// The gunship missile: a body along +z with fins on node 1 (the carrier
// motion's node 1 places it; the node sits at the origin).
std::unique_ptr<QnSampleModel> MissileModel()
{
    return NodeBoxModel({{0, 0, 0}, {0, 0, 0}}, {{1, Box(-0.3f, -0.3f, -1.5f, 0.3f, 0.3f, 1.5f, kMissileBlue)},
                                                 {1, Box(-0.7f, -0.05f, -1.5f, 0.7f, 0.05f, -0.9f, kMissileBlue)}});
}

// A truck: node 1 the body, 4 to 6 the seats along the bed, 7 the gun mount
// (a gun on it when armed); nose along +z.
std::unique_ptr<QnSampleModel> TruckModel(bool gun)
{
    const std::vector<QNS_VECTOR> nodes = {{0, 0, 0},        {0, 0.6f, 0},    {0, 0.5f, 2.0f},  {0, 0.5f, -2.0f},
                                           {0, 1.5f, -2.2f}, {0, 1.5f, -1.2f}, {0, 1.5f, -0.2f}, {0, 2.6f, 1.6f}};
    std::vector<NodeBox> boxes = {{1, Box(-1.2f, 0.6f, 0.8f, 1.2f, 2.4f, 3.0f, kTruckBrown)},     // cab
                                  {1, Box(-1.2f, 0.6f, -3.0f, 1.2f, 1.4f, 0.8f, kTruckBrown)}};   // bed
    for (int axle : {2, 3})
        for (Float x : {-1.4f, 1.0f}) {
            const Float z = nodes[size_t(axle)].z;
            boxes.push_back({axle, Box(x, 0.0f, z - 0.5f, x + 0.4f, 1.0f, z + 0.5f, kWheelGrey)});
        }
    if (gun) boxes.push_back({7, Box(-0.1f, 2.4f, 1.4f, 0.1f, 2.7f, 2.8f, kWheelGrey)});
    return NodeBoxModel(nodes, boxes);
}

// A patrol boat: node 1 the hull, 2 and 3 the gun mounts fore and aft.
std::unique_ptr<QnSampleModel> BoatModel()
{
    return NodeBoxModel({{0, 0, 0}, {0, 0.5f, 0}, {0, 2.0f, 3.0f}, {0, 2.0f, -3.0f}},
                        {{1, Box(-2.0f, 0.0f, -5.0f, 2.0f, 1.6f, 5.0f, kBoatGrey)},
                         {1, Box(-1.2f, 1.6f, -1.5f, 1.2f, 3.2f, 1.5f, kBoatGrey)}});
}

// A helicopter: node 1 the body, 2 the rotor's parent at the origin, the
// rotor (its blades) on node rotor above the cabin; the nodes between stay
// at the origin. Its riders' and guns' nodes 3 to 6 sit in the cabin.
std::unique_ptr<QnSampleModel> HeliModel(int rotor)
{
    std::vector<QNS_VECTOR> nodes(size_t(rotor + 1), QNS_VECTOR{0, 0, 0});
    nodes[1] = {0, 1.2f, 0};
    nodes[3] = {-0.8f, 1.0f, 0.5f}, nodes[4] = {0.8f, 1.0f, 0.5f}, nodes[5] = {-0.8f, 1.0f, -0.6f},
    nodes[6] = {0.8f, 1.0f, -0.6f};
    nodes[size_t(rotor)] = {0, 2.7f, 0};
    return NodeBoxModel(nodes, {{1, Box(-1.2f, 0.4f, -2.0f, 1.2f, 2.4f, 2.2f, kHeliGreen)},      // cabin
                                {1, Box(-0.3f, 1.2f, -6.0f, 0.3f, 1.9f, -2.0f, kHeliGreen)},     // tail
                                {rotor, Box(-5.0f, 2.6f, -0.25f, 5.0f, 2.8f, 0.25f, kBladeGrey)},
                                {rotor, Box(-0.25f, 2.6f, -5.0f, 0.25f, 2.8f, 5.0f, kBladeGrey)}});
}

// The helicopter's inside: a floor and two walls around the camera's seat.
std::unique_ptr<QnSampleModel> CabinModel()
{
    return NodeBoxModel({{0, 0, 0}, {0, 0, 0}}, {{1, Box(-2.0f, -0.2f, -3.0f, 2.0f, 0.0f, 3.0f, kCabinBeige)},
                                                 {1, Box(-2.2f, 0.0f, -3.0f, -2.0f, 2.2f, 3.0f, kCabinBeige)},
                                                 {1, Box(2.0f, 0.0f, -3.0f, 2.2f, 2.2f, 3.0f, kCabinBeige)}});
}

chunkfile::Bytes ModelChunk(const QnSampleModel& model, const QNS_TEXFILELIST* tex = nullptr)
{
    const std::vector<Uint8> bytes = qnMakeModelBinFile(model.obj, tex);
    return chunkfile::Chunk("DMDL", chunkfile::Bytes(bytes.begin(), bytes.end()));
}

// A node motion that holds the root where it is for 30 frames.
chunkfile::Bytes StillMotion()
{
    const QNS_MOTION_KEY_TRANSLATION_X keys[2] = {{0.0f, 0.0f}, {30.0f, 0.0f}};
    QNS_SUBMOTION sub{QNF_SUBMOTION_TRANSLATION_X, QNF_SMOTIPTYPE_LINEAR | QNF_MOTIONTYPE_CLAMP, 0, 0.0f, 30.0f,
                      0.0f, 30.0f, 2, sizeof(keys[0]), keys};
    const QNS_MOTION mot{QNF_MOTIONTYPE_NODE | QNF_MOTIONTYPE_CLAMP, 0.0f, 30.0f, 1, &sub, 30.0f, 0, 0};
    const std::vector<Uint8> bytes = qnMakeMotionBinFile(mot);
    return chunkfile::Chunk("DMOT", chunkfile::Bytes(bytes.begin(), bytes.end()));
}

// A material motion that keeps the material as it is (the tank's parts loop it).
chunkfile::Bytes SteadyMaterialMotion()
{
    auto mat = qnMakeSampleMaterialMotion();
    for (auto& key : mat->alpha) key = {key.Frame, 1.0f};
    const std::vector<Uint8> bytes = qnMakeMotionBinFile(mat->mot);
    return chunkfile::Chunk("DMAT", chunkfile::Bytes(bytes.begin(), bytes.end()));
}

chunkfile::Bytes Collision(uint32_t node, float radius)
{
    CcdbRecord r;
    r.node = node;
    r.length[0] = radius;
    const std::string ccdb = CcdbWrite({r});
    return chunkfile::Chunk("CCDB", chunkfile::Bytes(ccdb.begin(), ccdb.end()));
}

chunkfile::Bytes Filler(size_t entry)
{
    chunkfile::Bytes b(16);
    for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(entry + i * 7);
    return chunkfile::Chunk("DCCL", b);
}

// A vehicle bank: collisions at entries 0 .. collisions - 1 (a sphere on
// node 1), still motions at the motion entries, steady material motions at
// the material entries, the models in order at the entries between, fillers
// where nothing else goes.
std::string KindBank(int collisions, float radius, const std::vector<const QnSampleModel*>& models,
                     const std::vector<int>& motions, const std::vector<int>& materials = {})
{
    auto has = [](const std::vector<int>& v, int e) { return std::find(v.begin(), v.end(), e) != v.end(); };
    chunkfile::List list;
    for (int e = 0; e < collisions; ++e) list.push_back(Collision(1, radius));
    size_t model = 0;
    const int last = *std::max_element(motions.begin(), motions.end());
    for (int e = collisions; e <= last || model < models.size(); ++e) {
        if (has(motions, e)) list.push_back(StillMotion());
        else if (has(materials, e)) list.push_back(SteadyMaterialMotion());
        else if (model < models.size()) list.push_back(ModelChunk(*models[model++]));
        else list.push_back(Filler(size_t(e)));
    }
    const chunkfile::Bytes bytes = chunkfile::Pxca({list});
    return std::string(bytes.begin(), bytes.end());
}

// ---- stage -----------------------------------------------------------------------
enum : int { kJeep = 1, kRider1 = 2, kRider2 = 3, kRider3 = 4, kTank = 5, kTrack = 6, kHeli = 7, kHeliGun = 8, kMissile = 9 };
constexpr int kJeepType = 60, kRiderType = 95, kTankType = 58, kTrackType = 59, kHeliType = 63, kHeliGunType = 84,
              kMissileType = 89;

enum VScript { kWake, kTurn, kFinal, kVScriptCount };
constexpr const char* kVScriptNames[kVScriptCount] = {"vehicle/wake.bribin", "vehicle/turn.bribin",
                                                      "vehicle/final.bribin"};

std::string Call(const char* native, std::initializer_list<std::string> args)
{
    std::string s;
    for (const std::string& a : args) s += "push " + a + "\n";
    return s + "call " + native + "\npop\n";
}

struct ScriptSource {
    const char* name;
    std::string source;
};

std::vector<ScriptSource> VehicleScripts()
{
    std::string wake;
    for (int id : {kJeep, kRider1, kRider2, kRider3, kTank, kTrack, kHeli, kHeliGun, kMissile})
        wake += Call("AwakeObject", {std::to_string(id)});
    // The riders sit on the jeep's seats, nodes 4, 5 and 6.
    for (int i = 0; i < 3; ++i)
        wake += Call("ChildObj_AttachParentObj", {std::to_string(kRider1 + i), std::to_string(kJeep), std::to_string(4 + i)});
    // The gun sits in the helicopter's cabin, node 3; the missile flies on its own path, growing.
    wake += Call("ChildObj_AttachParentObj", {std::to_string(kHeliGun), std::to_string(kHeli), "3"});
    wake += Call("VehicleObj_SetFlashEnable", {std::to_string(kHeliGun), "1"});
    wake += Call("Obj_SetPathTraceSpeed", {std::to_string(kMissile), "0.04"});
    wake += Call("MissileObj_SetScale", {std::to_string(kMissile), "200", "0.5", "1.0"});
    wake += Call("Obj_SetPathTraceSpeed", {std::to_string(kJeep), "0.02"});
    wake += Call("Obj_SetPathTraceSpeed", {std::to_string(kTank), "0.0"});
    wake += Call("Obj_SetPathTraceSpeed", {std::to_string(kTrack), "0.0"});
    wake += Call("Obj_SetPathTraceSpeed", {std::to_string(kHeli), "0.01"});
    wake += Call("VehicleObj_SetFlashEnable", {std::to_string(kJeep), "1"});
    wake += Call("Obj_TankPlayMaterialAnim", {std::to_string(kTrack), "0"});
    wake += Call("Obj_TankSetMaterialAnimSpeed", {std::to_string(kTrack), "2.0"});
    wake += Call("Obj_SetTankGunRotate", {std::to_string(kTank), "0", "0.6", "60"});
    wake += Call("Obj_SetTankGunRotate", {std::to_string(kTank), "1", "-0.6", "60"});
    wake += "push \"vehicle wake\"\ncall DbgPrint\npop\n";
    std::string turn = Call("Obj_SetTankGunRotate", {std::to_string(kTank), "0", "0.0", "90"}) +
                       Call("Obj_SetTankGunRotate", {std::to_string(kTank), "1", "0.0", "90"});
    return {
        {"vehicle/startup.bribin",
         "push \"vehicle startup\"\ncall DbgPrint\npop\n"
         "push 0\ncall StageStart\npop\n"
         "push \"stage04\"\ncall StageLoadBank\npop\n"
         "push \"object_Vekko\"\ncall StageLoadBank\npop\n"
         "push \"object_Jeep2\"\ncall StageLoadBank\npop\n"
         "push \"object_Tank\"\ncall StageLoadBank\npop\n"
         "push \"object_Iroquois2\"\ncall StageLoadBank\npop\n"
         "push \"object_HeliMissile\"\ncall StageLoadBank\npop\n"
         "wait:\npush 1\ncall Sleep\npop\ncall StageIsLoadAllBank\njze wait\n"
         "push \"kalvret/vehicle_1_2_1.olvbin\"\ncall StageLoadOlv\npop\n"
         "push \"kalvret/vehicle_1_2_1.olvbin\"\ncall StageInitOlv\npop\n"
         "push \"kalvret/vehicle_1_2_1.olvbin\"\ncall StageSetOlv\npop\n"
         "push \"kalvret/vehicle_1_2_1.rcf\"\ncall StageLoadRcf\npop\n"
         "push \"kalvret/vehicle_1_2_1.rcf\"\ncall StageSetRcf\npop\n"
         "push \"stage04\"\npush \"bg_ground\"\npush \"\"\npush \"\"\ncall StageLoadBGObject\npop\n"
         "push \"stage04\"\npush \"bg_ground\"\npush 1\ncall StageShowBGObject\npop\n"
         "push 0.0\npush 0.0\npush 0.0\npush 0.0\npush 30\npush 0\npush 0\ncall SetFade\npop\n"
         "push \"vehicle ready\"\ncall DbgPrint\npop\n"},
        {kVScriptNames[kWake], wake},
        {kVScriptNames[kTurn], turn},
        {kVScriptNames[kFinal], "push \"vehicle final\"\ncall DbgPrint\npop\npush 30\ncall Sleep\npop\n"},
    };
}

OlvObject StageObject(int id, int type, float x0, float z0, float x1, float z1, float y = 0)
{
    return stagescript::StraightPathObject(id, type, x0, y, z0, x1, z1);
}

OlvStage VehicleStage()
{
    OlvStage st;
    st.version = "S101";
    st.scripts.assign(std::begin(kVScriptNames), std::end(kVScriptNames));
    st.blocks.push_back(OlvBlock{{0, 0, 0}, {0, 0, 0, 1}, 1});
    // The jeep rolls to the right across the left half; the tank and its track stand on the right.
    // The riders' own paths only turn them to face the camera.
    st.objects = {StageObject(kJeep, kJeepType, -9, 28, -1, 28),
                  StageObject(kRider1, kRiderType, -9, 28, -9, 27),
                  StageObject(kRider2, kRiderType, -9, 28, -9, 27),
                  StageObject(kRider3, kRiderType, -9, 28, -9, 27),
                  StageObject(kTank, kTankType, 6, 32, 6, 34),
                  StageObject(kTrack, kTrackType, 6, 32, 6, 34),
                  StageObject(kHeli, kHeliType, -4, 48, 4, 48, 9),   // hovering above, its rotor spinning
                  StageObject(kHeliGun, kHeliGunType, -4, 48, -4, 47, 9),
                  StageObject(kMissile, kMissileType, 3, 46, 2, 26, 6)};
    OlvKey lens = OlvLensKey(50, 1.3333334f, 0.5f, 1000);
    lens.posBias1 = lens.posBias2 = lens.dirBias1 = lens.dirBias2 = 1;
    OlvRoute route = OlvOneCurveRoute(OlvStraightCurve(0, 4, 0, 0, 4, 12), 12, 600, lens);
    route.timeScripts = {{kWake, 1, 1}, {kTurn, 200, 2}, {kFinal, 540, 3}};
    st.routes.push_back(route);
    return st;
}

// Four looping actions: stand, run, and the two move actions 2 and 3 (the
// jeep's and trucks' move speeds are set on actions 1 to 3).
constexpr const char kVehicleActions[] = R"(
action stand 0 1
set
action run 0 1
set
action drive 0 1
set
action drive_fast 0 1
set
)";

constexpr const char* kVehicleTables[] = {
    "m0220_jep_no.adt", "m0230_trk_no.adt", "m0240_trk_gn.adt", "m0250_hel_bo.adt", "m0270_shp_no.adt",
    "m0275_shp_no.adt", "m0260_hel_no.adt", "m0251_hel_no.adt", "m0265_hel_no.adt", "m0220_jep_hi.adt",
    "m0230_trk_hi.adt", "m0210_tnk_hi.adt", "m0220_jep_lo.adt", "m0230_trk_lo.adt", "m0210_tnk_lo.adt",
    "m0210_tnk_no.adt", "m0210_tnkC_no.adt", "m0270_shp_fg.adt", "m0270_shp_bg.adt", "m0275_shp_fg.adt",
    "m0275_shp_bg.adt"};

}  // namespace

// object_Tank: collisions 0..5 (left gun, right gun, track, the two props, the
// body), steady material motions 6..10 and 35, 36, models 0..8 at entries
// 11..19 (0 to 2 the sample figure the collision editor and the viewer show,
// 3 the track, 4 and 5 the lines, 6 and 7 the tank props, 8 the body), the
// figure's motions bend, sway and bend at 46, 47 and 51, still motions at 48,
// 49 and 85 to 88, then the figure's texture archive and index texture.
std::string mkfs::TankBank()
{
    const auto figure = qnMakeSampleFigure();
    const std::vector<Uint8> bend = qnMakeMotionBinFile(qnMakeSampleFigureBend()->mot);
    const std::vector<Uint8> sway = qnMakeMotionBinFile(qnMakeSampleFigureSway()->mot);
    const auto track = TrackModel();
    const auto mainLine = LineModel(2.0f);
    const auto canonLine = LineModel(3.0f);
    const auto propHigh = TankBodyModel(kTankMagenta, kTurretMagenta);
    const auto propLow = TankBodyModel(kTankMagenta, kTankMagenta);
    const auto body = TankBodyModel(kTankMagenta, kTurretMagenta);
    const QnSampleModel* models[9] = {figure.get(), figure.get(), figure.get(), track.get(), mainLine.get(),
                                      canonLine.get(), propHigh.get(), propLow.get(), body.get()};
    const float radius[6] = {1.0f, 1.0f, 2.2f, 3.2f, 3.2f, 3.2f};
    chunkfile::List list;
    for (size_t e = 0; e <= 88; ++e) {
        if (e <= 5) {
            list.push_back(Collision(e == 2 ? 1 : e >= 3 ? 1 : 0, radius[e]));
        } else if (e <= 10 || e == 35 || e == 36) {
            list.push_back(SteadyMaterialMotion());
        } else if (e <= 19) {
            const QnSampleModel* m = models[e - 11];
            list.push_back(ModelChunk(*m, m == figure.get() ? &figure->texfiles : nullptr));
        } else if (e == 46 || e == 51) {
            list.push_back(chunkfile::Chunk("DMOT", chunkfile::Bytes(bend.begin(), bend.end())));
        } else if (e == 47) {
            list.push_back(chunkfile::Chunk("DMOT", chunkfile::Bytes(sway.begin(), sway.end())));
        } else if (e == 48 || e == 49 || e >= 85) {
            list.push_back(StillMotion());
        } else {
            list.push_back(Filler(e));   // a bank has no empty slots
        }
    }
    list.push_back(chunkfile::Chunk("DTEX", mkfs::FigureTextureArchive()));
    list.push_back(chunkfile::Chunk("DTTB", mkfs::FigureTextureIndex()));
    const chunkfile::Bytes bytes = chunkfile::Pxca({list});
    return std::string(bytes.begin(), bytes.end());
}

// object_Jeep2: collisions 0 and 1, models 0..3 at entries 2..5 (the jeep,
// its high and low props, the shadow), still motions at 6, 7, 8 and 38.
std::string mkfs::JeepBank()
{
    const auto jeep = JeepModel();
    const auto shadow = ShadowModel(1.3f, 2.3f);
    chunkfile::List list = {Collision(1, 2.2f), Collision(1, 2.2f), ModelChunk(*jeep), ModelChunk(*jeep),
                            ModelChunk(*jeep), ModelChunk(*shadow)};
    for (size_t e = list.size(); e <= 38; ++e)
        list.push_back(e == 6 || e == 7 || e == 8 || e == 38 ? StillMotion() : Filler(e));
    const chunkfile::Bytes bytes = chunkfile::Pxca({list});
    return std::string(bytes.begin(), bytes.end());
}

// The other vehicles' banks, each with the models, motions, material motions
// and collisions its types and their mounted guns load: the trucks (118,
// 119), the patrol boats (115, 116; their guns models 0 and 1), the boss
// helicopter (120, rotor node 48; its guns model 0), the gunships (132 and
// 139, rotors 55 and 53; their guns model 0), the helicopter's inside (135)
// and the gunship missile (133).
bool mkfs::WriteKindBanks(const fs::path& root)
{
    const auto truck = TruckModel(false), armed = TruckModel(true), truckShadow = ShadowModel(1.4f, 3.2f);
    const auto boat = BoatModel(), boatShadow = ShadowModel(2.2f, 5.2f);
    const auto vekko = HeliModel(48), hind = HeliModel(55), hind2 = HeliModel(53), cabin = CabinModel();
    const auto gun = GunModel(3), hindGun = GunModel(6), missile = MissileModel();
    const struct {
        const char* name;
        int collisions;
        float radius;
        std::vector<const QnSampleModel*> models;
        std::vector<int> motions;
        std::vector<int> materials;
    } banks[] = {
        {"object_Track01", 2, 3.0f, {truckShadow.get(), truck.get(), truck.get(), truck.get()}, {6, 7, 22, 23}, {}},
        {"object_Track02", 3, 3.0f, {truckShadow.get(), armed.get(), armed.get(), armed.get()}, {7, 18, 20, 21}, {}},
        {"object_Boat01", 3, 4.5f, {gun.get(), gun.get(), boat.get(), boatShadow.get()}, {11, 12, 18, 28}, {3, 4}},
        {"object_Boat02", 3, 4.5f, {gun.get(), gun.get(), boat.get(), boatShadow.get()}, {11, 12, 18, 28}, {3, 4}},
        {"object_Iroquois2", 3, 3.0f, {gun.get(), gun.get(), vekko.get()}, {8, 9, 10}, {3, 4}},
        {"object_Hind", 2, 3.0f, {hindGun.get(), hind.get()}, {5, 7}, {2}},
        {"object_HeliInterior", 1, 2.0f, {cabin.get(), cabin.get()}, {3, 17}, {}},
        {"object_Hind2", 2, 3.0f, {hindGun.get(), hind2.get()}, {5, 6}, {2}},
        {"object_HeliMissile", 1, 1.0f, {missile.get()}, {3}, {1}},
    };
    bool ok = true;
    for (const auto& b : banks)
        ok = WriteFile(root / "bank" / (std::string(b.name) + ".bnk"), KindBank(b.collisions, b.radius, b.models, b.motions, b.materials)) && ok;
    return ok;
}

bool mkfs::WriteVehicleStage(const fs::path& root)
{
    bool ok = WriteFile(root / "bank" / "object_Jeep2.bnk", JeepBank());
    ok = WriteKindBanks(root) && ok;
    const AdtParseResult adt = AdtParse(kVehicleActions);
    if (!adt.ok) {
        fprintf(stderr, "shooter_mkfs: vehicle action table: %s\n", adt.error.c_str());
        return false;
    }
    const std::vector<uint8_t> adtBytes = AdtWriteTable(adt.table);
    for (const char* name : kVehicleTables)
        ok = WriteFile(root / "kalvret/object" / name, std::string(adtBytes.begin(), adtBytes.end())) && ok;

    const fs::path dir = root / "kalvret";
    const OlvStage stage = VehicleStage();
    std::vector<uint8_t> names;
    if (!OlvWriteScriptNames(stage.scripts, &names)) return false;
    const std::vector<uint8_t> olv = OlvWriteStage(stage);
    ok = WriteFile(dir / "vehicle_1_2_1.olvbin", std::string(olv.begin(), olv.end())) && ok;
    ok = WriteFile(dir / "vehicle_1_2_1.olvbri", std::string(names.begin(), names.end())) && ok;
    for (const ScriptSource& s : VehicleScripts()) {
        const BriAsmResult bin = BriAssemble(s.source);
        if (!bin.ok) {
            fprintf(stderr, "shooter_mkfs: vehicle script %s: %s\n", s.name, bin.error.c_str());
            return false;
        }
        ok = WriteFile(dir / s.name, std::string(bin.image.begin(), bin.image.end())) && ok;
    }
    RcfFloor floor;
    RcfAddGrid(&floor, 40, 40, 4.0f, -80.0f, -20.0f, 1, [](float, float, void*) { return 0.0f; }, nullptr);
    const std::vector<uint8_t> rcf = RcfWriteFloor(floor);
    return WriteFile(dir / "vehicle_1_2_1.rcf", std::string(rcf.begin(), rcf.end())) && ok;
}
