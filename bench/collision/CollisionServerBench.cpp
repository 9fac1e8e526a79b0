// One frame of collision work as the game does it: 64 characters of 12
// bone-attached primitives on 16-node poses that move every frame, behind
// them a polygon-model wall, and 200 attacks (180 shots along segments, 20
// explosions) through the gun-collision manager. In frames per second of
// collision work alone: the per-frame steps (hit states reset, hit flags
// cleared, shapes following their meshes) and the attacks, against a plain
// reference in the same run that places every primitive again for every
// attack and tests them all, without bounding spheres or the shortening
// segment. The two are checked to hit the same nodes first.
#include "CcdbWriter.h"
#include "McdbWriter.h"
#include "PxMatrix.h"
#include "collision/gun_collision.h"
#include "PxQuaternion.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kCharacters = 64, kNodes = 16, kShots = 180, kBlasts = 20;

// Takes the place of a mesh: its address is handed over as a CMesh pointer and PoseOf casts it
// back. A Pose must therefore not move while a Scene is using it.
struct Pose {
    PxMatrix              world;
    std::vector<PxMatrix> nodes;
};

PxBool PoseEnabled(CMesh*) { return PX_TRUE; }
// Hands out pointers into the pose and copies nothing, so a change made by Animate is there at the
// next read. The node count is fixed and must match the size the fixture gives each nodes vector.
void PoseOf(CMesh* mesh, CollisionMeshPose* pose)
{
    Pose* p = reinterpret_cast<Pose*>(mesh);
    pose->world = &p->world;
    pose->nodes = p->nodes.data();
    pose->nodeCount = kNodes;
}
const CollisionMeshReader kPoseReader = {&PoseEnabled, &PoseOf};

// Copies a byte string into 32-bit words for alignment, rounding the size up. Callers keep the
// true byte count separately, as the vector can be up to 4 bytes longer.
std::vector<uint32_t> Words(const std::string& bytes)
{
    std::vector<uint32_t> w(bytes.size() / 4 + 1);
    std::memcpy(w.data(), bytes.data(), bytes.size());
    return w;
}

// How the lengths are used depends on the shape, as Plain::Shot shows: shape 0 takes the first as
// a sphere radius, shapes 1 and 2 take the first two, shape 3 takes all three.
CcdbRecord Rec(uint32_t shape, uint32_t node, float l1, float l2, float l3)
{
    CcdbRecord r;
    r.shape = shape;
    r.node = node;
    r.length[0] = l1;
    r.length[1] = l2;
    r.length[2] = l3;
    return r;
}

// Input shared by the collision server and the plain reference: shapes, poses, wall and attacks.
// The vectors get their final size in the constructor, because both sides keep pointers into them.
struct Fixture {
    std::string               soldier;
    std::vector<uint32_t>     wallImage;
    PxUint32                  wallSize = 0;
    std::vector<std::vector<uint32_t>> data;   // a chunk per character, as banks hold them
    std::vector<Pose>         poses;
    Pose                      wallPose;
    std::vector<SAPCollisionSegment> shots;
    std::vector<SAPCollisionSphere>  blasts;
    int                       frame = 0;

