// The drawing walk: process-wide stacks of concatenated matrices and colour
// transforms, a clip's layers in depth order then its attached objects, the
// bounds gathered on the way, and the calls made on the renderer device.
#pragma once
#include "zelMovieClip.h"

#include <string>

namespace zel {

struct RenderContext {
    MovieClip*   state = nullptr;   // the clip being drawn
    const Layer* layer = nullptr;   // the layer being drawn
    std::string  blendMode;
};

// Each push concatenates onto the top (the pushed transform applies first);
// an empty stack reads as the identity or the neutral transform.
void          matrix_Push(const MATRIX& m);
void          matrix_Pop();
const MATRIX* matrix_Get();
size_t        matrix_StackSize();
void          cxform_Push(const COLOR& c);
void          cxform_Pop();
const COLOR*  cxform_Get();
size_t        cxform_StackSize();
// Per channel: mult = a.mult * b.mult / 256; add = min(a.add + b.add, 256).
void  cxform_Concat(COLOR& ab, const COLOR& a, const COLOR& b);
COLOR misc_RGBA2CXFORM(const RGBA& c);

void render_Begin(RenderContext* ctx, MovieClip* clip);
void render_End(RenderContext* ctx);
void render_SetBGColor(RenderContext* ctx);
bool render_BeginDrawLayer(RenderContext* ctx, const Layer* layer);
void render_EndDrawLayer(RenderContext* ctx, const Layer* layer);
void render_DrawObject(RenderContext* ctx, DisplayObject* object, RECT16* box);
void box_Combine(RECT16& ab, const RECT16& a, const RECT16& b);

void layerlist_DrawAll(const LayerList& list, RenderContext* ctx);
void attached_DrawAll(const AttachedList& list, RenderContext* ctx);
void attached_FreeAll(AttachedList& list);

// The installed devices, or ones that do nothing when none is installed.
RendererDevice& render_Device();
InputDevice&    input_Device();

}  // namespace zel
