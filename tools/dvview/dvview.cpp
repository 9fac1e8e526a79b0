// dvview BANK ENTRY -o out.bmp [--fs DIR] [--frame F] [--swing N] [--check]
// Draws 3-D object ENTRY of data bank BANK (a bank name or number) as the
// game does: the render system started on an X window, the standard shader
// built, the bank loaded through the data-bank manager, the object posed by
// the bank's first motion and drawn in the game pass (pass 5), which is
// magnified onto the window. With --swing the bank's first swing joints
// ("SWJT", with its first collision image "SWCL" when there is one) are bound
// to the object's model and stepped N frames from its base pose before it is
// drawn. The window is read back into a BMP. With --check it fails unless
// pixels inside the model's projected box are lit (and, swinging, the nodes
// the joints moved, the last one fallen below its rest) and every pixel
// outside it keeps the clear colour. With --viewer (debug configuration) the
// object is the model viewer's: chosen in the viewer's browser from the
// bank's elements (model ENTRY, then the bank's first motion) and drawn by it.
#include "BankTable.h"
#include "BmpWrite.h"
#include "DataMgr.h"
#include "DataMgrHooks.h"
#include "DataMgrModels.h"
#include "DataMgrObject3D.h"
#include "DataMgrTextures.h"
#include "DvCamera.h"
#include "DvEnv.h"
#include "DvModel.h"
#include "DvObject3D.h"
#include "DvScreen.h"
#include "DvTextureSystem.h"
#include "DataContainer.h"
#include "QmkSystem.h"
#include "kine/sgl_kp4_swingjoint.h"
#include "kine/swingjoint.h"
#include "JobMgr.h"
#include "ToolScreen.h"
#include "ZtMath.h"
#if PX_DEBUG
#include "Viewer.h"
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <string>
#include <vector>

namespace {
constexpr int kW = ToolScreen::kW, kH = ToolScreen::kH;
const DvColorReal kClear = {0.2f, 0.2f, 0.4f, 1.0f};

int Usage()
{
    std::fprintf(stderr, "usage: dvview BANK ENTRY -o out.bmp [--fs DIR] [--frame F] [--swing N] [--viewer] [--check]\n");
    return 2;
}

// The bank by name, or by number within the table.
PxSint32 BankOf(const char* text)
{
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end && *end == '\0' && end != text) return n >= 0 && n < DATA_BANK_NUM ? PxSint32(n) : -1;
    return findBankName2BankNo(text);
}

// One frame's servers as the game's user server runs them: files, then the
// texture loads waiting in the background.
void StepServers()
{
    PxFileServerExecute();
    PxAdxSystemExecute();
    DvTextureSystemServerExecute();
}

struct Box {
    int x0, y0, x1, y1;   // window pixels, y from the bottom; empty when x1 < x0
};

// The window box of the bounding sphere: the square around the circle it
// projects to (exact for a sphere on the view axis, as the camera aims here).
Box ProjectedBox(const QNS_VECTOR& c, float r, const PxMatrix& view, const QNS_MATRIX44& proj)
{
    QNS_MATRIX44 vp;
    qnMultiplyProjectionMatrix(&vp, &proj, reinterpret_cast<const QNS_MATRIX*>(&view));
    const float* m = vp.m;
    const float cx = m[0] * c.x + m[4] * c.y + m[8] * c.z + m[12];
    const float cy = m[1] * c.x + m[5] * c.y + m[9] * c.z + m[13];
    const float cw = m[3] * c.x + m[7] * c.y + m[11] * c.z + m[15];   // the eye distance
    if (cw <= r) return Box{0, 0, kW - 1, kH - 1};   // the eye inside the sphere: all of it
    const float sx = (cx / cw * 0.5f + 0.5f) * kW, sy = (cy / cw * 0.5f + 0.5f) * kH;
    const float half = proj.m[5] * r / std::sqrt(cw * cw - r * r) * 0.5f * kH;
    return Box{int(std::floor(sx - half)), int(std::floor(sy - half)), int(std::ceil(sx + half)), int(std::ceil(sy + half))};
}
// A world point's window pixel (y from the bottom); false behind the eye.
bool Project(const PxVector& p, const PxMatrix& view, const QNS_MATRIX44& proj, int* x, int* y)
{
    QNS_MATRIX44 vp;
    qnMultiplyProjectionMatrix(&vp, &proj, reinterpret_cast<const QNS_MATRIX*>(&view));
    const float* m = vp.m;
    const float cx = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    const float cy = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    const float cw = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    if (cw <= 0.0f) return false;
    *x = int(std::floor((cx / cw * 0.5f + 0.5f) * kW));
    *y = int(std::floor((cy / cw * 0.5f + 0.5f) * kH));
    return true;
}

