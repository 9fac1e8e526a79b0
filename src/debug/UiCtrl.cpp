// The widget panel's frame glue, its key map, the named accessors and the
// sample panel.
#include "UiCtrl.h"

#include "DebugInfo.h"
#include "DebugMenuFacade.h"
#include "GL/qnGL.h"
#include "System/qnSystemGL.h"
#include "Resolution.h"
#include "io/MouseMgr.h"
#include "io/Pad.h"
#include "PxKeybd.h"

#include <cstdlib>

// Starts with no button held at (0, 0), so the first Exec_Input reports a motion if the pointer is
// anywhere else.
SMouseState g_SMouseState = {0, 0, 0, 0, 0};

// Several keys may share one code, as the main and keypad digits do. Exec_Input reads up to the -1
// key, so that pair has to stay last.
const UIKeyPair g_UIKeyMap[] = {
    // cursor up, down, right, left; Backspace, Delete, Return
    {98, 4097}, {104, 4099}, {102, 4098}, {100, 4096}, {22, 8}, {107, 127}, {36, 13},
    // a to z
    {38, 'a'}, {56, 'b'}, {54, 'c'}, {40, 'd'}, {26, 'e'}, {41, 'f'}, {42, 'g'}, {43, 'h'}, {31, 'i'},
    {44, 'j'}, {45, 'k'}, {46, 'l'}, {58, 'm'}, {57, 'n'}, {32, 'o'}, {33, 'p'}, {24, 'q'}, {27, 'r'},
    {39, 's'}, {28, 't'}, {30, 'u'}, {55, 'v'}, {25, 'w'}, {53, 'x'}, {29, 'y'}, {52, 'z'},
    // 0 to 9
    {19, '0'}, {10, '1'}, {11, '2'}, {12, '3'}, {13, '4'}, {14, '5'}, {15, '6'}, {16, '7'}, {17, '8'}, {18, '9'},
    // minus, full stop
    {20, '-'}, {60, '.'},
    // keypad 0 to 9
    {90, '0'}, {87, '1'}, {88, '2'}, {89, '3'}, {83, '4'}, {84, '5'}, {85, '6'}, {79, '7'}, {80, '8'}, {81, '9'},
    // keypad minus, decimal point, Enter
    {82, '-'}, {91, '.'}, {108, 13},
    {-1, -1},
};
// 58 pairs and the end mark; adding or removing a key means changing this count too.
static_assert(sizeof(g_UIKeyMap) / sizeof(g_UIKeyMap[0]) == 58 + 1);

// ---- [frame] ---------------------------------------------------------------------

PxUint32 UiCtrlKeyboardTaken()
{
    PxUint32 taken = 0;
    // The switch alone is not enough: without a built panel the keys stay with the cabinet and the
    // pads.
    if (DebugInfo.uiCtrlExec && g_AppUIManager.getManager()) taken |= PX_KEYBD_TAKEN_CABINET | PX_KEYBD_TAKEN_PADS;
    if (IsDebugMenuActive()) taken |= PX_KEYBD_TAKEN_CABINET;
    return taken;
}

void InitUiCtrl() {}

// At the program's end the font's display lists go too: a panel set up once
// keeps them for the next, and the driver's lists left at exit are lost.
void ExitUiCtrl()
{
    g_AppUIManager.Exit();
    uiCFont::releaseBitMapFont();
}

// Input goes first, so the picture drawn in this frame already shows what the events changed. The
// "UICtrl Exec" switch is not tested here.
void ExecUiCtrl()
{
    Exec_Input();
    Exec_Draw();
}

namespace {
// Without a keyboard object no key counts as pressed.
bool KeyRepeat(int key) { return g_pKeyBoard && g_pKeyBoard->Repeat(PxUint32(key)); }
}  // namespace

