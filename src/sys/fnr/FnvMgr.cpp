// Effect runtime start-up and the render-buffer table.
// Sections: [runtime set-up] [manager] [buffer list text] [render textures]
#include "FnvMgr.h"

#include "Draw/qnTexture.h"
#include "DvFennlow.h"
#include "DvQnObjectSwitch.h"
#include "DvTexture.h"
#include "FnkMomServer.h"
#include "FnkTrunk.h"
#include "FnmBillboardTail.h"
#include "FnmBlurBelt.h"
#include "FnmCamera.h"
#include "FnmEnvSet.h"
#include "FnmLeafRate.h"
#include "FnmLensFlare.h"
#include "FnmLineEx.h"
#include "FnmMaterialColor.h"
#include "FnmMotion.h"
#include "FnmParticleBillboardEx.h"
#include "FnmParticleBillboardND.h"
#include "FnmParticleBillboardPV.h"
#include "FnmPlace.h"
#include "FnmRotate.h"
#include "FnmScale.h"
#include "FnmSendParam.h"
#include "FnmSparklingTail.h"
#include "FnmTexScreen.h"
#include "FnmTexture.h"
#include "FnmThunder.h"
#include "FnmTranslate.h"
#include "FnmUv.h"
#include "GL/qnGL.h"
#include "PxError.h"
#include "PxHeap.h"
#include "PxNumber.h"
#include "QmkDataTransfer.h"
#include "QmkPictrel.h"
#include "QmkQNSpangleObject.h"
#include "QmkQnUtil.h"
#include "QmkRBLSystem.h"
#include "QmkServer.h"
#include "QmkSystem.h"
#include "Resolution.h"
#include "System/qnSystem.h"
#include "System/qnSystemGL.h"
#include "PxFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Brings the effect runtime up and down and fills a table of numbered render buffers. Creating the
// manager starts the runtime, builds the module registry, makes it the process default and hands
// the render system its trunk callbacks; destroying it undoes this in reverse. Runtime start-up
// also parses a small tagged text line by line, and each "#end" turns the values gathered so far
// into a GL texture attached under an id. The start-up and buffer paths issue GL calls, so a
// context must be current for both set-up and tear-down.
CFnvMgr*          g_FnvMgr = nullptr;
// Kept outside the manager so that it can be set before one exists. FnvMgrExit leaves it alone, so
// a manager created later gets the same hook.
static FnvMomentumHook s_momentumHook = nullptr;
void*             gpQuillmarkBuff = nullptr;
QmkEssenceServer* gpEssenceServer = nullptr;
QmkSpangleServer* gpSpangleServer = nullptr;

namespace {

constexpr PxUint32 kQuillmarkWorkSize = 16777216;
constexpr PxUint32 kSortCapacity = 4096;

// The buffers the game uses: the display and the game picture.
const char kBuiltInBufferText[] =
    "#render_texture = \"0\"\n"
    "name = \"DisplayBuffer\"\n"
    "size_w = \"&1.0\"\n"
    "size_h = \"&1.0\"\n"
    "#end\n"
    "#render_texture = \"1\"\n"
    "name = \"GameBuffer\"\n"
    "size_w = \"%1.0\"\n"
    "size_h = \"%1.0\"\n"
    "#end\n"
    "\n"
    "\n"
    "~";

}  // namespace

// ---- [runtime set-up] --------------------------------------------------------

PxSint32 InitQuillmark()
{
    // The order matters: the work area must exist before the runtime starts in it, and both
    // servers before the renderable system is given them. The buffers come last because attaching
    // them needs the runtime's buffer manager.
    qnuCustomShaderSetFilePath("../fs/shader/");
    gpQuillmarkBuff = PxHeapAlloc(kQuillmarkWorkSize);
    QmkInitQuillmarkSystem(gpQuillmarkBuff, kQuillmarkWorkSize);
    gpEssenceServer = new QmkEssenceServer();
    gpSpangleServer = new QmkSpangleServer(kSortCapacity);
    QmkSetupQuillmarkRBLSystem(gpEssenceServer, gpSpangleServer);
    // The model renderables count what they draw into the render system's frame statistics.
    QmkSetObjectMeasureHook(_AddObjectMeasureParam);
    // Teaches the two servers about cell sprites: one gets the factory for "DBLK" resource blocks,
    // the other the factory for the renderable that draws them.
    if (gpEssenceServer) gpEssenceServer->AttachEssence(SetUpQNPictrelInstance, essenceCS_GetMatchingID);
    if (gpSpangleServer) gpSpangleServer->AttachSpangle(SpanglePictrel::SetUp, SpanglePictrel::GetId);
    PxUint32 dispW = 0, dispH = 0, renderW = 0, renderH = 0;
    GetRenderResolution(&renderW, &renderH);
    // The sprite resolution serves as the display size, so with the built-in text buffer 0 takes
    // the sprite resolution and buffer 1 the render resolution.
    GetSpriteResolution(&dispW, &dispH);
    CreateBufferFromFile(dispW, dispH, renderW, renderH);
    PxErrorPrint("bufferini %d, %d : %d, %d ", int(dispW), int(dispH), int(renderW), int(renderH));
    return 1;
}

