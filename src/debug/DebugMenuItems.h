// The debug menu's item kinds: toggles, choices, commands, the cancel entry,
// adjusters of integers, angles, floats and fixed-point numbers, and an
// editable text. An item is entered when the user decides on it; from the
// next frame its menu calls its process once a frame until it returns 0.
#pragma once
#include "DebugMenu.h"

// ---- [toggles] --------------------------------------------------------------------
class DebugMenuToggle : public DebugMenuItem {
public:
    using DebugMenuItem::DebugMenuItem;
    void itemdraw(DebugMenuContext& ctx, int x, int y) override;   // "[*]" or "[ ]", then the name
    void itemsize(DebugMenuContext& ctx, int* width, int* height) override;
    PxBool process(DebugMenuContext&) override;   // toggles once, then leaves
    // Subclasses supply the change and the test; drawing and the single toggle per entry are
    // shared here.
    virtual void toggle() = 0;
    virtual PxBool isTrue() = 0;
};

template <class T>
class DebugMenuToggleValue : public DebugMenuToggle {
public:
    // The item keeps the address and not a copy, so the variable must outlive the item.
    DebugMenuToggleValue(const char* name, T* value) : DebugMenuToggle(name), m_pValue(value) {}
    // Any nonzero value counts as on and is not remembered: a variable holding 5 toggles to 0, and
    // the next toggle writes 1, not 5.
    void toggle() override { *m_pValue = *m_pValue ? T(0) : T(1); }
    PxBool isTrue() override { return *m_pValue != 0; }
    T* m_pValue;
};
typedef DebugMenuToggleValue<PxUint32> DebugMenuToggleBool;
typedef DebugMenuToggleValue<PxSint32> DebugMenuToggleInt;
typedef DebugMenuToggleValue<PxSint16> DebugMenuToggleShort;

// Flips one flag of a shared 32-bit word. The exclusive or leaves the other 31 bits as they were,
// so several of these items can work on the same word.
class DebugMenuToggleBit : public DebugMenuToggle {
public:
    DebugMenuToggleBit(const char* name, PxUint32* value, PxSint32 bitnum)
        : DebugMenuToggle(name), m_pValue(value), m_bitnum(bitnum) {}
    void toggle() override { *m_pValue ^= Mask(); }
    PxBool isTrue() override { return (*m_pValue & Mask()) != 0; }
    PxUint32* m_pValue;
    PxSint32  m_bitnum;

private:
    // The modulo keeps the shift below 32, since shifting by the full width or more is undefined.
    // Bit 33 gives the mask 2, the same as bit 1, and -1 converts to 0xFFFFFFFF, which leaves 31
    // and selects the top bit.
    PxUint32 Mask() const { return 1u << (PxUint32(m_bitnum) % 32u); }
};

// ---- [choices] --------------------------------------------------------------------
class DebugMenuSet : public DebugMenuItem {
public:
    using DebugMenuItem::DebugMenuItem;
    void itemdraw(DebugMenuContext& ctx, int x, int y) override;   // highlighted while stored
    PxBool process(DebugMenuContext&) override;                    // stores once, then leaves
    virtual void setValue() = 0;
    virtual PxBool isSameValue() = 0;
};

// Items that share one target behave like radio buttons without knowing of each other: each
// compares the target with its own value, so storing through one ends the match of those with a
// different value. A target changed elsewhere to a value none of them holds matches none.
template <class T>
class DebugMenuSetValue : public DebugMenuSet {
public:
    DebugMenuSetValue(const char* name, T* target, T value) : DebugMenuSet(name), m_pValue(target), m_value(value) {}
    void setValue() override { *m_pValue = m_value; }
    // The comparison is exact, also for floats. A float matches right after setValue because the
    // same bits were copied, but a target moved by the smallest step no longer does.
    PxBool isSameValue() override { return *m_pValue == m_value; }
    T* m_pValue;
    T  m_value;
};
typedef DebugMenuSetValue<PxSint32>      DebugMenuSetInt;
typedef DebugMenuSetValue<PxFloat32>     DebugMenuSetFloat;
typedef DebugMenuSetValue<PxSint16>      DebugMenuSetShort;
typedef DebugMenuSetValue<PxUint16>      DebugMenuSetUShort;
typedef DebugMenuSetValue<char>          DebugMenuSetChar;
typedef DebugMenuSetValue<PxUint8>       DebugMenuSetUChar;
// Compares and stores the address alone; two different objects with equal contents are different
// choices.
typedef DebugMenuSetValue<void*>         DebugMenuSetPointer;

