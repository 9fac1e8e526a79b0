// olvdump: reads a stage file and its script-name list from the host and
// prints the reader's log lines (builds that carry the debug menu), then a
// summary of what was read.
//   olvdump FILE.olvbin
#include "KalvretData.h"
#include "PxError.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

// Callback that main hands to the error system, so messages share stdout with the summary. The
// text goes through fputs, not as a printf format, so a percent sign in a message prints
// literally; fputs adds no newline, so line breaks must come with the text.
PxSint32 ToStdout(const char* text)
{
    fputs(text, stdout);
    return 1;
}

// Replaces the contents of out with the file's raw bytes. If the file can't be opened it returns
// false and leaves out untouched; an empty file returns true with an empty vector, so callers can
// tell the two cases apart.
bool ReadHost(const std::string& path, std::vector<PxUint8>* out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // argc counts the program name too, so 2 means exactly one argument.
    if (argc != 2) {
        fprintf(stderr, "usage: olvdump FILE.olvbin\n");
        return 2;
    }
    // The output is routed before LoadBytes runs, since messages issued earlier would not reach
    // ToStdout.
    _pxErrorSystemInit();
    PxErrorSetOutputMode(PX_ERROR_OUTPUT_CALLBACK);
    PxErrorSetOutputCallback(ToStdout);
    const std::string path = argv[1];
    std::vector<PxUint8> list, stage;
    // The list's name is derived from the stage's path. A list that can't be opened gets no
    // message here and leaves the exit status alone, unlike the stage file.
    const bool haveList = ReadHost(KalvretScriptListName(path), &list);
    const bool haveStage = ReadHost(path, &stage);
    if (!haveStage) fprintf(stderr, "olvdump: cannot read %s\n", path.c_str());
    KalvretData_OLVBinFile data;
    // A null pointer stands for a file that couldn't be opened, while an empty file arrives as a
    // pointer to an empty vector. The load and the summary run even without the stage, so stdout
    // still gets the counts that data then holds.
    data.LoadBytes(path, haveList ? &list : nullptr, haveStage ? &stage : nullptr);

    AreaData_BinFile& area = data.Area();
    printf("version \"%s\", %zu script names\n", data.GetVersionString(), data.GetScriptNames().size());
    for (size_t i = 0; i < data.GetScriptNames().size(); ++i) printf("  script %zu: %s\n", i, data.GetScriptNames()[i].c_str());
    printf("blocks %u\n", area.GetGeometoryData()->GetBlockDataNum());
    IObjectListData* objects = area.GetObjectListData();
    printf("objects %u\n", objects->GetObjectDataNum());
    for (PxUint32 i = 0; i < objects->GetObjectDataNum(); ++i) {
        const IObjectData* obj = objects->GetObjectData(i);
        printf("  object %d type %d, %u paths\n", obj->GetID(), obj->GetType(), obj->GetMovePathNum());
        for (PxUint32 p = 0; p < obj->GetMovePathNum(); ++p) {
            const IObjectMovePath* path = obj->GetMovePath(p);
            printf("    path %u: %u curves, %u labels, %u position scripts, %u time scripts\n", p,
                   path->GetBezierCurveNum(), path->GetMovePathLabelNum(), path->GetObjectPositionScriptNum(),
                   path->GetTimeScriptNum());
            for (PxUint32 c = 0; c < path->GetBezierCurveNum(); ++c)
                printf("      curve %u length %g\n", c, double(path->GetBezierCurveLength(c)));
            for (PxUint32 l = 0; l < path->GetMovePathLabelNum(); ++l) {
                const ObjectMovePathLabel* lbl = path->GetMovePathLabel(l);
                printf("      label %u dist %g curve %u t %g\n", l, double(lbl->BezDist_), lbl->BezNo_, double(lbl->BezT_));
            }
        }
    }
    IRouteListData* routes = area.GetRouteListData();
    printf("routes %u\n", routes->GetRouteDataNum());
    for (PxUint32 i = 0; i < routes->GetRouteDataNum(); ++i) {
        IRouteData* route = routes->GetRouteData(i);
        ICameraPathData* cam = route->GetCameraPathData();
        printf("  route %u: %u curves, %u keys, %u time scripts\n", i, cam->GetBezierCurveNum(),
               cam->GetCameraControlPointNum(), route->GetTimeScriptListData()->GetTimeScriptNum());
        for (PxUint32 c = 0; c < cam->GetBezierCurveNum(); ++c)
            printf("    curve %u length %g\n", c, double(cam->GetBezierCurveLength(c)));
        for (PxUint32 k = 0; k < cam->GetCameraControlPointNum(); ++k) {
            const CameraControlPoint* key = cam->GetCameraControlPoint(k);
            // The suffix appears only on keys whose LookAtTangent_ is set; other lines end after
            // the fovy value.
            printf("    key frame %u dist %g curve %u t %g fovy %g%s\n", key->TrgFrame_, double(key->BezDist_), key->BezNo_,
                   double(key->BezT_), double(key->CamInfo_.FovY_), key->LookAtTangent_ ? " look-along" : "");
        }
        for (PxUint32 s = 0; s < route->GetTimeScriptListData()->GetTimeScriptNum(); ++s) {
            const RouteTimeScript* ts = route->GetTimeScriptListData()->GetTimeScript(s);
            printf("    time script %u: frame %u task %u %s\n", s, ts->TrgFrame_, ts->ID_, ts->ScriptFileName_.c_str());
        }
    }
    // Status 1 means the stage file couldn't be opened, 2 a wrong argument count. What LoadBytes
    // made of the bytes doesn't affect the status.
    return haveStage ? 0 : 1;
}