PxSint32 ExitQuillmark()
{
    // Buffers go first, while the runtime's buffer manager can still be asked what each id holds.
    DeleteBufferResorce();
    delete gpSpangleServer;
    gpSpangleServer = nullptr;
    delete gpEssenceServer;
    gpEssenceServer = nullptr;
    QmkSetObjectMeasureHook(nullptr);
    QmkExitQuillmarkRBLSystem();
    QmkExitQuillmarkSystem();
    // The work area is freed last, since the runtime was started inside it and must have shut down
    // before the memory goes.
    PxHeapFree(gpQuillmarkBuff);
    gpQuillmarkBuff = nullptr;
    return 1;
}

// In the form the resource server compares chunk tags in (QmChunk::GetTag),
// as the binding's own ids: a block "DBLK" in memory is then found.
PxUint32 essenceCS_GetMatchingID() { return QMK_TAG('D', 'B', 'L', 'K'); }

// ---- [manager] ---------------------------------------------------------------

namespace {

// The render system draws queued trunks through these.
void DrawerSetSortManagement(FnkTrunk* trunk, PxUint32 flag) { trunk->SetSortManagement(flag); }
void DrawerServerDraw(FnkTrunk* trunk) { trunk->ServerDraw(); }
// Must have static lifetime: the render system is given its address and may call through it until
// the manager's destructor sets the drawer back to null.
const DvFennlowDrawer kTrunkDrawer = {DrawerSetSortManagement, DrawerServerDraw};

}  // namespace

