// The viewer object: resource codes, building from files and banks, motion
// playback and drawing.
// Sections: [codes] [building] [release] [playback] [drawing] [file builders]
#include "ViewerObject.h"

#include "DataMgr.h"
#include "DvEnv.h"
#include "DvMatrixShot.h"
#include "DvModel.h"
#include "DvObject3D.h"
#include "DvTexture.h"
#include "EnvMgr.h"
#include "JobMgr.h"
#include "Node/qnObject.h"
#include "PxError.h"
#include "PxFile.h"
#include "PxHeap.h"
#include "PxMatrix.h"
#include "PxNumber.h"
#include "Viewer.h"
#include "zt_harw/ZtContext.h"
#include "zt_harw/ZtPrint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

char* CopyText(const char* s)
{
    if (!s) return nullptr;
    const size_t n = std::strlen(s);
    char* c = new char[n + 1];
    std::memcpy(c, s, n + 1);
    return c;
}

void SetText(char*& field, const char* value)
{
    delete[] field;
    field = CopyText(value);
}

// A path below the viewer's directory: no ".." component, no backslash.
bool InsideTree(const char* path)
{
    if (!path || std::strchr(path, '\\')) return false;
    return (std::string("/") + path + "/").find("/../") == std::string::npos;
}

// A whole file through a drive, or an empty buffer.
std::vector<PxUint8> ReadWholeFile(const char* drive, const std::string& name)
{
    PxFile f(drive, name.c_str());
    if (f.CheckError() || !f.ReadHeapSynch(nullptr, 0, 0) || f.CheckError() || !f.GetBuffer()) return {};
    const auto* p = static_cast<const PxUint8*>(f.GetBuffer());
    return std::vector<PxUint8>(p, p + f.GetSizeByte());
}

PxUint32 U32At(const PxUint8* p) { return PxUint32(p[0]) | PxUint32(p[1]) << 8 | PxUint32(p[2]) << 16 | PxUint32(p[3]) << 24; }

}  // namespace

// ---- [codes] -----------------------------------------------------------------

int CViewerObject::Set(ViewerObjectResourceType code, int value)
{
    switch (code) {
    case VORT_MODEL_TYPE: m_ModelType = value; break;
    case VORT_MODEL_BANK_NO: m_ModelBankNo = value; break;
    case VORT_MODEL_BANK_ELEMENTNO: m_ModelElementNo = value; break;
    case VORT_MOTION0_TYPE: m_MotionType[0] = value; break;
    case VORT_MOTION0_BANK_NO: m_MotionBankNo[0] = value; break;
    case VORT_MOTION0_BANK_ELEMENTNO: m_MotionElementNo[0] = value; break;
    case VORT_MOTION1_TYPE: m_MotionType[1] = value; break;
    case VORT_MOTION1_BANK_NO: m_MotionBankNo[1] = value; break;
    case VORT_MOTION1_BANK_ELEMENTNO: m_MotionElementNo[1] = value; break;
    default: return 0;
    }
    return 1;
}

int CViewerObject::Set(ViewerObjectResourceType code, const char* value)
{
    switch (code) {
    case VORT_MODEL: SetText(m_MdlName, value); break;
    case VORT_MOTION0: SetText(m_MotName[0], value); break;
    case VORT_MOTION1: SetText(m_MotName[1], value); break;
    case VORT_TEXTUREDIR: SetText(m_TexDir, value); break;
    case VORT_ERRORTEXTURE: SetText(m_ErrorTexture, value); break;
    default: return 0;
    }
    return 1;
}

// ---- [building] --------------------------------------------------------------

// A rebuild replaces what the object held: nothing built before is lost.
void CViewerObject::DropMotion(int n)
{
    if (m_Mot[n] && m_MotImage[n]) m_Mot[n]->Destroy();
    if (m_MotImage[n]) PxHeapFree(m_MotImage[n]);
    m_MotImage[n] = nullptr;
    m_Mot[n] = nullptr;
    m_MotSize[n] = 0;
}

