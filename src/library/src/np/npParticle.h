// The particle runtime library (np): pools carved from the owner's buffers,
// the system and its one context, texture records, the descriptor and
// emitter-file readers, kinematic tracks, the emitter runtime and the quads
// with their drawing. One instance: the pools are library-wide state, used
// from the game thread only. Status codes: npTypes.h.
#pragma once
#include "npTypes.h"
#include "PxNumber.h"

// ---- system and context ----------------------------------------------------------
npU32 npInitSystem(void*, const npSYSTEMDESC* desc, void* buf, unsigned len, npSYSTEM** out);
void  npExitSystem(npSYSTEM* system);
npU32 npCreateContext(npSYSTEM* system, void*, npCONTEXT** out);   // always the first context
void  npReleaseContext(npCONTEXT* context);                         // clears it to zero
npU32 npSetTransformFMATRIX(npCONTEXT* context, unsigned slot, const float m[16]);
// Slot 0 reads OpenGL's projection matrix (needs a current GL context).
npU32 npGetTransformFMATRIX(npCONTEXT* context, unsigned slot, float m[16]);
size_t npSystemBufferSize(npSIZE contexts);   // bytes npInitSystem needs

// ---- pools: Init answers 1 when set up already; Exit forgets the buffer ------------
npU32 npParticleInitComponentFactory(void* buf, unsigned len);
void  npParticleExitComponentFactory();
npU32 npParticleCreateComponent(npPARTICLECOMPONENT** out);
void  npParticleReleaseComponent(npPARTICLECOMPONENT* component);   // unlinks and clears it
size_t npParticleComponentBlockSize();

// The subject pool also sets up the frame emitters at the end of its buffer.
npU32 npParticleInitSubjectFactory(void* buf, unsigned len);
void  npParticleExitSubjectFactory();
npU32 npParticleCreateSubject(npPARTICLESUBJECT** out);
void  npParticleReleaseSubject(npPARTICLESUBJECT* subject);   // unlinks; not cleared
size_t npParticleSubjectBlockSize();                          // subject block plus its frame emitter

npU32 npParticleInitFrameEmitList(void* buf, unsigned len);
void  npParticleExitFrameEmitList();

npU32 npParticleInitFKeyFactory(void* buf, unsigned len);
void  npParticleExitFKeyFactory();
npU32 npParticleAllocFKeys(npPARTICLEFKEY** out, unsigned count);   // 0, or 1 without a run
void  npParticleFreeFKeys(npPARTICLEFKEY* first);
npU32 npParticleCreateFCurveFkey(npPARTICLEFCURVE* curve, unsigned count);
void  npParticleReleaseFCurveFkey(npPARTICLEFCURVE* curve);

// What the pools hold now, for the owner's reports and the tests.
struct npPOOLSTATS {
    npU32 components, componentsFree;
    npU32 subjects, subjectsFree;
    npU32 frameEmits, frameEmitsFree;
    npU32 keys, keysInUse;
};
void npParticleGetPoolStats(npPOOLSTATS* stats);

// ---- tree links --------------------------------------------------------------------
void npParticlePushNode(npPARTICLENODE* parent, npPARTICLENODE* child);   // child first
void npParticlePopNode(npPARTICLENODE* node);

// ---- textures ------------------------------------------------------------------------
npU32 npInitTextureLibrary(npCONTEXT* context, void* buf, unsigned len);
npU32 npCreateTextureFromRef(npCONTEXT* context, DvTextureSurface* surface, npTEXTURE** out);
void  npReleaseTexture(npCONTEXT* context, npTEXTURE* texture);
void  npDestroyTexture(npCONTEXT* context, npTEXTURE* texture);
void  npClearTextureLibrary(npCONTEXT* context);
// The texture's clear corners (npTEXTURE::m_fClear) from its DDS image of size
// bytes: 32-bit levels with an alpha mask are read, any other image leaves 0.
void  npTextureFindClearCorners(npTEXTURE* texture, const void* dds, npU32 size);
// One level's clear corners, its alpha 0 where zero(x, y) (row y = 0 at v = 0);
// each out[k] is lowered to it, never raised.
void  npTextureLevelClearCorners(npU32 width, npU32 height, bool (*zero)(const void*, npU32, npU32),
                                 const void* level, npFLOAT out[4]);
