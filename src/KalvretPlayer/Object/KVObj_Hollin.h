// KVObj_Hollin: a character figure (type 51) carrying two rope models, each
// glued to a node of the figure's animated skeleton (27 and 102). No hit
// collision: only the object base's machines and scripts run.
#pragma once
#include "BaseNoAutoObject.h"

namespace Kalvret::NativeData {

class KVObj_Hollin : public BaseNoAutoObject {
public:
    static constexpr int kModelBank = 26;   // the figure's models
    static constexpr const char* kActionTable = "../fs/kalvret/object/m0520_hol_no.adt";
    static constexpr int kRopeNode[2] = {27, 102};

    explicit KVObj_Hollin(const IObjectData* record);
    ~KVObj_Hollin() override;

    void OnAwake() override;
    void OnMove() override;
    void OnUpdate() override;
    void OnSleep() override;

    CMesh* pRope_[2] = {};   // owned; each follows its node of the figure
};

}  // namespace Kalvret::NativeData