void CViewerObject::DropModel()
{
    if (m_HyObject3D) m_HyObject3D->Destroy();
    m_HyObject3D = nullptr;
    if (m_Mdl) m_Mdl->Destroy();
    m_Mdl = nullptr;
    for (PxSint32 i = 0; m_TexSurf && i < m_NumTexs; ++i) {
        if (m_TexSurf[i]) m_TexSurf[i]->Destroy();
    }
    if (m_Tex) m_Tex->Destroy();
    m_Tex = nullptr;
    // A texture that was not found left its slot empty.
    for (PxSint32 i = 0; m_TexCnk && i < m_NumTexs; ++i)
        if (m_TexCnk[i]) PxHeapFree(m_TexCnk[i]);
    for (PxSint32 i = 0; m_TexName && i < m_NumTexs; ++i) delete[] m_TexName[i];
    delete[] m_TexName;
    delete[] m_TexSurf;
    delete[] m_TexCnk;
    m_TexSurf = nullptr;
    m_TexCnk = nullptr;
    m_TexName = nullptr;
    m_NumTexs = 0;
    m_MdlSize = 0;
    if (m_MdlImage) PxHeapFree(m_MdlImage);
    m_MdlImage = nullptr;
}

void CViewerObject::RebuildMotions()
{
    for (int n = 0; n < 2; ++n) {
        DropMotion(n);
        if (m_MotionType[n] == 1 && m_MotionBankNo[n] != -1 && m_MotionElementNo[n] != -1) {
            RebuildMotionFromBank(n);
        } else if (m_MotionType[n] == 0 && m_MotName[n]) {
            RebuildMotion(m_MotName[n], c_viewer_root, m_Mot[n], m_MotSize[n], m_MotImage[n]);
        }
        if (m_Mot[n]) m_FrameNo[n] = GetMotionStartFrameNo(n);
    }
    m_CurrentAnim = 0;
}

void CViewerObject::RebuildModel()
{
    DropModel();
    if (m_MdlName) {
        ::RebuildModel(m_MdlName, m_TexDir ? m_TexDir : "", c_viewer_root, m_HyObject3D, m_Mdl, m_Tex, m_TexSurf,
                       m_TexCnk, m_NumTexs, m_TexName, m_MdlSize, m_MdlImage);
    }
    RebuildMotions();
}

namespace {

// The bank loaded and waited for, and marked for the viewer's release.
bool LoadBank(CViewer* viewer, PxSint32 bank)
{
    if (bank < 0 || bank >= VIEWER_BANK_FLAGS) return false;
    JobMgr_ReqEntryDataBank(bank, 0, 1);
    JobMgr_Flush();
    if (viewer) viewer->SetReadFlag(bank, 1);
    return DataMgr_IsLoadDataBank(bank);
}

}  // namespace

void CViewerObject::RebuildModelFromBank()
{
    DropModel();
    // The element counts the bank's models alone, apart from its other chunks.
    if (LoadBank(m_Parent, m_ModelBankNo) && m_ModelElementNo >= 0 &&
        m_ModelElementNo < DataMgr_GetObject3DNum(m_ModelBankNo))
        m_HyObject3D = DataMgr_DuplicateObject3D(m_ModelBankNo, m_ModelElementNo);
    RebuildMotions();
}

void CViewerObject::RebuildMotionFromBank(int n)
{
    if (!LoadBank(m_Parent, m_MotionBankNo[n])) return;
    if (DataMgr_GetKind(m_MotionBankNo[n], m_MotionElementNo[n]) != DATA_KIND_DMOT) return;
    m_Mot[n] = static_cast<DvMotion*>(DataMgr_GetData(m_MotionBankNo[n], m_MotionElementNo[n]));
    m_MotSize[n] = 0;
}

// ---- [release] ---------------------------------------------------------------

// Bank motions belong to the bank's data and go with the bank; motions built
// from files are destroyed.
void CViewerObject::ReleaseMotions()
{
    for (int n = 0; n < 2; ++n) {
        DropMotion(n);
        SetText(m_MotName[n], nullptr);
        m_FrameNo[n] = 0.0f;
    }
}

void CViewerObject::ClearAllResources()
{
    DropModel();
    PxLogPrint("SClearModelTextureResource()");
    ReleaseMotions();
}

void CViewerObject::ClearAllResourcesBank()
{
    DropModel();   // the object copy; the bank keeps its own
    ReleaseMotions();
}

CViewerObject::~CViewerObject()
{
    if (m_ModelType == 1) ClearAllResourcesBank();
    else ClearAllResources();
    for (char* t : {m_ErrorTexture, m_MdlName, m_TexDir}) delete[] t;
}

// ---- [playback] --------------------------------------------------------------

// The frames come from the motion file: one that is no number counts as 0,
// so that a wrap, which adds the start, never leaves the frame a non-number.
float CViewerObject::GetMotionStartFrameNo(int n) const
{
    return m_Mot[n] ? PxFiniteOr(m_Mot[n]->GetStartMotionFrame(), 0.0f) : 0.0f;
}
float CViewerObject::GetMotionMaxFrameNo(int n) const
{
    return m_Mot[n] ? PxFiniteOr(m_Mot[n]->GetMaxMotionFrame(), 0.0f) : 0.0f;
}

