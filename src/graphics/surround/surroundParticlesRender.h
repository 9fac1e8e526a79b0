// The surround particle field: a fixed set of small textured quads living in
// a box, placed by the particle program around the game camera wherever it
// goes (the box wraps around the eye), moving on the graphics card from
// per-particle start values uploaded once and a clock. Drawn off-screen into
// pass 6 as soft particles against the game pass's depth, then composited into
// the particle pass (pass 7). Its parameter records (.spd files) and the debug
// editor are in surroundParticlesParam. One renderer, g_sprRender, while a game runs.
// Sections: [records] [renderer] [facade] [parameter files]
#pragma once
#include "DvPrimitiveShader.h"
#include "PxMathTypes.h"
#include "task/VlTask.h"

#include <map>
#include <string>
#include <vector>

class DvEnv;
class DvQmkEnvEntry;
class DvTextureSurface;

// ---- [records] -----------------------------------------------------------------------
// One corner of a particle's quad as uploaded: 18 little-endian floats.
struct SPR_VERTEX {
    float corner[3];   // (-0.5, -0.5, 0), (-0.5, 0.5, 0), (0.5, 0.5, 0), (0.5, -0.5, 0)
    float p0[3];       // start position in the box
    float p1[3];       // start position + velocity
    float ct[3];       // phase, rotation scale, 0
    float s0[3];       // start scale
    float s1[3];       // start scale + amplitude
};
static_assert(sizeof(SPR_VERTEX) == 72);

constexpr int SPR_INSTANCE_MAX = 100000;   // particles of one field: the editor's limit, and the files'

// A field's parameters, as the .spd files hold them.
struct SPR_SERIALIZED_DATA {
    int      numInstance;
    PxVector boxSize, velMin, velMax, sclInitMin, sclInitMax, sclAmpMin, sclAmpMax;
    float    rotSclMin, rotSclMax;
    int      scrDiv;
    char     texture[128];   // zero-terminated, at most 127 characters
    PxVector scale;
    float    nearClip, timeScale, aTimeScale;
    PxUint32 blendsrc, blenddest, blendop;   // GL enums
    PxVector offset;
    PxUint32 scrBlend;   // ZtBlendMode of the composite
    float    alphaThreshold;
};

// ---- [renderer] ----------------------------------------------------------------------
class surroundParticlesRender : public VlTask {
public:
    explicit surroundParticlesRender(VlTask* parent);
    ~surroundParticlesRender() override;

    void Draw() override;   // queues the particles into pass 6 and the composite into pass 7

    void LoadShader();
    void Setup(int n, const PxVector& box, const PxVector& velMin, const PxVector& velMax);
    void Setup(int n, const PxVector& box, const PxVector& velMin, const PxVector& velMax, const PxVector& sclInitMin,
               const PxVector& sclInitMax, const PxVector& sclAmpMin, const PxVector& sclAmpMax, float rotSclMin,
               float rotSclMax);
    void SetupRenderBuffer(int divs);   // the off-screen size: screen slot 7's size / divs
    void SetTexture(const char* name);  // "" selects none; files read once and cached
    void ClearTextureCache();
    void SetScale(const PxVector& v) { m_particleScale = v; }
    void SetOffset(const PxVector& v) { m_offset = v; }
    void SetTimeScale(float t) { m_timeScale = t > 0.0f ? t : 0.0f; }
    void SetAnimationTimeScale(float a) { m_animTimeScale = a > 0.0f ? a : 0.0f; }
    void SetNearClip(float c);   // clamped to [-1, 1]; the editor record keeps c
    void SetBlend(PxUint32 src, PxUint32 dest, PxUint32 op) { m_srcBlend = src, m_destBlend = dest, m_blendOp = op; }
    void SetScreenBlend(PxUint32 mode) { m_dispBlendMode = mode; }
    void SetVisible(bool v) { m_visible = v, m_debugVisible = v; }
    bool IsVisible() const { return m_visible; }
    bool IsReady() const;

    void CreateFromParam(const SPR_SERIALIZED_DATA& p);
    void CreateFromFile(const char* path);   // a file that cannot be read changes nothing
    static void SaveParamToFile(const char* path, const SPR_SERIALIZED_DATA& p);
    static bool LoadParamFromFile(const char* path, SPR_SERIALIZED_DATA& p);
    static std::string GetEditFileName(int slot);

    // The draw callback of pass 6; 0 when it draws nothing.
    static PxUint32 _Draw(DvQmkEnvEntry* entry, DvEnv* env, PxUint32 phase);

    // The clock the program reads (seconds x 1000 x time scale / 1000); 0 when frozen.
    float Clock(PxUint32 timerMs) const;
    // "eyePos": the negated remainder of the eye in the box, per axis.
    PxVector EyeInBox(const PxVector& eye) const;

    // For tests and the editor.
    PxUint32 m_FBO;
    PxUint32 m_Shader;
    PxSint32 m_VarLoc[12];
    DvPrimitiveShader m_Shader_disp;
    PxUint32 m_dispBlendMode;
    int m_envID, m_camID;
    unsigned m_numInstances;
    PxVector m_boxSize;
    struct TEXTURE {
        std::vector<PxUint8> binary;
        DvTextureSurface*    dvTexture;
    };
    std::map<std::string, TEXTURE> m_textureCache;
    DvTextureSurface* m_pTexture;
    PxVector m_particleScale, m_offset;
    float m_timeScale, m_animTimeScale, m_nearClip;
    bool m_visible;
    PxUint32 m_srcBlend, m_destBlend, m_blendOp;
    float m_alphaTest;
    SPR_SERIALIZED_DATA m_editData;
    PxBool m_debugVisible;
    std::vector<std::string> m_textureList;
    int m_textureReads;   // files read into the cache (a test counts them)
    int m_rtWidth, m_rtHeight;

private:
    void SetupDebugMenu();
    void DebugUpdate();
};

extern surroundParticlesRender* g_sprRender;

// ---- [facade] ------------------------------------------------------------------------
void surroundParticle_Create(VlTask* parent);   // nothing when one exists
void surroundParticle_Delete();
void surroundParticle_Setup();                  // the built-in field, invisible
void surroundParticle_Enable(unsigned on);
void surroundParticle_CreateFromFile(const char* path);
void surroundParticle_SetNearClip(float c);

// ---- [parameter files] -----------------------------------------------------------------
// The text of a .spd file (41 lines) and its reader; false leaves p untouched.
std::string SprWriteText(const SPR_SERIALIZED_DATA& p);
bool        SprReadText(const std::string& text, SPR_SERIALIZED_DATA& p);
// The debug editor's starting record (texture: the first in the list, if any).
void        SprEditorDefaults(SPR_SERIALIZED_DATA& p, const char* firstTexture);
