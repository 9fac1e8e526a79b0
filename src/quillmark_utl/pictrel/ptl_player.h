// The sprite player: plays one scene with one crop table, keeps the frame of
// the selected anim bank (speed, looping, loop count), and calculates every
// cast into a sprite status and every face into a draw-queue entry. It draws
// nothing: a drawing subclass reads entries 0..GetQueueCount()-1 after
// CalcScene and draws those that are valid, visible and have a texture
// number of 0 or more.
//
// Calling order: SetTexCrops, SetScene, InitializeScene (again whenever the
// scene or crop table changes); optionally SetAnimBankNo, SetLoop or
// SetLoopCount, SetSpeed, SetEconomyMode; then each frame NextFrame (while the
// animation runs) and CalcScene.
//
// All players share one matrix stack and the no-inherit flags: calculations
// run on the game thread, one at a time.
#pragma once
#include "ptl_data.h"

#include <memory>

namespace Pictrel {

// One per cast, at family start + cast position.
struct TSPRITESTATUS {
    TPOINTF   trans;        // current translation
    TPOINTF   trans_real;   // the cast's origin in scene coordinates
    TPOINTF   scale;
    PtFloat   rotate;       // degrees
    TCOLOR    matcolor;
    TCOLOR    vercolor[4];
    PtInt     hide;         // non-zero hides
    PtInt     textureno;    // position of the picture in the crop table
    TCROPDATA crop;
    PtInt     userdata[3];  // user tracks, for the game
};

// One per face, at family start + face position.
struct TDRAWQUEUE {
    PtBool     valid;       // calculated at least once
    PtBool     visible;     // draw this frame
    // (-pivot), (width-pivot.x, -pivot.y), (-pivot.x, height-pivot.y),
    // (size-pivot), each in scene coordinates (y downwards).
    TPOINTF    vertex[4];
    TCOLOR     matcolor;    // after inheritance
    TCOLOR     vercolor[4]; // corner order above, multiplied by matcolor
    PtInt      textureno;   // -1: none
    TCROPDATA  crop;
    TFACEDATA* face;        // left null by the library
    PtInt      attr;        // the face's attribute word
};

class CSpritePlayer {
public:
    CSpritePlayer() = default;
    virtual ~CSpritePlayer() { Free(); }
    CSpritePlayer(const CSpritePlayer&) = delete;
    CSpritePlayer& operator=(const CSpritePlayer&) = delete;

    // frame += speed × rate, then the end-frame rules of the selected bank.
    // Without a scene: stops in the debug configuration, nothing in release.
    virtual void NextFrame(PtFloat rate);
    // Calculates every family into the status and the queue; false without
    // scene, crop table or arrays. calcall: also calculate hidden root casts
    // and inactive image faces of the root chain.
    virtual PtBool CalcScene(PtBool calcall);

    void Initialize(PtInt count);   // the three arrays; queue and status zeroed
    void Free();

    // The scene sizes the arrays (sum of its families' cast counts); null frees
    // them. Crop table, bank and frame stay as they were. Not owned.
    void       SetScene(CScene* scene);
    CScene*    GetScene() const { return m_pScene; }
    void       SetTexCrops(CTexCrops* crops) { m_pCrops = crops; }   // not owned
    CTexCrops* GetTexCrops() const { return m_pCrops; }

    PtInt          GetQueueCount() const { return m_iCount; }
    TDRAWQUEUE*    GetDrawQueue(PtInt number) const;      // null outside 0..count-1
    TSPRITESTATUS* GetSpriteStatus(PtInt number) const;   // null outside 0..count-1

    void    SetFrame(PtFloat frame) { m_fFrame = frame; }
    PtFloat GetFrame() const { return m_fFrame; }
    void    SetSpeed(PtFloat speed) { m_fSpeed = speed; }   // frames per unit of rate
    PtFloat GetSpeed() const { return m_fSpeed; }
    // bank in 0..scene's bank count-1; otherwise stops in the debug
    // configuration and is refused in release.
    void  SetAnimBankNo(PtInt bank);
    PtInt GetAnimBankNo() const { return m_iBank; }
    // On: endless (loop count -1); off: plays once (loop count 1).
    void SetLoop(PtBool loop);
    // Plays n times then holds the end frame; n < 0 endless.
    void   SetLoopCount(PtInt n);
    PtBool IsLoop() const { return m_bLoop; }
    PtInt  GetLoopCount() const { return m_iLoopCount; }
    // On (the default): hidden casts are not evaluated or transformed.
    void   SetEconomyMode(PtBool on) { m_bEconomyMode = on; }
    PtBool GetEconomyMode() const { return m_bEconomyMode; }

    // Initial status of every cast from its record and face; false without
    // scene, crop table or arrays.
    PtBool InitializeScene();
    PtBool InitializeFamily(CFamily* family);
    // Calculates the chain of casts from `start` along next links, and their
    // children. A chain deeper than the matrix stack is cut there (reported
    // once per InitializeScene).
    PtBool ProcessFamily(CFamily* family, PtInt start, PtBool calcall);

    // The stack shared by every player; reset before each family.
    static CMatrixStack& GetMatrixStack();

protected:
    CAnimBank* SelectedBank() const;   // null without scene or for a bank out of range

    std::unique_ptr<TDRAWQUEUE[]>    m_pQueue;
    std::unique_ptr<TSPRITESTATUS[]> m_pStatus;
    std::unique_ptr<PtInt[]>         m_piMatIndexTbl;   // per cast: face position, -1 none
    PtInt                            m_iCount = 0;
    PtInt                            m_iBank = 0;
    PtInt                            m_iLoopCount = 1;  // -1 endless
    CScene*                          m_pScene = nullptr;
    CTexCrops*                       m_pCrops = nullptr;
    PtFloat                          m_fFrame = 0;
    PtInt                            m_iQueueStart = 0;  // first array position of the family being processed
    PtFloat                          m_fSpeed = 1.0f;
    PtBool                           m_bLoop = false;
    PtBool                           m_bEconomyMode = true;
    PtBool                           m_bNoInheritRotate = false;   // some cast lacks flag 2
    PtBool                           m_bNoInheritScale = false;    // some cast lacks flag 4

private:
    PtBool ProcessChain(CFamily* family, CAnimBank* bank, PtInt start, PtBool calcall);
    // One cast with its face and motion into status s and queue entry q.
    void CalcCast(const TCASTDATA& cast, const CFace& face, const CMotion& motion, TSPRITESTATUS& s, TDRAWQUEUE& q,
                  PtBool calcall);

    PtInt  m_iVisitLeft = 0;          // casts the current family walk may still visit
    PtBool m_bReportedDepth = false;  // a too deep or looping tree was reported
};

}  // namespace Pictrel