// ---- [commands] -------------------------------------------------------------------
class DebugMenuCommand : public DebugMenuItem {
public:
    DebugMenuCommand(const char* name, DebugMenuFunc func, void* data) : DebugMenuItem(name), m_pFunc(func), m_pData(data) {}
    PxBool process(DebugMenuContext&) override;
    DebugMenuFunc m_pFunc;
    void*         m_pData;
};

class DebugMenuCommand1Int : public DebugMenuItem {
public:
    DebugMenuCommand1Int(const char* name, DebugMenuFunc1Int func, void* data, PxSint32 value)
        : DebugMenuItem(name), m_pFunc(func), m_value(value), m_pData(data) {}
    PxBool process(DebugMenuContext&) override;
    DebugMenuFunc1Int m_pFunc;
    PxSint32          m_value;
    void*             m_pData;
};

class DebugMenuCancel : public DebugMenuItem {
public:
    explicit DebugMenuCancel(const char* name) : DebugMenuItem(name) { m_for_closing = 1; }
    // Returns 0 on its first call, so the item is left at once and changes no value.
    PxBool process(DebugMenuContext&) override { return 0; }
};

// ---- [adjusters] ------------------------------------------------------------------
// Held directions step the value (up/down normally, left/right fast); Z, Y, X
// multiply the step by 1000, 100, 10. Releasing decide leaves the item.
class DebugMenuAdjust : public DebugMenuItem {
public:
    using DebugMenuItem::DebugMenuItem;
    void itemdraw(DebugMenuContext& ctx, int x, int y) override;
    void itemsize(DebugMenuContext& ctx, int* width, int* height) override;
    PxBool process(DebugMenuContext& ctx) override;
    PxBool select(DebugMenuContext& ctx) override;
    // Drops the mouse capture, so an item closed in the middle of a drag does not come back with
    // the capture still set.
    void close() override { m_fMouseCaptured = 0; }
    virtual void valueDraw(int x, int y);
    virtual int valueWidth();
    // The step comes in an int and a float form. The integer and float bases below each forward
    // one form to the other, so a concrete adjuster writes only the one that suits its value.
    virtual void valueAdjust(int multiplier, unsigned fast) = 0;
    virtual void valueAdjust(float multiplier, unsigned fast) = 0;
    virtual void valueText(char* buf, size_t size) = 0;   // the format applied to the value

    PxSint32 m_adjustTimer = 0, m_adjustSpeed = 0, m_adjustSpeedTimer = 0;
    PxBool   m_fMouseCaptured = 0;
};

// Adds a callback and its parameter to the stepping of the base. The parameter is held as a plain
// pointer, so what it points to must live as long as the callback can run.
class DebugMenuAdjustWithFunc : public DebugMenuAdjust {
public:
    DebugMenuAdjustWithFunc(const char* name, DebugMenuFunc post, void* param)
        : DebugMenuAdjust(name), m_postExecFunc(post), m_param(param) {}
    PxBool process(DebugMenuContext& ctx) override;   // then the post function while entered
    DebugMenuFunc m_postExecFunc;
    void*         m_param;
};

// Integer kinds: the float form of valueAdjust converts to int.
class DebugMenuAdjustIntBase : public DebugMenuAdjustWithFunc {
public:
    using DebugMenuAdjustWithFunc::DebugMenuAdjustWithFunc;
    // Declared again although it is still pure: the float override below would otherwise hide the
    // int form by name, and its inner call would convert back to float and call itself without
    // end.
    void valueAdjust(int multiplier, unsigned fast) override = 0;
    // The conversion cuts toward zero, so 1.9 becomes 1, -1.9 becomes -1, and anything between -1
    // and 1 becomes no step at all.
    void valueAdjust(float multiplier, unsigned fast) override { valueAdjust(int(multiplier), fast); }
};