namespace {

// One registration: the module's set-up function and the function that reports its id. Both are
// passed together to AttachMomentum, so an entry must pair two functions of the same module.
struct SystemMom {
    FnkMomentumSetup setUp;
    QmUint32 (*getId)();
};

// The engine's modules in registration order.
const SystemMom kSystemMoms[] = {
    // the parameter modules
    {_fnmTranslateNormal::SetUp, _fnmTranslateNormal::GetId},
    {_fnmTranslateAdd::SetUp, _fnmTranslateAdd::GetId},
    {_fnmTranslateAccel::SetUp, _fnmTranslateAccel::GetId},
    {_fnmTranslateRandomNormal::SetUp, _fnmTranslateRandomNormal::GetId},
    {_fnmTranslateRandomAdd::SetUp, _fnmTranslateRandomAdd::GetId},
    {_fnmTranslateRandomAccel::SetUp, _fnmTranslateRandomAccel::GetId},
    {_fnmTranslateSin::SetUp, _fnmTranslateSin::GetId},
    {_fnmTranslateRandomSin::SetUp, _fnmTranslateRandomSin::GetId},
    {_fnmTranslateGoal::SetUp, _fnmTranslateGoal::GetId},
    {_fnmTranslateSpline::SetUp, _fnmTranslateSpline::GetId},
    {_fnmTranslateAddGoal::SetUp, _fnmTranslateAddGoal::GetId},
    {_fnmTranslateRandomGoal::SetUp, _fnmTranslateRandomGoal::GetId},
    {_fnmTranslateWrap::SetUp, _fnmTranslateWrap::GetId},
    {_fnmRotateAdd::SetUp, _fnmRotateAdd::GetId},
    {_fnmRotateNormal::SetUp, _fnmRotateNormal::GetId},
    {_fnmRotateAccel::SetUp, _fnmRotateAccel::GetId},
    {_fnmRotateRandomNormal::SetUp, _fnmRotateRandomNormal::GetId},
    {_fnmRotateRandomAdd::SetUp, _fnmRotateRandomAdd::GetId},
    {_fnmRotateRandomAccel::SetUp, _fnmRotateRandomAccel::GetId},
    {_fnmRotateSin::SetUp, _fnmRotateSin::GetId},
    {_fnmRotateRandomSin::SetUp, _fnmRotateRandomSin::GetId},
    {_fnmRotateGoal::SetUp, _fnmRotateGoal::GetId},
    {_fnmRotateRandomGoal::SetUp, _fnmRotateRandomGoal::GetId},
    {_fnmRotateAddGoal::SetUp, _fnmRotateAddGoal::GetId},
    {_fnmRotateErase::SetUp, _fnmRotateErase::GetId},
    {_fnmScaleAdd::SetUp, _fnmScaleAdd::GetId},
    {_fnmScaleAccel::SetUp, _fnmScaleAccel::GetId},
    {_fnmScaleAddGoal::SetUp, _fnmScaleAddGoal::GetId},
    {_fnmScaleGoal::SetUp, _fnmScaleGoal::GetId},
    {_fnmScaleNormal::SetUp, _fnmScaleNormal::GetId},
    {_fnmScaleRandomAccel::SetUp, _fnmScaleRandomAccel::GetId},
    {_fnmScaleRandomAdd::SetUp, _fnmScaleRandomAdd::GetId},
    {_fnmScaleRandomGoal::SetUp, _fnmScaleRandomGoal::GetId},
    {_fnmScaleRandomNormal::SetUp, _fnmScaleRandomNormal::GetId},
    {_fnmScaleRandomSin::SetUp, _fnmScaleRandomSin::GetId},
    {_fnmScaleSin::SetUp, _fnmScaleSin::GetId},
    {_fnmPlaceFanShaped::SetUp, _fnmPlaceFanShaped::GetId},
    {_fnmPlaceLineShaped::SetUp, _fnmPlaceLineShaped::GetId},
    {_fnmPlaceSelectLocation::SetUp, _fnmPlaceSelectLocation::GetId},
    {_fnmPlacePolygonShaped::SetUp, _fnmPlacePolygonShaped::GetId},
    {_fnmCameraPosition::SetUp, _fnmCameraPosition::GetId},
    {_fnmCameraTarget::SetUp, _fnmCameraTarget::GetId},
    {_fnmCameraRoll::SetUp, _fnmCameraRoll::GetId},
    {_fnmTurnCamera::SetUp, _fnmTurnCamera::GetId},
    {_fnmCameraContactLens::SetUp, _fnmCameraContactLens::GetId},
    {_fnmUvScrollByCameraDirection::SetUp, _fnmUvScrollByCameraDirection::GetId},
    {_fnmSpecularLightDirect::SetUp, _fnmSpecularLightDirect::GetId},
    {_fnmLightIDSetDirect::SetUp, _fnmLightIDSetDirect::GetId},
    {_fnmDetachCoordinate::SetUp, _fnmDetachCoordinate::GetId},
    {_fnmUvScrollSin::SetUp, _fnmUvScrollSin::GetId},
    {_fnmUvScrollNormal::SetUp, _fnmUvScrollNormal::GetId},
    {_fnmUvSet::SetUp, _fnmUvSet::GetId},
    {_fnmFogSet::SetUp, _fnmFogSet::GetId},
    {_fnmMaterialColorNormal::SetUp, _fnmMaterialColorNormal::GetId},
    {_fnmMaterialColorSin::SetUp, _fnmMaterialColorSin::GetId},
    {_fnmMaterialColorRandomNormal::SetUp, _fnmMaterialColorRandomNormal::GetId},
    {_fnmMaterialColorRandomSin::SetUp, _fnmMaterialColorRandomSin::GetId},
    {_fnmMaterialColorGoal::SetUp, _fnmMaterialColorGoal::GetId},
    {_fnmMaterialColorRandomGoal::SetUp, _fnmMaterialColorRandomGoal::GetId},
    {_fnmMaterialColorSetByCamDist::SetUp, _fnmMaterialColorSetByCamDist::GetId},
    {_fnmMaterialColorSetByCamDire::SetUp, _fnmMaterialColorSetByCamDire::GetId},
    {_fnmMotionFrameSet::SetUp, _fnmMotionFrameSet::GetId},
    {_fnmMotionSet::SetUp, _fnmMotionSet::GetId},
    {_fnmModelMotionSet::SetUp, _fnmModelMotionSet::GetId},
    {_fnmModelSet::SetUp, _fnmModelSet::GetId},
    {_fnmTextureSurfaceAnimation::SetUp, _fnmTextureSurfaceAnimation::GetId},
    {_fnmTextureSurfaceAnimationEasy::SetUp, _fnmTextureSurfaceAnimationEasy::GetId},
    {_fnmTextureSet::SetUp, _fnmTextureSet::GetId},
    {_fnmTexturePatternAnimation::SetUp, _fnmTexturePatternAnimation::GetId},
    {_fnmTexturePatternAnimationEasy::SetUp, _fnmTexturePatternAnimationEasy::GetId},
    {_fnmTextureListAnimation::SetUp, _fnmTextureListAnimation::GetId},
    {_fnmScreenPerspective::SetUp, _fnmScreenPerspective::GetId},
    {_fnmTimeRate::SetUp, _fnmTimeRate::GetId},
    {_fnmBackgroundColorSet::SetUp, _fnmBackgroundColorSet::GetId},
    {_fnmSendParamAccel::SetUp, _fnmSendParamAccel::GetId},
    {_fnmSendParamAdd::SetUp, _fnmSendParamAdd::GetId},
    {_fnmSendParamAddGoal::SetUp, _fnmSendParamAddGoal::GetId},
    {_fnmSendParamEqualSpace::SetUp, _fnmSendParamEqualSpace::GetId},
    {_fnmSendParamGoal::SetUp, _fnmSendParamGoal::GetId},
    {_fnmSendParamNormal::SetUp, _fnmSendParamNormal::GetId},
    {_fnmSendParamRandomAccel::SetUp, _fnmSendParamRandomAccel::GetId},
    {_fnmSendParamRandomAdd::SetUp, _fnmSendParamRandomAdd::GetId},
    {_fnmSendParamRandomGoal::SetUp, _fnmSendParamRandomGoal::GetId},
    {_fnmSendParamRandomNormal::SetUp, _fnmSendParamRandomNormal::GetId},
    {_fnmSendParamRandomSin::SetUp, _fnmSendParamRandomSin::GetId},
    {_fnmSendParamSin::SetUp, _fnmSendParamSin::GetId},
    {_fnmSendParamSpline::SetUp, _fnmSendParamSpline::GetId},
    // the geometry modules
    {_fnmParticleBillboardEx::SetUp, _fnmParticleBillboardEx::GetId},
    {_fnmParticleBillboardPV::SetUp, _fnmParticleBillboardPV::GetId},
    {_fnmParticleBillboardND::SetUp, _fnmParticleBillboardND::GetId},
    {_fnmBlurBelt::SetUp, _fnmBlurBelt::GetId},
    {_fnmSparklingTail::SetUp, _fnmSparklingTail::GetId},
    {_fnmBillboardTail::SetUp, _fnmBillboardTail::GetId},
    {_fnmTexScreen::SetUp, _fnmTexScreen::GetId},
    {_fnmLineEx::SetUp, _fnmLineEx::GetId},
    {_fnmThunder::SetUp, _fnmThunder::GetId},
    {_fnmLensFlare::SetUp, _fnmLensFlare::GetId},
};

}  // namespace

