// Texture swap module and swap texture essence.
#include "FnrTextureSwapMom.h"

#include "Draw/qnTexture.h"
#include "QmkDataTransfer.h"
#include "QmkSpangleBase.h"

#include <cstring>

using namespace fnm;

// ---- swap copy ----------------------------------------------------------------------------

QmkEssenceTextureSwap::QmkEssenceTextureSwap(QmkEssenceTextureBase* source)
{
    const QNS_TEXLIST* from = source ? source->m_pTexList : nullptr;
    const QmSint32 n = from && from->nTex > 0 ? from->nTex : 0;
    if (!AllocList(n)) return;   // what was had goes with the base; no list
    m_pTexList->nTex = n;
    if (n > 0) std::memcpy(m_pTexList->pTexInfoList, from->pTexInfoList, sizeof(QNS_TEXINFO) * size_t(n));
    // The sizes as the source answers them (zero where it knows none).
    for (QmSint32 i = 0; i < n; ++i) {
        m_pTexSizeW[i] = source->GetTextureSizeW(QmUint32(i));
        m_pTexSizeH[i] = source->GetTextureSizeH(QmUint32(i));
    }
    QmkEssenceTextureBase::AttachChunkData(nullptr);
}

QmkEssenceTextureSwap::~QmkEssenceTextureSwap()
{
    // The GL textures are the source's; the list storage and sizes go with the base.
    m_pTexList = nullptr;
}

// ---- module ---------------------------------------------------------------------------------

// p0 destination type (kept, no effect), p1 the leaf's texture number, p2 the entry
// of its list to replace, p3 the render buffer id.
_fnmTextureSwap::_fnmTextureSwap(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnkMomBase(t, b, l), m_set_texture_list(nullptr), m_backup_texture_list(nullptr), m_dest_type(0),
      m_dest_list_number(0), m_dest_index(0), m_src_index(0)
{
    SetTag(QMK_TAG('T', 'R', 'S', 'R'));
    SetIsDraw();
    Words(this, 4);
}

_fnmTextureSwap::~_fnmTextureSwap() { delete m_set_texture_list; }

void _fnmTextureSwap::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    const _fndMomParam* w = GetParam();
    m_dest_type = S(w, 0);
    m_dest_list_number = S(w, 1);
    m_dest_index = S(w, 2);
    m_src_index = S(w, 3);
    if (m_dest_list_number < 0 || m_dest_index < 0) SetError();
}

void _fnmTextureSwap::DrawCallingNow(QmMatrix*, float)
{
    QmkSpangleBase* s = _pLeafStatus ? _pLeafStatus->pSpangle : nullptr;
    if (CheckError() || !s) return;
    if (!m_set_texture_list) {
        QmkEssenceBase* own = GetLeafTexture(QmUint32(m_dest_list_number));
        if (!own || own->GetTag() != QMK_TAG('T', 'E', 'X', ' ')) return;   // tried again next frame
        auto* tex = dynamic_cast<QmkEssenceTextureBase*>(own);
        if (!tex || !tex->m_pTexList) return;
        // An entry past the leaf's list would be written past the copy: refused.
        if (m_dest_index >= tex->m_pTexList->nTex) {
            SetError();
            return;
        }
        m_set_texture_list = new QmkEssenceTextureSwap(tex);
        if (!m_set_texture_list || !m_set_texture_list->Ok()) {
            delete m_set_texture_list;
            m_set_texture_list = nullptr;
            return;
        }
        m_backup_texture_list = own;
    }
    const auto* buffer = static_cast<const QNS_TEXLIST*>(QmkBufferManagerGetData(m_src_index, nullptr));
    if (!buffer || buffer->nTex < 1 || !buffer->pTexInfoList) return;
    m_set_texture_list->m_pTexList->pTexInfoList[m_dest_index] = buffer->pTexInfoList[0];
    s->AttachResource(m_set_texture_list);
}

// The leaf's resource comes back unless something other than the copy was attached since.
void _fnmTextureSwap::DrawCallingFinished(QmMatrix*, float)
{
    QmkSpangleBase* s = _pLeafStatus ? _pLeafStatus->pSpangle : nullptr;
    if (!m_backup_texture_list || !s) return;
    QmkEssenceBase* shown = s->GetTexture();
    if (!shown || shown == m_set_texture_list) s->AttachResource(m_backup_texture_list);
    m_backup_texture_list = nullptr;
}
