// The light editor and the lighting-file window.
// Sections: [light editor] [lighting file] [registration]
#include "DebugWindowLight.h"

#include "DebugWindowMgr.h"
#include "DvDPrint.h"
#include "LightMgr.h"
#include "LightingFile.h"
#include "PxError.h"
#include "PxNumber.h"
#include "zt_harw/ZtPrint.h"

#include <algorithm>
#include <cstdio>

namespace {

// Provides two debug windows: one edits light records in place, the other chooses parts of a
// lighting file and loads, saves or overwrites it. The editor's widgets write through pointers, so
// every idle pass points them again at the record and slot of the chosen category and number; the
// angles go through a 16-bit copy that is written back before the target changes. The file window
// keeps its choices in the shared bExport array and derives the stage from the current route
// position. Registration hands the window manager a maker for each window.
unsigned int* Flag(PxBool* b) { return reinterpret_cast<unsigned int*>(b); }

// Only 2 selects the character records; every other number falls to the background ones, so the
// result is never a missing category.
DEBUG_LIGHT_BUF* CategoryLights(PxSint32 type) { return type == 2 ? g_DebugLightCHARABuf : g_DebugLightBGBuf; }

constexpr const char* kExtraTypeName[] = {"NORMAL", "BG",     "BGREVERSE", "BGINVERT", "CHARA",
                                          "AROUND", "GUN",    "CAMERA",    "SHADOW1",  "SHADOW2"};
// ExtraType indexes this table, and the clamps to 0..9 below depend on its size.
static_assert(std::size(kExtraTypeName) == 10);

}  // namespace

// ---- [light editor] ----------------------------------------------------------

VDebugWindowLight::VDebugWindowLight(const WINDOWDEF& def)
    : VCustomWindow(def), m_pTgt(g_DebugLightCOMMONBuf), m_pTgtSet(LightMgr_GetLightSetPtr(0))
{
    // The widgets take addresses inside the targets, so these must be set before Create. They are
    // just a starting point: the first OnIdle moves to the light that m_iLightType and m_iLightNo
    // select.
    Create();
}

