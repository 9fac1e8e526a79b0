// Sprite player: frame advance, scene initialisation and the per-frame walk
// of each family's cast tree into the sprite status and the draw queue.
// Sections: [arrays and settings] [frame] [initialisation] [calculation]
#include "ptl_player.h"

#include "PxError.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace Pictrel {

// Shared by every player: the walk resets it before each family.
constinit static CMatrixStack s_MatStack;

// Returns the one stack that every instance works on, so a pointer taken from it sees its contents
// replaced by the next family calculated, whichever player runs it.
CMatrixStack& CSpritePlayer::GetMatrixStack() { return s_MatStack; }

// ---- [arrays and settings] -------------------------------------------------------

void CSpritePlayer::Initialize(PtInt count)
{
    // Freeing first means a count of zero or less leaves no arrays and a count of 0, so the
    // accessors then return null. The trailing parentheses below zero each record, which makes
    // every queue entry start with valid false.
    Free();
    if (count <= 0) return;
    m_pQueue.reset(new TDRAWQUEUE[size_t(count)]());
    m_pStatus.reset(new TSPRITESTATUS[size_t(count)]());
    // No face positions until InitializeScene fills them.
    m_piMatIndexTbl.reset(new PtInt[size_t(count)]);
    for (PtInt i = 0; i < count; ++i) m_piMatIndexTbl[size_t(i)] = -1;
    // Set last: if an allocation throws, the count is still the 0 left by Free and no accessor
    // hands out an entry.
    m_iCount = count;
}

void CSpritePlayer::Free()
{
    m_pQueue.reset();
    m_pStatus.reset();
    m_piMatIndexTbl.reset();
    m_iCount = 0;
}

void CSpritePlayer::SetScene(CScene* scene)
{
    m_pScene = scene;
    if (!scene) {
        Free();
        return;
    }
    // Summed in 64 bits so that many large families cannot wrap the total. A total beyond the
    // 32-bit range is passed on as 0, which leaves the player without arrays, and CalcScene then
    // returns false.
    int64_t casts = 0;
    for (PtInt i = 0; i < scene->GetFamilyCount(); ++i) casts += scene->GetFamily(i)->GetCastList()->GetCount();
    Initialize(casts <= INT32_MAX ? PtInt(casts) : 0);
}

TDRAWQUEUE* CSpritePlayer::GetDrawQueue(PtInt number) const
{
    return (m_pQueue && number >= 0 && number < m_iCount) ? &m_pQueue[size_t(number)] : nullptr;
}

TSPRITESTATUS* CSpritePlayer::GetSpriteStatus(PtInt number) const
{
    return (m_pStatus && number >= 0 && number < m_iCount) ? &m_pStatus[size_t(number)] : nullptr;
}

void CSpritePlayer::SetAnimBankNo(PtInt bank)
{
    PX_ASSERT(m_pScene);
    if (!m_pScene) return;
    PX_ASSERT(bank >= 0 && bank < m_pScene->GetAnimBankCount());
    if (!(bank >= 0 && bank < m_pScene->GetAnimBankCount())) return;
    m_iBank = bank;
}

// Changes only the repeat rule, not the frame. An animation that has run out stands at its end
// frame, so playing it again also needs SetFrame.
void CSpritePlayer::SetLoop(PtBool loop)
{
    m_bLoop = loop;
    m_iLoopCount = loop ? -1 : 1;
}

void CSpritePlayer::SetLoopCount(PtInt n)
{
    m_iLoopCount = n;
    // The count includes the pass now playing, so 0 and 1 both leave looping off and the frame
    // holds the first time it reaches the end.
    m_bLoop = n < 0 || n > 1;
}

// The bank number outlives a change of scene and may not exist in the new one, so callers test the
// result for null.
CAnimBank* CSpritePlayer::SelectedBank() const { return m_pScene ? m_pScene->GetAnimBank(m_iBank) : nullptr; }

// ---- [frame] -----------------------------------------------------------------------

