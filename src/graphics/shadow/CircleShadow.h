// Blob shadows: soft dark quads laid on the ground under characters, one per
// bone segment of a node table, each segment's end nodes projected along the
// light onto the ground height of the mesh's object, fading with the nodes'
// distance from the ground. One texture, "sfx/CircleShadow.dds". The game
// manager makes the one instance g_pCircleShadow after the mesh manager.
#pragma once
#include "PxMathTypes.h"
#include "ZtVertex.h"

class CMesh;
class DvTexture;
struct CIRCLESHADOW_NODE;

constexpr int CIRCLESHADOW_QUAD_MAX = 20;   // quads of one mesh

class CCircleShadow {
public:
    CCircleShadow();    // loads the texture; null when the file is missing, unreadable or no texture
    ~CCircleShadow();
    CCircleShadow(const CCircleShadow&) = delete;
    CCircleShadow& operator=(const CCircleShadow&) = delete;

    // The quads of a mesh as one batch in the game pass (pass 5).
    void Draw(CMesh* mesh, const CIRCLESHADOW_NODE* table);
    // One quad (four vertices); false without a texture or for a light that does not point down.
    bool GetVertex(float x1, float y1, float z1, float x2, float y2, float z2, float size, const PxVectorXYZ& light,
                   float ground, float fade, float density, ZtTextureVertex* quad) const;
    // One quad drawn at once into the current environment.
    void DrawPart(float x1, float y1, float z1, float x2, float y2, float z2, float size, const PxVectorXYZ& light,
                  float ground, float fade, float density);

    DvTexture* m_pTexBigFrame;

private:
    void Batch(const ZtTextureVertex* v, int quads);
};

extern CCircleShadow* g_pCircleShadow;

// The light the blob shadows fall along: the sun while scattering is on, else
// the last enabled parallel light of the character scene, else straight down.
PxVectorXYZ CircleShadowLightDir();

// Registers the shadow, scattering and blob-shadow calls with the mesh manager's
// lighting seam, beside the light manager's scene binding.
void ShadowMgr_RegisterMeshLighting();