// Walks the table from top to bottom, then calls the game's hook, so the engine's modules are
// registered before the game's. The hook's result is not used.
void _fnvAttachAllSystemMomentums(FnkMomServer* pMomServer)
{
    if (!pMomServer) return;
    // A refused registration leaves its id unknown; effects naming it fail as any unknown id.
    for (const SystemMom& m : kSystemMoms) pMomServer->AttachMomentum(m.setUp, m.getId);
    if (s_momentumHook) s_momentumHook(pMomServer);
}

CFnvMgr::CFnvMgr()
{
    // Has to precede every allocation below. While this constructor runs, g_FnvMgr has not yet
    // been assigned by FnvMgrInit, so GetFnkMomServer() returns null; a hook called from here must
    // use the registry passed to it.
    InitQuillmark();
    // The registry lives on the runtime heap, which InitQuillmark has just made.
    m_pMomServer = new FnkMomServer();
    // Every module the game knows; a leaf refuses any other module id ("ID[%d]").
    _fnvAttachAllSystemMomentums(m_pMomServer);
    if (m_pMomServer) FnkSetDefaultMomentumServer(m_pMomServer);
    DvFennlowSetDrawer(&kTrunkDrawer);
}

CFnvMgr::~CFnvMgr()
{
    // The drawer is withdrawn first, so the render system stops calling into trunks before the
    // registry and the runtime disappear.
    DvFennlowSetDrawer(nullptr);
    // The default is cleared only if it is still this manager's registry; one installed by other
    // code in the meantime stays in force.
    if (_fnkGetDefaultMomentumServer() == m_pMomServer) FnkEraseDefaultMomentumServer();
    // The registry must be deleted before ExitQuillmark, because its memory comes from the runtime
    // heap that call tears down.
    delete m_pMomServer;
    m_pMomServer = nullptr;
    ExitQuillmark();
}