void VDebugWindowLight::Create()
{
    AddToggleButton(1, 4, "B G", &m_iLightType, 1, -1, 0);
    AddToggleButton(5, 4, "Chr", &m_iLightType, 2, -1, 0);
    // The last two arguments of an event button arrive in OnEvent as p1 and p2; here 3 closes the
    // window.
    AddEventButton(29, 2, "X", 3, 0);
    DEBUG_LIGHT_BUF* lights = CategoryLights(m_iLightType);
    for (int i = 0; i < LIGHT_EDITOR_LIGHTS; ++i) {
        char number[4];
        std::snprintf(number, sizeof number, "%02d", i);
        AddToggleButton(1, 7 + i, number, &m_iLightNo, i, -1, 0);
        m_pEnable[i] = AddCheckButton(5, 7 + i, "[SW]", Flag(&lights[i].sw), -1, 0);
        m_pDisp[i] = AddCheckButton(9, 7 + i, "[DISP]", Flag(&lights[i].debug_disp), -1, 0);
        // The two buttons of a row share the type field, 2 for parallel and 4 for point. OnIdle
        // and OnDraw test for the same 4.
        m_pLightTypePara[i] = AddToggleButton(16, 7 + i, "PARALLEL", &lights[i].type, 2, -1, 0);
        m_pLightTypePoint[i] = AddToggleButton(25, 7 + i, "POINT", &lights[i].type, 4, -1, 0);
    }
    m_pSwitch[0] = AddCheckButton(1, 2, "[SET DEBUG]", Flag(&g_SetDebugLight), -1, 0);
    m_pSpinColor[0] = AddSpinButton(11, 43, "%5.3f", &m_pTgt->R, 0.01f, 0.0f, 2.0f, -1, 0);
    m_pSpinColor[1] = AddSpinButton(18, 43, "%5.3f", &m_pTgt->G, 0.01f, 0.0f, 2.0f, -1, 0);
    m_pSpinColor[2] = AddSpinButton(25, 43, "%5.3f", &m_pTgt->B, 0.01f, 0.0f, 2.0f, -1, 0);
    // Fills the angle copies before the spins show them. The spins point at m_rot rather than at
    // the record, so OnIdle has to reload the copies but never retargets these two.
    SyncAngles(true);
    m_pSpinRot[0] = AddSpinButton(12, 45, "%04x", &m_rot[0], PxUint16(64), PxUint16(0), PxUint16(0xFFFF), -1, 0);
    m_pSpinRot[1] = AddSpinButton(19, 45, "%04x", &m_rot[1], PxUint16(64), PxUint16(0), PxUint16(0xFFFF), -1, 0);
    m_pSpinPos[0] = AddSpinButton(10, 47, "%6.1f", &m_pTgt->pos.x, 1.0f, -9999.0f, 99999.0f, -1, 0);
    m_pSpinPos[1] = AddSpinButton(17, 47, "%6.1f", &m_pTgt->pos.y, 1.0f, -9999.0f, 99999.0f, -1, 0);
    m_pSpinPos[2] = AddSpinButton(24, 47, "%6.1f", &m_pTgt->pos.z, 1.0f, -9999.0f, 99999.0f, -1, 0);
    m_pSetCampos = AddEventButton(24, 49, "CamPos", 1, 0);
    m_pSpinNear[0] = AddSpinButton(10, 49, "%6.2f", &m_pTgt->Near, 0.1f, 0.0f, 999.0f, -1, 0);
    m_pSpinNear[1] = AddSpinButton(17, 49, "%6.2f", &m_pTgt->Far, 0.1f, 0.0f, 999.0f, -1, 0);
    AddEventButton(9, 53, "[<]", 0, -1);
    AddEventButton(27, 53, "[>]", 0, 1);
    static float s_none[3];   // until a slot is there to edit
    float* extra[3] = {m_pTgtSet ? &m_pTgtSet->ExtraR : &s_none[0], m_pTgtSet ? &m_pTgtSet->ExtraG : &s_none[1],
                       m_pTgtSet ? &m_pTgtSet->ExtraB : &s_none[2]};
    // Columns step by 7, giving 11, 18 and 25 for red, green and blue.
    for (int k = 0; k < 3; ++k) m_pSpinExCol[k] = AddSpinButton(11 + 7 * k, 55, "%5.3f", extra[k], 0.01f, 0.0f, 2.0f, -1, 0);
    // Starts on the background ambience, matching the initial category; OnIdle switches to the
    // character values when needed.
    float* amb[3] = {&g_DebugLightBGAmbR, &g_DebugLightBGAmbG, &g_DebugLightBGAmbB};
    for (int k = 0; k < 3; ++k) m_pSpinGAmb[k] = AddSpinButton(11 + 7 * k, 59, "%5.3f", amb[k], 0.01f, 0.0f, 2.0f, -1, 0);
}

void VDebugWindowLight::SyncAngles(bool load)
{
    // Writes to the record the copies came from, not to m_pTgt, so an edit cannot land on a newly
    // selected light. Before the first load there is no owner and nothing is written.
    if (!load && m_rotOwner) {
        // An angle still equal to its loaded value is skipped. A changed one replaces just the low
        // half: rotx 0x00012000 with the spin at 2040 becomes 0x00012040.
        if (m_rot[0] != m_rotLoaded[0])
            m_rotOwner->rotx = ZtAngle32((PxUint32(m_rotOwner->rotx) & 0xFFFF0000u) | m_rot[0]);
        if (m_rot[1] != m_rotLoaded[1])
            m_rotOwner->roty = ZtAngle32((PxUint32(m_rotOwner->roty) & 0xFFFF0000u) | m_rot[1]);
    }
    // The copy and its baseline are set together, so a load by itself never counts as an edit.
    if (load) {
        m_rotOwner = m_pTgt;
        m_rot[0] = m_rotLoaded[0] = PxUint16(PxUint32(m_pTgt->rotx) & 0xFFFF);
        m_rot[1] = m_rotLoaded[1] = PxUint16(PxUint32(m_pTgt->roty) & 0xFFFF);
    }
}

