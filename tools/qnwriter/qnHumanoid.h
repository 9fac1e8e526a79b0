// Generated humanoid figures for the soldier kinds: a skeleton of 40 nodes in
// the layout the kinds, the foot IK and the character collision address by
// number, a box per bone skinned to it, and node motions for standing,
// walking, aiming, firing, crouching, taking a hit and falling dead. Units are
// the stage's (a figure stands 17.8 high, its ankles 1 above the ground); it
// faces +z (the objects' forward) with its left side toward +x. Its root
// turns the skeleton a quarter about Y: below it the nodes' frames face +X,
// and the bones of the legs and feet run along their nodes' X axes (legs down
// with Y forward, feet forward), as the foot IK expects. Beside it the hand
// weapons the soldiers hold, their barrels along their node's X (forward on
// the weapon node).
//
// Node layout (parent in brackets):
//   0 root (-)          1 hips (0)          2 waist (1)        3 pelvis (1)
//   4..10  left leg:  base (3), thigh, knee, ankle, foot, toe, toe tip (chain)
//   11..17 right leg: the same
//   18 spine (2)        19 chest (18)       20 neck base (19)
//   21..27 left arm:  clavicle (20), upper arm, forearm, hand (chain),
//                     fingers (24), thumb (24), finger tip (25)
//   28 neck (20)        29 head (28)        30 face (29)       31 crown (29)
//   32..38 right arm: as the left; 38 the weapon node (35, the hand)
//   39 back (19)
// The IK bends 5-6-7 and 12-13-14 and aims 8-9 and 15-16; the damage parts
// are 28..31 head, 21..27 and 32..38 arms, 4..10 and 11..17 legs.
#pragma once
#include "qnSampleModels.h"

#include <memory>
#include <vector>

constexpr int kQnHumanoidNodes = 40;
constexpr int kQnHumanoidWeaponNode = 38;
constexpr Float kQnHumanoidHeight = 17.8f;

struct QnHumanoidNode {
    const char* name;
    int         parent;
    Float       offset[3];   // from the parent in model space, in the bind pose
    Float       min[3], max[3];   // the bone's box around the node, model axes; empty for none
    int         part;        // 0 body (the kind's colour), 1 skin, 2 boots, 3 dark gear
};

// The 40 nodes in order.
const std::vector<QnHumanoidNode>& qnHumanoidNodes();
// Node position in model space in the bind pose.
QNS_VECTOR qnHumanoidNodePosition(int node);

// A model of several skinned meshsets: the shader's palette holds 16
// matrices, so the bones are drawn in groups of 16, each group its own vertex
// list (its palette the group's nodes), primitive list and meshset.
struct QnHumanoidModel {
    QnHumanoidModel() = default;
    QnHumanoidModel(const QnHumanoidModel&) = delete;
    QnHumanoidModel& operator=(const QnHumanoidModel&) = delete;

    struct Group {
        std::vector<Uint8>           vertexData;
        std::vector<QNS_VTXARRAY_GL> arrays;
        std::vector<Uint16>          palette;
        std::vector<Uint8>           indexData;
        std::vector<Sint32>          counts;
        std::vector<void*>           starts;
    };
    QNS_OBJECT                           obj{};
    std::vector<QNS_NODE>                nodes;
    std::vector<Group>                   groups;
    std::vector<QNS_VTXLIST_GL_DESC>     vlists;
    std::vector<QNS_VTXLISTPTR>          vptrs;
    std::vector<QNS_PRIMLIST_GL_DESC>    plists;
    std::vector<QNS_PRIMLISTPTR>         pptrs;
    std::vector<QNS_MESHSET>             meshsets;
    QNS_MATERIAL_COLOR                   colour{};
    QNS_MATERIAL_DESC                    material{};
    QNS_MATERIALPTR                      mptr{};
    QNS_SUBOBJ                           subobj{};
};
constexpr int kQnHumanoidPalette = 16;

// colour: the body's as R, G, B, A bytes in memory (0xAABBGGRR). nodes above
// 40 add bare nodes on the chest, except weaponNode, which hangs on the right
// hand (as node 38 does); weaponNode below 40 keeps the layout above. Unlit,
// each face shaded by its direction as qnMakeSampleBoxes does.
std::unique_ptr<QnHumanoidModel> qnMakeSampleHumanoid(Uint32 colour, int nodes = kQnHumanoidNodes,
                                                    int weaponNode = kQnHumanoidWeaponNode);

// The figure's motions, in bank order from its motion entry point.
enum QnHumanoidMotion {
    kQnHumanoidIdle,     // looping, 60 frames: breathing, the weapon held low
    kQnHumanoidWalk,     // looping, 32 frames: legs and arms swing
    kQnHumanoidAim,      // 20 frames: the weapon raised to the shoulder and held
    kQnHumanoidFire,     // 30 frames: aimed, with a recoil every 6 frames
    kQnHumanoidCrouch,   // looping, 60 frames: squatting, aimed
    kQnHumanoidDamage,   // 24 frames: thrown back at the chest and recovering
    kQnHumanoidDeath,    // 40 frames: falls backward flat and stays
    kQnHumanoidMotionCount
};
const char* qnHumanoidMotionName(int motion);

// A node motion of any number of key lists.
struct QnHumanoidMotionData {
    std::vector<std::vector<QNS_MOTION_KEY_ROTATION_X>>    turns;
    std::vector<std::vector<QNS_MOTION_KEY_TRANSLATION_X>> moves;
    std::vector<QNS_SUBMOTION>                             subs;
    QNS_MOTION                                             mot{};
};
std::unique_ptr<QnHumanoidMotionData> qnMakeHumanoidMotion(int motion);

// A hand weapon on one node, its grip at the origin and its barrel along +X:
// length 0 makes a knife. colour as above.
std::unique_ptr<QnSampleModel> qnMakeSampleWeapon(Float length, Uint32 colour);
// A shoulder launcher on node 0, its tube along +X, with bare nodes 1 to 5:
// node 5 at the mouth, where the rocket sits. colour as above.
std::unique_ptr<QnSampleModel> qnMakeSampleLauncher(Float length, Uint32 colour);
// A rocket along +X on node 0 (4.4 long), nose node 1, exhaust nodes 2 and 3.
std::unique_ptr<QnSampleModel> qnMakeSampleRocket(Uint32 colour);
// A hand grenade, a 1.2 cube with its fuse on node 1 above it.
std::unique_ptr<QnSampleModel> qnMakeSampleGrenade(Uint32 colour);
// The weapon's motion: its node still (one key), looping over 30 frames.
std::unique_ptr<QnHumanoidMotionData> qnMakeWeaponMotion();