// Wrapping keeps the fractional part and the remainder takes the sign of the
// frame: fmod gives exactly trunc(frame) mod E + (frame - trunc(frame)).
void CSpritePlayer::NextFrame(PtFloat rate)
{
    if (!m_pScene) {
        PX_ASSERT(0);
        return;
    }
    m_fFrame += m_fSpeed * rate;
    const CAnimBank* bank = SelectedBank();
    if (!bank) return;
    const PtFloat end = PtFloat(bank->GetEndFrame());
    // A count of 1 means the last pass is running, so it no longer repeats. With SetLoopCount(2)
    // the first wrap lowers the count to 1 and the second arrival at the end stops.
    const PtBool repeats = m_bLoop && (m_iLoopCount < 0 || m_iLoopCount > 1);

    // The end frame itself already wraps: with an end of 60, frame 60 becomes 0 and 60.5 becomes
    // 0.5. Without a repeat the frame is pinned to 60 and looping is switched off.
    if (m_fFrame >= end) {
        if (!repeats) {
            m_iLoopCount = 0;
            m_bLoop = false;
            m_fFrame = end;
        } else {
            if (m_iLoopCount > 0) --m_iLoopCount;
            m_fFrame = std::fmod(m_fFrame, end);
        }
    }
    // Reached when playing backwards through a negative speed or rate. With an end of 60, -0.5
    // stays -0.5 after fmod and adding the end gives 59.5. The last pass stops at frame 0 instead.
    if (m_fFrame < 0) {
        if (m_bLoop && (m_iLoopCount < 0 || m_iLoopCount > 1)) {
            if (m_iLoopCount > 0) --m_iLoopCount;
            m_fFrame = std::fmod(m_fFrame, end);
            if (m_fFrame < 0) m_fFrame += end;
        } else {
            m_iLoopCount = 0;
            m_bLoop = false;
            m_fFrame = 0;
        }
    }
}

// ---- [initialisation] ------------------------------------------------------------

PtBool CSpritePlayer::InitializeScene()
{
    if (!m_pScene || !m_pCrops || !m_pStatus) return false;
    m_iQueueStart = 0;
    // Both flags gather over all casts of all families, so they are cleared once here and not in
    // InitializeFamily. One cast without the attribute sets its flag for the whole scene.
    m_bNoInheritRotate = false;
    m_bNoInheritScale = false;
    m_bReportedDepth = false;
    for (PtInt i = 0; i < m_pScene->GetFamilyCount(); ++i) {
        CFamily* family = m_pScene->GetFamily(i);
        InitializeFamily(family);
        // Families lie one after another in the arrays: with cast counts 3 and 5, the first uses
        // positions 0 to 2 and the second 3 to 7. InitializeFamily reads this start, so it must
        // advance only after the call.
        m_iQueueStart += family->GetCastList()->GetCount();
    }
    return true;
}

PtBool CSpritePlayer::InitializeFamily(CFamily* family)
{
    if (!family || !m_pStatus) return false;
    const CCastList* casts = family->GetCastList();
    const CFaceList* faces = family->GetFaceList();
    for (PtInt c = 0; c < casts->GetCount(); ++c) {
        const PtInt p = m_iQueueStart + c;
        if (p < 0 || p >= m_iCount) break;
        const TCASTDATA& cast = casts->GetCast(c)->m_data;
        const PtInt f = faces->GetFaceIDFromMatrixIndex(cast.matrixindex);
        // Stored once so that the walk can go from cast to face without searching the face list
        // each frame.
        m_piMatIndexTbl[size_t(p)] = f;

        TSPRITESTATUS& s = m_pStatus[size_t(p)];
        s.trans = cast.trans;
        s.scale = cast.scale;
        s.rotate = cast.rotate;
        for (int i = 0; i < 3; ++i) s.userdata[i] = cast.user[i];
        // A cast without a face still gets its transform and user values; its colours, texture
        // number and crop stay as they were, zero after a fresh Initialize.
        if (const CFace* face = faces->GetFace(f)) {
            const TFACEDATA& fd = face->m_data;
            s.matcolor = fd.material;
            for (int i = 0; i < 4; ++i) s.vercolor[i] = fd.vertexcol[i];
            s.textureno = fd.texindex;
            const CCropList* list = m_pCrops ? m_pCrops->GetCropList(fd.texindex) : nullptr;
            if (fd.texindex >= 0 && fd.cropindex >= 0 && list) s.crop = *list->GetCrop(fd.cropindex);
        }
        s.hide = 0;
        if (!(cast.attr & PT_CASTATTR_INHERIT_ROTATE)) m_bNoInheritRotate = true;
        if (!(cast.attr & PT_CASTATTR_INHERIT_SCALE)) m_bNoInheritScale = true;
    }
    return true;
}

// ---- [calculation] ---------------------------------------------------------------

PtBool CSpritePlayer::CalcScene(PtBool calcall)
{
    if (!m_pScene || !m_pCrops || !m_pStatus) return false;
    m_iQueueStart = 0;
    // The product flags are process-wide and may hold another player's values, so this scene's are
    // set again before any matrix is multiplied.
    SetNoInheritMode(m_bNoInheritRotate, m_bNoInheritScale);
    for (PtInt i = 0; i < m_pScene->GetFamilyCount(); ++i) {
        CFamily* family = m_pScene->GetFamily(i);
        s_MatStack.Initialize();
        ProcessFamily(family, 0, calcall);
        m_iQueueStart += family->GetCastList()->GetCount();
    }
    return true;
}

