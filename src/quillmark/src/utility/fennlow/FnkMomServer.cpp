// Module registry and the module helper library.
#include "FnkMomServer.h"

#include "QmkHeap.h"
#include "QmkInterpolation.h"
#include "QmkMath.h"

#include <cmath>
#include <vector>

namespace {

// Borrowed pointer: neither function that changes it deletes a server, so whoever set it must
// erase it before destroying the server.
FnkMomServer* s_defaultMomServer = nullptr;

// A permutation of 0-255; the first sixteen and the last four entries are fixed
// by the authored effects, the rest is this runtime's own.
constexpr uint8_t effrndtable[256] = {
    6,   128, 80,  27,  174, 56,  0,   132, 28,  150, 163, 182, 148, 23,  60,  73,  1,   2,   3,   4,   5,   7,
    8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,  19,  20,  21,  22,  24,  25,  26,  29,  30,  31,  33,
    34,  35,  36,  37,  38,  39,  40,  41,  42,  43,  44,  45,  46,  47,  48,  49,  50,  51,  52,  53,  54,  55,
    57,  58,  59,  61,  62,  63,  64,  65,  66,  67,  68,  69,  70,  71,  72,  74,  75,  76,  77,  78,  79,  81,
    82,  83,  84,  85,  86,  87,  88,  89,  90,  91,  92,  93,  94,  95,  96,  98,  99,  100, 101, 102, 103, 104,
    105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126,
    127, 129, 130, 131, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 149, 151, 152,
    153, 154, 155, 156, 157, 158, 159, 160, 161, 162, 164, 165, 166, 167, 168, 169, 170, 171, 172, 173, 175, 176,
    177, 178, 179, 180, 181, 183, 184, 185, 186, 187, 188, 189, 190, 191, 192, 193, 195, 196, 197, 198, 199, 200,
    201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222,
    223, 224, 225, 226, 227, 228, 229, 230, 231, 233, 234, 235, 236, 237, 238, 239, 240, 241, 242, 243, 244, 245,
    246, 247, 248, 249, 250, 251, 252, 253, 254, 255, 194, 97,  232, 32,
};
static_assert(sizeof(effrndtable) == 256);

// Separate cursors keep the integer and float sequences independent. Being 8-bit they wrap from
// 255 to 0, so they index the table without a mask.
uint8_t s_rndCursorI = 0;
uint8_t s_rndCursorF = 0;

// Reads the spline's key count without widening its interface.
struct KBSplineKeys : QmkInterpolationKBSpline {
    // A pointer to member named through the derived struct has the base's type, so it reads a
    // protected MAX from any spline without a cast.
    static QmSint32 Count(const QmkInterpolationKBSpline* s) { return s->*(&KBSplineKeys::MAX); }
};

}  // namespace

// ---- registry -----------------------------------------------------------------------

FnkMomServer::FnkMomServer() : _pMomList{}
{
    SetTag(QMK_TAG('F', 'K', 'M', 'S'));
    ResetError();
    ResetBusy();
}

FnkMomServer::~FnkMomServer()
{
    for (_fnkMomMaker*& head : _pMomList) {
        while (head) {
            // The link is read before its node is freed.
            _fnkMomMaker* next = head->pNext;
            _fnkHeapFree(head);
            head = next;
        }
    }
}

bool FnkMomServer::AttachMomentum(FnkMomentumSetup fMomSetup, QmUint32 (*fMomId)())
{
    if (!fMomSetup || !fMomId) return false;
    const QmUint32 id = fMomId();
    // Walks the links rather than the nodes: one pass finds a duplicate id and stops at the null
    // link where the new node belongs, the chain head included. Ids 7 and 12 both land in chain 2,
    // in the order they were attached.
    _fnkMomMaker** link = &_pMomList[id % FNK_MOM_CHAIN_NUM];
    for (; *link; link = &(*link)->pNext)
        if ((*link)->MomId == id) return false;
    // The link is written last, so a failed allocation leaves the chain as it was.
    auto* node = static_cast<_fnkMomMaker*>(QmkHeapAlloc(sizeof(_fnkMomMaker)));
    if (!node) return false;
    node->fMomSetup = fMomSetup;
    node->MomId = id;
    node->pNext = nullptr;
    *link = node;
    return true;
}

FnkMomentumSetup FnkMomServer::_GetMomentumSetup(QmUint32 MomId)
{
    for (_fnkMomMaker* n = _pMomList[MomId % FNK_MOM_CHAIN_NUM]; n; n = n->pNext)
        if (n->MomId == MomId) return n->fMomSetup;
    return nullptr;
}

