// Test bank for meshes: the two-bone skinned strip (root at the origin, child
// at y = 1) as model entry 0, then three node motions and a material motion.
// Node motion k moves the root along x from 100k at frame 0 to 100k + 30 at
// its end frame 30, so a node's x tells motion and frame apart. The bank is
// written as a file and loaded through the job and data-bank managers with
// the engine's model, motion and 3-D object handlers.
#pragma once
#include "../BankDrive.h"
#include "ChunkFileWriter.h"
#include "DataMgr.h"
#include "DataMgrHooks.h"
#include "DvSystemRunning.h"
#include "JobMgr.h"

#include <filesystem>
#include <memory>
#include <vector>

struct QNS_OBJECT;

namespace meshtest {

constexpr PxSint32 kBank = 19;            // "object_SovietSoldier01"
constexpr PxSint32 kModelObject = 0;      // 3-D object number of the strip
constexpr PxSint32 kMotionEntry = 1;      // data entry of node motion 0
constexpr PxSint32 kMotionCount = 3;
constexpr PxSint32 kMaterialEntry = 4;    // data entry of the material motion
constexpr float kMotionEnd = 30.0f;
constexpr PxSint32 kNodes = 2;

// x of the root (and so of every node) under node motion k at frame f.
inline float MotionX(int k, float f) { return 100.0f * float(k) + f; }

// The bank's file image; extra chunks follow the material motion (entry 5 on).
chunkfile::Bytes MakeMeshBank(const chunkfile::List& extra = {});
// A bank of one model, 3-D object 0.
chunkfile::Bytes MakeModelBank(const QNS_OBJECT& obj);
// The bank's pieces, for banks of other layouts: the strip model, node motion
// k and the material motion as chunks (chunkfile::Pxca({list}) makes the bank).
chunkfile::Bytes StripModelChunk();
chunkfile::Bytes ModelChunk(const QNS_OBJECT& obj);
chunkfile::Bytes NodeMotionChunk(int k);
chunkfile::Bytes MaterialMotionChunk();
// A bank of the given models (3-D objects 0, 1, ... in order) followed by
// motions copies of node motion 0, entries from models.size() on.
chunkfile::Bytes MakeModelsBank(const std::vector<const QNS_OBJECT*>& models, int motions);
// A bank whose model entry 0 is the generated cube (faces of their own
// colours, +z cyan), for pixel tests.
chunkfile::Bytes MakeCubeBank();

// Render system, file server, job and data-bank managers with the model and
// 3-D object handlers, and the bank loaded. Tear-down in reverse.
class MeshBankRunning {
public:
    // The mesh bank with extra chunks after its material motion.
    explicit MeshBankRunning(const chunkfile::List& extra = {}) : MeshBankRunning(MakeMeshBank(extra)) {}
    // Another bank image in the same bank slot; its 3-D object 0 must exist.
    // startRender false: the caller runs the render system (a GL test's).
    explicit MeshBankRunning(const chunkfile::Bytes& bank, bool startRender = true);
    ~MeshBankRunning();
    bool Ok() const { return ok_; }
    // The same image also in bank slot bank, for code that loads its models
    // from a fixed bank; true once loaded.
    bool AlsoAt(PxSint32 bank);
    // Another image in bank slot bank (a collision set, say); true once loaded.
    bool LoadAt(PxSint32 bank, const chunkfile::Bytes& image);
    // Ends frames until the deferred deletions have run.
    static void EndFrames(int n);

private:
    BankDrive drive_{"meshbank", false};   // on the real clock
    chunkfile::Bytes image_;
    std::unique_ptr<DvSystemRunning> render_;
    bool ok_ = false;
};

}  // namespace meshtest