// Without a manager the hook is just stored, and the next constructor applies it. With one it runs
// at once, and setting the same hook again runs it again. Passing null stops later calls but does
// not remove modules already registered.
void FnvMgrSetMomentumHook(FnvMomentumHook hook)
{
    s_momentumHook = hook;
    if (hook && g_FnvMgr && g_FnvMgr->GetFnkMomServer()) hook(g_FnvMgr->GetFnkMomServer());
}

// Builds a new manager on each call, so an earlier one must have been ended with FnvMgrExit first.
CFnvMgr* FnvMgrInit()
{
    g_FnvMgr = new CFnvMgr();
    return g_FnvMgr;
}

// Does nothing without a manager, so a repeated call is harmless. The pointer is cleared after the
// delete, which lets FnvMgrInit start afresh.
void FnvMgrExit()
{
    if (!g_FnvMgr) return;
    delete g_FnvMgr;
    g_FnvMgr = nullptr;
}

FnkMomServer* GetFnkMomServer() { return g_FnvMgr ? g_FnvMgr->GetFnkMomServer() : nullptr; }
// Null before InitQuillmark and again after ExitQuillmark, since it returns the global those two
// set and clear.
QmkSpangleServer* GetQmkSpangleServer() { return gpSpangleServer; }

// ---- [buffer list text] ------------------------------------------------------

char* buffer_gets(char* buff, PxSint32 size, const char** p)
{
    const char* s = *p;
    if (*s == '~' || *s == '\0' || size <= 0) return nullptr;   // the end mark, or the text's end
    PxSint32 n = 0;
    while (*s && *s != '\n' && *s != '~') {
        // Keeps one byte for the terminator. Characters beyond that are dropped but still skipped
        // in the source, so the tail of a long line is not read as a line of its own.
        if (n < size - 1) buff[n++] = *s;
        ++s;
    }
    if (*s == '\n') ++s;
    buff[n] = '\0';
    *p = s;
    return buff;
}

// Works in place and destroys the rest of the line: size_w = "&1.0" becomes &1.0. Test the tag
// before calling it.
void GetEffectiveStr2(char* str)
{
    char* open = std::strchr(str, '"');
    char* close = open ? std::strchr(open + 1, '"') : nullptr;
    if (!close) {   // no pair of quotes: the value is empty
        str[0] = '\0';
        return;
    }
    const size_t n = size_t(close - open - 1);
    // Source and destination overlap in the same buffer, hence memmove. The result is at least two
    // characters shorter than the input, so the terminator stays inside it.
    std::memmove(str, open + 1, n);
    str[n] = '\0';
}

namespace {

// Tags in the order lines are tested against them; the index is the tag's
// meaning (and, for 1-4, the buffer type).
constexpr const char* kTags[] = {"#end", "#texture", "#render_texture", "#framebuffer", "#shader",
                                 "name", "color_format", "depth_format", "size_w", "size_h",
                                 "vertex", "flagment", "pixel", "fx"};
// These values are positions in kTags and must change with it. Positions 1 to 4 must also match
// FnvBufferType, because ApplyLine stores the position directly as the buffer type.
enum : int { TAG_END = 0, TAG_SHADER = 4, TAG_SIZE_W = 8, TAG_SIZE_H = 9 };

// Carried from line to line and not reset at "#end", so a block inherits what it leaves out. After
// a 640 x 480 block, one that gives just size_w "320" makes a 320 x 480 texture. The first block
// starts from 256 x 256.
struct BufferListState {
    PxSint32 type = 0, id = 0;
    PxUint32 w = 256, h = 256;
    PxUint32 dispW, dispH, renderW, renderH;
};

// The largest side a render texture may have: the capability table's, or the
// context's own before the table is filled.
PxSint64 LargestSide()
{
    if (qngGLCaps.filled) return qngGLCaps.maxTextureSize;
    GLint v = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &v);
    return v;
}

