// Blob shadows and the mesh manager's lighting seam.
#include "CircleShadow.h"

#include "DvEnv.h"
#include "DvPrimitive.h"
#include "DvTexture.h"
#include "DvTextureSystem.h"
#include "EnvMgr.h"
#include "KalvretFile.h"
#include "LightMgr.h"
#include "Mesh.h"
#include "MeshMgr.h"
#include "PxError.h"
#include "PxFile.h"
#include "PxMatrix.h"
#include "PxNumber.h"
#include "ShaderParam.h"
#include "ShadowMgr.h"
#include "ls/LSMgr.h"

#include <cmath>

// Lays flat, textured quads on the ground as soft shadows for a mesh and connects the lighting
// managers to the mesh manager. Draw walks a node table, has GetVertex project each bone segment
// along CircleShadowLightDir, and sends the collected quads through Batch in one go. DrawPart
// takes the same path for a single quad from plain coordinates. Both depend on the texture loaded
// in the constructor, since GetVertex refuses to build a quad without it.
CCircleShadow* g_pCircleShadow = nullptr;

// The texture uploads from the file's buffer: the flush runs while it lives.
CCircleShadow::CCircleShadow() : m_pTexBigFrame(nullptr)
{
    PxFile file(KalvretGetFileServerLetter(0), "sfx/CircleShadow.dds", nullptr);
    if (!file.CheckError() && file.ReadHeapSynch(nullptr, 0, 0) && !file.CheckError() && file.GetBuffer())
        m_pTexBigFrame = new DvTexture(file.GetBuffer(), file.GetSizeByte());
    // A file that holds no texture is as good as none: no blob is made.
    if (m_pTexBigFrame && (m_pTexBigFrame->CheckError() || m_pTexBigFrame->GetTextureSurfaceCount() == 0)) {
        PxErrorPrint("CircleShadow: sfx/CircleShadow.dds holds no texture");
        m_pTexBigFrame->Destroy();
        m_pTexBigFrame = nullptr;
    }
    DvTextureSystemLoadBackGroundFlush();
}

CCircleShadow::~CCircleShadow()
{
    if (m_pTexBigFrame) m_pTexBigFrame->Destroy();
    m_pTexBigFrame = nullptr;
}

// Projects both end points along L onto the ground plane and builds a strip of width size around
// the line between them, running half of size past each end. Corners 0 and 1 lie at the second
// point and 2 and 3 at the first, an order the opacity choice and the texture coordinates below
// rely on.
bool CCircleShadow::GetVertex(float x1, float y1, float z1, float x2, float y2, float z2, float size,
                              const PxVectorXYZ& L, float ground, float fade, float density,
                              ZtTextureVertex* quad) const
{
    if (!m_pTexBigFrame || !(L.y < 0.0f)) return false;
    // Sideways shift per unit of height: L = (1, -2, 0) gives sx = 0.5, so a point 10 above the
    // ground lands 5 further along +x.
    const float sx = -L.x / L.y, sz = -L.z / L.y;
    const float h1 = y1 - ground, h2 = y2 - ground;
    const float p1x = x1 + sx * h1, p1z = z1 + sz * h1;
    const float p2x = x2 + sx * h2, p2z = z2 + sz * h2;
    const float ex = p2x - p1x, ez = p2z - p1z;
    const float len = std::sqrt(ex * ex + ez * ez);
    const float half = size * 0.5f;
    float cx[4], cz[4];
    // With both points landing on one spot there is no direction to divide by len, so an
    // axis-aligned square takes the strip's place.
    if (len < 0.001f) {
        cx[0] = p1x - half, cz[0] = p1z + half;
        cx[1] = p1x + half, cz[1] = p1z + half;
        cx[2] = p1x - half, cz[2] = p1z - half;
        cx[3] = p1x + half, cz[3] = p1z - half;
    } else {
        const float dx = ex * half / len, dz = ez * half / len;
        const float q1x = p1x - dx, q1z = p1z - dz, q2x = p2x + dx, q2z = p2z + dz;
        cx[0] = q2x - dz, cz[0] = q2z + dx;
        cx[1] = q2x + dz, cz[1] = q2z - dx;
        cx[2] = q1x - dz, cz[2] = q1z + dx;
        cx[3] = q1x + dz, cz[3] = q1z - dx;
    }
    float a1 = density, a2 = density;
    if (fade > 0.01f) {
        // D is the distance from the point to its landing spot along the light. Opacity falls
        // linearly with it: straight down with h = 6, fade = 15 and density = 1 it is (15 - 6) /
        // 15 = 0.6, and from 15 on it is 0.
        auto alpha = [&](float h) {
            const float D = std::sqrt((sx * h) * (sx * h) + h * h + (sz * h) * (sz * h));
            const float a = (fade - D) / fade * density;
            return a < 0.0f ? 0.0f : a > 1.0f ? 1.0f : a;
        };
        a1 = alpha(h1), a2 = alpha(h2);
    }
    static constexpr float kU[4] = {0, 1, 0, 1}, kV[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        const float a = i < 2 ? a2 : a1;
        // Opacity 0..1 (density alone may go past 1); no number is none.
        const PxUint32 alpha = PxUint32(PxSatCast<PxSint32>(a * 255.0f)) & 0xFFu;
        // The small lift keeps the quad out of the ground's own plane, where the two would fight
        // in the depth test.
        quad[i].x = cx[i], quad[i].y = ground + 0.1f, quad[i].z = cz[i];
        quad[i].u = kU[i], quad[i].v = kV[i];
        quad[i].col = (alpha << 24) | 0x00FFFFFFu;
    }
    return true;
}