// Compares the mouse with the previous call's state and sends the differences: button changes
// first, then movement, then the keys.
void Exec_Input()
{
    SMouseState now;
    now.left = g_Mouse.On(PX_MOUSE_BUTTON_LEFT);
    now.middle = g_Mouse.On(PX_MOUSE_BUTTON_CENTER);
    now.right = g_Mouse.On(PX_MOUSE_BUTTON_RIGHT);
    now.mx = g_Mouse.GetPositionX();
    now.my = g_Mouse.GetPositionY();
    // The index, 0 left, 1 middle, 2 right, is also the button number given to the toolkit.
    const int held[3] = {now.left, now.middle, now.right}, before[3] = {g_SMouseState.left, g_SMouseState.middle, g_SMouseState.right};
    // Compared as zero or non-zero, so two different non-zero values for a held button are not
    // taken for a change.
    for (int b = 0; b < 3; ++b)
        if ((held[b] != 0) != (before[b] != 0)) g_AppUIManager.Mouse(b, held[b] ? 1 : 0, now.mx, now.my);
    if (now.mx != g_SMouseState.mx || now.my != g_SMouseState.my) {
        // The new button state decides: a move in the frame of a release is sent as passive, after
        // the release itself.
        if (now.left || now.middle || now.right) {
            g_AppUIManager.Motion(now.mx, now.my);
        } else {
            g_AppUIManager.PassiveMotion(now.mx, now.my);
        }
    }
    // Stored after both comparisons; any earlier and the changes would be lost.
    g_SMouseState = now;
    // Several keys can be sent in one frame, in table order and not in the order they were struck.
    for (const UIKeyPair* k = g_UIKeyMap; k->key != -1; ++k)
        if (KeyRepeat(k->key)) g_AppUIManager.Keyboard(uiUint32(k->code));
    // The function keys are not in the table, so they do not reach the widgets as characters.
    if (KeyRepeat(UI_FKEY_POPUP)) g_AppUIManager.openAppPopupMenu(now.mx, now.my);
    if (KeyRepeat(UI_FKEY_HIDE)) g_AppUIManager.setHideEnable(!g_AppUIManager.getHideEnable());
    if (KeyRepeat(UI_FKEY_NEXT_PAGE)) g_AppUIManager.selectNextMenu();
    if (KeyRepeat(UI_FKEY_PREV_PAGE)) g_AppUIManager.selectPrevMenu();
}

// Sets up plain fixed-function drawing for the panel. Just the projection matrix is put back
// afterwards: depth test, blending, lighting, texturing and the other matrices stay as set here,
// so whatever draws next must set what it needs.
void Exec_Draw()
{
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const GLdouble w = viewport[2], h = viewport[3];
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // About one unit to a pixel, with the origin at the bottom left and y upwards: a viewport of
    // 1280 by 720 spans 0 to 1279 and 0 to 719.
    glOrtho(0.0, w - 1.0, 0.0, h - 1.0, -1.0, 1.0);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    // The entry point belongs to the extension, so it is called only where that is reported.
    if (qngGLCaps.ARB_shader_objects) glUseProgramObjectARB(0);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    // On every unit: the game's passes leave texturing on above the active one.
    GLint units = qngGLCaps.filled ? qngGLCaps.textureCoordUnits : 0;
    // The stored capabilities may not be filled in yet, or may say 0; then the driver is asked.
    if (!units) glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    // Counts down so that unit 0 is the active one when the panel draws.
    for (GLint u = units - 1; u >= 0; --u) {
        glActiveTexture(GL_TEXTURE0 + GLenum(u));
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_3D);
    }
    g_AppUIManager.Exec();
    // The pop acts on the current matrix mode, which was modelview before the panel ran, so
    // projection has to be selected again.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
}

// ---- [accessors] -----------------------------------------------------------------

namespace {
// The type number is checked before the static_cast, which checks nothing itself. The caller must
// pass the number that belongs to W; the compiler cannot notice a mismatch.
template <class W>
W* Find(const char* name, uiSint32 type)
{
    uiCObject* o = g_AppUIManager.FindItem(name);
    return o && o->getObjectType() == type ? static_cast<W*>(o) : nullptr;
}
}  // namespace

// Works for a widget of any kind, unlike the accessors below; a missing name counts as disabled.
bool UI_CheckEnable(const char* name)
{
    const uiCObject* o = g_AppUIManager.FindItem(name);
    return o && o->getActiveEnable() != 0;
}

bool UI_SetTextEditIValue(const char* name, int value)
{
    uiCTextEdit* e = Find<uiCTextEdit>(name, UI_TYPE_TEXTEDIT);
    // The cast picks the integer overload of setValue; the float accessor below does the same for
    // its own type.
    if (e) e->setValue(uiSint32(value));
    return e != nullptr;
}

bool UI_SetTextEditFValue(const char* name, float value)
{
    uiCTextEdit* e = Find<uiCTextEdit>(name, UI_TYPE_TEXTEDIT);
    if (e) e->setValue(uiFloat32(value));
    return e != nullptr;
}

