// Sprite instances and their clip events.
#include "zelSprite.h"

#include "zelDefined.h"
#include "zelRender.h"
#include "zelScriptObject.h"

namespace zel {

DisplayObject* DefinedSprite::NewDisplayObject() { return new SpriteDisplayObject; }

SpriteDisplayObject::SpriteDisplayObject() : m_varObject(new ASSprite(this)) {}

SpriteDisplayObject::~SpriteDisplayObject()
{
    // Scripts may still hold the object after this sprite is gone. Invalidate cuts its uncounted
    // clip pointer first, so that it does not dangle.
    m_varObject->Invalidate();
    m_varObject->Release();
}

// m_object must be set beforehand. Without a sprite definition that has a timeline, nothing is
// built and no name is registered.
void SpriteDisplayObject::Create(MovieClip* owner)
{
    const auto* sprite = dynamic_cast<const DefinedSprite*>(m_object);
    if (!sprite || !sprite->GetSequence()) return;
    BuildChild(owner, sprite->GetSequence());
    RegisterName();
}

// Registering again points the parent's variable back at this sprite, even if a script had
// overwritten it.
void SpriteDisplayObject::Reset()
{
    MovieClip::Reset();
    RegisterName();
}

void SpriteDisplayObject::RegisterName()
{
    if (m_name.empty() || !m_parent) return;
    m_parent->SetVariable(m_name, Variable(GetSpriteObject()));
}

ASObject* SpriteDisplayObject::GetSpriteObject()
{
    m_varObject->AddRef();
    return m_varObject;
}

void SpriteDisplayObject::RenderMain(RenderContext*)
{
    // Events run after the frame has played, and the rewind comes last.
    Play();
    DoClipActions();
    if (IsEnded()) GoToFirstFrame();
}

void SpriteDisplayObject::DoClipActions()
{
    if (!m_clipActions) return;
    // Worked out once, so all records judge the same input.
    const CLIPEVENTFLAGS events = RiseEvent(m_box);
    for (const CLIPACTIONRECORD& record : m_clipActions->records) {
        const CLIPEVENTFLAGS valid = events & record.eventFlags;
        if (valid == 0) continue;
        // A key record also needs its own key. This skips the whole record, even if another of its
        // events occurred.
        if ((valid & clipEventKeyPress) && !input_Device().IsPushKey(record.keyCode)) continue;
        action_Do(record.action, this, nullptr);
    }
}

// Builds the event mask for one frame. EnterFrame is always set, and so is either key press with
// key down or, with no key held, key up. Release, inside and up together give release and mouse
// up, plus mouse move because the still bit is missing.
CLIPEVENTFLAGS SpriteDisplayObject::RiseEvent(const RECT16& box)
{
    InputDevice& input = input_Device();
    CLIPEVENTFLAGS events = clipEventEnterFrame;
    events |= input.IsPressAnyKey() ? (clipEventKeyPress | clipEventKeyDown) : clipEventKeyUp;
    const u16 p = u16(input.GetPointingEvent(box) & 0xFF);
    if ((p & POINT_RELEASE) && !(p & POINT_INSIDE)) events |= clipEventReleaseOutside;
    if ((p & POINT_RELEASE) && (p & POINT_INSIDE)) events |= clipEventRelease;
    if ((p & POINT_PRESS) && (p & POINT_INSIDE)) events |= clipEventPress;
    if (p & POINT_DOWN) events |= clipEventMouseDown;
    if (p & POINT_UP) events |= clipEventMouseUp;
    if (!(p & POINT_STILL)) events |= clipEventMouseMove;
    return events;
}

}  // namespace zel
