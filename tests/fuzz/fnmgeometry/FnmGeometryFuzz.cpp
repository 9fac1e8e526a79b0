// Fuzz entry for the geometry modules' parameter blocks: effect data that the
// reader accepts is played for some frames with every geometry module
// registered, a fixed pack of four textures attached and the camera set; the
// queued vertices are read as a drawer would. Afterwards every runtime-heap
// byte the play took is back.
#include "FbdaWriter.h"
#include "../FnkFuzzSupport.h"
#include "FnkMomServer.h"
#include "FnkTrunk.h"
#include "FnmGeometry.h"
#include "QmkCamera.h"
#include "QmkEnv.h"
#include "QmkHeap.h"
#include "QmkServer.h"
#include "QmkSpanglePrimitive.h"
#include "QmkSystem.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using fnkfuzz::Check;


// Reads every queued vertex, then forgets the queue: no GL.
class ReadingPrimitive : public QmkSpanglePrimitive {
public:
    void ServerDraw(uint8_t) override
    {
        float sum = 0.0f;
        for (const _qmkEntryPrimitive* e = _Top; e; e = e->_Next) {
            if (e->_Type == QMK_PRIM_ENTRY_TEX3D || e->_Type == QMK_PRIM_ENTRY_TEX2D ||
                e->_Type == QMK_PRIM_ENTRY_POLY2D) {
                const auto* entry = static_cast<const _qmkPrimEntryTex3D*>(e->_Data);
                Check(entry->_Point <= FNM_VERTEX_POOL_MAX);
                for (QmUint32 i = 0; i < entry->_Point; ++i) sum += entry->_Primitive[i]._Posx + float(entry->_Primitive[i]._Col);
            }
        }
        volatile float keep = sum;
        (void)keep;
        for (_qmkEntryPrimitive* e = _Top; e;) {
            _qmkEntryPrimitive* next = e->_Next;
            if (e != &_ReservedEntry) QmkHeapFree(e);
            e = next;
        }
        _Top = _Current = nullptr;
    }
    static QmkSpangleBase* SetUp() { return new ReadingPrimitive(); }
    static QmUint32 GetId() { return 8; }
};

class Texture : public QmkEssenceBase {
public:
    QmUint32 GetMatchingId() override { return QMK_TAG('T', 'E', 'S', 'T'); }
    QmUint32 AttachChunkData(QmChunk*) override { return 1; }
    static QmkEssenceBase* SetUp(QmChunk*) { return new Texture(); }
    static QmUint32 GetId() { return QMK_TAG('T', 'E', 'S', 'T'); }
};

struct Runtime {
    Runtime() : area(std::aligned_alloc(64, 16u << 20))
    {
        QmkInitQuillmarkSystem(area, 16u << 20);
        essences = new QmkEssenceServer();
        spangles = new QmkSpangleServer(0);
        moms = new FnkMomServer();
        essences->AttachEssence(Texture::SetUp, Texture::GetId);
        spangles->AttachSpangle(ReadingPrimitive::SetUp, ReadingPrimitive::GetId);
        FnmAttachGeometryMomentum(moms);
        QmkSetDefaultEssenceServer(essences);
        QmkSetDefaultSpangleServer(spangles);
        FnkSetDefaultMomentumServer(moms);
        QmkCamera* cam = QmkEnvGet()->GetCamera();
        cam->SetPosition(2, 3, 10);
        cam->SetTarget(0, 0, 0);
        std::vector<fbda::Resource> res;
        for (uint8_t i = 0; i < 4; ++i) res.push_back({fbda::ResourceChunk("TEST", fbda::Bytes{i, 0, 0, 0}), -1, false});
        pack = std::make_unique<fnkfuzz::Pack>(fbda::WritePack(res));
    }
    void* area;
    QmkEssenceServer* essences;
    QmkSpangleServer* spangles;
    FnkMomServer* moms;
    std::unique_ptr<fnkfuzz::Pack> pack;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Runtime* runtime = new Runtime;
    if (size > (1u << 20)) return 0;
    fnkfuzz::PlayWithPack(data, size, *runtime->pack);
    return 0;
}