// The data of the bank's first chunk of a kind, or null.
const CDataContainer* FirstOfKind(PxSint32 bank, PxUint32 kind)
{
    for (PxUint32 i = 0, n = DataMgr_GetDataNum(bank); i < n; ++i)
        if (DataMgr_GetKind(bank, PxSint32(i)) == kind)
            return static_cast<const CDataContainer*>(static_cast<DvContainer*>(DataMgr_GetData(bank, PxSint32(i))));
    return nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* bankArg = nullptr;
    const char* entryArg = nullptr;
    const char* out = nullptr;
    std::string fsDir = "../fs";
    float frameArg = -1.0f;
    long swingFrames = -1;
    bool check = false;
    bool viewer = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-o" && i + 1 < argc) out = argv[++i];
        else if (a == "--fs" && i + 1 < argc) fsDir = argv[++i];
        else if (a == "--frame" && i + 1 < argc) frameArg = std::strtof(argv[++i], nullptr);
        else if (a == "--swing" && i + 1 < argc) {
            char* end = nullptr;
            swingFrames = std::strtol(argv[++i], &end, 10);
            if (!end || *end != '\0' || swingFrames < 0 || swingFrames > 100000) return Usage();
        }
        else if (a == "--check") check = true;
        else if (a == "--viewer") viewer = true;
        else if (!bankArg) bankArg = argv[i];
        else if (!entryArg) entryArg = argv[i];
        else return Usage();
    }
    if (!bankArg || !entryArg || !out) return Usage();
    const PxSint32 bank = BankOf(bankArg);
    char* end = nullptr;
    const long entry = std::strtol(entryArg, &end, 10);
    if (bank < 0 || !end || *end != '\0' || entry < 0) {
        std::fprintf(stderr, "dvview: no bank \"%s\" or bad entry \"%s\"\n", bankArg, entryArg);
        return 2;
    }

    ToolDrives drives;
    ToolScreen screen;
    if (!drives.Open(fsDir)) {
        std::fprintf(stderr, "dvview: the data tree's drives did not open\n");
        return 1;
    }
    if (!screen.Open("dvview")) return 1;

    // ---- the bank ----
    DataMgr_RegistTextureKinds();
    DataMgr_RegistModelKinds();
    DataMgr_RegistObject3DHooks();
    JobMgr_Init();
    DataMgr_Init();
    JobMgr_ReqEntryDataBank(bank, 0, 1);
    for (int steps = 0; JobMgr_DoAJob() != JOB_STATUS_NOWORK && steps < 100000; ++steps) StepServers();
    int rc = 0;
    DvObject3D* object = DataMgr_IsLoadDataBank(bank) ? DataMgr_GetObject3D(bank, PxSint32(entry)) : nullptr;
#if PX_DEBUG
    // The viewer's own object, chosen as a developer would in its browser.
    std::unique_ptr<CViewerObject> viewerObject;
    std::unique_ptr<ViewerFileSelectBox> browser;
    std::unique_ptr<ObjectCtrlWindow> objectWindow;
    if (viewer && object) {
        viewerObject = std::make_unique<CViewerObject>(nullptr);
        browser = std::make_unique<ViewerFileSelectBox>(WINDOWDEF{0, 0, 300, 540, "FileSelect"});
        objectWindow = std::make_unique<ObjectCtrlWindow>(WINDOWDEF{0, 0, 232, 125, "Object"}, nullptr, viewerObject.get());
        browser->AddMessageTarget(objectWindow.get());
        NowSelectedBankNo = bank;
        browser->m_CurrentPathMode = FSB_TYPE_VIRTUAL;
        browser->SetSelectArg(0, -1, -1);
        browser->SetCurrentPath((std::string(c_bank_virtual_path) + "/" + DataBankTypeTable[bank].string).c_str());
        browser->ClickLeft(30, browser->m_ListY + 16 * int(entry + 1));
        browser->SetFilterSuffix(".hqm");
        browser->SetSelectArg(1, -1, -1);
        browser->Refresh();
        if (browser->GetNumItems() > 1) browser->ClickLeft(30, browser->m_ListY + 16);
        object = viewerObject->GetObject();
        std::printf("dvview: viewer object: model %s, motion 0 %s\n", object ? "built" : "missing",
                    viewerObject->IsExistMotion(0) ? "built" : "missing");
    }
#else
    if (viewer) {
        std::fprintf(stderr, "dvview: --viewer needs the debug configuration\n");
        return 2;
    }