void VDebugWindowLight::OnIdle()
{
    VCustomWindow::OnIdle();
    // Must come before the target changes and before the reload below, which would otherwise
    // overwrite what the user has just entered.
    SyncAngles(false);
    DEBUG_LIGHT_BUF* lights = CategoryLights(m_iLightType);
    for (int i = 0; i < LIGHT_EDITOR_LIGHTS; ++i) {
        // The cast relies on Create having made these two columns with AddCheckButton.
        static_cast<VWindowCheckButton*>(m_pEnable[i])->SetCheckTarget(&lights[i].sw);
        static_cast<VWindowCheckButton*>(m_pDisp[i])->SetCheckTarget(&lights[i].debug_disp);
        m_pLightTypePara[i]->SetTarget(&lights[i].type, 2);
        m_pLightTypePoint[i]->SetTarget(&lights[i].type, 4);
    }
    // The same number indexes the records and the slots, so it is clamped once for both: 40 would
    // select light 31.
    const PxSint32 no = std::clamp(m_iLightNo, 0, LIGHT_EDITOR_LIGHTS - 1);
    m_pTgt = &lights[no];
    LIGHT_SET* sets = LightMgr_GetLightSetPtr(m_iLightType);
    // A category without slots leaves this null; the extra colour spins are then hidden and the
    // [<] and [>] events ignored.
    m_pTgtSet = sets ? &sets[no] : nullptr;
    m_pSpinColor[0]->SetTarget(&m_pTgt->R);
    m_pSpinColor[1]->SetTarget(&m_pTgt->G);
    m_pSpinColor[2]->SetTarget(&m_pTgt->B);
    // Reloading on every pass also picks up angles that other code has written to the record
    // since.
    SyncAngles(true);
    m_pSpinPos[0]->SetTarget(&m_pTgt->pos.x);
    m_pSpinPos[1]->SetTarget(&m_pTgt->pos.y);
    m_pSpinPos[2]->SetTarget(&m_pTgt->pos.z);
    m_pSpinNear[0]->SetTarget(&m_pTgt->Near);
    m_pSpinNear[1]->SetTarget(&m_pTgt->Far);
    // Position, near, far and the camera button are shown for point lights only.
    const bool point = m_pTgt->type == 4;
    for (VWindowButton* b : {m_pSpinPos[0], m_pSpinPos[1], m_pSpinPos[2], m_pSetCampos, m_pSpinNear[0], m_pSpinNear[1]})
        b->SetVisible(point);
    for (int k = 0; k < 3; ++k) m_pSpinExCol[k]->SetVisible(m_pTgtSet != nullptr);
    if (m_pTgtSet) {
        m_pSpinExCol[0]->SetTarget(&m_pTgtSet->ExtraR);
        m_pSpinExCol[1]->SetTarget(&m_pTgtSet->ExtraG);
        m_pSpinExCol[2]->SetTarget(&m_pTgtSet->ExtraB);
    }
    const bool chara = m_iLightType == 2;
    m_pSpinGAmb[0]->SetTarget(chara ? &g_DebugLightCHARAAmbR : &g_DebugLightBGAmbR);
    m_pSpinGAmb[1]->SetTarget(chara ? &g_DebugLightCHARAAmbG : &g_DebugLightBGAmbG);
    m_pSpinGAmb[2]->SetTarget(chara ? &g_DebugLightCHARAAmbB : &g_DebugLightBGAmbB);
    for (VWindowButton* b : m_pSpinGAmb) b->SetVisible(1);
}