void  npExitTextureLibrary(npCONTEXT* context);

// ---- vectors -----------------------------------------------------------------------
void npNormalizeFVEC2(npFVEC2* dst, const npFVEC2* v);   // stops on a null dst or zero length
void npNormalizeFVEC3(npFVEC3* dst, const npFVEC3* v);   // a zero vector stays zero
void npNormalizeFVEC4(npFVEC4* dst, const npFVEC4* v);   // stops on a null dst or zero length
void npCrossFVEC3(npFVEC3* dst, const npFVEC3* a, const npFVEC3* b);   // b null: dst = dst x a

// ---- readers ---------------------------------------------------------------------------
// 1 when the whole descriptor was read; 0 when it cannot be opened or a
// name holds a blank.
unsigned npUtilParticleLoadTph(const char* pTphFileName, TPH_CONTENTS* tphContents);
// 1 with *out the root of the tree built from the file image; 0 on any fault
// (nothing of a failed read stays taken from the pools).
unsigned npUtilParticleLoadTpc(void* image, unsigned size, __NP_TPC_DESC* desc, npPARTICLEEMITCYCLE** out);
npU32    npUtilParticleGetFps();   // the library-wide frames-to-units factor
npU32    npParticleCreateEmitCycle(npPARTICLEEMITCYCLE** out);
npU32    npParticleCreateQuad(npPARTICLEQUAD** out);
void     npParticleReleaseEmitCycle(npPARTICLECOMPONENT* root);   // the whole tree
void     npParticleReleaseQuad(npPARTICLECOMPONENT* quad);

// ---- tracks ------------------------------------------------------------------------------
npU32 npParticleSetupTransformFLOAT(npPARTICLETRANSFORM* t, const npPARTICLEKINEMATICS* k);
npU32 npParticleSetupTransformFVEC2(npPARTICLETRANSFORM* t, const npPARTICLEKINEMATICS* k);
npU32 npParticleSetupTransformFVEC3(npPARTICLETRANSFORM* t, const npPARTICLEKINEMATICS* k);
npU32 npParticleSetupTransformFVEC4(npPARTICLETRANSFORM* t, const npPARTICLEKINEMATICS* k);
void  npParticleUpdateTransformFLOAT(npPARTICLETRANSFORM* t, unsigned step);
void  npParticleUpdateTransformFVEC2(npPARTICLETRANSFORM* t, unsigned step);
void  npParticleUpdateTransformFVEC3(npPARTICLETRANSFORM* t, unsigned step);
void  npParticleUpdateTransformFVEC4(npPARTICLETRANSFORM* t, unsigned step);
npS32 npParticleNoRepeatFrame(npPARTICLETRANSFORM* t, npS32 start, npS32 end);
npS32 npParticleConstRepeatFrame(npPARTICLETRANSFORM* t, npS32 start, npS32 end);
npS32 npParticleNormalRepeatFrame(npPARTICLETRANSFORM* t, npS32 start, npS32 end);
npS32 npParticleMirrorRepeatFrame(npPARTICLETRANSFORM* t, npS32 start, npS32 end);
// The styles' own set-ups and updates of each family, called by the track
// functions above with the step (0 on a track's first update); they do not
// count the track's time. The fixed update changes nothing; a colour (FVEC4)
// advances r, g and b, and w keeps the value drawn at set-up.
#define NP_TRACK_STYLE_FUNCS(family)                                                          \
    npU32 npParticleSetupFixedTransform##family(npPARTICLETRANSFORM* t, const npPARTICLEKINEMATICS* k);    \
    npU32 npParticleSetupVelocityTransform##family(npPARTICLETRANSFORM* t, const npPARTICLEKINEMATICS* k); \
    npU32 npParticleSetupFCurveTransform##family(npPARTICLETRANSFORM* t, const npPARTICLEKINEMATICS* k);   \
    void  npParticleUpdateFixedTransform##family(npPARTICLETRANSFORM* t, unsigned step);                   \
    void  npParticleUpdateVelocityTransform##family(npPARTICLETRANSFORM* t, unsigned step);                \
    void  npParticleUpdateFCurveTransform##family(npPARTICLETRANSFORM* t, unsigned step);
