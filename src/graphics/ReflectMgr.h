// The planar reflection manager: up to three reflections, each a camera
// mirrored from the gameplay camera about a plane and a render pass (named by
// the caller) given a render texture of the reflection's size class. The
// passes are filled by their users, who ask ReflectMgr_IsReflect which pass
// and plane belong to a reflection; a reflection of size class 0 is also
// pasted, mirrored left to right, as a backdrop at the far end of pass 5.
#pragma once
#include "PxMathTypes.h"
#include "task/VlTask.h"

struct ReflectPlane {
    ZtVectorQNGL m_P;   // a point on the plane (kind 3: on the axis)
    ZtVectorQNGL m_V;   // its normal (kind 3: the axis direction), unit length once stored
};

class CReflectMgr : public VlTask {
public:
    struct REFLECT_WORK {
        PxBool       ReflectFlag;
        PxBool       ReflectDrawFlag;
        PxSint32     RefRendType;
        PxSint32     RefRendEnvNo;
        PxSint32     RefRendCamNo;
        ReflectPlane RefRendPlane;
        ZtVectorQNGL NormalWork;
        PxSint32     RefKind;
    };

    explicit CReflectMgr(VlTask* parentTask);
    ~CReflectMgr() override;

    void Main() override;
    void Draw() override;

    PxBool StartReflect(const ReflectPlane* plane, PxSint32 refID, PxSint32 envNo, PxSint32 camNo,
                        PxSint32 RefRendType, PxSint32 RefKindFlag);
    PxBool FinishReflect(PxSint32 refID);
    PxBool SetReflectDrawFlag(PxSint32 refID, PxBool flag);
    PxBool ChangeReflectParam(const ReflectPlane* plane, PxSint32 refID);
    PxBool IsReflect(PxSint32 refID, PxSint32* envNo, PxSint32* RefKindFlag, ReflectPlane* plane) const;
    const REFLECT_WORK& Work(PxSint32 refID) const { return ReflectWork[refID]; }

private:
    PxBool CreateReflectTex(PxSint32 refID);

    REFLECT_WORK ReflectWork[3];
};

extern CReflectMgr* pReflectMgr;
constexpr PxSint32 iDiv = 8;

void   new_ReflectMgr(VlTask* parentTask);
PxBool ReflectMgr_StartReflect(const ReflectPlane* plane, PxSint32 refID, PxSint32 envNo, PxSint32 camNo,
                               PxSint32 RefRendType, PxSint32 RefKindFlag);
PxBool ReflectMgr_FinishReflect(PxSint32 refID);
PxBool ReflectMgr_SetReflectDrawFlag(PxSint32 refID, PxBool flag);
PxBool ReflectMgr_ChangeReflectParam(const ReflectPlane* plane, PxSint32 refID);
PxBool ReflectMgr_IsReflect(PxSint32 refID, PxSint32* envNo, PxSint32* RefKindFlag, ReflectPlane* plane);
