// The frame's sort manager as the kernel sees it. The render system implements
// it (queues renderables with sort keys and draws them in order) and registers
// a maker here at its start-up; a spangle server made while no maker is
// registered gets no sort manager, as one made with capacity 0.
#pragma once
#include "QmkBase.h"

class QmkSpangleBase;

class QmkSpangleSortManager : public QmkBase {
public:
    explicit QmkSpangleSortManager(QmSint32 MaxNum) : _MaxNum(MaxNum) {}
    ~QmkSpangleSortManager() override = default;

    // Queues the renderable for this frame's sorted drawing: 1 queued; 0 for
    // null, a full queue or no storage.
    virtual QmUint32 AttachSpangle(QmkSpangleBase* renderable) = 0;
    QmSint32 GetMaxNum() const { return _MaxNum; }

protected:
    QmSint32 _MaxNum;  // capacity in renderables
};

// Makes a sort manager of `capacity` entries on the runtime heap, or null.
typedef QmkSpangleSortManager* (*QmkSpangleSortManagerMaker)(QmSint32 capacity);

// 1 registered; 0 for null or while a maker is registered (the first stays).
QmUint32 QmkSetSpangleSortManagerMaker(QmkSpangleSortManagerMaker maker);
void     QmkEraseSpangleSortManagerMaker();
QmkSpangleSortManagerMaker _qmkGetSpangleSortManagerMaker();