bool UI_SetSliderEditValue(const char* name, float value)
{
    uiCSliderEdit* s = Find<uiCSliderEdit>(name, UI_TYPE_SLIDEREDIT);
    if (s) s->setValue(value);
    return s != nullptr;
}

bool UI_SetCheckButtonValue(const char* name, bool value)
{
    uiCCheckButton* c = Find<uiCCheckButton>(name, UI_TYPE_CHECKBUTTON);
    if (c) c->setValue(value ? 1u : 0u);
    return c != nullptr;
}

int UI_GetTextEditIValue(const char* name)
{
    const uiCTextEdit* e = Find<uiCTextEdit>(name, UI_TYPE_TEXTEDIT);
    // Reads the leading number of the text: "12abc" gives 12 and "abc" gives 0. A result of 0
    // therefore does not tell whether the widget exists.
    return e ? int(std::atol(e->getString())) : 0;
}

float UI_GetTextEditFValue(const char* name)
{
    const uiCTextEdit* e = Find<uiCTextEdit>(name, UI_TYPE_TEXTEDIT);
    return e ? float(std::atof(e->getString())) : 0.0f;
}

float UI_GetSliderEditValue(const char* name)
{
    const uiCSliderEdit* s = Find<uiCSliderEdit>(name, UI_TYPE_SLIDEREDIT);
    return s ? s->getValue() : 0.0f;
}

bool UI_GetCheckButtonValue(const char* name)
{
    const uiCCheckButton* c = Find<uiCCheckButton>(name, UI_TYPE_CHECKBUTTON);
    // An unticked button and a missing one both give false.
    return c && c->getValue() != 0;
}

// ---- [sample panel] --------------------------------------------------------------

namespace {
// Ends the whole panel, not just the sample's widgets. The "UICtrl Exec" switch stays on.
void CloseSample(void*) { g_AppUIManager.Exit(); }
}  // namespace

void UiCtrlSample_Open(void*)
{
    PxUint32 w = 0, h = 0;
    GetResolution(&w, &h);
    // The arrays are static, so their pointers stay valid after this function returns.
    static const char* popup[] = {"Grid", "Info"};
    static const char* pages[] = {"Widgets", "Second Page"};
    static const char* sizes[] = {"Small", "Medium", "Large"};
    // The counts 2 and 2 are written by hand and must match the popup and pages arrays.
    g_AppUIManager.Init(uiFloat32(w), uiFloat32(h), popup, 2, pages, 2);
    AppUIManager& ui = g_AppUIManager;
    ui.createUIText(0, "SampleText", "Widget panel", 320, 50);
    ui.createUITextEdit(0, "SampleName", UI_TEXTEDIT_STRING, "C:/data_1", 100, 90, 200);
    // The casts choose the integer overload; the float literals in the next call choose the other.
    ui.createUITextEdit(0, "SampleCount", uiSint32(5), uiSint32(0), uiSint32(12), 100, 125);
    ui.createUITextEdit(0, "SampleScale", 0.5f, 0.0f, 1.0f, 170, 125);
    ui.createUISliderEdit(0, "SampleLevel", 0.25f, 0.0f, 1.0f, 100, 160, 90, 150);
    ui.createUICheckButton(0, "SampleCheck", "Enabled", 1, 100, 190);
    ui.createUIPullDownMenu(0, "SampleSize", 1, 3, sizes, 100, 225);
    // The creation may return null, so the colour is set only on a slider that exists.
    if (uiCColorSlider* c = ui.createUIColorSlider(0, "SampleColor", 0, 0.0f, 1.0f, 100, 340)) c->setColor(0.9f, 0.3f, 0.1f, 1.0f);
    ui.createUIButton(0, "SampleClose", "Close", CloseSample, nullptr, 100, 375, 100);
    ui.createUIText(1, "SampleSecond", "The second page", 100, 90);
    DebugInfo.uiCtrlExec = 1;
}

void UiCtrlSample_AddDebugMenu() { DebugMenuAddCommand(UICTRL_SAMPLE_MENU, UICTRL_SAMPLE_ITEM, UiCtrlSample_Open, nullptr); }

void UiCtrlSample_DeleteDebugMenu() { DebugMenuDelete(UICTRL_SAMPLE_MENU, nullptr); }