void CViewerObject::Placement(PxMatrix& m) const
{
    PxMatrixUnit(m);
    PxMatrixTranslate(m, m_Pos);
    PxMatrixRotateXYZ(m, PxAngle(m_Rot.x), PxAngle(m_Rot.y), PxAngle(m_Rot.z));
}

PxVector CViewerObject::NodeOneAt(int n, float f) const
{
    PxVector p(0.0f, 0.0f, 0.0f);
    DvModel* model = m_HyObject3D ? m_HyObject3D->GetModel() : nullptr;
    if (!model || !m_Mot[n]) return p;
    auto* shot = static_cast<DvMatrixShot*>(PxHeapAlloc(DvMatrixShotGetSize(model)));
    if (!shot) return p;
    DvInitMatrixShot(shot, model);
    DvMatrixShotMakeByMotion(shot, model, m_Mot[n], f, m_HyObject3D->GetNodeFlag());
    if (shot->m_nNode > 1) {
        PxMatrix place, world;
        Placement(place);
        PxMatrixMul(world, place, shot->m_pMtxList[1]);
        PxMatrixGetTranslate(p, world);
    }
    PxHeapFree(shot);
    return p;
}

namespace {
// Past this many cycles the loops below take the whole ones off at once.
constexpr PxFloat32 kLoopCycles = 8.0f;

// Whole cycles of `period` off a frame more than kLoopCycles of them past
// `end`, leaving it within one cycle past the end for the loop to finish;
// answers how many were taken. Nothing for a period that is not above 0, not
// finite or lost in the frame's precision (the loop's own guard holds then).
PxFloat32 SkipCycles(PxFloat32& frame, PxFloat32 end, PxFloat32 period)
{
    const PxFloat32 over = frame - end;
    if (!(period > 0.0f) || !std::isfinite(period) || !std::isfinite(over) || !(over >= kLoopCycles * period) ||
        !(frame - period < frame)) {
        return 0.0f;
    }
    const PxFloat32 cycles = std::floor(over / period) - 1.0f;
    if (!(cycles > 0.0f)) return 0.0f;
    frame = end + (std::fmod(over, period) + period);
    return cycles;
}

// A frame below the start goes up by the end frame; an end that cannot raise
// it (at or below zero, or lost in the frame's precision) puts it at the start.
void RaiseToStart(PxFloat32& frame, PxFloat32 start, PxFloat32 end)
{
    const PxFloat32 under = start - frame;
    if (end > 0.0f && std::isfinite(end) && std::isfinite(under) && under >= kLoopCycles * end && frame + end > frame)
        frame += (std::floor(under / end) - 1.0f) * end;   // the last additions in the loop
    while (frame < start) {
        if (!(frame + end > frame)) {
            frame = start;
            return;
        }
        frame += end;
    }
}
}  // namespace

// A motion whose end is not after its start stays at its start.
void CViewerObject::StepFrame(int n, float f, bool switchMotion)
{
    int m = n;
    if (!m_Mot[m]) return;
    const int entry = m;
    auto S = [this](int k) { return GetMotionStartFrameNo(k); };
    auto E = [this](int k) { return GetMotionMaxFrameNo(k); };
    if (E(m) <= S(m)) {
        m_FrameNo[m] = S(m);
        return;
    }
    m_FrameNo[m] += f;
    // Many cycles in one step: the whole ones at once (both motions' when they
    // alternate), with as many repeat offsets in one move.
    {
        const int other = 1 - m;
        const bool alternate = switchMotion && m_Mot[other] && E(other) > S(other);
        const PxFloat32 period = alternate ? (E(m) - S(m)) + (E(other) - S(other)) : E(m) - S(m);
        const PxFloat32 cycles = SkipCycles(m_FrameNo[m], E(m), period);
        if (cycles > 0.0f && g_MotionRepeatType == 1) {
            const PxFloat32 wraps = alternate ? 2.0f * cycles : cycles;
            const PxVector end = NodeOneAt(entry, GetMotionMaxFrameNo(entry));
            m_Pos = PxVector(m_Pos.x + wraps * (end.x - m_Pos.x), m_Pos.y, m_Pos.z + wraps * (end.z - m_Pos.z));
        }
    }
    // Each return to a motion leaves its frame lower; one that does not (an
    // end too close to the start for the frame's precision) stops at the start.
    PxFloat32 last[2] = {INFINITY, INFINITY};
    while (m_FrameNo[m] >= E(m)) {
        if (!(m_FrameNo[m] < last[m])) {
            m_FrameNo[m] = S(m);
            return;
        }
        last[m] = m_FrameNo[m];
        const int other = 1 - m;
        if (switchMotion && m_Mot[other] && E(other) > S(other)) {
            m_FrameNo[other] = m_FrameNo[m] - E(m);
            m = other;
            m_CurrentAnim = m;
        } else {
            m_FrameNo[m] -= E(m);
        }
        if (g_MotionRepeatType == 1) {
            const PxVector end = NodeOneAt(entry, GetMotionMaxFrameNo(entry));
            m_Pos = PxVector(end.x, m_Pos.y, end.z);
        }
        m_FrameNo[m] += S(m);
    }
    RaiseToStart(m_FrameNo[m], S(m), E(m));
}

