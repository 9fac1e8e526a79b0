// The cell-sprite binding: resources, player, drawing and the renderable.
// Sections: [resources] [player] [drawing] [renderable]
#include "QmkPictrel.h"
#include "GL/qnGL.h"
#include "Prim/qnPrimitive.h"
#include "QmkEssence.h"
#include "QmkMath.h"
#include "QmkPrimitive.h"
#include "QmkQnBinary.h"

#include <cstring>
#include <utility>
#include <new>

// ---- [resources] --------------------------------------------------------------------

QmkEssencePictrelPTA::~QmkEssencePictrelPTA() { delete m_pScene; }

QmUint32 QmkEssencePictrelPTA::AttachChunkData(QmChunk* chunk)
{
    SetTag(QMK_TAG_SCNE);
    // The first chunk wins: a second call keeps the existing scene, which would otherwise leak.
    // The tag is set and 1 returned even when no scene is built, so users have to test m_pScene.
    if (!chunk || m_pScene) return 1;
    m_pScene = new (std::nothrow) Pictrel::CScene(chunk->GetData(), QmkChunkDataSize(chunk));
    return 1;
}

QmkEssencePictrelPTC::~QmkEssencePictrelPTC() { delete m_pTexCrops; }

QmUint32 QmkEssencePictrelPTC::AttachChunkData(QmChunk* chunk)
{
    SetTag(QMK_TAG_TEXC);
    if (!chunk || m_pTexCrops) return 1;
    // Running out of memory leaves the pointer null instead of throwing, and the call still
    // answers 1.
    m_pTexCrops = new (std::nothrow) CPtTextureCropsQM(chunk->GetData(), QmkChunkDataSize(chunk));
    return 1;
}

QmkEssenceBase* SetUpQNPictrelInstance(QmChunk* chunk)
{
    // Eight bytes cover the skipped first word and the four type characters compared below. The
    // new resource is still empty, and its AttachChunkData builds the object.
    if (!chunk || QmkChunkDataSize(chunk) < 8) return nullptr;
    const char* type = static_cast<const char*>(chunk->GetData()) + 4;
    if (std::memcmp(type, "TEXC", 4) == 0) return new QmkEssencePictrelPTC();
    if (std::memcmp(type, "SCNE", 4) == 0) return new QmkEssencePictrelPTA();
    return nullptr;
}

// ---- [player] -----------------------------------------------------------------------

CPtPlayerQM::CPtPlayerQM()
    : m_bFlipH(0), m_bFlipV(0), m_Color{1.0f, 1.0f, 1.0f, 1.0f}, m_BlendMode(3), m_iControlFlag(0), m_Pos(),
      m_Scale(), m_Rotate(0), m_Priority(5000), m_iNextBank(-1), m_pPtTexture(nullptr), m_pPtScene(nullptr)
{
    for (TPTTEXEXCHANGE_QM& e : m_pTexExchange) e = {-1, nullptr, 0, 0};
}

void CPtPlayerQM::SetPtTextures(CPtTextureCropsQM* tex)
{
    // The base player gets the table for its crops, while the typed pointer is kept because
    // _DrawProcess needs its texture list. Both must change together.
    SetTexCrops(tex);
    m_pPtTexture = tex;
}

void CPtPlayerQM::SetPtScene(Pictrel::CScene* scn)
{
    SetScene(scn);
    m_pPtScene = scn;
}

void CPtPlayerQM::Initialize(CPtTextureCropsQM* tex, Pictrel::CScene* scn, QmUint32 loop, QmFloat32 speed,
                             QmSint32 priority)
{
    SetPtTextures(tex);
    SetPtScene(scn);
    SetLoop(loop != 0);
    SetSpeed(speed);
    SetPriority(priority);
    // Runs last, after the crop table, scene, loop and speed have been handed to the base player.
    InitializeScene();
}

QmSint32 CPtPlayerQM::GetEndFrame() const
{
    const Pictrel::CAnimBank* bank = SelectedBank();
    return bank ? bank->GetEndFrame() : -1;
}

void CPtPlayerQM::SetNextAnimBank(QmSint32 bank)
{
    m_iNextBank = bank;
    // Looping goes off so that the current bank can come to rest at its end frame, the condition
    // NextFrameSkip waits for before it switches.
    SetLoop(false);
}

void CPtPlayerQM::SkipAnimation()
{
    if (m_iNextBank >= 0) {
        // The bank changes first, so that GetEndFrame below answers for the new bank. With bank 2
        // pending and ending at 30, the result is bank 2, looping, at frame 30. With none pending,
        // only the frame moves.
        SetAnimBankNo(m_iNextBank);
        SetFrame(0);
        SetLoop(true);
        m_iNextBank = -1;
    }
    SetFrame(QmFloat32(GetEndFrame()));
}

void CPtPlayerQM::NextFrameSkip(QmFloat32 rate)
{
    NextFrame(rate);
    // Tested after the advance, so reaching the end switches in the same call: at 29 of 30 with
    // the frame moving by 1, the pending bank starts at frame 0 at once. Clearing m_iNextBank
    // keeps the switch from repeating on each later pass.
    if (m_iNextBank >= 0 && GetFrame() >= QmFloat32(GetEndFrame())) {
        SetAnimBankNo(m_iNextBank);
        SetFrame(0);
        SetLoop(true);
        m_iNextBank = -1;
    }
}

