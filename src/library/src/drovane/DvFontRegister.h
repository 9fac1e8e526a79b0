// DvFontRegister: the glyph cache under a bitmap font. It hands out the 128
// cells of the font's glyph atlas to glyph keys (a 16-bit code and a 16-bit
// attribute), renders a missing glyph through the derived font, and reuses
// only cells whose glyphs went unused for two refresh periods. The font's
// owner refreshes it once a frame.
#pragma once
#include "PxBase.h"
#include "PxTypes.h"

struct DvFontUnit {            // one atlas cell
    PxUint16    fidx;          // the cell index, fixed for the unit's life
    PxUint16    code;
    PxUint16    attr;
    DvFontUnit* next;          // the next unit of its line's list
};
using _dv_FontRegisterUnit = DvFontUnit;

// One cache line: a list from most to least recently used. Units before
// `last` were used since the latest refresh; units from `free` to the end
// went unused for the two latest refresh periods and may be reused.
struct DvFontHash {
    DvFontUnit* curr;
    DvFontUnit* last;
    DvFontUnit* free;
};
using _dv_FontRegisterHash = DvFontHash;

class DvFontRegister : public PxBase {
public:
    static constexpr int kUnits = 128;
    static constexpr int kLines = 32;

    DvFontRegister();
    ~DvFontRegister() override = default;
    DvFontRegister(const DvFontRegister&) = delete;
    DvFontRegister& operator=(const DvFontRegister&) = delete;

    // Renders the glyph of the key into the atlas cell: 1 done, 0 no such glyph.
    virtual PxSint32 SetFontCg(PxSint32 cell, PxUint16 code, PxUint16 attr) = 0;

    // The key's cell, entering the glyph when it is missing; -1 when no cell
    // can be had this period or the glyph cannot be rendered.
    PxSint32 SetFont(PxUint16 code, PxUint16 attr);
    // The key's cell when it is cached, else -1; changes nothing.
    PxSint32 GetFont(PxUint16 code, PxUint16 attr) const;
    // Ages every line by one period; clears the change flag.
    void RefreshFontHash();
    PxBool GetChangeFlag() const { return changeFlag; }
    PxSint32 GetFreeCount() const;

protected:
    // Frees every cell and sets the change flag: for a font whose atlas was
    // made anew, so no cached glyph is left in it.
    void ResetFontHash() { InitFont(); }

private:
    void InitFont();

    DvFontUnit fontUnit[kUnits];
    DvFontHash fontHash[kLines];
    bool       changeFlag;
};
