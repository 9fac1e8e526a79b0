// A movie clip plays a timeline: the current frame, a queue of frames to
// enter, its local variables, the display objects of its placements (one per
// display slot, all made when the clip is initialised), objects attached at
// run time, and a posture and colour transform of its own. Also the
// conversions between postures and fixed-point matrices.
#pragma once
#include "zelDisplayObject.h"
#include "zelSequence.h"
#include "zelVariable.h"

#include <deque>
#include <set>
#include <string>
#include <vector>

namespace zel {

// ---- postures and matrices ------------------------------------------------------------
void  posture_ToMatrix(const POSTURE& posture, MATRIX& m);
void  matrix_ToPosture(const MATRIX& m, POSTURE& posture);
float matGetSx(const MATRIX& m);
float matGetSy(const MATRIX& m);
void  posture_Concat(POSTURE& ab, const POSTURE& a, const POSTURE& b);
void  matrix_concat(MATRIX& ab, const MATRIX& a, const MATRIX& b);   // b applied first; ab may alias either

struct AttachObject {
    int                    depth;
    mutable DisplayObject* display;   // owned; null once removed while the set was being walked
    bool operator<(const AttachObject& o) const { return depth < o.depth; }
};
typedef std::set<AttachObject> AttachedList;

class MovieClip : public DisplayObject {
public:
    enum : u16 { FLAG_PLAY = 1 << 0, FLAG_CHILD = 1 << 1, FLAG_VISIBLE = 1 << 2 };

    MovieClip() = default;
    void Render(RenderContext* ctx) override;   // with a context: layer posture from its layer first
    ~MovieClip() override;                       // Free
    void         Reset() override;
    virtual void RenderMain(RenderContext* ctx);   // Play

    // A root clip from a whole file image; false (with an empty clip) when the
    // stream's header is wrong.
    bool Build(FILE* file, const std::string& identifer);
    bool Build(const void* ptr, unsigned long size, const std::string& identifer);
    bool BuildChild(MovieClip* parent, const Sequence* seq);
    void Init();
    void InitVariable();
    void InitFlags() { m_flags = 0; }

    void Play();   // advance, frame actions, drawing
    void DoFrameActions();

    void AddJumpFrame(int frame);
    int  FetchJumpFrame();   // -1 when empty
    void ClearJumpFrames() { m_jumpFrames.clear(); }
    void GoToFrame(int frame, bool relative);
    void GoToFirstFrame() { AddJumpFrame(0); }
    void GoToLabel(const std::string& label);
    void SetFrame(int frame);
    const Frame* GetCurrentFrame() const;
    bool IsEnded() const { return m_frame >= FrameCount(); }
    int  FrameCount() const;

    void SetPlay(bool play);
    bool IsPlay() const { return (m_flags & FLAG_PLAY) != 0; }
    void SetVisible(bool visible);
    bool IsVisible() const { return (m_flags & FLAG_VISIBLE) != 0; }
    bool IsChild() const { return m_parent != nullptr; }
    MovieClip*       GetRoot();
    MovieClip*       GetParent() const { return m_parent; }
    int              GetFrame() const { return m_frame; }
    const Sequence*  GetSequence() const { return m_sequence; }
    const ZEL*       GetHeader() const;
    const POSTURE&   GetPosture() const { return m_posture; }
    POSTURE&         GetPosture() { return m_posture; }
    const POSTURE&   GetLayerPosture() const { return m_layerPosture; }
    const COLOR&     GetCXForm() const { return m_cxform; }
    void             SetCXForm(const COLOR& cx) { m_cxform = cx; }
    MATRIX           GetPostureMatrix() const;
    void             SetLayerMatrixPosture(const MATRIX& m) { matrix_ToPosture(m, m_layerPosture); }
    const std::deque<int>& GetJumpFrames() const { return m_jumpFrames; }

    void     SetVariable(std::string_view name, const Variable& value) { vl_Set(m_localvar, name, value); }
    Variable GetVariable(std::string_view name) const { return vl_Get(m_localvar, name); }
    bool     IsVariable(std::string_view name) const { return vl_Is(m_localvar, name); }
    VariableList&       GetLocalVariables() { return m_localvar; }
    const VariableList& GetLocalVariables() const { return m_localvar; }
    Variable CallMethod(const std::string& name, const std::vector<Variable>& args);

    DisplayObject* GetDisplayObject(const Layer* layer);
    void           CreateFrameDisplayObject(const Frame& frame);
    void           CreateSequenceDisplayObject();
    const std::vector<DisplayObject*>& GetDisplayList() const { return m_displayList; }

    DisplayObject* FindAttachedObject(u16 depth) const;
    DisplayObject* AddAttachedDisplay(DefinedObject* object, u16 depth, const std::string& name);
    void           RemoveAttachedDisplay(DisplayObject* object);
    const AttachedList& GetAttached() const { return m_attached; }

    void DrawDisplayList();
    void ResetDisplayList();
    void DestroyDisplayList();
    void Free();

    // Script objects that stand for this clip: told when the clip goes.
    void RegisterScriptObject(ASSprite* sprite);
    void UnregisterScriptObject(ASSprite* sprite);

    int Nesting() const;   // clips above this one

protected:
    bool BuildRoot(Reader* reader, const std::string& identifer);
    void FreeAttached();
    void PurgeAttached();

    POSTURE                     m_posture = c_postureInit;
    POSTURE                     m_layerPosture = c_postureInit;
    COLOR                       m_cxform = c_cxFormInit;
    u16                         m_flags = 0;
    int                         m_frame = 0;
    MovieClip*                  m_parent = nullptr;
    const Sequence*             m_sequence = nullptr;
    std::vector<DisplayObject*> m_displayList;
    VariableList                m_localvar;
    AttachedList                m_attached;
    std::deque<int>             m_jumpFrames;
    std::vector<ASSprite*>      m_scriptObjects;
    int                         m_walkingAttached = 0;   // attached_DrawAll running over m_attached
    bool                        m_ownsFile = false;      // a root clip built from a file
};

}  // namespace zel
