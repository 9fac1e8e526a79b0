// Fuzz entry for the stage readers: two little-endian bytes give the length
// of the script-name list, the list follows, the rest is the stage file.
// Whatever loads is then walked: every camera path is played at a few
// frames and every move path measured, so a stage the readers accept must
// also be safe to play. Orderly stops (the level runtime's assertion, the
// framework's traps) jump back here; only real faults remain for the
// sanitizers. What a run allocates stays reachable from this frame.
#include "CameraPath/CameraPathPlayer.h"
#include "KalvretAssert.h"
#include "KalvretData.h"
#include "PxError.h"

#include <csetjmp>
#include <csignal>

namespace {

sigjmp_buf s_jump;
void JumpBack() { siglongjmp(s_jump, 1); }
void OnTrap(int) { siglongjmp(s_jump, 1); }

void Walk(KalvretData_OLVBinFile* data)
{
    IRouteListData* routes = data->GetAreaData()->GetRouteListData();
    for (PxUint32 r = 0; r < routes->GetRouteDataNum(); ++r) {
        ICameraPathData* cam = routes->GetRouteData(r)->GetCameraPathData();
        if (cam->GetCameraControlPointNum() == 0 || cam->GetBezierCurveNum() == 0) continue;
        CameraPathPlayer player;
        player.SetCameraData(cam);
        const PxUint32 last = player.GetLastFrameNum();
        for (PxUint32 f : {0u, last / 2, last, last + 10}) {
            const CameraControlPoint k = player.GetControlPoint(f);
            MUMATRIX view, proj;
            player.GetCameraMatrix(k, &view, &proj);
        }
        player.GetFrameFromDistance(player.GetMaxDistance() / 2);
    }
    IObjectListData* objects = data->GetAreaData()->GetObjectListData();
    for (PxUint32 o = 0; o < objects->GetObjectDataNum(); ++o) {
        const IObjectData* obj = objects->GetObjectData(o);
        for (PxUint32 p = 0; p < obj->GetMovePathNum(); ++p) {
            const IObjectMovePath* path = obj->GetMovePath(p);
            for (PxUint32 l = 0; l < path->GetMovePathLabelNum(); ++l) {
                const ObjectMovePathLabel* lbl = path->GetMovePathLabel(l);
                if (lbl->pBezCrv_) lbl->pBezCrv_->GetTangent(lbl->BezT_);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const size_t listSize = size_t(data[0]) | size_t(data[1]) << 8;
    const size_t rest = size - 2;
    const size_t listBytes = listSize < rest ? listSize : rest;
    const std::vector<PxUint8> list(data + 2, data + 2 + listBytes);
    const std::vector<PxUint8> stage(data + 2 + listBytes, data + size);

    const PxUint32 savedMode = PxErrorGetOutputMode();
    PxErrorSetOutputMode(0);
    KalvretSetAssertStop(JumpBack);
    struct sigaction trap = {}, savedTrap = {};
    trap.sa_handler = OnTrap;
    sigaction(SIGTRAP, &trap, &savedTrap);
    KalvretData_OLVBinFile* const loaded = new KalvretData_OLVBinFile;
    if (sigsetjmp(s_jump, 1) == 0) {
        loaded->LoadBytes("fuzz.olvbin", &list, &stage);
        Walk(loaded);
    }
    delete loaded;
    sigaction(SIGTRAP, &savedTrap, nullptr);
    KalvretSetAssertStop(nullptr);
    PxErrorSetOutputMode(savedMode);
    return 0;
}
