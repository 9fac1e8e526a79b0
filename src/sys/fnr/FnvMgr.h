// The effect runtime's game glue: brings the scene runtime up at library
// start-up (its work area and factory registries) and keeps the table of
// render buffers, ids 0-255 in the runtime's buffer manager, through which
// effects reach render targets.
#pragma once
#include "PxTypes.h"

class DvTextureSurface;

struct QNS_TEXLIST;
class QmkEssenceServer;
class QmkSpangleServer;
class FnkMomServer;

// Buffer types: the index of the tag that declared the buffer.
enum FnvBufferType : PxSint32 {
    FNV_BUFFER_TEXTURE = 1,         // "#texture": a render texture
    FNV_BUFFER_RENDER_TEXTURE = 2,  // "#render_texture": a render texture
    FNV_BUFFER_FRAMEBUFFER = 3,     // "#framebuffer": a render texture
    FNV_BUFFER_SHADER = 4,          // "#shader": nothing is made
    FNV_BUFFER_SURFACE = 14,        // a surface of another manager, attached only, never deleted here
};
constexpr PxSint32 FNV_BUFFER_ID_MAX = 256;   // ids 0-255 are managed here

class CFnvMgr {
public:
    CFnvMgr();    // InitQuillmark, then the module registry (the default) and the trunk drawer
    ~CFnvMgr();   // the trunk drawer, the module registry, then ExitQuillmark
    CFnvMgr(const CFnvMgr&) = delete;
    CFnvMgr& operator=(const CFnvMgr&) = delete;
    FnkMomServer* GetFnkMomServer() const { return m_pMomServer; }

private:
    FnkMomServer* m_pMomServer = nullptr;   // owned: the effect modules' registry, the process default
};

extern CFnvMgr*          g_FnvMgr;          // null when none exists
extern void*             gpQuillmarkBuff;   // the runtime's 16 MiB work area, from the global heap
extern QmkEssenceServer* gpEssenceServer;   // resource factories, owned
extern QmkSpangleServer* gpSpangleServer;   // renderable factories, sort capacity 4096, owned

// The game's own effect modules live above this layer: the graphics layer's
// FnrRegisterGameMomentumHook (called by the program's entry before start-up)
// sets this hook, which the manager calls on its new registry after the
// engine's modules. Set while a manager exists, it is applied to its registry
// at once. Null: none.
typedef bool (*FnvMomentumHook)(FnkMomServer* server);
void FnvMgrSetMomentumHook(FnvMomentumHook hook);

// Registers every effect module on a new registry: the engine's parameter
// and geometry modules, then the game's through the hook. The manager's
// constructor calls it once.
void _fnvAttachAllSystemMomentums(FnkMomServer* pMomServer);

CFnvMgr* FnvMgrInit();
void FnvMgrExit();
FnkMomServer* GetFnkMomServer();       // null without a manager
QmkSpangleServer* GetQmkSpangleServer();

PxSint32 InitQuillmark();   // 1
PxSint32 ExitQuillmark();   // 1

PxUint32 essenceCS_GetMatchingID();   // the chunk tag "DBLK" of cell-sprite blocks

// Buffer lists: the file, or the built-in text when filename is null. "&"
// sizes are factors of the display (screen_w, screen_h), "%" sizes of the
// render resolution (screen_w2, screen_h2).
void CreateBufferFromFile(const char* filename, PxUint32 screen_w, PxUint32 screen_h, PxUint32 screen_w2,
                          PxUint32 screen_h2);
void CreateBufferFromFile(const char* filename, PxUint32 screen_w, PxUint32 screen_h);
void CreateBufferFromFile(PxUint32 screen_w, PxUint32 screen_h, PxUint32 screen_w2, PxUint32 screen_h2);

// One RGBA render texture of w x h in a one-entry texture list from the
// global heap; color_format is not used. Null when the list cannot be had.
QNS_TEXLIST* CreateRenderTextureList(PxUint32 w, PxUint32 h, PxUint32 color_format);
void DeleteRenderTextureList(QNS_TEXLIST* list);   // deletes its GL texture and frees it; null ignored

void DetachTextureBuffer(PxSint32 id);   // types 1-3 lose their render texture; any entry is removed
void DeleteBufferResorce();              // DetachTextureBuffer for every id 0-255
// Publishes the surface's texture list as buffer id, in place of what id
// held; the caller keeps the surface and detaches it before destroying it.
// False for a null surface or one without textures.
PxBool AttachFnvBufferTextureSurface(PxSint32 id, DvTextureSurface* tsf);
PxBool DetachFnvBufferTextureSurface(PxSint32 id);   // true when id held an attached surface

// Reading helpers of the buffer-list text.
char* buffer_gets(char* buff, PxSint32 size, const char** p);   // null, not consumed, at "~"
void GetEffectiveStr2(char* str);   // str becomes the text between its first two double quotes