void CViewerObject::AddFrame(int n, float f) { StepFrame(n, f, false); }
void CViewerObject::AddFrame2(float f) { StepFrame(m_CurrentAnim, f, true); }

void CViewerObject::SetFrame(int n, float f)
{
    if (!m_Mot[n]) {
        m_FrameNo[n] = f;
        return;
    }
    const float s = GetMotionStartFrameNo(n), e = GetMotionMaxFrameNo(n);
    if (e <= s) {
        m_FrameNo[n] = s;
        return;
    }
    m_FrameNo[n] = f;
    SkipCycles(m_FrameNo[n], e, e - s);
    while (m_FrameNo[n] >= e) {
        const PxFloat32 wrapped = m_FrameNo[n] - e + s;
        if (!(wrapped < m_FrameNo[n])) {
            m_FrameNo[n] = s;
            return;
        }
        m_FrameNo[n] = wrapped;
    }
    RaiseToStart(m_FrameNo[n], s, e);
}

void CViewerObject::CalcMotion()
{
    if (!(m_Parent && m_Parent->IsFrameStep())) AddFrame2(m_Parent ? m_Parent->FrameSpeed() : 1.0f);
    DvMotion* mot = m_Mot[m_CurrentAnim];
    if (mot && m_HyObject3D) {
        m_HyObject3D->SetMotion(mot);
        m_HyObject3D->SetFrameMotion(m_FrameNo[m_CurrentAnim]);
    }
}

PxVector CViewerObject::GetRootTrans() const
{
    if (!m_HyObject3D || !m_Mot[m_CurrentAnim]) return PxVector(0.0f, 0.0f, 0.0f);
    return NodeOneAt(m_CurrentAnim, m_FrameNo[m_CurrentAnim]);
}

// ---- [drawing] ---------------------------------------------------------------

void CViewerObject::Draw()
{
    if (!m_HyObject3D) return;
    DvEnv* env = EnvMgr_GetEnvPtr(m_Env);
    if (!env) return;
    PxMatrix m;
    Placement(m);
    env->SetCurrentMatrix(&m);
    DvEnvSet(env);
    ZtSendContext();
    m_HyObject3D->Draw();
}

void CViewerObject::DrawInfo(int x, int y)
{
    ZtPrint(x, y + 8, "+-ID:%d-------------------+", int(m_ID));
    ZtPrint(x, y + 16, "|MDL:%16s(%-6d)|", m_MdlName ? m_MdlName : "", int(m_MdlSize));
    ZtPrint(x, y + 24, "|MOT:%16s(%-6d)|", m_MotName[0] ? m_MotName[0] : "", int(m_MotSize[0]));
    ZtPrint(x, y + 32, "|TEX:%16s|", m_TexDir ? m_TexDir : "");
    for (PxSint32 i = 0; m_TexName && i < m_NumTexs; ++i) ZtPrint(x, y + 40 + 8 * i, "|%02d.%s", int(i), m_TexName[i]);
}

// ---- [file builders] ---------------------------------------------------------

