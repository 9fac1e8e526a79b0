// Two global tasks of the debug configuration: the debug task (ten free float
// parameters, the elevator check points) and the debug ball (a wire sphere
// the second pad moves through the scene relative to the view). Their
// settings are the entries of the debug menu "DebugTask".
#pragma once
#include "PxMathTypes.h"
#include "PxTypes.h"
#include "ZtTypes.h"
#include "task/VlTask.h"

class CDebugTask : public VlTask {
public:
    explicit CDebugTask(VlTask* parent);   // the ten adjusters and two toggles
    ~CDebugTask() override;                // the whole menu "DebugTask" goes
    void Main() override {}
    void Draw() override;                  // the check points while "Elevator Point" is on

    PxFloat32 m_fParam[10] = {};
    PxBool    m_bElevTest = 0;
    PxBool    m_bHeadShot = 0;   // "Extra Disp"; nothing reads it
};

class CDebugBall : public VlTask {
public:
    explicit CDebugBall(VlTask* parent);   // "DebugBall" and "DebugBall Size"
    ~CDebugBall() override;                // "DebugTask|DebugBall" goes
    void Main() override;
    void Draw() override;
    PxBool IsInScreen(float radius);       // 0 without camera 5

    PxBool   m_bEnable = 0;
    PxBool   m_bHit = 0, m_bLandHit = 0;
    PxFloat32 m_fSize = 2.0f;
    PxVector m_VecTgt{}, m_VecTgtPrev{}, m_VecHitNorm{}, m_VecLand{}, m_VecElev{};
};

extern CDebugTask* g_pDebugTask;
extern CDebugBall* g_pDebugBall;
extern const char* const g_sParamFloat[10];      // "(EMPTY 1)" .. "(EMPTY 10)"
extern const PxFloat32 g_fElevChkPnts[8][4];     // x, z, radius, unused

void new_DebugTask(VlTask* parent);              // the task, then the ball
PxFloat32 DebugTask_GetFreeFloatParam(int no);   // 0 without the task or out of 0..9
void DebugTask_GetFreePoint(ZtVectorQNGL& v);    // the ball's position; 0 without it
// Nothing in the game moves an elevator: its matrix is the identity, so the
// check points and the ball stay where they are.
void GetElevatorMatrix(ZtMatrixQNGL* m);
void CalcElevatorVector(ZtVectorQNGL* v);        // elevator frame to world