    Fixture()
    {
        std::vector<CcdbRecord> recs;
        // Spheres on the even nodes 0 to 10, then shape 1 on nodes 1, 5 and 9, boxes on 3 and 9,
        // and one shape 2 on 15. That makes 12 primitives, all on nodes below kNodes.
        for (uint32_t n = 0; n < 6; ++n) recs.push_back(Rec(0, n * 2, 0.6f, 0, 0));
        for (uint32_t n = 0; n < 3; ++n) recs.push_back(Rec(1, 1 + n * 4, 0.4f, 1.2f, 0));
        recs.push_back(Rec(3, 3, 0.8f, 0.5f, 0.4f));
        recs.push_back(Rec(3, 9, 0.5f, 0.8f, 0.4f));
        recs.push_back(Rec(2, 15, 0.5f, 1.0f, 0));
        soldier = CcdbWrite(recs);
        // Each character gets its own copy of the same chunk.
        data.assign(kCharacters, Words(soldier));
        poses.resize(kCharacters);
        for (Pose& p : poses) p.nodes.assign(kNodes, PX_UNIT_MATRIX);

        McdbMesh m;
        // An upright rectangle at z = -80, behind the last row of characters at z = -52. Its
        // corners run counter-clockwise as seen from the camera side, so its front faces the
        // shots.
        m.xyz = {-120, -10, -80, 120, -10, -80, 120, 40, -80, -120, 40, -80};
        m.triangles = {{{0, 1, 2}, 1}, {{0, 2, 3}, 2}};
        const std::string wall = McdbWrite({m});
        wallImage = Words(wall);
        wallSize = PxUint32(wall.size());
        PxMatrixUnit(wallPose.world);

        // Shots from the camera toward the grid and around it; explosions on it.
        std::srand(7);
        const auto r = [] { return float(std::rand()) / float(RAND_MAX); };
        for (int i = 0; i < kShots; ++i) {
            const PxVector from(0, 8, 60), to(-90 + 180 * r(), -2 + 22 * r(), -60);
            const PxVector dir(to.x - from.x, to.y - from.y, to.z - from.z);
            // The segment runs twice as far as the point aimed at: from z = 60 through z = -60 to
            // z = -180. A shot that misses the characters can therefore still reach the wall at
            // -80.
            shots.push_back({from, PxVector(from.x + dir.x * 2, from.y + dir.y * 2, from.z + dir.z * 2)});
        }
        for (int i = 0; i < kBlasts; ++i)
            blasts.push_back({3.0f, PxVector(-80 + 160 * r(), 5 * r(), -10 - 40 * r())});
        Animate(0);
    }

    // Characters on an 8 x 8 grid; their nodes sway with the frame.
    void Animate(int f)
    {
        frame = f;
        for (int c = 0; c < kCharacters; ++c) {
            Pose& p = poses[size_t(c)];
            PxMatrixUnit(p.world);
            // Character 10 is in column 2 of row 1, which puts it at x = -30, z = -16.
            PxMatrixSetTranslate(p.world, PxVector(-70.0f + 20.0f * float(c % 8), 0.0f, -10.0f - 6.0f * float(c / 8)));
            for (int n = 0; n < kNodes; ++n) {
                PxMatrix& m = p.nodes[size_t(n)];
                PxMatrixUnit(m);
                // The mask keeps the angle within 16 bits: with n and c at 0, frame 220 gives
                // 66000, which wraps to 464. The terms in n and c keep nodes and characters from
                // all turning alike.
                PxMatrixRotateY(m, PxAngle((f * 300 + n * 900 + c * 77) & 0xFFFF));
                // Nodes are stacked 1.1 units apart, so node 15 is 16.5 up; the sway moves them
                // sideways by 0.3 at most.
                PxMatrixSetTranslate(m, PxVector(0.3f * std::sin(0.1f * float(f + n)), 1.1f * float(n), 0.0f));
            }
        }
    }
};

Fixture& Data()
{
    static Fixture f;
    return f;
}

// Owns the set-up of the server and the manager, which are created and destroyed through static
// calls. Scenes should not overlap; the functions here each make one and let it go at their end.
struct Scene {
    CollisionServer*       server;
    GunCollisionManager*   mgr;
    std::vector<HitState*> states;

    Scene()
    {
        // Set before any shape is added, so that the poses behind the CMesh pointers are read
        // through PoseOf.
        CollisionSetMeshReader(&kPoseReader);
        Fixture& f = Data();
        server = CollisionServer::create();
        mgr = GunCollisionManager::create();
        mgr->init();
        mgr->add(CModelZTestCollision::create(reinterpret_cast<SAPCollisionModel*>(f.wallImage.data()), f.wallSize),
                 reinterpret_cast<CMesh*>(&f.wallPose), 1);
        for (int c = 0; c < kCharacters; ++c) {
            // The index ties chunk c to pose c, and Plain pairs them in the same way, which is
            // what lets the two sides be compared.
            states.push_back(mgr->add(new CCharaCollision(f.data[size_t(c)].data(), PxUint32(f.soldier.size())),
                                      reinterpret_cast<CMesh*>(&f.poses[size_t(c)]), 1));
        }
    }
    ~Scene()
    {
        // Undoes the constructor in reverse: the manager goes before the server, and the mesh
        // reader is taken away last.
        mgr->release();
        GunCollisionManager::destroy();
        CollisionServer::destroy();
        CollisionSetMeshReader(nullptr);
    }