void VDebugWindowLight::OnDraw(unsigned int active)
{
    VCustomWindow::OnDraw(active);
    DvDPrintSetColor(0xFF88FFFF);
    // Has to match the visibility rule in OnIdle, or labels would stand beside hidden spins.
    const bool point = m_pTgt && m_pTgt->type == 4;
    DrawLabel(1, 43, "COLOR :");
    DrawLabel(1, 45, "ROT   :");
    if (point) {
        DrawLabel(1, 47, "POS   :");
        DrawLabel(1, 49, "NEAR  :");
    }
    DrawLabel(1, 53, "TYPE  :");
    // The slot may hold a number outside the table, so the index is clamped for display without
    // changing the slot: 12 shows SHADOW2.
    if (m_pTgtSet) DrawLabel(14, 53, "%s", kExtraTypeName[std::clamp(m_pTgtSet->ExtraType, 0, 9)]);
    DrawLabel(1, 55, "COLOR :");
    if (m_iLightType > 0) DrawLabel(1, 59, "COLOR :");
    DvDPrintSetColor(0xFFFFFFA0);
    DrawLabel(1, 3, "-----------------------------");
    DrawLabel(1, 40, "-----------------------------");
    DrawLabel(1, 5, "- - - - - - - - - - - - - - -");
    DrawLabel(1, 51, "<EXTRA> ---------------------");
    if (m_iLightType > 0) DrawLabel(1, 57, "<GLOBAL AMBIENCE> -----------");
    // The colour is global print state, so white is set again for whatever prints next.
    DvDPrintSetColor(0xFFFFFFFF);
}

void VDebugWindowLight::OnEvent(VWindowComponent*, int p1, int p2, int)
{
    switch (p1) {
    // p2 is -1 or +1 from the two arrow buttons. The ends hold and do not wrap: at 9 a further +1
    // gives 10, which is clamped back to 9.
    case 0:
        // A script may have left any number there: the step saturates.
        if (m_pTgtSet) m_pTgtSet->ExtraType = std::clamp(PxAddSat(m_pTgtSet->ExtraType, PxSint32(p2)), 0, 9);
        break;
    case 1:
        if (m_pTgt) DebugMenu_SetCamPos(m_pTgt);
        break;
    case 3: Close(); break;
    default: break;
    }
}

// ---- [lighting file] ---------------------------------------------------------

unsigned int bExport[LIGHT_FILE_FLAGS];

namespace {

// Ties an export flag to its screen row and label. Create, OnIdle and OnDraw all walk the same
// table, so a new entry gets its box, mark and text together.
struct FlagRow {
    int         flag;
    int         row;
    const char* label;
};
// Flags 0 to 9 have no entry, and therefore no box; they are switched with the Shadow group and
// the two All buttons. Each flag number must stay below LIGHT_FILE_FLAGS, as it indexes both
// bExport and m_pEnableSwitch.
constexpr FlagRow kFlagRows[] = {
    {10, 13, "[ ] CircleShadow"},     {11, 15, "[ ] SelfShadow ON/OFF"},   {12, 17, "[ ] SelfShadow Color"},
    {13, 23, "[ ] Bloom"},            {14, 25, "[ ] Bright"},              {15, 27, "[ ] Contrast"},
    {16, 29, "[ ] Saturation"},       {17, 31, "[ ] ColorFilter"},         {18, 37, "[ ] Fog"},
    {19, 39, "[ ] AddFog"},           {20, 45, "[ ] CHARA Ambient"},       {21, 47, "[ ] CHARA Parallel Param"},
    {22, 49, "[ ] CHARA Point Param"}, {23, 51, "[ ] CHARA Light Sw"},     {24, 53, "[ ] BG Ambient"},
    {25, 55, "[ ] BG Parallel Param"}, {26, 57, "[ ] BG Point Param"},     {27, 59, "[ ] BG Light Sw"},
    {28, 61, "[ ] Light Uniform"},    {29, 67, "[ ] Light Scattering"},
};
static_assert(std::size(kFlagRows) == 20);

void SetFlags(std::initializer_list<int> flags, unsigned int on)
{
    for (int f : flags) bExport[f] = on;
}

// Both ends are included: 18 to 19 sets two flags.
void SetRange(int first, int last, unsigned int on)
{
    for (int f = first; f <= last; ++f) bExport[f] = on;
}

// The outputs are zeroed first, so callers that ignore the result get 0, 0, 0 when no location
// reader is installed.
bool OlvLocation(PxSint32* olv, PxSint32* route, PxSint32* frame)
{
    const LightMgrReaders* rd = LightMgr_GetReaders();
    *olv = *route = *frame = 0;
    return rd->getOlvLocation && rd->getOlvLocation(olv, route, frame);
}

}  // namespace

