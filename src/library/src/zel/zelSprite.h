// The sprite instance: a movie clip playing a sprite definition's timeline,
// with its script object, its instance name and its clip event actions.
#pragma once
#include "zelAction.h"
#include "zelMovieClip.h"

namespace zel {

class SpriteDisplayObject : public MovieClip {
public:
    SpriteDisplayObject();
    ~SpriteDisplayObject() override;
    void         Create(MovieClip* owner) override;   // child clip of owner, then RegisterName
    void         SetClipActions(CLIPACTIONS* clipActions) override { m_clipActions = clipActions; }
    void         Reset() override;
    void         RenderMain(RenderContext* ctx) override;   // Play, clip events, loop after the last frame

    // The parent's variable of the instance name = this sprite's script object.
    void           RegisterName();
    ASObject*      GetSpriteObject();   // with a reference for the caller
    void           DoClipActions();
    CLIPEVENTFLAGS RiseEvent(const RECT16& box);
    CLIPACTIONS*   GetOwnClipActions() const { return m_clipActions; }

private:
    CLIPACTIONS* m_clipActions = nullptr;   // owned by the timeline
    ASSprite*    m_varObject;
};

}  // namespace zel
