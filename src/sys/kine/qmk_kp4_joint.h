// The swing-joint physics: CSwingBase, a point mass under gravity, wind, air
// resistance, a spring toward its rest position and extra forces, pushed out
// of colliders; CJoint, one bone of a model's node-matrix list with its rest
// direction and angle limits; CSwingJoint, a bone whose tip is such a point
// mass, with springs to the same-index joints of neighbouring chains.
// Positions are world units, speeds world units a frame; angles 65536 units
// a turn. B ("the body matrix") is the owning renderable's world matrix, so
// B x list[n] is node n in the world.
// Sections: [point mass] [bone] [swing joint]
#pragma once
#include "PxMathTypes.h"
#include "PxTypes.h"
#include "kine/qmk_kp4_joint_col.h"

// ---- [point mass] -----------------------------------------------------------------
class CSwingBase {
public:
    CSwingBase(PxFloat32 weight, PxFloat32 spring, PxFloat32 air_regist, PxFloat32 grav_rate,
               SglJointColliData_Work* colliders, PxSint32 count);
    virtual ~CSwingBase() = default;

    // bpos = pos + sp: the predicted position of this frame.
    virtual void PreCalc(const ZtVectorQNGL* pos);
    // The speed update from the position the constraints left (npos) and the
    // rest position (defpos); consumes the extra force.
    virtual void Calc(const ZtVectorQNGL* npos, const ZtVectorQNGL* defpos);

    PxVector* GetPrePos() { return &bpos; }
    void SetWind(const PxVector* v) { wind = *v; }
    void SetExtraForce(const PxVector* f) { ex_f = *f; }
    void AddSpeed(const PxVector* v) { sp += *v; }
    void ScaleSpeed(PxFloat32 rate) { sp *= rate; }
    void ResetSpeed() { sp = PxVector(0.0f, 0.0f, 0.0f, 0.0f); }
    PxBool GetColCheckFlag() const { return is_colcheck; }
    PxFloat32 GetColRadius() const { return col_r; }
    void SetColRadius(PxFloat32 r) { col_r = r; }
    void SetColDataPtr(SglJointColliData_Work* colliders, PxSint32 count)
    {
        m_pColliData = colliders;
        m_ColNum = count;
    }
    const PxVector& GetSpeed() const { return sp; }
    PxFloat32 GetWeight() const { return weight; }

protected:
    PxVector  npos;          // position after this frame's constraints
    PxVector  bpos;          // predicted position of this frame
    PxVector  sp;            // speed
    PxFloat32 weight;        // divides every force but gravity
    PxFloat32 spring;        // pull toward the rest position
    PxVector  wind;          // wind of this frame
    PxFloat32 air_regist;    // every force but the wind scaled by 1 - air_regist
    PxFloat32 grav_rate;
    PxFloat32 col_r;         // collision radius of the point
    PxVector  ex_f;          // extra force of this frame (neighbour springs)
    PxBool    is_colcheck;   // 1 from construction on
    SglJointColliData_Work* m_pColliData;   // the owner's work array; not owned
    PxSint32  m_ColNum;
};

// ---- [bone] -----------------------------------------------------------------------
class CJoint {
public:
    // From node part to node next: the length is their distance in the list now.
    CJoint(PxMatrix* mtxlist, PxSint32 root, PxSint32 part, PxSint32 next);
    CJoint(PxMatrix* mtxlist, PxSint32 root, PxSint32 part, PxFloat32 length);

    // The rest direction from the list's present pose: the node's X axis in
    // the root node's frame, and the default roll.
    void InitDefPos();
    void SetCircleLimit(PxAngle limit);   // half-angle around the rest direction
    void SetSquareLimit(PxAngle miny, PxAngle maxy, PxAngle minz, PxAngle maxz);   // about the rest angles

    void GetPos(PxVector* tip, const PxMatrix* body) const;       // the tip in the world
    void GetDefPos(PxVector* tip, const PxMatrix* body) const;    // the tip at rest in the world
    void SetPos(const PxVector* target, const PxMatrix* body);    // the tip toward a world point
    void GetPartPos(PxVector* pos, const PxMatrix* body) const;   // the node in the world

