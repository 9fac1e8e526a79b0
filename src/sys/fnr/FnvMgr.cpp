// Effect runtime start-up and the render-buffer table.
// Sections: [runtime set-up] [manager] [buffer list text] [render textures]
#include "FnvMgr.h"

#include "Draw/qnTexture.h"
#include "DvFennlow.h"
#include "DvQnObjectSwitch.h"
#include "DvTexture.h"
#include "FnkMomServer.h"
#include "FnmParamRegister.h"
#include "FnkTrunk.h"
#include "FnmGeometry.h"
#include "GL/qnGL.h"
#include "PxError.h"
#include "PxHeap.h"
#include "QmkDataTransfer.h"
#include "QmkPictrel.h"
#include "QmkQNSpangleObject.h"
#include "QmkQnUtil.h"
#include "QmkRBLSystem.h"
#include "QmkServer.h"
#include "QmkSystem.h"
#include "Resolution.h"
#include "System/qnSystem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

CFnvMgr*          g_FnvMgr = nullptr;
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
    qnuCustomShaderSetFilePath("../fs/shader/");
    gpQuillmarkBuff = PxHeapAlloc(kQuillmarkWorkSize);
    QmkInitQuillmarkSystem(gpQuillmarkBuff, kQuillmarkWorkSize);
    gpEssenceServer = new QmkEssenceServer();
    gpSpangleServer = new QmkSpangleServer(kSortCapacity);
    QmkSetupQuillmarkRBLSystem(gpEssenceServer, gpSpangleServer);
    // The model renderables count what they draw into the render system's frame statistics.
    QmkSetObjectMeasureHook(_AddObjectMeasureParam);
    if (gpEssenceServer) gpEssenceServer->AttachEssence(SetUpQNPictrelInstance, essenceCS_GetMatchingID);
    if (gpSpangleServer) gpSpangleServer->AttachSpangle(SpanglePictrel::SetUp, SpanglePictrel::GetId);
    PxUint32 dispW = 0, dispH = 0, renderW = 0, renderH = 0;
    GetRenderResolution(&renderW, &renderH);
    GetSpriteResolution(&dispW, &dispH);
    CreateBufferFromFile(dispW, dispH, renderW, renderH);
    PxErrorPrint("bufferini %d, %d : %d, %d ", int(dispW), int(dispH), int(renderW), int(renderH));
    return 1;
}

PxSint32 ExitQuillmark()
{
    DeleteBufferResorce();
    delete gpSpangleServer;
    gpSpangleServer = nullptr;
    delete gpEssenceServer;
    gpEssenceServer = nullptr;
    QmkSetObjectMeasureHook(nullptr);
    QmkExitQuillmarkRBLSystem();
    QmkExitQuillmarkSystem();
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
const DvFennlowDrawer kTrunkDrawer = {DrawerSetSortManagement, DrawerServerDraw};

}  // namespace

CFnvMgr::CFnvMgr()
{
    InitQuillmark();
    // The registry lives on the runtime heap, which InitQuillmark has just made.
    m_pMomServer = new FnkMomServer();
    // The geometry and parameter modules, then the game's own through the hook;
    // a leaf refuses any other module id ("ID[%d]").
    if (m_pMomServer) FnmAttachGeometryMomentum(m_pMomServer);
    if (m_pMomServer) FnmRegisterParamMomentums(m_pMomServer);
    if (m_pMomServer && s_momentumHook) s_momentumHook(m_pMomServer);
    if (m_pMomServer) FnkSetDefaultMomentumServer(m_pMomServer);
    DvFennlowSetDrawer(&kTrunkDrawer);
}

CFnvMgr::~CFnvMgr()
{
    DvFennlowSetDrawer(nullptr);
    if (_fnkGetDefaultMomentumServer() == m_pMomServer) FnkEraseDefaultMomentumServer();
    delete m_pMomServer;
    m_pMomServer = nullptr;
    ExitQuillmark();
}

void FnvMgrSetMomentumHook(FnvMomentumHook hook)
{
    s_momentumHook = hook;
    if (hook && g_FnvMgr && g_FnvMgr->GetFnkMomServer()) hook(g_FnvMgr->GetFnkMomServer());
}

CFnvMgr* FnvMgrInit()
{
    g_FnvMgr = new CFnvMgr();
    return g_FnvMgr;
}

void FnvMgrExit()
{
    if (!g_FnvMgr) return;
    delete g_FnvMgr;
    g_FnvMgr = nullptr;
}

FnkMomServer* GetFnkMomServer() { return g_FnvMgr ? g_FnvMgr->GetFnkMomServer() : nullptr; }
QmkSpangleServer* GetQmkSpangleServer() { return gpSpangleServer; }

// ---- [buffer list text] ------------------------------------------------------

char* buffer_gets(char* buff, PxSint32 size, const char** p)
{
    const char* s = *p;
    if (*s == '~' || size <= 0) return nullptr;
    PxSint32 n = 0;
    while (*s && *s != '\n' && *s != '~') {
        if (n < size - 1) buff[n++] = *s;
        ++s;
    }
    if (*s == '\n') ++s;
    buff[n] = '\0';
    *p = s;
    return buff;
}