bool FnkSetDefaultMomentumServer(FnkMomServer* server)
{
    // Replacing a server takes FnkEraseDefaultMomentumServer first; a second set is refused even
    // for the same pointer.
    if (s_defaultMomServer) return false;
    s_defaultMomServer = server;
    return true;
}

void FnkEraseDefaultMomentumServer() { s_defaultMomServer = nullptr; }
FnkMomServer* _fnkGetDefaultMomentumServer() { return s_defaultMomServer; }

// ---- helpers ----------------------------------------------------------------------------

float _fnkSinValue(QmUint32 Cycle, int Start, float Mul, float Offset, QmUint32 Counter)
{
    // A cycle of 0 would divide by zero: no oscillation then.
    const QmUint32 a = Cycle ? (Counter * 65536u) / Cycle : 0;
    // The sum is taken in 64 bits so that a large Start cannot overflow. With Cycle 60 and Counter
    // 15 the wave adds 983040 / 60 = 16384, a quarter turn.
    const QmAngle angle = QmAngle((int64_t(Start) + int64_t(a)) % 65536);
    return QmkSin(angle) * Mul + Offset;
}

int _fnkGetEasyRndInteger(QmUint32 n) { return effrndtable[n & 255]; }
// Dividing by 256 keeps the result below 1: the largest entry gives 255 / 256 = 0.99609375.
float _fnkGetEasyRndFloat(QmUint32 n) { return float(effrndtable[n & 255]) / 256.0f; }
// The first call returns entry 1, which is 128; entry 0 comes up after the cursor wraps, on call
// 256.
int _fnkGetEasyRndIntegerAuto() { return effrndtable[++s_rndCursorI]; }
float _fnkGetEasyRndFloatAuto() { return float(effrndtable[++s_rndCursorF]) / 256.0f; }

void _fnkColorRealClip(QmColorReal* c)
{
    // Works in place through the channel addresses. A NaN channel fails both comparisons and stays
    // NaN.
    for (QmFloat32* v : {&c->_r, &c->_g, &c->_b, &c->_a}) {
        if (*v > 1.0f) *v = 1.0f;
        else if (*v < -1.0f) *v = -1.0f;
    }
}

void _fnkColorRealClipUnderZero(QmColorReal* c)
{
    for (QmFloat32* v : {&c->_r, &c->_g, &c->_b, &c->_a}) {
        if (*v > 1.0f) *v = 1.0f;
        else if (*v < 0.0f) *v = 0.0f;
    }
}

float _fnkClampF32(float v, float min, float max, _FNK_CLAMP mode)
{
    switch (mode) {
    case _FNK_CLAMP_ON: return v < min ? min : (v > max ? max : v);
    case _FNK_CLAMP_LOOP:
        if (max == min) return min;  // a one-value range: fmod by 0 would give NaN
        // The overshoot is carried in from the opposite end: in a range of 0 to 360, 370 becomes
        // 10 and -30 becomes 330. Values equal to either bound are returned as they are.
        if (v > max) return min + QmkMod(v - min, max - min);
        if (v < min) return max - QmkMod(min - v, max - min);
        return v;
    default: return v;
    }
}

// The factor is 32768 / pi, so half a turn is about 32768 units.
int _fnkArcTan2(float x, float y) { return QmkF32S32(std::atan2(x, y) * 10430.378f); }  // NaN gives 0

void _fnkVectorToRotation(QmRotation* rot, float x, float y, float z)
{
    // Yaw is measured from +z towards +x, and pitch from the horizontal length, negated so that an
    // upward direction gives a negative x angle. A direction carries no roll, hence z = 0. A zero
    // vector gives no rotation at all.
    rot->y = _fnkArcTan2(x, z);
    rot->x = -_fnkArcTan2(y, std::sqrt(x * x + z * z));
    rot->z = 0;
}

QmUint32 _fnkConvertBlendType(QmUint32 type) { return (type >= 4 && type <= 6) ? type : 3; }

void _fnkDebugDrawKBSpline(const QmkInterpolationKBSpline* spline, float fFrameMax, const QmMatrix*, QmUint32 uVtxNum,
                           QmUint32)
{
    // Fewer than two points would make the divisor of the step zero. With fFrameMax 30 and 4
    // points the step is 10, sampling frames 0, 10, 20 and 30.
    if (!spline || KBSplineKeys::Count(spline) < 2 || uVtxNum < 2) return;
    std::vector<QmVector> points(uVtxNum);
    const float step = fFrameMax / float(uVtxNum - 1);
    for (QmUint32 i = 0; i < uVtxNum; ++i) spline->GetPosition(points[i], step * float(i));
}
