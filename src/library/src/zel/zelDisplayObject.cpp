// Display object base, the kinds' creation and release, bounded creation,
// and the running scope with its deferred deletions.
#include "zelDisplayObject.h"

#include "PxError.h"
#include "PxNumber.h"
#include "zelAction.h"
#include "zelDefined.h"
#include "zelDefinedText.h"
#include "zelMovieClip.h"
#include "zelRender.h"

namespace zel {

namespace {

// ---- module state ----
size_t s_liveObjects;
int    s_creating;        // nested zel_CreateDisplayObject calls
// Set at the first refusal and not cleared in this file, so a file that keeps hitting a bound
// prints one message rather than one per attempt.
bool   s_limitReported;
int    s_scopeDepth;
// Objects removed while a scope is open, waiting for the outermost one to end.
std::vector<DisplayObject*> s_graveyard;

}  // namespace

// Counting in the base constructor and destructor covers every kind, including children made by
// other display objects.
DisplayObject::DisplayObject() { ++s_liveObjects; }

DisplayObject::~DisplayObject()
{
    --s_liveObjects;
    if (m_object) m_object->Release();
}

size_t DisplayObject::LiveCount() { return s_liveObjects; }

// The new reference is taken before the old one is dropped. If both are the same definition with a
// count of 1, the other order would destroy it before it is stored again.
void DisplayObject::SetObject(DefinedObject* object)
{
    if (object) object->AddRef();
    if (m_object) m_object->Release();
    m_object = object;
}

// The caller must have set the current matrix first. The box starts empty because Render can only
// widen it through WidenBox.
void DisplayObject::Display(RenderContext* ctx)
{
    m_prebox = m_box;
    m_box = c_boxInitValue;
    const MATRIX* m = matrix_Get();
    // The translation goes from twips to pixels and is held to the 16-bit range: 40000 pixels is
    // stored as 32767 instead of wrapping to a negative position.
    m_screenX = PxSatNarrow<s16>(m->_13 / TWIPS_PER_PIXEL);
    m_screenY = PxSatNarrow<s16>(m->_23 / TWIPS_PER_PIXEL);
    Render(ctx);
}

void DisplayObject::WidenBox(const RECT16& box) { box_Combine(m_box, m_box, box); }

// Gives null for definitions that cannot be shown, such as fonts and sounds, whose
// NewDisplayObject is the base's.
DisplayObject* DefinedObject::CreateDisplayObject()
{
    DisplayObject* object = NewDisplayObject();
    if (object) object->SetObject(this);
    return object;
}

DisplayObject* zel_CreateDisplayObject(DefinedObject* object, MovieClip* owner, const std::string& name,
                                       CLIPACTIONS* clipActions)
{
    if (!object) return nullptr;
    const int nesting = owner ? owner->Nesting() : 0;
    // s_creating counts Create calls now in progress, while the owner's nesting covers clips that
    // were built earlier. With 32 creations under way, the next one is refused.
    if (s_liveObjects >= kDisplayObjectLimit || s_creating >= kDisplayNestingLimit || nesting >= kDisplayNestingLimit) {
        if (!s_limitReported) {
            PxErrorPrint("zel: display object not made (%zu alive, nested %d): the file nests or multiplies its sprites too far",
                         s_liveObjects, nesting > s_creating ? nesting : s_creating);
        }
        s_limitReported = true;
        return nullptr;
    }
    DisplayObject* display = object->CreateDisplayObject();
    if (!display) return nullptr;
    // Clip actions and name are set first so that they are in place when Create runs.
    display->SetClipActions(clipActions);
    display->SetName(name);
    // Only Create is counted, since that is where a kind makes its children and comes back into
    // this function.
    ++s_creating;
    display->Create(owner);
    --s_creating;
    return display;
}

// ---- kinds ------------------------------------------------------------------------------

DisplayObject* DefinedShape::NewDisplayObject() { return new ShapeDisplayObject; }

DisplayObject* DefinedBitmap::NewDisplayObject() { return new BitmapDisplayObject; }

DisplayObject* DefinedButton::NewDisplayObject() { return new ButtonDisplayObject; }

DisplayObject* DefinedText::NewDisplayObject() { return new TextDisplayObject; }

DisplayObject* DefinedDynamicText::NewDisplayObject() { return new DynamicTextDisplayObject; }

ShapeDisplayObject::~ShapeDisplayObject()
{
    // Slots of fills not drawn yet are null, and deleting null does nothing.
    for (DisplayObject* child : m_pDisplay) delete child;
}

void ShapeDisplayObject::Create(MovieClip*)
{
    const auto* shape = static_cast<const DefinedShape*>(m_object);
    m_pDisplay.assign(size_t(shape ? shape->GetShape().numfillstyles : 0), nullptr);
}

ButtonDisplayObject::~ButtonDisplayObject()
{
    for (DisplayObject* child : m_display) delete child;
}

void ButtonDisplayObject::Create(MovieClip* owner)
{
    const auto* button = static_cast<const DefinedButton*>(m_object);
    if (!button || !owner || !owner->GetSequence()) return;
    for (const BUTTONRECORD& record : button->GetRecordList()) {
        DefinedObject* object = seq_GetObject(owner->GetSequence(), record.id);
        // Records whose character is unknown or refused are skipped, so a child's index need not
        // match its record's index.
        if (DisplayObject* child = zel_CreateDisplayObject(object, owner, std::string(), nullptr)) m_display.push_back(child);
    }
}

void DynamicTextDisplayObject::Create(MovieClip* owner)
{
    // Kept so that Reset can register the variable again; the owner is not owned here.
    m_pOwner = owner;
    RegisterVariable();
}

void DynamicTextDisplayObject::RegisterVariable()
{
    const auto* text = static_cast<const DefinedDynamicText*>(m_object);
    if (!text || !m_pOwner || text->GetVariableName().empty()) return;
    // Overwrites the variable's present value, so a Reset brings the initial text back.
    m_pOwner->SetVariable(text->GetVariableName(), Variable(text->GetInitialText()));
}

// ---- running scope -----------------------------------------------------------------------

PlayScope::PlayScope()
{
    // Only the outermost scope restores the step limit; nested scopes go on using what is left of
    // it.
    if (s_scopeDepth++ == 0) action_ResetSteps();
}

PlayScope::~PlayScope()
{
    if (--s_scopeDepth != 0) return;
    while (!s_graveyard.empty()) {
        // The list is moved aside before the walk because a destructor may cause more entries to
        // be added. The outer loop repeats until none are left.
        std::vector<DisplayObject*> dead;
        dead.swap(s_graveyard);
        for (DisplayObject* object : dead) delete object;
    }
}

bool PlayScope::Active() { return s_scopeDepth > 0; }

// Hand over each object once: a second call inside the same scope would queue it twice and delete
// it twice.
void zel_DeleteDisplayObject(DisplayObject* object)
{
    if (!object) return;
    if (s_scopeDepth > 0) s_graveyard.push_back(object);
    else delete object;
}

}  // namespace zel