void GetEffectiveStr2(char* str)
{
    char* open = std::strchr(str, '"');
    char* close = open ? std::strchr(open + 1, '"') : nullptr;
    if (!close) {   // no pair of quotes: the value is empty
        str[0] = '\0';
        return;
    }
    const size_t n = size_t(close - open - 1);
    std::memmove(str, open + 1, n);
    str[n] = '\0';
}

namespace {

// Tags in the order lines are tested against them; the index is the tag's
// meaning (and, for 1-4, the buffer type).
constexpr const char* kTags[] = {"#end", "#texture", "#render_texture", "#framebuffer", "#shader",
                                 "name", "color_format", "depth_format", "size_w", "size_h",
                                 "vertex", "flagment", "pixel", "fx"};
enum : int { TAG_END = 0, TAG_SHADER = 4, TAG_SIZE_W = 8, TAG_SIZE_H = 9 };

struct BufferListState {
    PxSint32 type = 0, id = 0;
    PxUint32 w = 256, h = 256;
    PxUint32 dispW, dispH, renderW, renderH;
};

// "&f" scales the display, "%f" the render resolution (truncated); a plain
// value is an integer.
PxUint32 SizeValue(const char* v, PxUint32 disp, PxUint32 render)
{
    if (v[0] == '&') return PxUint32(std::strtod(v + 1, nullptr) * double(disp));
    if (v[0] == '%') return PxUint32(std::strtod(v + 1, nullptr) * double(render));
    return PxUint32(std::strtol(v, nullptr, 10));
}

void ApplyLine(BufferListState& st, char* line)
{
    int tag = -1;
    for (int i = 0; i < int(std::size(kTags)); ++i) {
        if (std::strncmp(line, kTags[i], std::strlen(kTags[i])) == 0) {
            tag = i;
            break;
        }
    }
    if (tag < 0) return;
    if (tag == TAG_END) {
        if (st.type >= FNV_BUFFER_TEXTURE && st.type <= FNV_BUFFER_FRAMEBUFFER && st.id >= 0 &&
            st.id < FNV_BUFFER_ID_MAX) {
            DetachTextureBuffer(st.id);
            if (QNS_TEXLIST* list = CreateRenderTextureList(st.w, st.h, 0))
                QmkBufferManagerAttach(list, st.id, PxUint32(st.type));
        }
        return;
    }
    GetEffectiveStr2(line);
    if (tag <= TAG_SHADER) {
        st.type = tag;
        st.id = PxSint32(std::strtol(line, nullptr, 10));
    } else if (tag == TAG_SIZE_W) {
        st.w = SizeValue(line, st.dispW, st.renderW);
    } else if (tag == TAG_SIZE_H) {
        st.h = SizeValue(line, st.dispH, st.renderH);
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
    if (!filename) {
        const char* p = kBuiltInBufferText;
        while (buffer_gets(line, sizeof line, &p)) ApplyLine(st, line);
        return;
    }
    FILE* f = std::fopen(filename, "r");
    if (!f) {
        PxErrorPrint("Buffer::Not Find Buffer Initialize file.\n");
        return;
    }
    while (std::fgets(line, sizeof line, f)) {
        line[std::strcspn(line, "\r\n")] = '\0';
        ApplyLine(st, line);
    }
    std::fclose(f);
}

void CreateBufferFromFile(const char* filename, PxUint32 screen_w, PxUint32 screen_h)
{
    CreateBufferFromFile(filename, screen_w, screen_h, screen_w, screen_h);
}

void CreateBufferFromFile(PxUint32 screen_w, PxUint32 screen_h, PxUint32 screen_w2, PxUint32 screen_h2)
{
    CreateBufferFromFile(nullptr, screen_w, screen_h, screen_w2, screen_h2);
}

// ---- [render textures] -------------------------------------------------------

QNS_TEXLIST* CreateRenderTextureList(PxUint32 w, PxUint32 h, PxUint32 /*color_format*/)
{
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
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(w), GLsizei(h), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Runs before the graphics library's capability table is filled: ask the driver directly.
    if (qnIsExtensionSupported(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)),
                               "GL_EXT_texture_filter_anisotropic"))
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.0f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    info.TexName = name;
    PxErrorPrint("Buffer::Create Texture\n");
    return list;
}

void DeleteRenderTextureList(QNS_TEXLIST* list)
{
    if (!list) return;
    for (Sint32 i = 0; i < list->nTex; ++i) {
        const GLuint name = list->pTexInfoList[i].TexName;
        if (name) glDeleteTextures(1, &name);
    }
    PxHeapFree(list);
}

void DetachTextureBuffer(PxSint32 id)
{
    PxUint32 type = 0;
    const void* data = QmkBufferManagerGetData(id, &type);
    if (!data) return;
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
    DetachTextureBuffer(id);
    QNS_TEXLIST* list = tsf->GetNnsTexlist();
    if (!list || list->nTex <= 0) return PX_FALSE;
    QmkBufferManagerAttach(list, id, FNV_BUFFER_SURFACE);
    return PX_TRUE;
}

PxBool DetachFnvBufferTextureSurface(PxSint32 id)
{
    PxUint32 type = 0;
    if (!QmkBufferManagerGetData(id, &type) || type != FNV_BUFFER_SURFACE) return PX_FALSE;
    QmkBufferManagerDetach(id);
    return PX_TRUE;
}
