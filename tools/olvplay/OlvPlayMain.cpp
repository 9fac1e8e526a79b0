// olvplay: plays a stage's route headless. Loads the stage file (and the
// floor collision file of the same name with "rcf" for "olvbin", when there
// is one) from the sample data tree, runs the route player with its time
// scripts, moves every object with a move path along its first path, and
// prints per frame the route frame, the camera control point, shakes and
// floor heights; the script log shows the tasks started and ended. The run
// ends when the route has started all its time scripts and every task has
// ended (the last line is that task's "Script End"), or after N frames.
//   olvplay [--frames N] [--fs DIR] [--route N] [--speed S] STAGE
// STAGE is a name on the system drive, e.g. kalvret/sample_1_0_1.olvbin; DIR
// defaults to ../fs beside the program.
#include "BriFileLoader.h"
#include "KalvretAssert.h"
#include "KalvretData.h"
#include "KalvretNativeData.h"
#include "KalvretPlayerInit.h"
#include "Object/ObjectMovePathPlayer.h"
#include "Object/RcCollisionMng.h"
#include "PxError.h"
#include "PxFileServer.h"
#include "RoutePlayer.h"
#include "ToolLevelRuntime.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

namespace Res = Kalvret::NativeData::Resource;

namespace {

std::string s_fsRoot;   // with a final '/'

struct Mover {
    PxSint32 id;
    ObjectMovePathPlayer player;
    BriVMTaskManager tasks;
    BriVMVariableManager vars;
};

}  // namespace

