// The scene runtime's sort manager as the render system implements it, and
// the environment entry, the render system's drawable. Every queued entry and
// every runtime drawable an effect attaches becomes a sort block; its 64-bit
// key is the system group (bits 56-59), the sort group (bits 40-55) and a
// 40-bit depth code. Blocks sort once per render and draw twice: opaque
// phase near to far, translucent phase far to near.
#pragma once
#include "DvAttribute.h"
#include "DvEnv.h"
#include "DvLight.h"
#include "QmkSortManager.h"
#include "QmkSpangleBase.h"

struct _t_qmkSortManageBlock {
    QmkSpangleBase*      pSpangle;
    const DvAttribute*   _dv_attr;
    const DvLightPack*   _dv_light;
    const DvUserUniform* _dv_useruniform;
    bool                 _dv_qmkflag;       // a runtime drawable, not an environment entry
    PxUint64             _dv_sortkey;
    PxUint64             _dv_sortkey_rev;
    PxSint32             _dv_sortgroup;
    PxUint32             _dv_flags;         // bit 0 drawn opaque, bit 1 drawn translucent
};

constexpr PxUint32 DV_QMK_SORT_VALIDATE_QMK = 1;

// The 40-bit depth code of a distance in front of the camera (positive z).
PxUint64 _dvQmkConvertSortKey(PxFloat32 z);

class DvQmkSortManager : public QmkSpangleSortManager {
public:
    explicit DvQmkSortManager(QmSint32 MaxNum);   // arrays from the runtime heap
    ~DvQmkSortManager() override;
    bool Ok() const { return _pBlockAuto && _pBlockStatic && _ppBlockAutoNearToFar && _ppBlockAutoFarToNear; }

    QmUint32 AttachSpangle(QmkSpangleBase* spangle) override;
    bool     AttachSpangle(QmkSpangleBase* spangle, PxUint32 ext, PxUint32 system, PxSint32 offset);
    bool     AttachStaticSpangle(QmkSpangleBase* spangle, PxUint32 ext, PxUint32 system, PxSint32 offset);
    bool     AttachStaticSpangle(QmkSpangleBase* spangle);
    void     ClearStaticSpangle() { _RegistNumStatic = 0; }
    void     SetSortGroupOffset(PxSint32 offset) { _SortGroupOffset = offset; }
    void     SetSortGroupExt(PxUint32 ext) { _SortGroupExt = ext; }
    void     SetSortGroupSystem(PxUint32 system) { _SortGroupSystem = system; }

    void     Sort(QmkCamera* camera);                      // nothing without a camera
    // Draw the blocks of the last Sort of this render; nothing when it was not sorted.
    void     DrawOpaque(PxFloat32 distance, PxSint32 list);        // list 1 near to far, 0 far to near
    void     DrawTranslucent(PxFloat32 distance, PxSint32 list);
    void     Release() { _RegistNumAuto = 0; _SortedNum = 0; }
    void     ClearProcessedFlag(PxUint32 mask);
    PxFloat32 GetNextOpaqueDistance(PxSint32) const { return -1.0f; }
    PxFloat32 GetNextTranslucentDistance(PxSint32) const { return -1.0f; }

    PxSint32 GetRegistNum() const { return _RegistNumAuto; }
    // The i-th block of a sorted list (1 near to far, 0 far to near); null
    // past the blocks sorted in this render.
    const _t_qmkSortManageBlock* GetSorted(PxSint32 list, PxSint32 i) const;

private:
    bool Attach(_t_qmkSortManageBlock* blocks, PxSint32* count, QmkSpangleBase* spangle, PxUint32 system,
                PxSint32 offset);
    void DrawBlock(_t_qmkSortManageBlock* b, bool both, bool translucentFirst);

    _t_qmkSortManageBlock*  _pBlockStatic;
    PxSint32                _RegistNumStatic;
    _t_qmkSortManageBlock*  _pBlockAuto;
    PxSint32                _RegistNumAuto;
    _t_qmkSortManageBlock** _ppBlockAutoNearToFar;
    _t_qmkSortManageBlock** _ppBlockAutoFarToNear;
    PxSint32                _SortedNum;   // blocks in the two pointer arrays for this render
    bool                    _SortGroupDepthClear;
    PxSint32                _SortGroupOffset;
    PxUint32                _SortGroupExt;
    PxUint32                _SortGroupSystem;
};