NP_TRACK_STYLE_FUNCS(FLOAT)
NP_TRACK_STYLE_FUNCS(FVEC2)
NP_TRACK_STYLE_FUNCS(FVEC3)
NP_TRACK_STYLE_FUNCS(FVEC4)
#undef NP_TRACK_STYLE_FUNCS

// Key interpolators of the curve style: out takes the family's n components
// between the earlier key p at time t0 and the later key q at t1 for the
// frame, and keeps the others. Stepwise: p while frame < t1, else q. Linear:
// p + (q - p)(frame - t0)/(t1 - t0); a segment of no length gives q.
namespace npparticle {
template <int n, bool linear>
inline void InterpolateKey(npFVECTOR* out, const npFVECTOR* p, npS32 t0, const npFVECTOR* q, npS32 t1, npS32 frame)
{
    const npFLOAT* a = &p->x;
    const npFLOAT* b = &q->x;
    npFLOAT*       o = &out->x;
    for (int k = 0; k < n; ++k) {
        if (!linear) o[k] = frame < t1 ? a[k] : b[k];
        else if (t1 == t0) o[k] = b[k];
        else o[k] = a[k] + (b[k] - a[k]) * npFLOAT(int64_t(frame) - t0) / npFLOAT(int64_t(t1) - t0);
    }
}
}  // namespace npparticle
#define NP_KEY_INTERPOLATORS(family, n)                                                                     \
    inline void npParticleConst##family(npFVECTOR* out, const npFVECTOR* p, npS32 t0, const npFVECTOR* q,   \
                                        npS32 t1, npS32 frame)                                            \
    {                                                                                                       \
        npparticle::InterpolateKey<n, false>(out, p, t0, q, t1, frame);                                     \
    }                                                                                                       \
    inline void npParticleLinear##family(npFVECTOR* out, const npFVECTOR* p, npS32 t0, const npFVECTOR* q,  \
                                         npS32 t1, npS32 frame)                                           \
    {                                                                                                       \
        npparticle::InterpolateKey<n, true>(out, p, t0, q, t1, frame);                                      \
    }
NP_KEY_INTERPOLATORS(FLOAT, 1)
NP_KEY_INTERPOLATORS(FVEC2, 2)
NP_KEY_INTERPOLATORS(FVEC3, 3)
NP_KEY_INTERPOLATORS(FVEC4, 4)
#undef NP_KEY_INTERPOLATORS
// u in [0, 1) from the C library's generator.
npFLOAT npParticleRandom();
// Truncation towards zero that file data cannot break: NaN gives 0, values
// beyond the 32-bit range the nearest end.
inline npS32 npParticleTrunc(double v) { return PxSatCast<npS32>(v); }
inline npS32 npParticleClampS32(int64_t v) { return PxSatNarrow<npS32>(v); }

