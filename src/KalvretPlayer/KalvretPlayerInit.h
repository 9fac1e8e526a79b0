// Start-up of the level runtime's services that the VM alone does not set:
// the natives of the route player and the key rows, and the file-server
// table the stage and floor loaders open their files with.
#pragma once
#include "KalvretFile.h"

void KalvretPlayerInit(KalvretFileServerLetterFunc fileServerLetter);
// The natives alone (tools and tests that run stage scripts).
void KalvretRegisterRouteNatives();
void KalvretRegisterObjectNatives();
// The natives on one object by ID: hit points, state, paths, posture, actions, meshes.
void KalvretRegisterObjectStateNatives();
// The enemies' natives: attacks, targets, attack marks, damage actions, weapons, children.
void KalvretRegisterEnemyNatives();
// The vehicles' flash natives and the tank's and its track's natives.
void KalvretRegisterVehicleNatives();
// The object natives, and the object framework's answers to the route
// player (camera attachment), the floor pass (awake objects) and the meshes
// (their owner's floor height).
void KalvretRegisterObjectFramework();
// Level meshes join and leave g_pMeshMan's list: the game manager calls it
// with true once it has made g_pMeshMan and with false before deleting it.
void KalvretAttachMeshManager(bool on);

namespace Kalvret::NativeData { class BaseObject; }
// Whether an awake object is not yet destroyed. The soldier kinds register a
// test against an enemy's hit points (KalvretRegisterSoldierKinds, from
// KalvretRegisterObjectFactory at start-up); null: every awake object is alive.
typedef bool (*KalvretObjectAliveFunc)(Kalvret::NativeData::BaseObject* obj);
void KalvretSetObjectAliveFunc(KalvretObjectAliveFunc func);