    // The limits, then the node's rotation from the bone (calcmat). 0 when a
    // square limit held the bone.
    PxBool Calc(PxBool limit, const PxVector* rollVector);

    const PxMatrix* GetCalcMatrix() const { return &calcmat; }
    PxSint32 GetPartNo() const { return part; }
    PxFloat32 GetLength() const { return len; }
    const PxVector& GetLocalPos() const { return pos; }
    const PxVector& GetLocalDefPos() const { return defpos; }

private:
    void Init(PxMatrix* mtxlist, PxSint32 root, PxSint32 part);
    PxMatrix RootWorld(const PxMatrix* body) const;

    PxMatrix* mtxlist;   // the list; not owned
    PxSint32  part;
    PxSint32  rootpart;
    PxSint32  limittype;   // 1 square; anything else circle
    PxAngle   limit;
    PxAngle   miny, maxy, minz, maxz;
    PxFloat32 len;
    PxVector  defpos;      // rest direction in the root's frame, length len
    PxAngle   defx, defy, defz;
    PxMatrix  calcmat;     // the node's rotation in list space
    PxVector  pos;         // direction now in the root's frame, length len
};

// ---- [swing joint] ----------------------------------------------------------------
class CSwingJoint : public CSwingBase {
public:
    CSwingJoint(PxMatrix* mtxlist, PxSint32 root, PxSint32 part, PxSint32 next, PxFloat32 weight, PxFloat32 spring,
                PxFloat32 air, PxFloat32 gravity, SglJointColliData_Work* colliders, PxSint32 count,
                CSwingJoint* parent, CSwingJoint* right, CSwingJoint* left);
    CSwingJoint(PxMatrix* mtxlist, PxSint32 root, PxSint32 part, PxFloat32 length, PxFloat32 weight,
                PxFloat32 spring, PxFloat32 air, PxFloat32 gravity, SglJointColliData_Work* colliders, PxSint32 count,
                CSwingJoint* parent, CSwingJoint* right, CSwingJoint* left);
    ~CSwingJoint() override;
    CSwingJoint(const CSwingJoint&) = delete;
    CSwingJoint& operator=(const CSwingJoint&) = delete;

    // The neighbours' rest distances are measured in the list's present pose.
    void SetConnectSwingJoint(CSwingJoint* parent, CSwingJoint* right, CSwingJoint* left, PxFloat32 spring);
    using CSwingBase::PreCalc;
    using CSwingBase::Calc;
    void PreCalc(const PxMatrix* body);   // predicts the tip
    void PreCalc2();                      // the neighbour springs, once every joint has predicted
    void Calc(const PxMatrix* body);      // collisions, limits, rotation, speed
    void SetDefPos();                     // at rest: no speed, no extra force
    void SetPushColFlag(PxBool flag) { m_PushColEnable = flag; }
    void SetSquareLimit(PxAngle miny, PxAngle maxy, PxAngle minz, PxAngle maxz) { jnt->SetSquareLimit(miny, maxy, minz, maxz); }
    void SetCircleLimit(PxAngle limit) { jnt->SetCircleLimit(limit); }

    const PxMatrix* GetCalcMatrix() const { return jnt->GetCalcMatrix(); }
    PxSint32 GetPartNo() const { return jnt->GetPartNo(); }
    CSwingJoint* GetLSJoint() const { return l_sjnt; }
    CSwingJoint* GetRSJoint() const { return r_sjnt; }
    CJoint* GetJoint() const { return jnt; }
    PxFloat32 GetRLength() const { return m_RLength; }
    PxFloat32 GetLLength() const { return m_LLength; }

private:
    void Finish(CSwingJoint* parent, CSwingJoint* right, CSwingJoint* left);

    CJoint*      jnt;              // owned
    PxBool       m_XRotCalcFlag;   // cross-roll: every set-up leaves it 0
    CSwingJoint* r_sjnt;           // same-index joint of the previous chain; not owned
    CSwingJoint* l_sjnt;           // same-index joint of the next chain; not owned
    CSwingJoint* p_sjnt;           // not read
    PxVector     m_XRotVec;
    PxBool       m_PushColEnable;
    PxFloat32    m_RLength, m_LLength;
    PxFloat32    m_LRSpring;
};