// Does not reset the matrix stack: a direct caller gets casts placed relative to whatever entry is
// on top. It also relies on m_iQueueStart already pointing at this family.
PtBool CSpritePlayer::ProcessFamily(CFamily* family, PtInt start, PtBool calcall)
{
    CAnimBank* bank = SelectedBank();
    if (!bank || !family) return false;
    // A tree visits each cast once; links that loop run out of visits.
    m_iVisitLeft = family->GetCastList()->GetCount();
    return ProcessChain(family, bank, start, calcall);
}

// Siblings are followed in a loop and only children recurse, so the recursion depth follows the
// tree's depth and a long sibling chain costs no call stack.
PtBool CSpritePlayer::ProcessChain(CFamily* family, CAnimBank* bank, PtInt start, PtBool calcall)
{
    const CCastList* casts = family->GetCastList();
    const CFaceList* faces = family->GetFaceList();
    for (PtInt c = start; c >= 0;) {
        const CCast* cast = casts->GetCast(c);
        if (!cast) break;
        const TCASTDATA& cd = cast->m_data;
        // The budget is shared by all levels of the family's walk. With three casts whose last
        // next link points back to the first, the fourth visit finds 0 left and stops, and so does
        // every chain still open above it.
        if (m_iVisitLeft-- <= 0) {
            if (!m_bReportedDepth) {
                PxErrorPrint("Pictrel: cast links loop back to cast %d; the walk stops there", c);
                m_bReportedDepth = true;
            }
            break;
        }
        const PtInt p = m_iQueueStart + c;
        const CFace* face = (p < m_iCount && m_piMatIndexTbl) ? faces->GetFace(m_piMatIndexTbl[size_t(p)]) : nullptr;
        // Motions are found by the cast's id, not its position. A cast lacking a face or a motion
        // in this bank is not calculated, but its children are still walked.
        const CMotion* motion = face ? bank->GetMotionFromID(cd.castid) : nullptr;
        if (face && motion) {
            // A face beyond the queue (more faces than casts) is calculated into
            // a scratch entry, so its children still inherit from it.
            TDRAWQUEUE scratch{};
            // The status is indexed by cast position but the queue by face position, so the two
            // entries of one cast can have different numbers.
            TDRAWQUEUE* q = GetDrawQueue(m_iQueueStart + m_piMatIndexTbl[size_t(p)]);
            CalcCast(cd, *face, *motion, m_pStatus[size_t(p)], q ? *q : scratch, calcall);
        }
        if (cd.child >= 0) {
            // Push saves this cast's finished matrix as the parent record that each child's
            // CalcCast restores. A cast at level 32, counting the root as 0, is still calculated,
            // but its own push fails. Pop runs only after a successful push, which keeps the pairs
            // balanced.
            if (s_MatStack.Push()) {
                ProcessChain(family, bank, cd.child, false);
                s_MatStack.Pop();
            } else if (!m_bReportedDepth) {
                PxErrorPrint("Pictrel: cast %d lies %d levels deep, past the matrix stack; its children are not "
                             "calculated", c, PT_MATRIX_STACK_MAX);
                m_bReportedDepth = true;
            }
        }
        c = cd.next;
    }
    return true;
}