void CPtPlayerQM::RegistTextureExchange(int no, QmSint32 queueno, void* tex, QmUint32 flipv, QmUint32 fliph)
{
    if (no < 0 || no >= QMK_PT_TEXEXCHANGE_CNT) return;
    m_pTexExchange[no] = {queueno, tex, flipv, fliph};
}

void CPtPlayerQM::CancelTextureExchange(int no)
{
    if (no < 0 || no >= QMK_PT_TEXEXCHANGE_CNT) return;
    // The same values as the constructor's; queueno -1 marks the slot free.
    m_pTexExchange[no] = {-1, nullptr, 0, 0};
}

// The base player draws nothing. Draw and Draw3D reach the screen through the override in
// CPtPlayerQN.
void CPtPlayerQM::_DrawProcess(QmUint32, QmMatrix*) {}

// ---- [drawing] ----------------------------------------------------------------------

namespace {

constexpr Pictrel::PtInt kAttrFlipH = 1 << 10;
constexpr Pictrel::PtInt kAttrFlipV = 1 << 11;

// Scales one colour byte: 200 at 0.5 gives 100. Factors belong in 0..1, because the result is
// masked and not clamped: 255 at 2.0 is 510 and comes out as 254.
QmUint32 Modulate(QmUint32 byte, QmFloat32 f) { return QmUint32(QmkF32U32(QmFloat32(byte) * f)) & 0xFFu; }

}  // namespace

void CPtPlayerQN::_DrawProcess(QmUint32 draw3d, QmMatrix* matrix)
{
    if (!matrix) return;
    const QmFloat32* m = matrix->m;
    // The row lengths give the scale alone, so a rotation in the matrix does not turn the quad,
    // and a negative scale does not mirror it.
    const QmFloat32 sx = QmkSqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    const QmFloat32 sy = QmkSqrt(m[4] * m[4] + m[5] * m[5] + m[6] * m[6]);
    const QNS_TEXLIST* list = m_pPtTexture ? static_cast<const QNS_TEXLIST*>(m_pPtTexture->GetTexture()) : nullptr;
    bool drew = false;
    for (Pictrel::PtInt n = 0; n < GetQueueCount(); ++n) {
        const Pictrel::TDRAWQUEUE* q = GetDrawQueue(n);
        if (!q || !q->valid || !q->visible) continue;
        QmFloat32 x[4], y[4];
        for (int i = 0; i < 4; ++i) {
            // The 3-D variant shrinks the sprite to a tenth and turns y over. Both variants still
            // end as screen coordinates in QmkVertexGL.
            x[i] = draw3d ? q->vertex[i].x * 0.1f : q->vertex[i].x;
            y[i] = draw3d ? -q->vertex[i].y * 0.1f : q->vertex[i].y;
            // The player's flips mirror positions about the sprite's origin, so the whole sprite
            // turns over, not each quad in its place.
            if (m_bFlipH) x[i] = -x[i];
            if (m_bFlipV) y[i] = -y[i];
        }
        QmColor col[4];
        for (int i = 0; i < 4; ++i) {
            const Pictrel::TCOLOR& c = q->vercolor[i];
            col[i] = Modulate(c.r, m_Color._r) << 24 | Modulate(c.g, m_Color._g) << 16 | Modulate(c.b, m_Color._b) << 8 |
                     Modulate(c.a, m_Color._a);
        }
        QmFloat32 u1 = q->crop.u1, v1 = q->crop.v1, u2 = q->crop.u2, v2 = q->crop.v2;
        // The entry's own flips swap texture coordinates only, so the image turns over inside a
        // quad that stays put.
        if (q->attr & kAttrFlipH) std::swap(u1, u2);
        if (q->attr & kAttrFlipV) std::swap(v1, v2);
        qnSetPrimitiveTexNum(list, q->textureno);
        qnSetPrimitiveTexState(QNE_PRIM_TEXBLEND_MODULATE, QNE_PRIM_TEXCOORD_UV, QNE_PRIM_TEXWRAP_REPEAT,
                               QNE_PRIM_TEXWRAP_REPEAT);
        qnSetPrimitiveBlend(QNE_PRIM_BLEND_BLEND);
        if (m_iControlFlag & QMK_PICTREL_CONTROL_BLEND) QmkPrimitiveSetUpBlendMode(m_BlendMode);
        else qnSetPrimitiveBlend((q->attr & 0xFF) == 0 ? QNE_PRIM_BLEND_BLEND : QNE_PRIM_BLEND_ADD);

        // a and b are half the edges from corner 0 to corners 1 and 2, and corner 3 is never read.
        // Corners (0,0), (10,0), (0,20) give a = (5,0), b = (0,10) and centre (5,10) plus the
        // translation. Scaling a and b afterwards grows the quad about its own centre.
        QmFloat32 ax = (x[1] - x[0]) * 0.5f, ay = (y[1] - y[0]) * 0.5f;
        QmFloat32 bx = (x[2] - x[0]) * 0.5f, by = (y[2] - y[0]) * 0.5f;
        const QmFloat32 cx = x[0] + ax + bx + m[12], cy = y[0] + ay + by + m[13];
        ax *= sx, ay *= sy, bx *= sx, by *= sy;

        qnBeginDrawPrimitive2D(QNE_PRIM2D_FMT_PCT, QNE_PRIM_ALPHABLEND_ON);
        // Overlapping translucent quads must not hide each other through the depth buffer, so
        // depth writes are off for the quad and on again after it.
        glDepthMask(GL_FALSE);
        glShadeModel(GL_SMOOTH);
        glBegin(GL_TRIANGLE_STRIP);
        // Strip order is corner 0, 2, 1, 3, so the two triangles share the edge from 2 to 1 and
        // fill the parallelogram. The first field picks the matching vertex colour.
        const struct {
            int colour;
            QmFloat32 u, v, x, y;
        } corners[4] = {
            {0, u1, v1, cx - ax - bx, cy - ay - by},
            {2, u1, v2, cx + bx - ax, cy + by - ay},
            {1, u2, v1, cx + ax - bx, cy + ay - by},
            {3, u2, v2, cx + ax + bx, cy + ay + by},
        };
        for (const auto& c : corners) {
            const QmColor w = col[c.colour];
            glColor4ub(GLubyte(w >> 24), GLubyte((w >> 16) & 0xFF), GLubyte((w >> 8) & 0xFF), GLubyte(w & 0xFF));
            glTexCoord2f(c.u, c.v);
            QmkVertexGL(c.x, c.y, -1.0f);
        }
        glEnd();
        glDepthMask(GL_TRUE);
        drew = true;
    }
    // The texture was set behind the back of the QmkPrimitive caches. The flag makes the next
    // QmkPrimitiveBegin send its own texture and blend again.
    if (drew) QmkPopCurrentTexParameter();
}

