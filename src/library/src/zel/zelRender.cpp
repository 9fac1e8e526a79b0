// Transform stacks, the drawing walk and how each display object kind draws.
#include "zelRender.h"

#include "zelDefined.h"
#include "zelDefinedText.h"
#include "zelSystem.h"

#include "PxNumber.h"

#include <algorithm>

namespace zel {

namespace {

// ---- module state: both stacks are empty between frames ----
std::vector<MATRIX> g_matStack;
// Entries are already concatenated, so the top alone is the full transform. matrix_Get and
// cxform_Get hand out pointers into these vectors, which the next push or pop can leave dangling.
std::vector<COLOR>  g_cxformStack;

RendererDevice s_nullRenderer;
InputDevice    s_nullInput;

// Clips nest, but only the outermost opens and closes the device frame, its layers and the
// background. A context without a clip counts as not root.
bool IsRoot(const RenderContext* ctx) { return ctx->state && !ctx->state->IsChild(); }

// Products and sums past the 16-bit terms saturate: a wrapped term would turn
// a bright layer dark (32767 x 32767 / 256 wraps to -256).
s16 MulTerm(s16 a, s16 b) { return PxSatNarrow<s16>(s32(a) * s32(b) / 256); }
// The sum is capped at 256 from above and saturates only from below: 200 + 100 gives 256, while
// -30000 + -10000 gives -32768.
s16 AddTerm(s16 a, s16 b) { return PxSatNarrow<s16>(std::min(s32(a) + s32(b), 256)); }

// Each layer starts from a fresh box, which the object widens while drawing. A layer without an
// object is still begun and ended, so the stacks and device calls stay paired.
void DrawLayerObject(RenderContext* ctx, const Layer* layer, DisplayObject* object)
{
    render_BeginDrawLayer(ctx, layer);
    RECT16 box = c_boxInitValue;
    if (object) render_DrawObject(ctx, object, &box);
    ctx->state->WidenBox(box);
    render_EndDrawLayer(ctx, layer);
}

}  // namespace

RendererDevice& render_Device() { return g_pRenderer ? *g_pRenderer : s_nullRenderer; }
InputDevice&    input_Device() { return g_pInput ? *g_pInput : s_nullInput; }

// ---- stacks ---------------------------------------------------------------------------------

void matrix_Push(const MATRIX& m)
{
    // The product is built in a local first, because matrix_Get may point into the vector that
    // push_back is about to reallocate.
    MATRIX top;
    matrix_concat(top, *matrix_Get(), m);
    g_matStack.push_back(top);
}

void matrix_Pop()
{
    if (!g_matStack.empty()) g_matStack.pop_back();
}

const MATRIX* matrix_Get() { return g_matStack.empty() ? &c_matIdentity : &g_matStack.back(); }
size_t        matrix_StackSize() { return g_matStack.size(); }

void cxform_Push(const COLOR& c)
{
    COLOR top;
    cxform_Concat(top, *cxform_Get(), c);
    g_cxformStack.push_back(top);
}

void cxform_Pop()
{
    if (!g_cxformStack.empty()) g_cxformStack.pop_back();
}

const COLOR* cxform_Get() { return g_cxformStack.empty() ? &c_cxFormInit : &g_cxformStack.back(); }
size_t       cxform_StackSize() { return g_cxformStack.size(); }

void cxform_Concat(COLOR& ab, const COLOR& a, const COLOR& b)
{
    // A multiplier of 256 leaves a term unchanged, and two halves make a quarter: 128 * 128 / 256
    // = 64.
    ab.a0 = MulTerm(a.a0, b.a0);
    ab.r0 = MulTerm(a.r0, b.r0);
    ab.g0 = MulTerm(a.g0, b.g0);
    ab.b0 = MulTerm(a.b0, b.b0);
    ab.a1 = AddTerm(a.a1, b.a1);
    ab.r1 = AddTerm(a.r1, b.r1);
    ab.g1 = AddTerm(a.g1, b.g1);
    ab.b1 = AddTerm(a.b1, b.b1);
}

// Channel values become multipliers and the addends stay zero, so 255 scales by 255/256, just
// under neutral.
COLOR misc_RGBA2CXFORM(const RGBA& c) { return COLOR{c.a, 0, c.r, 0, c.g, 0, c.b, 0}; }

// ---- the walk --------------------------------------------------------------------------------

void render_Begin(RenderContext* ctx, MovieClip* clip)
{
    // The clip must be set first, since IsRoot reads it from the context.
    ctx->state = clip;
    if (IsRoot(ctx)) render_Device().Begin();
    // Looked up again on each draw, so a script can change the mode between frames. A clip without
    // the variable sends the text "undefined" to the device.
    const Variable* blend = vl_Find(clip->GetLocalVariables(), "_blend");
    ctx->blendMode = blend ? blend->ToStringValue() : "undefined";
}

void render_End(RenderContext* ctx)
{
    if (IsRoot(ctx)) render_Device().End();
}

void render_SetBGColor(RenderContext* ctx)
{
    if (IsRoot(ctx) && ctx->state->GetSequence()) render_Device().SetBackgroundColor(ctx->state->GetSequence()->shared->bgColor);
}

bool render_BeginDrawLayer(RenderContext* ctx, const Layer* layer)
{
    if (IsRoot(ctx)) render_Device().BeginLayer();
    // Sent again for each layer, because a nested clip drawn in the layer before may have left its
    // own mode on the device.
    render_Device().SetBlendMode(ctx->blendMode);
    // The layer's transforms stay on both stacks until render_EndDrawLayer, so each call here
    // needs its matching end.
    ctx->layer = layer;
    matrix_Push(layer->matrix);
    cxform_Push(layer->cxform);
    return true;
}

void render_EndDrawLayer(RenderContext* ctx, const Layer*)
{
    if (IsRoot(ctx)) render_Device().EndLayer();
    matrix_Pop();
    cxform_Pop();
}

void render_DrawObject(RenderContext* ctx, DisplayObject* object, RECT16* box)
{
    // Drawing comes first because the Render methods set the object's box, which the next line
    // reads.
    object->Display(ctx);
    if (box) box_Combine(*box, *box, object->GetCurrentBox());
}

// Each field is computed from the same field of the inputs, so the result may be the same object
// as either input.
void box_Combine(RECT16& ab, const RECT16& a, const RECT16& b)
{
    ab.minX = std::min(a.minX, b.minX);
    ab.minY = std::min(a.minY, b.minY);
    ab.maxX = std::max(a.maxX, b.maxX);
    ab.maxY = std::max(a.maxY, b.maxY);
}

void layerlist_DrawAll(const LayerList& list, RenderContext* ctx)
{
    for (const Layer* layer : list) DrawLayerObject(ctx, layer, ctx->state->GetDisplayObject(layer));
}

void attached_DrawAll(const AttachedList& list, RenderContext* ctx)
{
    // Attached objects have no layer of their own, so one default Layer stands in for all of them
    // and only its depth changes.
    Layer scratch;
    for (const AttachObject& entry : list) {
        if (!entry.display) continue;
        scratch.depth = entry.depth;
        DrawLayerObject(ctx, &scratch, entry.display);
    }
}

void attached_FreeAll(AttachedList& list)
{
    for (const AttachObject& entry : list) zel_DeleteDisplayObject(entry.display);
    list.clear();
}

void MovieClip::DrawDisplayList()
{
    // Leaving before render_Begin means an invisible root makes no device calls at all, not even
    // Begin and End.
    if (!IsVisible()) return;
    // Without a current frame the timeline layers are skipped, but attached objects are still
    // drawn.
    const Frame* frame = GetCurrentFrame();
    RenderContext ctx;
    render_Begin(&ctx, this);
    render_SetBGColor(&ctx);
    matrix_Push(GetPostureMatrix());
    cxform_Push(m_cxform);
    if (frame) layerlist_DrawAll(frame->layerList, &ctx);
    // Marks the list as being iterated while attached_DrawAll walks it. PurgeAttached waits until
    // the count is lowered again, so entries are not erased under the loop.
    ++m_walkingAttached;
    attached_DrawAll(m_attached, &ctx);
    --m_walkingAttached;
    PurgeAttached();
    matrix_Pop();
    cxform_Pop();
    render_End(&ctx);
}

// ---- kinds -----------------------------------------------------------------------------------

void BitmapDisplayObject::Render(RenderContext*)
{
    const auto* bitmap = static_cast<const DefinedBitmap*>(m_object);
    // Without a defined bitmap the handle is null and is still passed to the device.
    const Bitmap handle = bitmap ? bitmap->GetBitmap() : nullptr;
    RendererDevice& dev = render_Device();
    const MATRIX* m = matrix_Get();
    dev.DrawBitmap(handle, *m, *cxform_Get());
    // Pixels past the 16-bit bounds saturate: a wrapped box would lie on screen.
    const s32 left = m->_13 / TWIPS_PER_PIXEL;
    // The matrix holds its translation in twips, while the device reports bitmap sizes in pixels.
    const s32 top = m->_23 / TWIPS_PER_PIXEL;
    // For example, left 32760 with a width of 100 gives 32860, which is stored as 32767.
    m_box = RECT16{PxSatNarrow<s16>(left), PxSatNarrow<s16>(top),
                   PxSatNarrow<s16>(PxAddSat<s32>(left, dev.GetBitmapWidth(handle))),
                   PxSatNarrow<s16>(PxAddSat<s32>(top, dev.GetBitmapHeight(handle)))};
}

void ShapeDisplayObject::Render(RenderContext* ctx)
{
    const auto* shape = static_cast<const DefinedShape*>(m_object);
    if (!shape || !ctx->state->GetSequence()) return;
    const SHAPE2& s = shape->GetShape();
    // The second bound guards m_pDisplay, which is indexed by fill style and may hold fewer slots.
    for (int i = 0; i < s.numfillstyles && size_t(i) < m_pDisplay.size(); ++i) {
        const FILLSTYLE& fill = s.fillstyles[i];
        if (fill.type != FILL_BITMAP_CLIP && fill.type != FILL_BITMAP_REPEAT_HARD && fill.type != FILL_BITMAP_CLIP_HARD) continue;
        matrix_Push(fill.m);
        // Only bitmaps fill: a fill naming any other kind draws nothing.
        DefinedObject* object = seq_GetObject(ctx->state->GetSequence(), fill.id_bitmap);
        if (dynamic_cast<DefinedBitmap*>(object)) {
            // Created on the first draw and kept in the slot, so later frames reuse the same
            // display object.
            if (!m_pDisplay[i]) m_pDisplay[i] = object->CreateDisplayObject();
            render_DrawObject(ctx, m_pDisplay[i], &m_box);
        }
        // Outside the test for a bitmap, so the push is undone even when the fill draws nothing.
        matrix_Pop();
    }
}

void TextDisplayObject::Render(RenderContext*)
{
    const auto* text = static_cast<const DefinedText*>(m_object);
    if (!text) return;
    matrix_Push(text->GetMatrix());
    // The strings share one matrix and colour; nothing here advances the position from one to the
    // next.
    for (const std::string& s : text->GetTextList()) render_Device().DrawTextUTF8(s.c_str(), *matrix_Get(), *cxform_Get());
    matrix_Pop();
}

void DynamicTextDisplayObject::Render(RenderContext* ctx)
{
    const auto* text = static_cast<const DefinedDynamicText*>(m_object);
    if (!text || !ctx->state->GetSequence()) return;
    RendererDevice& dev = render_Device();
    const auto* font = dynamic_cast<const DefinedFont*>(seq_GetObject(ctx->state->GetSequence(), text->GetFontId()));
    // Without a named font no font is set, and the text is drawn in whatever font the device last
    // had.
    if (font && font->GetFont().name) dev.SetTextFont(reinterpret_cast<const char*>(font->GetFont().name), text->GetFontHeight(), 0);
    const Variable* value = vl_Find(ctx->state->GetLocalVariables(), text->GetVariableName());
    // The clip's variable wins over the text stored in the definition, which shows only while the
    // variable is missing or undefined.
    const std::string shown = value && value->IsDefined() ? value->ToStringValue() : text->GetInitialText();
    // Multiplies the text's colour into the current transform, so the clip's fades and tints still
    // apply.
    cxform_Push(misc_RGBA2CXFORM(text->GetColor()));
    dev.DrawTextUTF8(shown.c_str(), *matrix_Get(), *cxform_Get());
    cxform_Pop();
}

}  // namespace zel
