// Set-up and exit of the graphics binding: makes the given resource and
// renderable servers the defaults, registers the resource factories of the
// graphics library's files ("QHIF") and of "DDM " and "DDS " textures, the
// model, camera, primitive and light renderables (ids 0, 5, 8, 7), and hooks
// the primitive clean-up in front of every effect branch. The caller makes
// both servers first and registers its own kinds after; at shut-down it calls
// the exit after deleting the servers and before the runtime's exit.
#pragma once
#include "QmTypes.h"

class QmkEssenceServer;
class QmkSpangleServer;

QmUint32 QmkSetupQuillmarkRBLSystem(QmkEssenceServer* pEssenceServer, QmkSpangleServer* pSpangleServer);  // 1
QmUint32 QmkExitQuillmarkRBLSystem();  // every pre-branch callback released, defaults cleared; 1

void QmkClearDepthBuff();                  // depth 1.0 cleared
void QmkPrimitiveCleanup2(QmUint32 branch);  // QmkPrimitiveCleanup; the branch is not read

QmUint32 essenceModel_GetMatchingID();     // "QHIF"
QmUint32 essenceTexureDDM_GetMatchingID(); // "DDM "
QmUint32 essenceTexureDDS_GetMatchingID(); // "DDS "