    // One frame; the nodes hit by the shots (-1 none, the wall 100) into out.
    void Frame(std::vector<int>* out)
    {
        Fixture& f = Data();
        // The three steps come before the attacks: results of the last frame are cleared, then the
        // shapes move to the current poses. Animate has to run before this, or the attacks meet
        // the old positions.
        mgr->resetState();
        server->ClearHitState();
        server->Update();
        for (size_t i = 0; i < f.shots.size(); ++i) {
            HitState* s = nullptr;
            // The second argument alternates between 0 and 1 from shot to shot, and the part is
            // read back below with the same index.
            const PxBool got = mgr->attack(f.shots[i], PxUint32(i & 1), 1, &s);
            // A miss is sorted out first, since s is not to be read then. 100 lies above the node
            // numbers 0 to 15, so the wall cannot be mistaken for a node.
            if (out) out->push_back(!got ? -1 : s->getCollisionEntry()->collision->getType() == COLTYPE_MESH
                                                  ? 100
                                                  : int(s->getPartID(PxUint32(i & 1))));
        }
        for (const SAPCollisionSphere& b : f.blasts) {
            HitState* s = nullptr;
            // Explosions are timed but add nothing to out, so the comparison with the reference
            // covers the shots.
            benchmark::DoNotOptimize(mgr->attack(b, 0, 5, &s, PX_FALSE));
        }
    }
};

// ---- the plain reference ------------------------------------------------------------

struct Plain {
    // Points into the fixture's chunks and wall image and owns neither.
    const SAPCharacterCollisionData* d[kCharacters];
    SAPCollisionModel*               wall;

    // Every primitive placed again and tested; the nearest along the segment.
    int Shot(const SAPCollisionSegment& seg)
    {
        Fixture& f = Data();
        float best = 0.0f;
        int node = -1;
        const auto keep = [&](const SAPCollisionHit& h, int n) {
            const float dx = h.position.x - seg.st.x, dy = h.position.y - seg.st.y, dz = h.position.z - seg.st.z;
            const float dist = dx * dx + dy * dy + dz * dz;
            // The first hit is always taken; after that only a strictly nearer one replaces it, so
            // a tie keeps the earlier primitive. Squared distances give the same order as real
            // ones and save the root.
            if (node == -1 || dist < best) {
                best = dist;
                node = n;
            }
        };
        for (int c = 0; c < kCharacters; ++c) {
            for (PxUint32 i = 0; i < d[c]->cnt; ++i) {
                const SAPCharacterCollisionNode& r = d[c]->collision[i];
                SAPCollisionOffset o;
                Place(f.poses[size_t(c)], r, &o);
                SAPCollisionHit h{};
                PxBool got = PX_FALSE;
                if (r.shape == 0) got = APCollisionSegmentVsSphere(&seg, r.length1, &o, &h);
                else if (r.shape == 1 || r.shape == 2) {
                    // The second length goes first here, and the box below swaps its first two as
                    // well: lengths 0.8, 0.5, 0.4 become a box of 0.5, 0.8, 0.4.
                    const SAPCollisionCapsule cap{r.length2, r.length1};
                    got = APCollisionSegmentVsCapsuleYZ(&seg, &cap, &o, &h);
                } else if (r.shape == 3) {
                    const SAPCollisionBox box{r.length2, r.length1, r.length3};
                    got = APCollisionSegmentVsBox(&seg, &box, &o, &h);
                }
                if (got) keep(h, int(r.node));
            }
        }
        SAPCollisionHit h{};
        // The wall competes through the same keep, so it wins only when it is nearer than the best
        // character hit.
        if (APCollisionSegmentVsModelZTest(&seg, wall, nullptr, &h)) keep(h, 100);
        return node;
    }
    int Blast(const SAPCollisionSphere& s)
    {
        Fixture& f = Data();
        int touched = 0;
        for (int c = 0; c < kCharacters; ++c) {
            for (PxUint32 i = 0; i < d[c]->cnt; ++i) {
                const SAPCharacterCollisionNode& r = d[c]->collision[i];
                SAPCollisionOffset o;
                Place(f.poses[size_t(c)], r, &o);
                PxBool got = PX_FALSE;
                if (r.shape == 0) got = APCollisionSphereVsSphere(&s.center, s.radius, r.length1, &o);
                else if (r.shape == 1 || r.shape == 2) {
                    // For shape 2 the larger of the two lengths is passed: the soldier's 0.5 and
                    // 1.0 give 1.0 and 1.0, while its shape 1 with 0.4 and 1.2 gives 1.2 and 0.4.
                    const SAPCollisionCapsule cap{r.length2, r.shape == 1 ? r.length1 : std::fmax(r.length1, r.length2)};
                    got = APCollisionSphereVsCapsuleYZ(&s.center, s.radius, &cap, &o);
                } else if (r.shape == 3) {
                    const SAPCollisionBox box{r.length2, r.length1, r.length3};
                    got = APCollisionSphereVsBox(&s.center, s.radius, &box, &o);
                }
                if (got) {
                    ++touched;
                    // One touched primitive is enough, so the result counts characters and not
                    // primitives.
                    break;
                }
            }
        }
        return touched;
    }
    // Builds the primitive's placement as world times node times its own rotation and offset. The
    // inverse is filled in too, and the flag marks the offset as valid for the tests that receive
    // it.
    static void Place(const Pose& p, const SAPCharacterCollisionNode& r, SAPCollisionOffset* o)
    {
        PxMatrix local, m;
        PxQuaternionQuaternionToMatrix(local, r.rotation);
        PxMatrixSetTranslate(local, r.offset);
        PxMatrixMul(m, p.world, p.nodes[r.node]);
        PxMatrixMul(o->matrix, m, local);
        PxMatrixInvert(o->imatrix, o->matrix);
        o->flag = APCOLL_OFFSET_VALID;
    }
    void Frame(std::vector<int>* out)
    {
        Fixture& f = Data();
        for (const SAPCollisionSegment& s : f.shots) {
            const int n = Shot(s);
            if (out) out->push_back(n);
        }
        for (const SAPCollisionSphere& b : f.blasts) benchmark::DoNotOptimize(Blast(b));
    }
};

