// Fuzz entry for the scene runtime's data resources: the input is the data of
// a "QHIF" chunk. The factory makes the resource of its decisive chunk; every
// kind but the model (which needs GL) is filled, queried, and handed to the
// camera or light renderable, which evaluates it twice.
#include "QmkEssence.h"
#include "QmkQnBinary.h"
#include "QmkEnv.h"
#include "QmkQuery.h"
#include "QmkSpangleCamera.h"
#include "QmkSpangleLight.h"
#include "QmkSystem.h"
#include "../FuzzExact.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x100000) return 0;
    static std::vector<uint64_t> area(size_t(1) << 17);
    QmkInitQuillmarkSystem(area.data(), QmUint32(area.size() * 8));
    // The chunk header, then the image, in a block of exactly their size.
    const fuzzsupport::Exact block(16 + size);
    auto* chunk = block.As<QmChunk>();
    chunk->tag = 0x46494851u;  // "QHIF" in reading order
    chunk->size = QmUint32(16 + size);
    chunk->headsize = 16;
    chunk->systemflag = chunk->userflag = 0;
    if (size) std::memcpy(chunk->GetData(), data, size);

    // Unsupported images only print the factory's report.
    switch (GetQNDataInstanceType(chunk)) {
    case 0x424F4851u:  // "QHOB": the model needs GL
    case 0x4D4D4851u: case 0x4F4D4851u: case 0x414D4851u: case 0x434D4851u:
    case 0x494C4851u: case 0x4C4D4851u: case 0x544D4851u: break;
    default: QmkExitQuillmarkSystem(); return 0;
    }
    QmkEssenceBase* e = SetUpQNDataInstance(chunk);
    if (e && e->GetTag() != QMK_TAG_QXOB) {
        e->AttachChunkData(chunk);
        QmkMotionGetMaxFrame(e);
        QmkCameraMotionGetMaxFrame(e);
        QmkLightMotionGetMaxFrame(e);
        QmkEnvGet()->ClearLightData();
        QmkSpangleCamera cam;
        QmkSpangleLight light;
        cam.AttachResource(e);
        light.AttachResource(e);
        for (float frame : {0.0f, 5.5f}) {
            cam.SetMotionFrame(frame);
            cam.ServerExec();
            light.ServerExec();
        }
    }
    delete e;
    QmkExitQuillmarkSystem();
    return 0;
}