// What the next attachment records.
void _dvQmkSetSortManagerCurrentEnvParameter(const DvAttribute* attr, const DvLightPack* light,
                                             const DvUserUniform* uniforms);
void _dvQmkSetSortManagerCurrentEnv(DvEnv* env);
void _dvQmkSetSortManagerCurrentQmkFlag(bool flag);
// Registers the manager maker with the scene runtime (start-up) and erases it.
PxBool _dvQmkSortManagerOpen();
void   _dvQmkSortManagerClose();

class DvQmkEnvEntry;
// Draw callback: entry, the environment being rendered, phase 1 opaque / 2 translucent.
typedef PxUint32 (*DvQmkEnvEntryFunc)(DvQmkEnvEntry* entry, DvEnv* env, PxUint32 phase);

class DvQmkEnvEntry : public QmkSpangleBase {
public:
    DvQmkEnvEntry();
    ~DvQmkEnvEntry() override;

    void     _setControlFlag(PxUint32 f) { _dv_control_flag = f; }
    PxUint32 _getControlFlag() const { return _dv_control_flag; }
    void     _setSortType(PxUint32 t) { _dv_sort_type = t; }
    PxUint32 _getSortType() const { return _dv_sort_type; }
    void     _setSortGroup(PxUint32 g) { _dv_sort_group = g & 0xFFFFu; }
    PxUint32 _getSortGroup() const { return _dv_sort_group; }
    void     _setSortExt(PxUint32 e) { _dv_sort_ext = e & 15u; }
    PxUint32 _getSortExt() const { return _dv_sort_ext; }
    void     _setSortSystem(PxUint32 s) { _dv_sort_system = s & 15u; }
    PxUint32 _getSortSystem() const { return _dv_sort_system; }
    void     _setMatrix(PxMatrix* slot) { _dv_matrix = slot; }
    void     _setDrawCallbackFunc(DvQmkEnvEntryFunc f) { _dv_func = f; }
    void     _setDrawCallbackData(void* d) { _dv_data = d; }
    void     _setDrawCallback(DvQmkEnvEntryFunc f, void* d) { _dv_func = f; _dv_data = d; }
    void     _setAttribute(const DvAttribute* a) { _dv_attribute = a; }
    void     _setLight(const DvLightPack* l) { _dv_light = l; }
    void     _setUseruniform(const DvUserUniform* u) { _dv_useruniform = u; }
    const DvAttribute*   _getAttribute() const { return _dv_attribute; }
    const DvLightPack*   _getLight() const { return _dv_light; }
    const DvUserUniform* _getUseruniform() const { return _dv_useruniform; }
    PxMatrix* _getLocalMatrix() { return _dv_matrix; }
    PxMatrix* _getDrawMatrix() { return _dv_matrix ? _dv_matrix + 1 : nullptr; }
    void*     _getDrawBuffer() { return _dv_data; }
    const void* _getDrawBuffer() const { return _dv_data; }
    DvQmkEnvEntryFunc _getDrawCallbackFunc() const { return _dv_func; }
    // The draw matrix from the view matrix, the local matrix and the control flags.
    void _setDrawMatrix(const PxMatrix* view);

    QmUint32  AttachResource(QmkEssenceBase*) override { return 0; }
    QmFloat32 GetDistanceToCamera(QmkCamera* camera) override;
    QmFloat32 GetZDistanceToCamera(QmkCamera* camera) override;
    void      ServerDraw(uint8_t phase) override;

private:
    PxUint32             _dv_control_flag;
    PxUint32             _dv_sort_type;
    PxUint32             _dv_sort_group;
    PxUint32             _dv_sort_ext;
    PxUint32             _dv_sort_system;
    PxMatrix*            _dv_matrix;
    DvQmkEnvEntryFunc    _dv_func;
    void*                _dv_data;
    const DvAttribute*   _dv_attribute;
    const DvLightPack*   _dv_light;
    const DvUserUniform* _dv_useruniform;
};