// ---- [renderable] -------------------------------------------------------------------

SpanglePictrel::~SpanglePictrel() { delete m_pPTPlayer; }

QmkSpangleBase* SpanglePictrel::SetUp() { return new SpanglePictrel(); }

QmUint32 SpanglePictrel::AttachResource(QmkEssenceBase* resource)
{
    if (!resource) return 1;
    switch (resource->GetTag()) {
    case QMK_TAG_SCNE: m_pScene = static_cast<QmkEssencePictrelPTA*>(resource)->m_pScene; break;
    case QMK_TAG_TEXC:
        m_pTexture = static_cast<QmkEssencePictrelPTC*>(resource)->m_pTexCrops;
        // Drops a list left from earlier use of the table, so the player waits for a texture
        // attached after this point.
        if (m_pTexture) m_pTexture->SetTexture(nullptr);
        break;
    case QMK_TAG_TEX:
        // The list is stored in the crop table, so "TEXC" has to be attached before "TEX "; a list
        // that arrives earlier is not kept.
        if (m_pTexture) m_pTexture->SetTexture(static_cast<QmkEssenceTextureBase*>(resource)->m_pTexList);
        break;
    default: break;
    }
    // Tested after every attach, so whichever resource completes the set creates the player. An
    // existing player is kept, along with the scene and table it was given.
    if (m_pScene && m_pTexture && !m_pPTPlayer && m_pTexture->GetTexture()) {
        m_pPTPlayer = new (std::nothrow) CPtPlayerQN();
        if (m_pPTPlayer) m_pPTPlayer->Initialize(m_pTexture, m_pScene, 1, 1.0f, 5000);
    }
    return 1;
}

void SpanglePictrel::ServerDraw(uint8_t)
{
    if (m_pPTPlayer) m_pPTPlayer->Draw(&_Matrix);
}

void SpanglePictrel::SetMotionFrame(QmFloat32 frame)
{
    if (!m_pPTPlayer) return;
    // The frame is set before the scene is calculated, so the calculation works on the new frame.
    m_pPTPlayer->SetFrame(frame);
    m_pPTPlayer->CalcScene(false);
}

void SpanglePictrel::SetPictrelActionNo(QmUint32 bank)
{
    // The bank number comes from effect data: one the scene lacks is refused.
    if (!m_pPTPlayer || !m_pScene || bank >= QmUint32(m_pScene->GetAnimBankCount())) return;
    // Queuing the bank and skipping at once switches immediately and leaves the frame at the new
    // bank's end. SetMotionFrame then picks the frame to show.
    m_pPTPlayer->SetNextAnimBank(QmSint32(bank));
    m_pPTPlayer->SkipAnimation();
}

QmFloat32 SpanglePictrel::GetPictrelMotionMaxFrame()
{
    if (!m_pScene || m_pScene->GetAnimBankCount() <= 0) return 0.0f;
    const Pictrel::CAnimBank* bank = m_pScene->GetAnimBank(0);
    return bank ? QmFloat32(bank->GetEndFrame()) : 0.0f;
}