// ---- emitters and composites -------------------------------------------------------------
npU32 npParticleCreateComposite(const npPARTICLEEMITCYCLE* root, npPARTICLECOMPOSITE** out);
void  npParticleUpdateComposite(npPARTICLECOMPOSITE* composite, unsigned step);
void  npParticleResetComposite(npPARTICLECOMPOSITE* composite);
void  npParticleReleaseComposite(npPARTICLECOMPOSITE* composite);
npU32 npParticleSetupEmitter(npPARTICLEEMITTER* e, npPARTICLEEMITTER* parent, const npPARTICLEEMITCYCLE* attr);
npU32 npParticleCreateEmitter(const npPARTICLEATTRIBUTE* attr, npPARTICLEEMITTER* parent, npPARTICLESUBJECT** out);
void  npParticleUpdateEmitter(npPARTICLECOMPOSITE* c, npPARTICLESUBJECT* e, unsigned step);
void  npParticleReleaseEmitter(npPARTICLESUBJECT* e);
void  npParticleEmitOutObject(npPARTICLEEMITTER* e);
void  npParticleClearChildObject(npPARTICLEEMITTER* e);
void  npParticleUpdateObject(npPARTICLEOBJECT* o, unsigned step);
void  npParticleSetupObject(npPARTICLEOBJECT* o, npPARTICLEEMITTER* parent, const npPARTICLEATTRIBUTE* attr);
npU32 npParticleCreateFrameEmit(const npPARTICLEATTRIBUTE* attr, npPARTICLEFRAMEEMIT** out);
void  npParticleReleaseFrameEmit(npPARTICLEFRAMEEMIT* fe);
npPARTICLEFRAMEEMIT* npParticleRemoveFrameEmit(npPARTICLEFRAMEEMIT* list, npPARTICLEFRAMEEMIT* fe);
npU32 npParticleCountFrameEmitObject(npPARTICLEFRAMEEMIT* fe, unsigned step);
npU32 npParticleCountConstantEmitObject(npPARTICLEFRAMEEMIT* fe, unsigned step);
npU32 npParticleCountSequenceEmitObject(npPARTICLEFRAMEEMIT* fe, unsigned step);
void  npParticleSetupConstantEmit(npPARTICLEFRAMEEMIT* fe);
void  npParticleSetupSequenceEmit(npPARTICLEFRAMEEMIT* fe);
// 65536 units a turn from degrees, truncated.
PxAngle npParticleDegreeToAngle(npFLOAT degrees);
// Births refused because the subject pool was empty, since start-up.
npU32 npParticleDroppedBirths();

// ---- quads and drawing -----------------------------------------------------------------------
npU32 npParticleCreateQuadSurface(const npPARTICLEATTRIBUTE* quad, npPARTICLEEMITTER* parent, npPARTICLESUBJECT** out);
npU32 npParticleSetupQuadSurface(npPARTICLEQUADSURFACE* s, npPARTICLEEMITTER* parent, const npPARTICLEQUAD* quad);
void  npParticleUpdateQuadSurface(npPARTICLECOMPOSITE* c, npPARTICLESUBJECT* s, unsigned step);
void  npParticleReleaseQuadSurface(npPARTICLESUBJECT* s);
// Draws the quads queued by the last update through the primitive batch the
// caller opened; the context's view matrix (slot 1) and light are the caller's.
void  npParticleRenderComposite(npCONTEXT* context, npPARTICLECOMPOSITE* c, npTEXTURE** textures,
                                unsigned textureCount, unsigned useShader);
void  npParticleRenderQuadSurface(npCONTEXT* context, npPARTICLEPRIMITIVE* p, npTEXTURE** textures,
                                  unsigned textureCount, npFVECTOR* compositeScale, npFVECTOR* compositeTrans,
                                  unsigned useShader);
// The quads of the composite's queue in drawing order (count returned).
npU32 npParticleSortComposite(npCONTEXT* context, npPARTICLECOMPOSITE* c, npPARTICLEPRIMITIVE** order);
// The packed 0xAARRGGBB colour of r, g, b, w (0..255) under transparency a
// and the quad's blend pair.
npU32 npParticlePackColor(npFLOAT r, npFLOAT g, npFLOAT b, npFLOAT w, npFLOAT a, npU32 src, npU32 dst);