void CSpritePlayer::CalcCast(const TCASTDATA& cast, const CFace& face, const CMotion& motion, TSPRITESTATUS& s,
                             TDRAWQUEUE& q, PtBool calcall)
{
    const PtFloat frame = m_fFrame;
    const TFACEDATA& fd = face.m_data;
    const PtBool image = fd.casttype == PT_CAST_IMAGE;

    q.valid = true;
    // The hide track is evaluated even in economy mode, since it decides whether the other tracks
    // are worth evaluating.
    motion.m_hide.CalcFrame(&s.hide, frame);
    q.visible = s.hide == 0;
    PtBool calc = q.visible || calcall || !m_bEconomyMode;
    if (calc) {
        motion.m_trans_x.CalcFrame(&s.trans.x, frame);
        motion.m_trans_y.CalcFrame(&s.trans.y, frame);
        motion.m_scale_x.CalcFrame(&s.scale.x, frame);
        motion.m_scale_y.CalcFrame(&s.scale.y, frame);
        motion.m_rotate.CalcFrame(&s.rotate, frame);
        s.trans_real = {0, 0};
        motion.m_material.CalcFrame(&s.matcolor, frame);
        for (int i = 0; i < 4; ++i) motion.m_vertex[i].CalcFrame(&s.vercolor[i], frame);
        q.matcolor = s.matcolor;
        // Track 2 colours the second corner, track 1 the third.
        q.vercolor[0] = s.vercolor[0];
        q.vercolor[1] = s.vercolor[2];
        q.vercolor[2] = s.vercolor[1];
        q.vercolor[3] = s.vercolor[3];
        for (int i = 0; i < 3; ++i) motion.m_user[i].CalcFrame(&s.userdata[i], frame);
        if (image) {
            motion.m_pattern.CalcCrop(&s.crop, &s.textureno, m_pCrops, &face.m_pat, frame);
            q.crop = s.crop;
            q.textureno = s.textureno;
        }
    }

    // The parent's record; the unit record at the root of a family.
    TMATRIX* cur = s_MatStack.Restore();
    if (calc) {
        // Applied while the matrix still holds the parent's full rotation and scale, so a relative
        // position follows the parent even if the cast drops those two below.
        if (cast.attr & PT_CASTATTR_TRANS_RELATIVE) s_MatStack.Transrate(s.trans.x, s.trans.y);
        q.matcolor = s.matcolor;
        // White is neutral in the product, so the multiplication is skipped for it.
        if ((cast.attr & PT_CASTATTR_INHERIT_COLOR) && cur->matcolor.color != PT_COLOR_WHITE) {
            ColorCharacter(&q.matcolor, &q.matcolor, &cur->matcolor);
        }
        cur->matcolor = q.matcolor;
    }
    // Writing the result back to the current record is what hides a whole subtree: children that
    // inherit visibility read it from there after the push.
    if (!(cast.attr & PT_CASTATTR_INHERIT_VISIBLE)) cur->visible = true;
    q.visible = q.visible && cur->visible;
    cur->visible = q.visible;

    // Tested again because a hidden parent may have hidden the cast since the first test.
    calc = q.visible || calcall || !m_bEconomyMode;
    if (!calc) return;
    if (!(cast.attr & PT_CASTATTR_INHERIT_ROTATE)) {
        // Keep the parent's scale, drop its rotation.
        cur->m11 = cur->s11, cur->m12 = cur->s12, cur->m21 = cur->s21, cur->m22 = cur->s22;
        cur->r11 = 1, cur->r12 = 0, cur->r21 = 0, cur->r22 = 1;
    }
    if (!(cast.attr & PT_CASTATTR_INHERIT_SCALE)) {
        if (cast.attr & PT_CASTATTR_INHERIT_ROTATE) {
            cur->m11 = cur->r11, cur->m12 = cur->r12, cur->m21 = cur->r21, cur->m22 = cur->r22;
        } else {
            cur->m11 = 1, cur->m12 = 0, cur->m21 = 0, cur->m22 = 1;
        }
        cur->s11 = 1, cur->s12 = 0, cur->s21 = 0, cur->s22 = 1;
    }
    if (!(cast.attr & PT_CASTATTR_TRANS_RELATIVE)) {
        // Replaces the translation outright, so the position is in scene coordinates whatever the
        // parent's place.
        cur->m13 = s.trans.x;
        cur->m23 = s.trans.y;
    }
    // Each product goes on the right, so a point is scaled first, then rotated, then moved. With
    // scale 2, rotation 90 and position (100, 50), corner (10, 0) becomes (20, 0), then about (0,
    // -20), then about (100, 30).
    s_MatStack.Rotate(s.rotate);
    s_MatStack.Scale(s.scale.x, s.scale.y);
    s.trans_real = {0, 0};
    PointMultiply(&s.trans_real, cur);

    // Clears only the queue entry. The record for the children was written earlier, so a cast that
    // draws nothing itself can still have visible children.
    if (!(image && (fd.active || calcall))) {
        q.visible = false;
        return;
    }
    const PtFloat w = PtFloat(fd.size.x), h = PtFloat(fd.size.y);
    const TPOINTF pivot = cast.pivot;
    // Corners are measured from the pivot, which puts it at the origin that rotation and scale
    // turn about. A 64 by 32 face with pivot (32, 16) runs from (-32, -16) to (32, 16).
    q.vertex[0] = {-pivot.x, -pivot.y};
    q.vertex[1] = {w - pivot.x, -pivot.y};
    q.vertex[2] = {-pivot.x, h - pivot.y};
    q.vertex[3] = {w - pivot.x, h - pivot.y};
    q.attr = fd.attr;
    if (q.matcolor.color != PT_COLOR_WHITE) {
        // The corner colours were refilled from the status earlier in this call, so the product
        // does not build up from frame to frame.
        for (int i = 0; i < 4; ++i) ColorCharacter(&q.vercolor[i], &q.vercolor[i], &q.matcolor);
    }
    for (int i = 0; i < 4; ++i) PointMultiply(&q.vertex[i], cur);
}

}  // namespace Pictrel