// Does no preparation of the wall image itself. CheckReference, which main runs first, has by then
// passed that image through CModelZTestCollision::create.
Plain MakePlain()
{
    Fixture& f = Data();
    Plain p;
    for (int c = 0; c < kCharacters; ++c)
        p.d[c] = reinterpret_cast<const SAPCharacterCollisionData*>(f.data[size_t(c)].data());
    p.wall = reinterpret_cast<SAPCollisionModel*>(f.wallImage.data());
    return p;
}

// The server and the reference hit the same nodes over a few frames.
void CheckReference()
{
    Scene scene;
    Plain plain = MakePlain();
    int characters = 0;
    for (int frame = 0; frame < 4; ++frame) {
        // Compares at animation frames 0, 5, 10 and 15, with both sides reading the same poses.
        Data().Animate(frame * 5);
        std::vector<int> a, b;
        scene.Frame(&a);
        plain.Frame(&b);
        // Each list holds 180 entries in shot order, so one shot with a different node is enough
        // to fail.
        if (a != b) {
            std::fprintf(stderr, "bench_collision_server: the server and the reference disagree in frame %d\n", frame);
            std::exit(1);
        }
        for (int n : a) characters += n >= 0 && n < 100;
    }
    // At least 72 of the 720 shots must hit a character; misses (-1) and wall hits (100) do not
    // count. Otherwise the two could agree without the primitives being tested much.
    if (characters < 4 * kShots / 10) {
        std::fprintf(stderr, "bench_collision_server: only %d shots hit a character\n", characters);
        std::exit(1);
    }
}

void BM_CollisionServerFrame(benchmark::State& state)
{
    Scene scene;
    int f = 0;
    for (auto _ : state) {
        // Moving the poses is kept out of the time, so what remains is the collision work of
        // Scene::Frame.
        state.PauseTiming();
        Data().Animate(++f);
        state.ResumeTiming();
        scene.Frame(nullptr);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.SetLabel("frames: 64 characters, 200 attacks");
}
BENCHMARK(BM_CollisionServerFrame)->Unit(benchmark::kMicrosecond);

void BM_PlainReferenceFrame(benchmark::State& state)
{
    // Needs no Scene, as it reads the poses directly. f counts up as in the benchmark above, so
    // both go through the same sequence of animation frames.
    Plain plain = MakePlain();
    int f = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Data().Animate(++f);
        state.ResumeTiming();
        plain.Frame(nullptr);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.SetLabel("frames: every primitive placed per attack");
}
BENCHMARK(BM_PlainReferenceFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    // Runs first so that no times are reported for two sides that disagree.
    CheckReference();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
