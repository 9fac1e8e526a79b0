// Morph targets, morphs and morph motions. A morph target holds a morph-
// target list from a file image; a morph blends a model object toward its
// targets at rates the game sets; a morph motion takes its rates from a morph
// motion in its file image. A morph or morph motion bound to an object and a
// target owns the morph object, the rate array and a pliable object for CPU
// skinning of the morphed vertices; the model wrapper computes and draws them.
#pragma once
#include "Deform/qnMorph.h"
#include "Deform/qnPliable.h"
#include "DvContainer.h"
#include "PxTypes.h"
#include "zt_harw/ZtMorph.h"

typedef QNS_PLIABLEOBJ DvQnPliableObj;
typedef ZtMorphType    DvMorphElement;

class DvMorphTarget : public DvContainer {
public:
    DvMorphTarget(void* chunk, PxUint32 size);
    ~DvMorphTarget() override;

    void PreMoveChunk(void*, const void*) override {}
    void PostMoveChunk(const void* src, void* dst) override;

    ZtShapeHandle* _getHandle() { return &_dv_handle; }
    const ZtShapeHandle* _getHandle() const { return &_dv_handle; }
    bool _checkHandleEnable() const { return _dv_handle_enable; }

private:
    ZtShapeHandle _dv_handle;
    bool          _dv_handle_enable;
};

class DvMorph : public DvContainer {
public:
    DvMorph();
    ~DvMorph() override;

    void PreMoveChunk(void*, const void*) override {}
    void PostMoveChunk(const void* src, void* dst) override;

    QNS_OBJECT* SetQnObj(QNS_OBJECT* obj) { return m_tgtobj = obj; }
    bool SetTarget(DvMorphTarget* target) { return SetTarget(1, target); }
    // Binds target (num is not used); the buffers of an earlier binding go.
    bool SetTarget(PxSint32 num, DvMorphTarget* target);
    bool SetRate(PxSint32 num, PxFloat32 rate);
    bool SetRateAll(PxFloat32 rate);   // true also without targets
    PxFloat32 GetRate(PxSint32 num, PxFloat32 = 0.0f) const;   // 0 on error
    // Per-component rates: not provided (true for 0..8, nothing changes).
    bool SetRate(PxSint32 num, DvMorphElement elm, PxFloat32 rate);
    bool GetRate(PxFloat32* rate, PxSint32 num, DvMorphElement elm) const;

    ZtMorphHandle*       _getHandle() { return &_dv_handle; }
    const ZtMorphHandle* _getHandle() const { return &_dv_handle; }
    bool                 _checkHandleEnable() const { return _dv_handle_enable; }
    DvQnPliableObj*      GetQnPliableObj() const { return m_pPliableobj; }
    QNS_OBJECT*          GetQnObj() const { return m_tgtobj; }

private:
    ZtMorphHandle   _dv_handle;
    bool            _dv_handle_enable;
    QNS_OBJECT*     m_tgtobj;
    DvQnPliableObj* m_pPliableobj;
};

class DvMorphMotion : public DvContainer {
public:
    DvMorphMotion(void* chunk, PxUint32 size);
    ~DvMorphMotion() override;

    void PreMoveChunk(void*, const void*) override {}
    void PostMoveChunk(const void* src, void* dst) override;

    QNS_OBJECT* SetQnObj(QNS_OBJECT* obj) { return m_tgtobj = obj; }
    // Binds target with every rate 0.
    bool      SetTarget(DvMorphTarget* target);
    PxFloat32 GetMaxMotionFrame() const;   // 0 without a handle

    ZtMorphHandle*       _getHandle() { return &_dv_handle; }
    const ZtMorphHandle* _getHandle() const { return &_dv_handle; }
    bool                 _checkHandleEnable() const { return _dv_handle_enable; }
    DvQnPliableObj*      GetQnPliableObj() const { return m_pPliableobj; }
    QNS_OBJECT*          GetQnObj() const { return m_tgtobj; }

private:
    ZtMorphHandle   _dv_handle;
    bool            _dv_handle_enable;
    QNS_OBJECT*     m_tgtobj;
    DvQnPliableObj* m_pPliableobj;
};