// "&f" scales the display, "%f" the render resolution (truncated); a plain
// value is an integer. A side outside 1 .. the largest is refused with a
// message, and the side in force stays.
void SetSide(PxUint32* side, const char* which, const char* v, PxUint32 disp, PxUint32 render)
{
    double size;
    if (v[0] == '&') size = std::strtod(v + 1, nullptr) * double(disp);
    else if (v[0] == '%') size = std::strtod(v + 1, nullptr) * double(render);
    else size = double(std::strtol(v, nullptr, 10));
    const PxSint64 side64 = PxTruncOr<PxSint64>(size, 0), largest = LargestSide();
    if (side64 < 1 || side64 > largest) {
        PxErrorPrint("Buffer::Size \"%s\" is outside 1..%lld: %s stays %u", v, static_cast<long long>(largest), which,
                     *side);
        return;
    }
    *side = PxUint32(side64);
}

// Matches the line's start against kTags: a header sets type and id, a size line sets one side,
// and "#end" builds the buffer. The remaining tags are recognised but change nothing.
void ApplyLine(BufferListState& st, char* line)
{
    int tag = -1;
    // A prefix test where the first match wins, so a new tag that begins with an existing one must
    // be placed before it. Leading blanks prevent a match.
    for (int i = 0; i < int(std::size(kTags)); ++i) {
        if (std::strncmp(line, kTags[i], std::strlen(kTags[i])) == 0) {
            tag = i;
            break;
        }
    }
    // Blank lines and unknown text end here, leaving the state untouched.
    if (tag < 0) return;
    if (tag == TAG_END) {
        // Type 0, meaning no header yet, and the shader type fail this test, so their "#end" makes
        // nothing. The id is checked here because the header line accepts any number.
        if (st.type >= FNV_BUFFER_TEXTURE && st.type <= FNV_BUFFER_FRAMEBUFFER && st.id >= 0 &&
            st.id < FNV_BUFFER_ID_MAX) {
            // The old buffer of this id is released first. If the new list cannot be allocated,
            // the id is left empty; otherwise the table takes the list over and
            // DetachTextureBuffer later frees it.
            DetachTextureBuffer(st.id);
            if (QNS_TEXLIST* list = CreateRenderTextureList(st.w, st.h, 0))
                QmkBufferManagerAttach(list, st.id, PxUint32(st.type));
        }
        return;
    }
    // From here on the line holds just the quoted value.
    GetEffectiveStr2(line);
    if (tag <= TAG_SHADER) {
        st.type = tag;
        st.id = PxSatNarrow<PxSint32>(std::strtol(line, nullptr, 10));   // past the ids: refused at "#end"
    } else if (tag == TAG_SIZE_W) {
        SetSide(&st.w, "size_w", line, st.dispW, st.renderW);
    } else if (tag == TAG_SIZE_H) {
        SetSide(&st.h, "size_h", line, st.dispH, st.renderH);
    }
}

}  // namespace

void CreateBufferFromFile(const char* filename, PxUint32 screen_w, PxUint32 screen_h, PxUint32 screen_w2,
                          PxUint32 screen_h2)
{
    BufferListState st;
    st.dispW = screen_w;
    st.dispH = screen_h;
    st.renderW = screen_w2;
    st.renderH = screen_h2;
    char line[1024];
    // The built-in text is used for a null name, not as a fallback: a named file that cannot be
    // opened gives a message and leaves the table as it was.
    if (!filename) {
        const char* p = kBuiltInBufferText;
        while (buffer_gets(line, sizeof line, &p)) ApplyLine(st, line);
        return;
    }
    FILE* f = PxFileOpenRegular(filename);   // a directory or a pipe is no list
    if (!f) {
        PxErrorPrint("Buffer::Not Find Buffer Initialize file.");
        return;
    }
    // Here "~" is no end mark; the file is read to its end. A line over 1023 characters arrives in
    // pieces, each handled as a separate line.
    while (std::fgets(line, sizeof line, f)) {
        // Strips both Unix and Windows line ends. Without either, strcspn gives the string's
        // length and the write lands on the existing terminator.
        line[std::strcspn(line, "\r\n")] = '\0';
        ApplyLine(st, line);
    }
    std::fclose(f);
}