PxSint32 DebugLightFileStage()
{
    PxSint32 olv, route, frame;
    if (!OlvLocation(&olv, &route, &frame)) return -1;
    // Integer division drops the last two digits: 312 gives 3 and so stage 2. Numbers from 0 to 99
    // give -1, the same as an unknown location.
    return olv / 100 - 1;
}

VDebugWindowLightFile::VDebugWindowLightFile(const WINDOWDEF& def) : VCustomWindow(def)
{
    Create();
    // A new window starts with every part chosen. As the array is shared, this also resets the
    // choices shown in a window that is already open.
    SetRange(0, LIGHT_FILE_FLAGS - 1, 1);
}

void VDebugWindowLightFile::Create()
{
    // Indexed by flag and not by table position, so the entries without a row stay null; code
    // using this array must go through kFlagRows.
    for (const FlagRow& r : kFlagRows) m_pEnableSwitch[r.flag] = AddCheckButton(5, r.row, "*", &bExport[r.flag], -1, 0);
    AddEventButton(29, 2, "X", 15, 0);
    AddEventButton(1, 4, "[LOAD]", 2, 0);
    AddEventButton(10, 4, "[SAVE]", 1, 0);
    AddEventButton(19, 4, "[OVERWRITE]", 3, 0);
    const int groupRows[] = {11, 21, 35, 43};
    for (int g = 0; g < 4; ++g) {
        // Each group takes two consecutive event numbers from 7 on: the Fog group, g = 2, sends 11
        // for on and 12 for off.
        AddEventButton(19, groupRows[g], "[ON]", 7 + 2 * g, 0);
        AddEventButton(25, groupRows[g], "[OFF]", 8 + 2 * g, 0);
    }
    AddEventButton(4, 70, "[All On]", 4, 0);
    AddEventButton(16, 70, "[All Off]", 5, 0);
    AddSpinButton(8, 2, "%d", &m_Scene, 1, 0, 99, -1, 0);
    AddSpinButton(6, 6, "%d", &m_Lerp, 1, 0, 3600, -1, 0);
    AddSpinButton(5, 8, "%03d", &m_OlvId, 1, 0, 999, -1, 0);
    AddSpinButton(15, 8, "%d", &m_Route, 1, 0, 999, -1, 0);
    AddSpinButton(25, 8, "%d", &m_Frame, 1, 0, 9999, -1, 0);
    AddEventButton(25, 7, "[GET]", 6, 0);
}

void VDebugWindowLightFile::OnIdle()
{
    VCustomWindow::OnIdle();
    // The marks are refreshed from the flags on each pass, which is how changes by the group
    // buttons or another window become visible.
    for (const FlagRow& r : kFlagRows) m_pEnableSwitch[r.flag]->SetCaption("%s", bExport[r.flag] ? "*" : " ");
}

