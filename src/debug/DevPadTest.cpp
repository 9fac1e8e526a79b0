// The pad test mode.
#include "DevPadTest.h"

#include "DvDPrint.h"
#include "ModeCtrl.h"
#include "PxPad.h"
#include "PxPadServer.h"
#include "ZtPrint.h"
#include "io/Pad.h"

#include <iterator>

namespace {

constexpr int kPorts = 2;
constexpr int kTitleX = 208, kTitleY = 32, kHeaderY = 48;

// Port 0 starts at x 32 and port 1 at 272. ColumnX adds 16 to each, so the key lines stand
// indented under their PORT heading.
int HeaderX(int port) { return 240 * port + 32; }
int ColumnX(int port) { return 240 * port + 48; }

struct DigitalRow {
    int         y;
    const char* label;
    PxPadKey    key;
};

// The lower key word unless shifted into the upper one.
constexpr PxPadKey Upper(PxPadKey bits) { return bits << 32; }

// Each label is a format with a single %s, which DrawKeys fills with ON or OFF. A step of 16 in y
// instead of 8 leaves a blank line between groups, and the last row at 248 ends just above the
// analog block at 264.
constexpr DigitalRow kDigitalRows[] = {
    {64, "PX_PAD_UP    :%s", 0x1},          {72, "PX_PAD_DOWN  :%s", 0x2},
    {80, "PX_PAD_LEFT  :%s", 0x4},          {88, "PX_PAD_RIGHT :%s", 0x8},
    {104, "PX_PAD_VUP   :%s", 0x10000000},  {112, "PX_PAD_VDOWN :%s", 0x20000000},
    {120, "PX_PAD_VLEFT :%s", 0x40000000},  {128, "PX_PAD_VRIGHT:%s", 0x80000000},
    {144, "PX_PAD_START :%s", 0x1000},      {152, "PX_PAD_SELECT:%s", 0x2000},
    {168, "PX_PAD_A     :%s", 0x10},        {176, "PX_PAD_B     :%s", 0x20},
    {184, "PX_PAD_C     :%s", 0x40},        {192, "PX_PAD_X     :%s", 0x80},
    {200, "PX_PAD_Y     :%s", 0x100},       {208, "PX_PAD_Z     :%s", 0x200},
    {224, "PX_PAD_R     :%s", 0x800},       {232, "PX_PAD_L     :%s", 0x400},
    {240, "PX_PAD_R2    :%s", Upper(0x200)}, {248, "PX_PAD_L2    :%s", Upper(0x100)},
};

// The index of a label is the number handed to GetAnalog, so the order here is part of the lookup.
// Twelve labels from y 264 put the last one at 264 + 8 * 11 = 352.
constexpr const char* kAnalogLabels[] = {
    "PX_PAD_AKEY_Y1   :%4d", "PX_PAD_AKEY_X1   :%4d", "PX_PAD_AKEY_Y2   :%4d",   "PX_PAD_AKEY_X2   :%4d",
    "PX_PAD_AKEY_L1   :%4d", "PX_PAD_AKEY_R1   :%4d", "PX_PAD_AKEY_L2   :%4d",   "PX_PAD_AKEY_R2   :%4d",
    "PX_PAD_AKEY_UP   :%4d", "PX_PAD_AKEY_DOWN :%4d", "PX_PAD_AKEY_LEFT :%4d",   "PX_PAD_AKEY_RIGHT:%4d",
};
constexpr int kAnalogY = 264;

}  // namespace

CDevPadTest::CDevPadTest(VlTask* parent) : VlTask(parent) { Init(); }

CDevPadTest::~CDevPadTest() { Exit(); }

void CDevPadTest::Init()
{
    m_SubMode = 0;
    TakePads();
}

// Copies the pointers only. The pads stay the property of whoever filled g_pPads, so nothing here
// deletes them.
void CDevPadTest::TakePads()
{
    for (int i = 0; i < kPorts; ++i) pad[i] = g_pPads[i];
}

void CDevPadTest::Main()
{
    m_Mode = 1;
    TakePads();
    if (g_Mouse.Press(PX_MOUSE_BUTTON_LEFT)) m_SubMode = m_SubMode == 0 ? 1 : 0;
    ++m_Counter;
}

void CDevPadTest::Draw()
{
    // Taken again although Main did it too, so that drawing does not rest on pointers from an
    // earlier step.
    TakePads();
    // The lines lie 8 pixels apart: the print's cells follow, whatever the game set.
    const PxBool pushed = DvDPrintPush();
    DvDPrintSetSize(8);
    ZtPrint(kTitleX, kTitleY, "Developing Gamepad TEST(%d/%d)", int(m_SubMode + 1), 2);
    for (int port = 0; port < kPorts; ++port) {
        if (m_SubMode == 0) DrawKeys(port);
        else DrawJoystick(port);
    }
    // Popped only when the push succeeded, which keeps pushes and pops balanced.
    if (pushed) DvDPrintPop();
}

void CDevPadTest::DrawKeys(int port) const
{
    ZtPrint(HeaderX(port), kHeaderY, "PORT_%c", char('A' + port));
    const PxPad* p = pad[port];
    const int x = ColumnX(port);
    // A port without a pad still gets its full table, with OFF for each key and 0 for each analog
    // value.
    for (const DigitalRow& row : kDigitalRows) ZtPrint(x, row.y, row.label, p && p->On(row.key) ? "ON " : "OFF");
    for (int k = 0; k < int(std::size(kAnalogLabels)); ++k)
        ZtPrint(x, kAnalogY + 8 * k, kAnalogLabels[k], p ? int(p->GetAnalog(k)) : 0);
}

void CDevPadTest::DrawJoystick(int port) const
{
    PxPadServer* server = PxPadServerGetCurrent();
    // Without a pad server this page shows the title alone.
    if (!server) return;
    ZtPrint(HeaderX(port), kHeaderY, "PORT_%c", char('A' + port));
    const PxPadLinuxJoyStick& js = server->GetPort(port).jsdata;
    const int x = ColumnX(port);
    ZtPrint(x, 64, "num_buttons[%d]", int(js.num_buttons));
    ZtPrint(x, 72, "num_axis   [%d]", int(js.num_axes));
    ZtPrint(x, 80, "tmp_buttons[%08x]", unsigned(js.tmp_buttons));
    // The device's own count, kept inside the record's axes.
    const int axes = js.num_axes < 0 ? 0 : js.num_axes > PX_JS_MAX_AXES ? PX_JS_MAX_AXES : int(js.num_axes);
    // Axis 3, for example, lands at y 88 + 24 = 112.
    for (int j = 0; j < axes; ++j) ZtPrint(x, 88 + 8 * j, "tmp_axes(%d)[%f]", j, double(js.tmp_axes[j]));
}

VlTask* NewDEVPADTEST()
{
    // The controller becomes the task's parent, so without one no mode is made and the caller gets
    // null.
    if (!ModeCtrl) return nullptr;
    return new CDevPadTest(static_cast<VlTask*>(ModeCtrl));
}