void CCircleShadow::Batch(const ZtTextureVertex* v, int quads)
{
    DvPrimitiveBegin();
    DvPrimitiveSetType(ZT_PRIM_TYPE_TEXTURE_3D, true);
    DvPrimitiveSetTexture(m_pTexBigFrame, 0);
    DvPrimitiveSetBlendMode(ZT_BLEND_MODE_RATIO);
    DvPrimitiveSetTextureVertex(v, 4 * quads, 4, &PX_UNIT_MATRIX);
    DvPrimitiveEnd();
}

PxVectorXYZ CircleShadowLightDir()
{
    PxVectorXYZ L = {0, -1, 0};
    if (LSMgr_GetLightScatteringEnable()) {
        ZtVectorQNGL s(0, -1, 0, 1);
        LSMgr_GetSolarDir(s);
        return {s.x, s.y, s.z};
    }
    // The loop runs on after a hit, so the highest enabled id wins. The stored vector is negated
    // because GetVertex needs a direction with negative y.
    for (PxSint32 id = 0; id < SCENE_LIGHT_MAX; ++id) {
        float r, g, b;
        PxVector v;
        if (LightMgr_GetParallelLight(LIGHT_SCENE_CHARA, id, &r, &g, &b, &v)) L = {-v.x, -v.y, -v.z};
    }
    return L;
}

void CCircleShadow::Draw(CMesh* mesh, const CIRCLESHADOW_NODE* table)
{
    if (!mesh || !table || mesh->GetCircleShadowType() == 0) return;
    const float density = g_pShaderParamCircleShadow ? g_pShaderParamCircleShadow->IsDensity() : 1.0f;
    if (density < 0.01f) return;
    if (!mesh->GetBaseObject()) return;
    const float ground = mesh->GetGroundY();
    if (ground <= -1.7014117e38f) return;
    ZtTextureVertex quads[4 * CIRCLESHADOW_QUAD_MAX];
    int made = 0;
    const PxMatrix& world = *mesh->GetWorldMatrix();
    // The table ends at the first entry whose Size is not positive. A refused quad leaves made
    // unchanged, so the next segment reuses its slot.
    for (const CIRCLESHADOW_NODE* e = table; e->Size > 0.0f && made < CIRCLESHADOW_QUAD_MAX; ++e) {
        PxMatrix n1 = PX_UNIT_MATRIX, n2 = PX_UNIT_MATRIX, w1, w2;
        mesh->GetNodeMatrix(&n1, e->Node1);
        mesh->GetNodeMatrix(&n2, e->Node2);
        PxMatrixMul(w1, world, n1);
        PxMatrixMul(w2, world, n2);
        const PxVectorXYZ L = CircleShadowLightDir();
        if (GetVertex(w1.m[12], w1.m[13], w1.m[14], w2.m[12], w2.m[13], w2.m[14], e->Size, L, ground, 15.0f,
                      mesh->GetAlpha() * density, &quads[4 * made]))
            ++made;
    }
    if (made == 0) return;
    DvEnv* env = EnvMgr_SetEnv(ENV_ID_GAME);
    if (!env) return;
    // The vertices are already in world space, so no model matrix may remain in force.
    DvMatrixUnit();
    // Other drawing shares this environment, so its depth masks are read first and put back after
    // the batch.
    PxUint32 opaque = 0, translucent = 0;
    env->GetZBufferMask(&opaque, &translucent);
    env->SetZBufferMask(0, 1);
    Batch(quads, made);
    env->SetZBufferMask(opaque, translucent);
}

// Selects no environment and leaves the depth masks alone, so the caller must have set both up.
void CCircleShadow::DrawPart(float x1, float y1, float z1, float x2, float y2, float z2, float size,
                             const PxVectorXYZ& light, float ground, float fade, float density)
{
    ZtTextureVertex q[4];
    if (GetVertex(x1, y1, z1, x2, y2, z2, size, light, ground, fade, density, q)) Batch(q, 1);
}

void ShadowMgr_RegisterMeshLighting()
{
    LightMgr_RegisterMeshLighting();
    // Static because the mesh manager is handed its address, which must outlive this call.
    static MeshMgrLighting lighting = {};
    lighting.setLightScene = [](int scene, const PxVector* pos) { LightMgr_SetLightScene(scene, pos); };
    lighting.scatteringEnable = [](PxBool on) { LSMgr_SetLightScatteringEnable(on); };
    lighting.calcUserUniform = [](int category) { LSMgr_calcUserUniform(category); };
    lighting.scatteringEnv = [](DvEnv* env, PxBool ground, int a, int b) {
        LSMgr_SetLightScatteringEnv(env, ground, PxUint32(a), PxUint32(b));
    };
    lighting.resetScatteringEnv = [](DvEnv* env) { LSMgr_ResetLightScatteringEnv(env); };
    lighting.setShadowCast = [](DvEnv* env) { ShadowMgr_SetShadowCast(env); };
    lighting.clearShadowCast = [](DvEnv* env) { ShadowMgr_ClearShadowCast(env); };
    lighting.clearDrawShadow = [](DvEnv* env) { ShadowMgr_ClearDrawShadow(env); };
    // The instance is looked up on each call, so registration may come before g_pCircleShadow is
    // made.
    lighting.drawCircleShadow = [](CMesh* mesh, const CIRCLESHADOW_NODE* table) {
        if (g_pCircleShadow) g_pCircleShadow->Draw(mesh, table);
    };
    MeshMan_SetLighting(&lighting);
}
