// Pad set-up of the game: the two pad clients, the keyboard client and the
// re-creation of the pads on the third frame.
#include "io/Pad.h"

#include <initializer_list>

PxPad*   g_pPads[2];
PxKeybd* g_pKeyBoard;
int      g_iPadsRecleateDelay = -1;

const PxPadVirtualKeyConfig Pad_VK_Config[] = {
    {0x50, 0x1000000},                            // A or C: decide
    {0x20, 0x2000000},                            // B: back
    {0x400 | (0x500ull << 32), 0x4000000},        // L, or the analog L keys
    {0x800 | (0xA00ull << 32), 0x8000000},        // R, or the analog R keys
    {0x1 | (0x1ull << 32), 0x10000000},           // up, or stick up
    {0x2 | (0x2ull << 32), 0x20000000},           // down
    {0x4 | (0x4ull << 32), 0x40000000},           // left
    {0x8 | (0x8ull << 32), 0x80000000},           // right
    {0, 0},
};

// X key codes of the usual PC keymap; on port 0 K and T stand for L2 and R2
// (beside L and R), which the collision editor steps its items with.
const PxPadKeybdMap padassign[] = {
    {38, 0x10},  {56, 0x20},   {54, 0x40},  {53, 0x80},  {29, 0x100},  {52, 0x200},   {46, 0x400},
    {27, 0x800}, {98, 0x1},    {104, 0x2},  {100, 0x4},  {102, 0x8},   {36, 0x1000},  {22, 0x2000},
    {45, PX_PAD_L2}, {28, PX_PAD_R2},
    {0, 0},
};

const PxPadKeybdMap padassign2p[] = {
    {107, 0x10}, {103, 0x20}, {105, 0x40}, {106, 0x80}, {97, 0x100},  {99, 0x200},  {79, 0x400},
    {81, 0x800}, {80, 0x1},   {88, 0x2},   {83, 0x4},   {85, 0x8},    {112, 0x1000}, {82, 0x2000},
    {0, 0},
};

namespace {

constexpr int kRepeatWait = 30;
constexpr int kRepeatCycle = 4;
constexpr PxSint16 kStickDeadZone = 32;

}  // namespace

void AdjustPadMinimum(int port)
{
    for (int akey : {1, 0, 3, 2}) {
        PxPadAnalogConfig cfg;
        g_pPads[port]->GetAnalogConfig(akey, &cfg);
        cfg.minimum = kStickDeadZone;
        g_pPads[port]->SetAnalogConfig(akey, &cfg);
    }
}

void AdjustPadVirtualKey(int port) { g_pPads[port]->SetVirtualKeyConfig(Pad_VK_Config); }

void SetPadRepeat(int port) { g_pPads[port]->SetRepeat(kRepeatWait, kRepeatCycle); }

void SetKeybdPad(int port)
{
    if (g_pPads[port]) g_pPads[port]->SetPadKeybdMap(port == 1 ? padassign2p : padassign);
}

void PadObjectCreate()
{
    for (int port = 0; port < 2; ++port) {
        delete g_pPads[port];
        g_pPads[port] = new PxPad(port);
        g_pPads[port]->SetMode(1);
        AdjustPadMinimum(port);
        AdjustPadVirtualKey(port);
        SetPadRepeat(port);
    }
}

void PadInit()
{
    PadObjectCreate();
    g_iPadsRecleateDelay = 3;
#if PX_DEBUG
    g_pKeyBoard = new PxKeybd();
    g_pKeyBoard->SetRepeat(kRepeatWait, kRepeatCycle);
#endif
    g_Mouse.Init();
}

void PadUpdate()
{
    g_Mouse.Update();
    if (g_iPadsRecleateDelay > 0) {
        g_iPadsRecleateDelay--;
        if (g_iPadsRecleateDelay == 0) {
            PadObjectCreate();
#if PX_DEBUG
            // New pads start without a keyboard map; give the maps back so
            // the keyboard goes on standing in for the pads.
            SetKeybdPad(0);
            SetKeybdPad(1);
#endif
        }
    }
}

void PadExit()
{
    for (PxPad*& pad : g_pPads) {
        delete pad;
        pad = nullptr;
    }
    delete g_pKeyBoard;
    g_pKeyBoard = nullptr;
    g_Mouse.Exit();
}

void DebugMenuAddPadMapping() {}
void DebugMenuDeletePadMapping() {}
