// Small generated models for tests, tools and benchmarks: a rigid cube, a
// two-bone skinned strip, a quad with one morph target, a common-format quad
// and a material motion. Each model owns the storage its records point at.
#pragma once
#include "Camera/qnCamera.h"
#include "Deform/qnMorph.h"

#include <memory>
#include <string>
#include <vector>

struct QnSampleModel {
    QnSampleModel() = default;
    QnSampleModel(const QnSampleModel&) = delete;
    QnSampleModel& operator=(const QnSampleModel&) = delete;

    QNS_OBJECT                          obj{};
    std::vector<QNS_NODE>               nodes;
    std::vector<Uint8>                  vertexData;
    std::vector<QNS_VTXARRAY_GL>        arrays;
    QNS_VTXLIST_GL_DESC                 vlist{};
    QNS_VTXLIST_COMMON_DESC             clist{};
    QNS_VTXLISTPTR                      vptr{};
    std::vector<Uint16>                 matrixIndices;
    std::vector<Uint8>                  indexData;
    std::vector<Sint32>                 counts;
    std::vector<void*>                  starts;
    QNS_PRIMLIST_GL_DESC                plist{};
    QNS_PRIMLIST_COMMON_QUAD_LIST       cquads{};
    QNS_PRIMLISTPTR                     pptr{};
    QNS_MATERIAL_COLOR                  colour{};
    QNS_MATERIAL_DESC                   material{};
    QNS_MATERIALPTR                     mptr{};
    QNS_MESHSET                         meshset{};
    QNS_SUBOBJ                          subobj{};

    // Morph target (the quad only).
    std::vector<Float>                  targetPositions;
    QNS_VTXARRAY_GL                     targetArray{};
    QNS_VTXLIST_GL_DESC                 targetList{};
    QNS_VTXLISTPTR                      targetPtr{};
    QNS_MORPHTARGETPTR                  target{};
    QNS_MORPHTARGETLIST                 targets{};

    // Texture (the figure only): one texture map and a one-file list.
    QNS_MATERIAL_TEXMAP_DESC            texmap{};
    std::string                         texname;
    QNS_TEXFILE                         texfile{};
    QNS_TEXFILELIST                     texfiles{};
};

// Unit cube (-0.5..0.5) of 24 vertices, each face its own colour; one rigid
// opaque meshset on palette slot 0; unlit white material.
std::unique_ptr<QnSampleModel> qnMakeSampleCube();
// Scenery: axis-aligned boxes in model space, one rigid opaque meshset with
// the bounding sphere of them all; unlit. A box's top face takes its colour,
// the sides and bottom darker shades of it, so flat colours still show shape.
// A face that lies against another box spanning it (the sides between two
// tiles of one height) is inside the solid and left out.
struct QnSampleBox {
    Float  min[3], max[3];
    Uint32 abgr;   // as the vertex colour bytes R, G, B, A in memory
};
// Lit: per-face normals, no baked shading, a lit material whose ambient and
// diffuse follow the vertex colours.
std::unique_ptr<QnSampleModel> qnMakeSampleBoxes(const std::vector<QnSampleBox>& boxes, bool lit = false);
// The two triangles of a box's face over its four corners, counter-clockwise
// seen from outside, so that a closed box can be drawn with its back faces
// culled. Faces come in the order -x, +x, -y, +y, -z, +z, each face's corners
// running counter-clockwise about its +axis: a face toward -axis takes each
// triangle's first two corners swapped, the order in which the rasteriser
// took that clockwise triangle when both faces were drawn, so that it covers
// and interpolates as before.
inline const Uint16* qnBoxFaceTriangles(int face)
{
    static constexpr Uint16 kOutward[2][6] = {{1, 0, 2, 2, 0, 3}, {0, 1, 2, 0, 2, 3}};
    return kOutward[face & 1];
}
// A strip from y = 0 to y = 2 (x -0.5..0.5, 10 vertices, one triangle strip)
// on two bones: root at the origin, child at y = 1; two matrix indices a
// vertex, the weight of bone 0 falling from 1 at y = 0 to 0 at y = 2.
std::unique_ptr<QnSampleModel> qnMakeSampleSkinnedStrip();
// A quad of half width 0.5 whose one absolute morph target has half width 1.
std::unique_ptr<QnSampleModel> qnMakeSampleMorphQuad();
// A common-format quad (-0.5..0.5): positions in List0, colours in List1.
std::unique_ptr<QnSampleModel> qnMakeSampleCommonQuad();

// The model bank's figure: a textured strip from y = 0 to y = 3 (x -0.5..0.5,
// 14 vertices, one triangle strip) on a chain of three bones: root at the
// origin, then y = 1 and y = 2. Two matrix indices a vertex: the lower bone
// of its span and the next, the lower's weight falling from 1 to 0 across the
// span (the top span is on bone 2 alone). Texture coordinates (x + 0.5,
// y / 3) into texture 0 of its texture-file list, which names "figure.dds";
// unlit, modulated by white vertex colours.
std::unique_ptr<QnSampleModel> qnMakeSampleFigure();

// A chain of links bones along +X for the swing joints: the root at the
// origin, then a node every unit (node k at x = k, each the parent of the
// next, its X axis along the chain). An unlit ribbon of half-width 0.25 in
// the XY plane skinned like the figure, each link its own colour.
std::unique_ptr<QnSampleModel> qnMakeSampleChain(int links);

// Node motions of the figure, frames 0..30, looping (frame 30 is frame 0
// again): "bend" turns bones 1 and 2 about Z by 1 degree a frame each; "sway"
// turns the root about Z from -20 to 20 degrees and back (frames 0, 15, 30).
struct QnSampleNodeMotion {
    std::vector<QNS_MOTION_KEY_ROTATION_X> keys[3];
    std::vector<QNS_SUBMOTION>             subs;
    QNS_MOTION                             mot{};
};
std::unique_ptr<QnSampleNodeMotion> qnMakeSampleFigureBend();
std::unique_ptr<QnSampleNodeMotion> qnMakeSampleFigureSway();

// A material motion over material 0: diffuse alpha from 1 at frame 0 to 0 at
// frame 10 (linear keys), gloss 0.5 throughout.
struct QnSampleMaterialMotion {
    std::vector<QNS_MOTION_KEY_TRANSLATION_X> alpha, gloss;
    std::vector<QNS_SUBMOTION>                subs;
    QNS_MOTION                                mot{};
};
std::unique_ptr<QnSampleMaterialMotion> qnMakeSampleMaterialMotion();