#endif
    DvModel* model = object ? object->GetModel() : nullptr;
    const QNS_OBJECT* qobj = model ? model->GetQnObject() : nullptr;
    if (!qobj) {
        std::fprintf(stderr, "dvview: bank %s has no 3-D object %ld\n", bankArg, entry);
        rc = 1;
    }

    std::vector<unsigned char> rgba(size_t(4 * kW * kH));
    Box box{0, 0, -1, -1};
    // The swing joints run on the scene runtime's heap.
    std::vector<unsigned char> runtime;
    if (swingFrames >= 0) {
        runtime.resize(8 << 20);
        QmkInitQuillmarkSystem(runtime.data(), QmUint32(runtime.size()));
    }
    std::unique_ptr<SwingJoint> swing;
    std::vector<PxVector> swung;
    QNS_VECTOR swingCentre{};
    float swingRadius = 0.0f, tipFall = 0.0f;
    std::vector<std::pair<int, int>> swungPixels;
    if (rc == 0) {
        // The bank's first motion poses the object; swinging, the model's base pose starts it.
#if PX_DEBUG
        if (viewerObject && viewerObject->IsExistMotion(0)) {
            viewerObject->SetFrame(0, frameArg >= 0 ? frameArg : viewerObject->GetMotionMaxFrameNo(0) * 0.5f - 1.0f);
            viewerObject->CalcMotion();
            std::printf("dvview: viewer object at frame %g\n", double(viewerObject->GetMotionFrameNo(0)));
        }
#endif
        for (PxUint32 i = 0, n = DataMgr_GetDataNum(bank); !viewer && swingFrames < 0 && i < n; ++i) {
            if (DataMgr_GetKind(bank, PxSint32(i)) != DATA_KIND_DMOT) continue;
            auto* motion = static_cast<DvMotion*>(DataMgr_GetData(bank, PxSint32(i)));
            if (!motion) continue;
            object->SetMotion(motion);
            object->SetFrameMotion(frameArg >= 0 ? frameArg : motion->GetMaxMotionFrame() * 0.5f);
            std::printf("dvview: posed by data %u at frame %g\n", i, double(object->GetFrameMotion()));
            break;
        }
        if (swingFrames >= 0) {
            const CDataContainer* joints = FirstOfKind(bank, DATA_KIND_SWJT);
            const CDataContainer* colliders = FirstOfKind(bank, DATA_KIND_SWCL);
            if (!joints) {
                std::fprintf(stderr, "dvview: bank %s has no swing joints\n", bankArg);
                rc = 1;
            } else {
                swing = std::make_unique<SwingJoint>(joints->GetData(), joints->GetDataSize(), model, nullptr,
                                                     object->GetTexture(), colliders ? colliders->GetData() : nullptr,
                                                     colliders ? colliders->GetDataSize() : 0);
                const SglKp4SwingJoint* sj = swing->GetSwingJoint();
                if (!sj || !sj->IsInit() || sj->GetJointNum() == 0) {
                    std::fprintf(stderr, "dvview: the swing joints of bank %s do not set up\n", bankArg);
                    rc = 1;
                }
            }
        }
        if (swing && rc == 0) {
            const DvQnMatrixShot* shot = swing->GetMatrixShot();
            const PxSint32 last = shot->m_nNode - 1;
            const PxVector rest(shot->m_pMtxList[last].m[12], shot->m_pMtxList[last].m[13], shot->m_pMtxList[last].m[14]);
            for (long f = 0; f < swingFrames; ++f) {
                swing->Pre();
                swing->Exec();
            }
            // The bounding sphere of the swung nodes, widened by the model's half-width.
            float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
            for (PxSint32 n = 0; n < shot->m_nNode; ++n) {
                swung.push_back(PxVector(shot->m_pMtxList[n].m[12], shot->m_pMtxList[n].m[13], shot->m_pMtxList[n].m[14]));
                const float* p = &swung.back().x;
                for (int a = 0; a < 3; ++a) {
                    lo[a] = std::min(lo[a], p[a]);
                    hi[a] = std::max(hi[a], p[a]);
                }
            }
            swingCentre = QNS_VECTOR{(lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f};
            swingRadius = 0.5f * std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                                           (hi[2] - lo[2]) * (hi[2] - lo[2])) + 0.5f;
            tipFall = rest.y - swung.back().y;
            std::printf("dvview: swung %ld frames: node %d from (%g %g %g) to (%g %g %g)\n", swingFrames, int(last),
                        double(rest.x), double(rest.y), double(rest.z), double(swung.back().x),
                        double(swung.back().y), double(swung.back().z));
        }
    }
    if (rc == 0) {
        // A camera looking at the bounding sphere from the front, above and right.
        const QNS_VECTOR c = swing ? swingCentre : qobj->Center;
        const float r = swing ? swingRadius : qobj->Radius > 0.0f ? qobj->Radius : 1.0f;
        const float dist = r * 3.0f;
        DvCamera camera;
        const PxVector eye(c.x + dist * 0.48f, c.y + dist * 0.36f, c.z + dist * 0.8f, 1), target(c.x, c.y, c.z, 1);
        camera.SetLookAt(&eye, &target);
        camera.SetQNFovy(0x2000);
        camera.SetQNAspect(float(kW) / float(kH));
        camera.SetQNZNear(r * 0.1f);
        camera.SetQNZFar(dist * 4.0f);
        DvScreen port;
        port.SetRect(0, 0, kW, kH);
        port.SetCenter(kW / 2, kH / 2);
        DvEnv* env = EnvMgr_SetEnv(ENV_ID_GAME);
        env->SetCamera(&camera);
        env->SetScreen(&port);
        EnvMgr_InitGameScreenMag();
        DvSystemSetBackColor(kClear);

        // The first frame asks for the object's shader profiles, which the
        // shader manager builds after it as in the game; the second draws.
        for (int frame = 0; frame < 2; ++frame) {
            DvSystemBeginFrame();
            if (swing) swing->Draw();
#if PX_DEBUG
            else if (viewerObject) viewerObject->Draw();
#endif
            else object->Draw();
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, kW, kH);
            glClearColor(kClear.r, kClear.g, kClear.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            EnvMgr_RenderEnv(ENV_ID_GAME);
            screen.Read(&rgba);
            DvSystemEndFrame();
            ShaderMgrExec();
        }

        PxMatrix view;
        camera.GetMatrix(&view);
        QNS_MATRIX44 proj;
        qnMakePerspectiveMatrix(&proj, camera.GetQNFovy(), camera.GetQNAspect(), r * 0.1f, dist * 4.0f);
        box = ProjectedBox(c, r, view, proj);
        for (const PxVector& p : swung) {
            int x = 0, y = 0;
            if (Project(p, view, proj, &x, &y)) swungPixels.push_back({x, y});
        }
        env->SetCamera(nullptr);
        env->SetScreen(nullptr);
        if (!WriteBmp24(out, rgba.data(), kW, kH, 4, true)) {
            std::fprintf(stderr, "dvview: cannot write %s\n", out);
            rc = 1;
        }
    }

    if (check && rc == 0) {
        const unsigned char bg[3] = {51, 51, 102};
        auto isClear = [&](int x, int y) {
            const unsigned char* p = &rgba[size_t(4 * (y * kW + x))];
            return std::abs(p[0] - bg[0]) <= 2 && std::abs(p[1] - bg[1]) <= 2 && std::abs(p[2] - bg[2]) <= 2;
        };
        // The magnification filters linearly: a pixel's margin around the box.
        long lit = 0, area = 0, stray = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const bool inside = x >= box.x0 && x <= box.x1 && y >= box.y0 && y <= box.y1;
                const bool near = x >= box.x0 - 2 && x <= box.x1 + 2 && y >= box.y0 - 2 && y <= box.y1 + 2;
                if (inside) ++area, lit += isClear(x, y) ? 0 : 1;
                else if (!near && !isClear(x, y)) ++stray;
            }
        const int cx = std::clamp((box.x0 + box.x1) / 2, 0, kW - 1), cy = std::clamp((box.y0 + box.y1) / 2, 0, kH - 1);
        std::printf("dvview: box (%d,%d)-(%d,%d), %ld of %ld pixels lit inside, %ld outside\n", box.x0, box.y0,
                    box.x1, box.y1, lit, area, stray);
        if (area == 0 || (!swing && isClear(cx, cy)) || lit * 100 < area) {
            std::fprintf(stderr, "dvview: the model's box is not lit\n");
            rc = 1;
        }
        // Swinging: each node the joints moved (the ribbon passes through it) is
        // drawn, and the last one fell.
        for (size_t k = 2; k < swungPixels.size(); ++k) {
            const auto [x, y] = swungPixels[k];
            bool drawn = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    drawn = drawn || (x + dx >= 0 && x + dx < kW && y + dy >= 0 && y + dy < kH && !isClear(x + dx, y + dy));
            if (!drawn) {
                std::fprintf(stderr, "dvview: swung node %zu at (%d,%d) is not drawn\n", k, x, y);
                rc = 1;
            }
        }
        if (swing && tipFall < 1.0f) {
            std::fprintf(stderr, "dvview: the swung chain's end fell %g, not at least 1\n", double(tipFall));
            rc = 1;
        }
        if (stray != 0) {
            std::fprintf(stderr, "dvview: %ld pixels outside the model's box are drawn\n", stray);
            rc = 1;
        }
    }

    swing.reset();
#if PX_DEBUG
    objectWindow.reset();
    browser.reset();
    viewerObject.reset();
#endif
    JobMgr_ReqFreeAllDataBank();
    JobMgr_Finish();
    DataMgr_Finish();
    if (!runtime.empty()) QmkExitQuillmarkSystem();
    return rc;
}