int main(int argc, char** argv)
{
    long frames = 600;
    long route = 0;
    float speed = 0.25f;
    const char* stageName = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            frames = strtol(argv[++i], nullptr, 10);
        } else if (strcmp(argv[i], "--fs") == 0 && i + 1 < argc) {
            s_fsRoot = argv[++i];
        } else if (strcmp(argv[i], "--route") == 0 && i + 1 < argc) {
            route = strtol(argv[++i], nullptr, 10);
        } else if (strcmp(argv[i], "--speed") == 0 && i + 1 < argc) {
            speed = strtof(argv[++i], nullptr);
        } else if (!stageName && argv[i][0] != '-') {
            stageName = argv[i];
        } else {
            stageName = nullptr;
            break;
        }
    }
    if (!stageName || frames < 0 || route < 0) {
        fprintf(stderr, "usage: olvplay [--frames N] [--fs DIR] [--route N] [--speed S] STAGE\n");
        return 2;
    }
    if (s_fsRoot.empty()) s_fsRoot = ToolProgramFsRoot();
    if (s_fsRoot.back() != '/') s_fsRoot += '/';

    ToolMessagesToStdout();
    PxFileServerInitLibrary();
    PxFileServerInit();
    PxFileServerAssign("SYS+", PXFS_DEVICE_HOST, s_fsRoot.c_str(), PXFS_TYPE_STDIO);
    ToolServeScriptsFrom(s_fsRoot);
    KalvretRegisterRouteNatives();
    Res::g_GlobalBriVMVarMgr.AllocVariable(Res::GLOBAL_VAR_NUM);
    Res::g_GlobalBriVMVarMgr.ClearVariable();
    Res::g_RandGen.SetSeed(91444800);
    BriFileLoader::AllockFileBuffer();

    auto data = std::make_unique<KalvretData_OLVBinFile>();
    const std::string name = stageName;
    data->LoadFile(name);
    Res::g_pKalvretData = data.get();
    Res::g_pAreaData = data->GetAreaData();
    IRouteListData* routes = data->GetAreaData()->GetRouteListData();
    if (PxUint32(route) >= routes->GetRouteDataNum()) {
        printf("olvplay: %s has %u routes; route %ld cannot be played\n", stageName, routes->GetRouteDataNum(), route);
        return 1;
    }
    auto floor = std::make_unique<RcCollisionMng>();
    const std::string floorName = name.substr(0, name.size() >= 6 ? name.size() - 6 : 0) + "rcf";
    floor->LoadFile(floorName);
    Res::g_pRcCollisionMng = floor.get();

    auto player = std::make_unique<RoutePlayer>();
    Res::g_pRoutePlayer = player.get();
    player->Initialize();
    player->SetRouteListData(routes);
    player->SetRoute(PxUint32(route));

    std::vector<std::unique_ptr<Mover>> movers;
    IObjectListData* objects = data->GetAreaData()->GetObjectListData();
    for (PxUint32 i = 0; i < objects->GetObjectDataNum(); ++i) {
        const IObjectData* obj = objects->GetObjectData(i);
        const IObjectMovePath* path = obj->GetMovePath(0);
        if (!path || path->GetMovePathLabelNum() == 0) continue;
        auto m = std::make_unique<Mover>();
        m->id = obj->GetID();
        m->vars.AllocVariable(256);
        m->vars.ClearVariable();
        m->tasks.SetBaseVariableManager(&Res::g_GlobalBriVMVarMgr, &m->vars);
        m->player.SetTargetBriVMTaskManager(&m->tasks);
        m->player.SetMovePath(path, 0, 0);
        const ObjectMovePathLabel* start = path->GetMovePathLabel(0);
        if (start->pBezCrv_) m->player.SetPosition(start->pBezCrv_->GetPos(start->BezT_));
        m->player.SetMoveSpeed(speed);
        movers.push_back(std::move(m));
    }

    int code = 1;
    for (long f = 0; f < frames; ++f) {
        player->Update();
        for (auto& m : movers) {
            m->player.Update();
            m->tasks.Update();
        }
        const IRouteTimeScriptListData* scripts = player->GetRoute()->GetTimeScriptListData();
        bool busy = player->GetBriVMTaskManager()->GetTaskNum() != 0 ||
                    player->GetNextTimeScript() < scripts->GetTimeScriptNum();
        for (auto& m : movers) busy = busy || m->tasks.GetTaskNum() != 0;
        if (!busy) {
            code = 0;
            break;
        }
        const CameraControlPoint key = player->GetCameraControlPoint();
        const MUVECTOR eye = key.pBezCrv_->GetPos(key.BezT_);
        float camFloor;
        const bool hit = floor->GetHeight(eye, &camFloor, nullptr, nullptr);
        printf("frame %u route %u key dist %.3f curve %u t %.4f eye (%.3f %.3f %.3f) fovy %.2f", player->GetRouteFrame(),
               player->GetNowRoute(), double(key.BezDist_), key.BezNo_, double(key.BezT_), double(eye.x), double(eye.y),
               double(eye.z), double(key.CamInfo_.FovY_));
        if (hit) {
            printf(" floor %.3f", double(camFloor));
        } else {
            printf(" floor none");
        }
        MUMATRIX shake;
        if (player->GetShakeMatrix(&shake)) {
            printf(" shake yaw %.5f pitch %.5f", double(player->GetShakeYaw().GetRadian()),
                   double(player->GetShakePitch().GetRadian()));
        }
        for (auto& m : movers) {
            const ObjectMovePathPlayer::ResultData& r = m->player.GetResult();
            float h;
            PxSint32 attr;
            const bool under = floor->GetHeight(MUVECTOR(r.vPos_.x, r.vPos_.y + 5.0f, r.vPos_.z), &h, nullptr, &attr);
            printf(" obj %d state %d dist %.3f", m->id, r.MoveStatus_, double(r.PathDist_));
            if (under) {
                printf(" floor %.3f attr %d", double(h), attr);
            } else {
                printf(" floor none");
            }
        }
        printf("\n");
        if (player->GetRouteFrame() % 60 == 0) {
            const MUVECTOR p1 = player->GetEnemyTargetPos(0), p2 = player->GetEnemyTargetPos(1);
            printf("aim p1 (%.3f %.3f %.3f) p2 (%.3f %.3f %.3f)\n", double(p1.x), double(p1.y), double(p1.z),
                   double(p2.x), double(p2.y), double(p2.z));
        }
    }
    if (code != 0) printf("olvplay: still running after %ld frames\n", frames);
    fflush(stdout);
    PxErrorSetOutputMode(0);
    movers.clear();
    player.reset();
    Res::g_pRcCollisionMng = nullptr;
    Res::g_pAreaData = nullptr;
    Res::g_pKalvretData = nullptr;
    BriFileLoader::FreeFileBuffer();
    PxFileServerFinish();
    return code;
}
