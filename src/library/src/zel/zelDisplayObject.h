// Display objects: one instance of a definition on a timeline (the same
// definition placed twice gives two objects with their own state). The base
// and the kinds for shapes, buttons, bitmaps, static and dynamic texts; the
// sprite kind is a movie clip (zelSpriteDisplayObject.h). Also the scope in
// which clip code runs: display objects removed inside it are deleted when
// the outermost scope ends, never under a running script or a drawing walk.
#pragma once
#include "zelTypes.h"

#include <string>
#include <vector>

namespace zel {

class DisplayObject {
public:
    DisplayObject();
    virtual void Render(RenderContext* ctx) { (void)ctx; }
    virtual ~DisplayObject();   // releases the definition's reference
    virtual void         Create(MovieClip* owner) { (void)owner; }
    virtual void         SetClipActions(CLIPACTIONS* clipActions) { (void)clipActions; }
    virtual CLIPACTIONS* GetClipActions() { return nullptr; }
    virtual void         Reset() {}

    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    // Bounds of the previous drawing kept, new bounds emptied, screen position
    // from the current matrix, then the kind's Render.
    void Display(RenderContext* ctx);

    DefinedObject*     GetObject() const { return m_object; }
    void               SetObject(DefinedObject* object);   // holds one reference while shown
    const std::string& GetName() const { return m_name; }
    void               SetName(const char* name) { m_name = name ? name : ""; }
    void               SetName(const std::string& name) { m_name = name; }
    const RECT16&      GetCurrentBox() const { return m_box; }
    const RECT16&      GetPreBox() const { return m_prebox; }
    s16                GetScreenX() const { return m_screenX; }
    s16                GetScreenY() const { return m_screenY; }
    void               WidenBox(const RECT16& box);

    static size_t LiveCount();   // display objects alive in the process

protected:
    DefinedObject* m_object = nullptr;
    RECT16         m_box = c_boxInitValue;
    RECT16         m_prebox = c_boxInitValue;
    s16            m_screenX = 0;
    s16            m_screenY = 0;
    std::string    m_name;

};

class ShapeDisplayObject : public DisplayObject {
public:
    ~ShapeDisplayObject() override;
    void Render(RenderContext* ctx) override;
    void Create(MovieClip* owner) override;

private:
    std::vector<DisplayObject*> m_pDisplay;   // one per fill style, made when first drawn
};

class ButtonDisplayObject : public DisplayObject {
public:
    ~ButtonDisplayObject() override;
    void Create(MovieClip* owner) override;   // one child per button record; buttons draw nothing
    const std::vector<DisplayObject*>& GetChildren() const { return m_display; }

private:
    std::vector<DisplayObject*> m_display;
};

class BitmapDisplayObject : public DisplayObject {
public:
    void Render(RenderContext* ctx) override;
};

class TextDisplayObject : public DisplayObject {
public:
    void Render(RenderContext* ctx) override;
};

class DynamicTextDisplayObject : public DisplayObject {
public:
    void Render(RenderContext* ctx) override;
    void Create(MovieClip* owner) override;
    void Reset() override { RegisterVariable(); }
    void RegisterVariable();   // the owner's variable named by the definition = the initial text

private:
    MovieClip* m_pOwner = nullptr;
};

// Creating display objects that create others (sprites, buttons) is bounded
// in nesting and in the number alive, so a file that places a sprite inside
// itself, or multiplies its sprites level after level, cannot exhaust the
// process. Past a bound the object is not made (its layer draws nothing).
constexpr int    kDisplayNestingLimit = 32;
constexpr size_t kDisplayObjectLimit = 100000;
// CreateDisplayObject and Create of a definition under both bounds; null past them.
DisplayObject* zel_CreateDisplayObject(DefinedObject* object, MovieClip* owner, const std::string& name,
                                       CLIPACTIONS* clipActions);

// ---- running scope and deferred deletion -------------------------------------------
class PlayScope {
public:
    PlayScope();    // the first scope of a host call restores the action step limit
    ~PlayScope();   // the last one deletes what was removed inside
    PlayScope(const PlayScope&) = delete;
    PlayScope& operator=(const PlayScope&) = delete;
    static bool Active();
};
// Deletes the object now, or when the outermost PlayScope ends.
void zel_DeleteDisplayObject(DisplayObject* object);

}  // namespace zel
