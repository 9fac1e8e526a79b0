// The game camera of a stage in play: each frame the stage host writes the
// route's camera into slot 5, the aim-following offset leans its target
// toward where the living players aim and adds a slow body sway, and slot 5
// is bound to the game pass; the camera controller, a child task of the game
// manager, then adds recoil, shake and extra motion on top.
// Sections: [aim-following offset] [stage camera of a frame]
#pragma once
#include "PxMathTypes.h"
#include "PxTypes.h"

class DvCamera;
namespace morven {
class KalvretStage;
}

// ---- [aim-following offset] ------------------------------------------------------
// The game manager's camera factors and smoothed offset. All 0 at the start
// of a play: the camera is then exactly the route's. Stage scripts set the
// factors through the game manager's facade.
class CGameCamTracking {
public:
    CGameCamTracking();

    // Shifts the camera's target toward the players' aim, with the sway,
    // smoothed; once a frame of play, after the route has set the camera.
    // Debug configuration: nothing while a replay is recorded or played.
    void ModulateTargetVector(DvCamera* camera);

    // Negative values fail "value >= 0" in the debug configuration; values
    // that are no number, negative ones in release and a tracking factor
    // above 1 are refused (the previous value stays).
    void SetCameraGunTrakingFactor(float value);   // share of the remaining distance moved a frame
    void SetCameraGunTrakingArea(float value);     // the averaged aim offset is scaled by it
    void SetCameraBodyPitchFactor(float value);    // amplitude of the sway

    float GetCameraGunTrakingFactor() const { return m_camTrackingFactor; }
    float GetCameraGunTrakingArea() const { return m_camTargetArea; }
    float GetCameraBodyPitchFactor() const { return m_camBodyPitch; }
    const PxVector& GetTargetDispVec() const { return m_camTargetDispVec; }

private:
    float    m_camTargetArea;
    float    m_camBodyPitch;
    float    m_camTrackingFactor;
    PxVector m_camTargetDispVec;   // camera space: x right, y up; z and w stay 0
};

// ---- [stage camera of a frame] ---------------------------------------------------
// The play state's camera step: the stage host sets slot 5 from its route,
// the offset is applied, and slot 5 is bound to the game pass (pass 5).
void GameStageCamera(const morven::KalvretStage& stage, CGameCamTracking* tracking);