void CreateBufferFromFile(const char* filename, PxUint32 screen_w, PxUint32 screen_h)
{
    // Both resolutions are the same here, so "&" and "%" sizes give equal results.
    CreateBufferFromFile(filename, screen_w, screen_h, screen_w, screen_h);
}

void CreateBufferFromFile(PxUint32 screen_w, PxUint32 screen_h, PxUint32 screen_w2, PxUint32 screen_h2)
{
    CreateBufferFromFile(nullptr, screen_w, screen_h, screen_w2, screen_h2);
}

// ---- [render textures] -------------------------------------------------------

QNS_TEXLIST* CreateRenderTextureList(PxUint32 w, PxUint32 h, PxUint32 /*color_format*/)
{
    // The list and its single entry share this one block, which is why DeleteRenderTextureList
    // releases everything with a single free.
    void* buf = PxHeapAlloc(qnEstimateTexlistSize(1));
    if (!buf) return nullptr;
    QNS_TEXLIST* list = nullptr;
    qnSetUpTexlist(&list, 1, buf);
    QNS_TEXINFO& info = list->pTexInfoList[0];
    info.GlobalIndex = 0;
    info.Bank = 0;
    info.Flag = QNF_TEXFLAG(0);
    GLuint name = 0;
    glEnable(GL_TEXTURE_2D);
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // The null pointer reserves storage without filling it, so the contents are undefined until
    // something is rendered or copied in.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(w), GLsizei(h), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Needed for more than looks: GL's default minifying filter expects mipmaps, and with level 0
    // alone the texture would be incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Runs before the graphics library's capability table is filled: ask the driver directly.
    if (qnIsExtensionSupported(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)),
                               "GL_EXT_texture_filter_anisotropic"))
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.0f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    // Leaves no 2-D texture bound and texturing disabled on the active unit, whatever the state
    // was before; callers relying on either must set it again.
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    info.TexName = name;
    PxErrorPrint("Buffer::Create Texture");
    return list;
}

void DeleteRenderTextureList(QNS_TEXLIST* list)
{
    if (!list) return;
    for (Sint32 i = 0; i < list->nTex; ++i) {
        const GLuint name = list->pTexInfoList[i].TexName;
        // Name 0 stands for no texture in GL, so such entries are skipped.
        if (name) glDeleteTextures(1, &name);
    }
    PxHeapFree(list);
}

// An id that holds nothing is ignored, so it can be called ahead of any attach.
void DetachTextureBuffer(PxSint32 id)
{
    PxUint32 type = 0;
    const void* data = QmkBufferManagerGetData(id, &type);
    if (!data) return;
    // The type decides ownership. Types 1 to 3 must therefore be attached only with lists from
    // CreateRenderTextureList, since they are deleted here; a surface's list, type 14, is just
    // unlinked and stays with its owner.
    if (type >= FNV_BUFFER_TEXTURE && type <= FNV_BUFFER_FRAMEBUFFER)
        DeleteRenderTextureList(static_cast<QNS_TEXLIST*>(const_cast<void*>(data)));
    QmkBufferManagerDetach(id);
}

void DeleteBufferResorce()
{
    for (PxSint32 id = 0; id < FNV_BUFFER_ID_MAX; ++id) DetachTextureBuffer(id);
}

PxBool AttachFnvBufferTextureSurface(PxSint32 id, DvTextureSurface* tsf)
{
    if (!tsf) return PX_FALSE;
    // Runs before the surface's list is checked, so a surface without textures returns false and
    // also leaves the id empty. A null surface is turned away earlier and leaves the id as it was.
    DetachTextureBuffer(id);
    QNS_TEXLIST* list = tsf->GetNnsTexlist();
    if (!list || list->nTex <= 0) return PX_FALSE;
    QmkBufferManagerAttach(list, id, FNV_BUFFER_SURFACE);
    return PX_TRUE;
}

PxBool DetachFnvBufferTextureSurface(PxSint32 id)
{
    PxUint32 type = 0;
    // Refuses an empty id or one holding a render texture, which stays attached. Removing such an
    // entry here would lose the last reference to its texture, so those go through
    // DetachTextureBuffer.
    if (!QmkBufferManagerGetData(id, &type) || type != FNV_BUFFER_SURFACE) return PX_FALSE;
    QmkBufferManagerDetach(id);
    return PX_TRUE;
}