int ViewerModelTextureNames(const PxUint8* image, PxUint32 size, int count, char** names)
{
    PxUint32 at = 0;
    while (at + 8 <= size) {
        const PxUint32 length = U32At(image + at + 4);
        if (std::memcmp(image + at, "QEND", 4) == 0) return 0;
        if (std::memcmp(image + at, "QHTL", 4) == 0) {
            const PxUint32 end = length <= size - at - 8 ? at + 8 + length : size;
            auto word = [&](PxUint32 off, PxUint32* out) {
                if (off > end - at || end - at - off < 4) return false;
                *out = U32At(image + at + off);
                return true;
            };
            PxUint32 header = 0, entries = 0;
            if (!word(8, &header) || !word(header + 4, &entries)) return 0;
            int found = 0;
            for (; found < count; ++found) {
                PxUint32 nameOff = 0;
                if (!word(entries + 20 * PxUint32(found) + 4, &nameOff) || nameOff >= end - at) break;
                const char* name = reinterpret_cast<const char*>(image + at + nameOff);
                const size_t room = end - at - nameOff;
                const size_t n = strnlen(name, room);
                if (n == room) break;   // not terminated inside the chunk
                names[found] = CopyText(name);
            }
            return found;
        }
        if (length > size - at - 8) return 0;
        at += 8 + length;
    }
    return 0;
}

int RebuildModel(const char* path, const char* texdir, const char* root, DvObject3D*& object, DvModel*& model,
                 DvTexture*& texture, DvTextureSurface**& surfaces, void**& chunks, PxSint32& numTexs,
                 char**& texNames, PxSint32& size, void*& image)
{
    const std::string file = std::string(root) + path;
    std::vector<PxUint8> bytes = InsideTree(path) ? ReadWholeFile("FSYS+", file) : std::vector<PxUint8>();
    if (bytes.empty()) {
        PxErrorPrint("Error Don't Exist %s", file.c_str());
        PX_TRAP();
        return 1;
    }
    size = PxSint32(bytes.size());
    void* block = PxHeapAlloc(bytes.size());
    std::memcpy(block, bytes.data(), bytes.size());
    image = block;
    model = new DvModel(block, PxUint32(size), true);
    const QNS_OBJECT* qn = model->GetQnObject();
    // The count comes from the file and sizes the tables below: each texture
    // needs a 20-byte entry of the file's texture list, so no more can be named.
    numTexs = qn && qn->nTex > 0 ? std::min(qn->nTex, PxSint32(bytes.size() / 20)) : 0;
    texNames = new char*[size_t(numTexs) + 1]();
    surfaces = new DvTextureSurface*[size_t(numTexs) + 1]();
    chunks = new void*[size_t(numTexs) + 1]();
    const int named = ViewerModelTextureNames(bytes.data(), PxUint32(bytes.size()), numTexs, texNames);
    int built = 0;
    for (int i = 0; i < named; ++i) {
        const std::string tex = std::string(root) + texdir + "/" + texNames[i];
        PxLogPrint("TEX:%s", tex.c_str());
        // A name from the file that leaves the tree is read in neither form.
        std::vector<PxUint8> texBytes;
        if (InsideTree(texNames[i])) {
            texBytes = ReadWholeFile(c_viewer_drive, tex);
            if (texBytes.empty()) texBytes = ReadWholeFile(c_viewer_drive, tex + ".keep");
        }
        if (texBytes.empty()) {
            PxErrorPrint("Error Don't Exist %s", tex.c_str());
            continue;
        }
        PxUint32 length = PxUint32(texBytes.size());
        while ((length + 8) % 16) ++length;
        auto* cnk = static_cast<PxUint8*>(PxHeapAlloc(length + 8));
        std::memcpy(cnk, "PVRT", 4);
        for (int k = 0; k < 4; ++k) cnk[4 + k] = PxUint8(length >> (8 * k));
        std::memcpy(cnk + 8, texBytes.data(), texBytes.size());
        std::memset(cnk + 8 + texBytes.size(), 0, length - texBytes.size());
        chunks[built] = cnk;
        surfaces[built] = new DvTextureSurface(cnk, length + 8);
        ++built;
    }
    texture = new DvTexture(surfaces, built);
    // An empty texture stops the debug configuration when it is drawn: a model
    // without any texture surface is drawn untextured.
    object = new DvObject3D(model, nullptr, built > 0 ? texture : nullptr);
    return 1;
}

int RebuildMotion(const char* path, const char* root, DvMotion*& motion, PxSint32& size, void*& image)
{
    const std::string file = std::string(root) + path;
    std::vector<PxUint8> bytes = InsideTree(path) ? ReadWholeFile(c_viewer_drive, file) : std::vector<PxUint8>();
    if (bytes.empty()) {
        PxErrorPrint("Error Don't Exist %s", file.c_str());
        PX_TRAP();
        return 1;
    }
    size = PxSint32(bytes.size());
    void* block = PxHeapAlloc(bytes.size());
    std::memcpy(block, bytes.data(), bytes.size());
    image = block;
    motion = new DvMotion(block, PxUint32(size));
    return 1;
}
