// Graphics binding set-up and exit.
#include "QmkRBLSystem.h"
#include "FnkPreBranch.h"
#include "GL/qnGL.h"
#include "QmkEssence.h"
#include "QmkPrimitive.h"
#include "QmkQNSpangleObject.h"
#include "QmkServer.h"
#include "QmkSpangleCamera.h"
#include "QmkSpangleLight.h"
#include "QmkSpanglePrimitive.h"

// This and the two functions below are handed to AttachEssence by address, each next to the
// factory that makes resources of that id.
QmUint32 essenceModel_GetMatchingID() { return QMK_TAG_QHIF; }
QmUint32 essenceTexureDDM_GetMatchingID() { return QMK_TAG_DDM; }
QmUint32 essenceTexureDDS_GetMatchingID() { return QMK_TAG_DDS; }

// glClear leaves depth alone while depth writes are off: they are opened for
// the clear and given back.
void QmkClearDepthBuff()
{
    // Preset so that the mask restored at the end has a defined value even if the query writes
    // nothing.
    GLboolean writes = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    glDepthMask(GL_TRUE);
    // Stays set afterwards: only the write mask is given back.
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDepthMask(writes);
}

// Adapter that gives QmkPrimitiveCleanup the one-argument form the pre-branch callback needs.
void QmkPrimitiveCleanup2(QmUint32) { QmkPrimitiveCleanup(); }

// Either server may be null: it is still passed on as the default, but its registrations are
// skipped. The clean-up callback is hooked in every case.
QmUint32 QmkSetupQuillmarkRBLSystem(QmkEssenceServer* pEssenceServer, QmkSpangleServer* pSpangleServer)
{
    QmkSetDefaultEssenceServer(pEssenceServer);
    if (pEssenceServer) {
        pEssenceServer->AttachEssence(SetUpQNDataInstance, essenceModel_GetMatchingID);
        pEssenceServer->AttachEssence(SetUpQNTextureDDMInstance, essenceTexureDDM_GetMatchingID);
        pEssenceServer->AttachEssence(SetUpQNTextureDDSInstance, essenceTexureDDS_GetMatchingID);
    }
    QmkSetDefaultSpangleServer(pSpangleServer);
    if (pSpangleServer) {
        pSpangleServer->AttachSpangle(QmkQNSpangleObject::SetUp, QmkQNSpangleObject::GetId);
        pSpangleServer->AttachSpangle(QmkSpangleCamera::SetUp, QmkSpangleCamera::GetId);
        pSpangleServer->AttachSpangle(QmkQNSpanglePrimitive::SetUp, QmkQNSpanglePrimitive::GetId);
        pSpangleServer->AttachSpangle(QmkSpangleLight::SetUp, QmkSpangleLight::GetId);
    }
    FnkSetPreBranchDrawCallback(QmkPrimitiveCleanup2);
    return 1;
}

QmUint32 QmkExitQuillmarkRBLSystem()
{
    // Null stands for all callbacks, so ones hooked by other code go too, not just
    // QmkPrimitiveCleanup2. This comes before the defaults are erased.
    FnkReleasePreBranchDrawCallback(nullptr);
    QmkEraseDefaultSpangleServer();
    QmkEraseDefaultEssenceServer();
    return 1;
}