class DebugMenuAdjustInt : public DebugMenuAdjustIntBase {
public:
    // The constructor takes the lower limit before the upper one, while the fields are declared
    // upper first. The initializers go by name, so take care when passing or reordering them by
    // position.
    DebugMenuAdjustInt(const char* name, PxSint32* value, PxSint32 lower, PxSint32 upper, const char* format,
                       DebugMenuFunc post, void* param)
        : DebugMenuAdjustIntBase(name, post, param), m_pValue(value), m_format(format), m_upperLimit(upper),
          m_lowerLimit(lower), m_adjustAmount(1) {}
    void valueAdjust(int multiplier, unsigned fast) override;
    void valueText(char* buf, size_t size) override;
    PxSint32*   m_pValue;
    const char* m_format;
    PxSint32    m_upperLimit, m_lowerLimit, m_adjustStart = 0, m_adjustAmount;
};

class DebugMenuAdjustUShort : public DebugMenuAdjustIntBase {
public:
    // The one integer kind whose caller can choose the step; the signed and the 8-bit kinds fix it
    // at 1.
    DebugMenuAdjustUShort(const char* name, PxUint16* value, PxUint16 lower, PxUint16 upper, const char* format,
                          DebugMenuFunc post, void* param, PxSint16 step = 1)
        : DebugMenuAdjustIntBase(name, post, param), m_pValue(value), m_format(format), m_upperLimit(upper),
          m_lowerLimit(lower), m_adjustAmount(step) {}
    void valueAdjust(int multiplier, unsigned fast) override;
    void valueText(char* buf, size_t size) override;
    PxUint16*   m_pValue;
    const char* m_format;
    PxUint16    m_upperLimit, m_lowerLimit, m_adjustStart = 0;
    PxSint16    m_adjustAmount;
};

// 16-bit binary angles: the limits are kept but not applied.
class DebugMenuAdjustUShortA : public DebugMenuAdjustUShort {
public:
    using DebugMenuAdjustUShort::DebugMenuAdjustUShort;
    // Replaces only the stepping; the text, the fields and the constructor are those of the
    // parent. A full turn is 65536 units, so 0 follows directly on 65535, and a limit at either
    // end would stop the angle from going round.
    void valueAdjust(int multiplier, unsigned fast) override;
};

class DebugMenuAdjustUChar : public DebugMenuAdjustIntBase {
public:
    DebugMenuAdjustUChar(const char* name, PxUint8* value, PxUint8 lower, PxUint8 upper, const char* format,
                         DebugMenuFunc post, void* param)
        : DebugMenuAdjustIntBase(name, post, param), m_pValue(value), m_format(format), m_upperLimit(upper),
          m_lowerLimit(lower), m_adjustAmount(1) {}
    void valueAdjust(int multiplier, unsigned fast) override;
    void valueText(char* buf, size_t size) override;
    PxUint8*    m_pValue;
    const char* m_format;
    PxUint8     m_upperLimit, m_lowerLimit, m_adjustStart = 0;
    // Whether plain char is signed depends on the platform. The 1 stored here fits either way; a
    // negative step would not.
    char        m_adjustAmount;
};

// Float kinds: the int form of valueAdjust converts to float.
class DebugMenuAdjustFloatBase : public DebugMenuAdjustWithFunc {
public:
    using DebugMenuAdjustWithFunc::DebugMenuAdjustWithFunc;
    // Exact for whole numbers up to 16777216, so a multiplier of 1000 loses nothing. The float
    // form is declared again below for the same reason as in the integer base: without it this
    // call would resolve to itself.
    void valueAdjust(int multiplier, unsigned fast) override { valueAdjust(float(multiplier), fast); }
    void valueAdjust(float multiplier, unsigned fast) override = 0;
};

