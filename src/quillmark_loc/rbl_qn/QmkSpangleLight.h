// The light renderable (id 7, tag "QBLT"): turns a graphics-library light,
// animated by its light motion when it has one, into one light record of the
// current environment each frame. It draws nothing.
#pragma once
#include "Light/qnLight.h"
#include "QmkSpangleBase.h"

class QmkSpangleLight : public QmkSpangleBase {
public:
    QmkSpangleLight();   // no light; the evaluation block allocated
    ~QmkSpangleLight() override;

    QmUint32 AttachResource(QmkEssenceBase* resource) override;  // a light resource; 1
    // Claims the environment's first free light record for a parallel or point
    // light (the motion evaluated at frame 0); nothing when none is free.
    void ServerExec() override;

    void SetParallelLight(const QNS_LIGHTPTR* light);
    void SetPointLight(const QNS_LIGHTPTR* light);
    void SetSpecularLight(const QNS_LIGHTPTR*) {}

    static QmkSpangleBase* SetUp();
    static QmUint32        GetId() { return 7; }

private:
    QNS_LIGHTPTR* m_pLightPtr;
    QNS_MOTION*   m_pLightMot;
    QNS_LIGHTPTR* m_pLightMotBuff;  // typed pointer and the largest record
};

// The evaluation block: the 176 bytes of the 32-bit layout, sized here from
// this build's typed pointer and the largest light record.
constexpr QmUint32 QMK_LIGHT_BUFFER_SIZE = QmUint32(sizeof(QNS_LIGHTPTR) + sizeof(QNS_LIGHT_STANDARD_GL) + 4);
