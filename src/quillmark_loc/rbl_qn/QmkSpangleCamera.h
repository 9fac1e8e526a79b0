// The camera renderable (id 5, tag "QBCM"): plays a graphics-library camera
// with its camera motion and writes the result into the current
// environment's camera. It draws nothing.
#pragma once
#include "Camera/qnCamera.h"
#include "QmkSpangleBase.h"

// What a camera motion animates, one bit per value.
enum : QmUint32 {
    QMK_CAMMASK_POSITION = 0x001, QMK_CAMMASK_ROTATION = 0x002, QMK_CAMMASK_TARGET = 0x004,
    QMK_CAMMASK_FOVY = 0x008, QMK_CAMMASK_ROLL = 0x010, QMK_CAMMASK_UPTARGET = 0x020,
    QMK_CAMMASK_UPVECTOR = 0x040, QMK_CAMMASK_NEAR = 0x080, QMK_CAMMASK_FAR = 0x100,
    QMK_CAMMASK_ASPECT = 0x200, QMK_CAMMASK_ALL = 0x7FFFFFFF,
};

class QmkSpangleCamera : public QmkSpangleBase {
public:
    QmkSpangleCamera();   // own camera block, type 0xFF, no record yet
    ~QmkSpangleCamera() override;

    // A camera-motion resource: its motion, and a copy of its camera applied
    // at once with every value; 1 in every case.
    QmUint32  AttachResource(QmkEssenceBase* resource) override;
    void      ServerExec() override;  // evaluates the motion at the frame and applies what it animates
    void      SetMotionFrame(QmFloat32 frame) override { m_fCamMotionFrame = frame; }
    void      SetMotionFrame(QmUint32, QmFloat32 frame) override { m_fCamMotionFrame = frame; }
    QmFloat32 GetMotionFrame(QmUint32 = 0) override { return m_fCamMotionFrame; }

    // Moves a camera's eye and target by a world matrix; the moved target lies
    // 100 units in front of the moved eye.
    static void CalcMatrixToCamera(QmVector* OutPos, QmVector* OutTgt, const QmVector* CamPos, const QmVector* CamTgt,
                                   const QmMatrix* Matrix);
    // The mask of a motion's channels.
    static QmUint32 CalcChannelMask(const QNS_MOTION* motion);

    void SetCameraMotion_TGTROLL(QmUint32 mask);
    void SetCameraMotion_TGTUPVEC(QmUint32 mask);
    void SetCameraMotion_TGTUPTGT(QmUint32 mask);

    const QNS_CAMERAPTR* GetCamera() const { return m_pCamMotBuf; }

    static QmkSpangleBase* SetUp();
    static QmUint32        GetId() { return 5; }

private:
    void Apply(QmUint32 mask);
    void ApplyCommon(QmUint32 mask);  // position to aspect, by the world matrix

    QmFloat32      m_fCamMotionFrame;
    QNS_MOTION*    m_pCametaMot;
    QNS_CAMERAPTR* m_pCamMotBuf;  // typed pointer, record right behind it
};