class DebugMenuAdjustFloat : public DebugMenuAdjustFloatBase {
public:
    // The step also seeds m_adjustStart, which the integer kinds start at 0. The step pointer may
    // be null; otherwise it must stay valid as long as the item is in use.
    DebugMenuAdjustFloat(const char* name, PxFloat32* value, PxFloat32 step, PxFloat32* stepPtr, PxFloat32 lower,
                         PxFloat32 upper, const char* format, DebugMenuFunc post, void* param)
        : DebugMenuAdjustFloatBase(name, post, param), m_pValue(value), m_format(format), m_upperLimit(upper),
          m_lowerLimit(lower), m_adjustStart(step), m_adjustAmount(step), m_pAdjustAmount(stepPtr) {}
    void valueAdjust(float multiplier, unsigned fast) override;
    void valueText(char* buf, size_t size) override;
    PxFloat32*  m_pValue;
    const char* m_format;
    PxFloat32   m_upperLimit, m_lowerLimit, m_adjustStart, m_adjustAmount;
    PxFloat32*  m_pAdjustAmount;   // null: the fixed step
};

// Adjusts an integer that stands for a fraction: the raw value divided by Unit() is the number
// meant. The step and limits are floats, so fractional steps need no conversion by the caller.
template <class T>
class DebugMenuAdjustFix : public DebugMenuAdjustFloatBase {
public:
    DebugMenuAdjustFix(const char* name, T* value, PxSint32 scale, PxFloat32 step, PxFloat32 lower, PxFloat32 upper,
                       const char* format, DebugMenuFunc post, void* param)
        : DebugMenuAdjustFloatBase(name, post, param), m_pValue(value), m_scale(scale), m_format(format),
          m_upperLimit(upper), m_lowerLimit(lower), m_adjustStart(step), m_adjustAmount(step) {}
    void valueAdjust(float multiplier, unsigned fast) override;
    void valueText(char* buf, size_t size) override;
    // With a scale of 8 this is 256, so a raw 384 means 1.5; with a scale of 0 it is 1 and the raw
    // value is the number itself.
    PxFloat32 Unit() const;   // 2 to the power of the scale
    T*          m_pValue;
    PxSint32    m_scale;   // fraction bits
    const char* m_format;
    PxFloat32   m_upperLimit, m_lowerLimit, m_adjustStart, m_adjustAmount;
};
typedef DebugMenuAdjustFix<PxSint32> DebugMenuAdjustFixS32;
typedef DebugMenuAdjustFix<PxSint16> DebugMenuAdjustFixS16;
// Eight bits leave little range: with 4 fraction bits the variable can hold -8 to 7.9375 in steps
// of 0.0625, so limits should be chosen inside what the type and scale can hold.
typedef DebugMenuAdjustFix<PxSint8>  DebugMenuAdjustFixS8;

// ---- [text] -----------------------------------------------------------------------
class DebugMenuString : public DebugMenuItem {
public:
    // Edits the caller's buffer in place, so the buffer must outlive the item. The size counts the
    // terminator: a buffer of 16 holds at most 15 letters.
    DebugMenuString(const char* name, char* buffer, PxSint32 size, const char* charSet);
    void itemdraw(DebugMenuContext& ctx, int x, int y) override;
    void itemsize(DebugMenuContext& ctx, int* width, int* height) override;
    PxBool process(DebugMenuContext& ctx) override;
    PxBool select(DebugMenuContext& ctx) override;
    void close() override { m_fMouseCaptured = 0; }
    void valueAdjust(int m, unsigned move);
    void addLetter();
    void deleteLetter();
    // Eight units for each letter and one more cell for the cursor when it rests on the
    // terminator: 5 letters give 48, an empty text still 8. It uses the stored length, so that has
    // to be up to date first.
    int valueWidth() const { return 8 * m_currentStrLen + 8; }

    char*       m_pString;
    const char* m_pCharSet;
    PxSint32    m_charSetSize;
    PxSint32    m_strLen;          // buffer size, terminator included
    PxSint32    m_currentStrLen;
    PxSint32    m_cursorPos = 0;   // may rest on the terminator
    PxSint32    m_repeatTimer = 0;
    PxBool      m_fMouseCaptured = 0;

private:
    // The owner may change the text between frames: its length again, and the
    // cursor kept on the text or just after it.
    void SyncText();
    void SetLetterAt(PxSint32 pos, char c);
    PxSint32 SetIndex(char c) const;
};

// 96 characters and the terminator make the 97.
extern const char g_DebugMenuDefaultCharSet[97];   // 0x20 .. 0x7F in code order