void VDebugWindowLightFile::OnDraw(unsigned int active)
{
    VCustomWindow::OnDraw(active);
    DrawLabel(1, 2, "FileNo:");
    for (int row : {5, 9, 69}) DrawLabel(1, row, "-----------------------------");
    DrawLabel(1, 6, "Lerp:");
    DrawLabel(1, 8, "Olv:");
    DrawLabel(9, 8, "Route:");
    DrawLabel(19, 8, "Frame:");
    DrawLabel(1, 11, "<Shadow>");
    DrawLabel(1, 21, "<Post Effect>");
    DrawLabel(1, 35, "<Fog>");
    DrawLabel(1, 43, "<Light>");
    DrawLabel(1, 65, "<Light Scattering>");
    // The label starts one column left of the check button, so the star falls between the brackets
    // of its "[ ]".
    for (const FlagRow& r : kFlagRows) DrawLabel(4, r.row, "%s", r.label);
    DvDPrintSetColor(0xFFFFFFFF);
    PxSint32 olv, route, frame;
    // The result is not needed here, since a missing reader leaves zeros to print.
    OlvLocation(&olv, &route, &frame);
    ZtPrint(300, 0, "Olv:%d Route:%d Frame:%d", int(olv), int(route), int(frame));
}

void VDebugWindowLightFile::OnEvent(VWindowComponent*, int p1, int, int)
{
    // The callers repeat this range test, so an unusable stage ends the event before any file call
    // even where execution continues past the assertion.
    auto stage = [] {
        const PxSint32 StageNo = DebugLightFileStage();
        PX_ASSERT(StageNo>=0 && StageNo<5);
        return StageNo;
    };
    switch (p1) {
    case 1: {
        const PxSint32 s = stage();
        if (s < 0 || s >= 5) return;
        SaveLightingFile(s, m_Scene, m_Lerp, m_OlvId, m_Route, m_Frame, bExport);
        break;
    }
    case 2: {
        const PxSint32 s = stage();
        if (s < 0 || s >= 5) return;
        // A negative result leaves the lerp value of the window as it was.
        const int lerp = LoadLightingFile(s, m_Scene, -1);
        if (lerp >= 0) m_Lerp = lerp;
        // Left as they are when the scene has no image.
        LoadLightingFileLocation(s, m_Scene, &m_OlvId, &m_Route, &m_Frame);
        break;
    }
    case 3: {
        const PxSint32 s = stage();
        if (s < 0 || s >= 5) return;
        // Only the scene and the chosen parts are passed; the lerp and location fields of the
        // window play no part, unlike in a save.
        OverWriteLightingFile(s, m_Scene, bExport);
        break;
    }
    case 4: SetRange(0, LIGHT_FILE_FLAGS - 1, 1); break;
    case 5: SetRange(0, LIGHT_FILE_FLAGS - 1, 0); break;
    // Copies the current location into the editable fields, ready for the next save.
    case 6: {
        PxSint32 olv, route, frame;
        OlvLocation(&olv, &route, &frame);
        m_OlvId = olv, m_Route = route, m_Frame = frame;
        break;
    }
    // The Shadow group reaches down to flag 0, although only 10 to 12 have boxes.
    case 7: SetRange(0, 12, 1); break;
    case 8: SetRange(0, 12, 0); break;
    case 9: SetRange(13, 17, 1); break;
    case 10: SetRange(13, 17, 0); break;
    case 11: SetRange(18, 19, 1); break;
    case 12: SetRange(18, 19, 0); break;
    // The list leaves out 23, 27 and 28, so the two light switches and Light Uniform change only
    // through their own boxes or the All buttons.
    case 13: SetFlags({20, 21, 22, 24, 25, 26}, 1); break;
    case 14: SetFlags({20, 21, 22, 24, 25, 26}, 0); break;
    case 15: Close(); break;
    default: break;
    }
}

// ---- [registration] ----------------------------------------------------------

void DebugLightTools_Register()
{
    // The makers return a window allocated with new; the window manager deletes it if it cannot be
    // added.
    DebugWindowMgr_SetLightEditorMaker([](const WINDOWDEF& def) -> VWindow* { return new VDebugWindowLight(def); });
    DebugWindowMgr_SetLightFileMaker([](const WINDOWDEF& def) -> VWindow* {
        // The definition is constant, so the caption is set on a copy.
        WINDOWDEF d = def;
        std::snprintf(d.caption, sizeof d.caption, "%s", "Lighting File");
        return new VDebugWindowLightFile(d);
    });
}
