// Texture swap module (810003): the leaf's renderable draws with one entry of
// its texture list replaced by a render buffer's texture (the frame-buffer
// copy of the texture copy module, for one). The leaf's own resource is left
// alone: a private copy of its list, sharing its GL textures, takes the
// buffer's texture each frame and is attached in its place; when the
// module's window ends the leaf's own resource is attached again.
#pragma once
#include "FnrGameMom.h"
#include "QmkEssence.h"

class QmkEssenceTextureSwap : public QmkEssenceTextureBase {
public:
    // A copy of source's list and sizes; an empty list when the heap cannot
    // hold them (Ok() false).
    explicit QmkEssenceTextureSwap(QmkEssenceTextureBase* source);
    ~QmkEssenceTextureSwap() override;   // the shared GL textures stay
    bool Ok() const { return m_pTexList != nullptr; }
};

class _fnmTextureSwap : public _fnkMomBase {
public:
    FNM_MODULE(_fnmTextureSwap, 810003);
    ~_fnmTextureSwap() override;
    void ExecCalling1st(QmMatrix* m, float rate) override;
    void DrawCallingNow(QmMatrix* m, float rate) override;
    void DrawCallingFinished(QmMatrix* m, float rate) override;

    QmkEssenceTextureSwap* m_set_texture_list;      // owned
    QmkEssenceBase*        m_backup_texture_list;   // the leaf's own, not owned
    QmSint32 m_dest_type, m_dest_list_number, m_dest_index, m_src_index;
};
