// What a text box needs of its bitmap font: glyph metrics, the glyph cache's
// registration and a glyph batch. The render system's bitmap font implements
// it and registers the font service's font as the default.
#pragma once
#include "PxTypes.h"

class VlTextFont {
public:
    virtual ~VlTextFont() = default;
    virtual PxUint16 GetFontWidth() const = 0;    // double-byte glyph size
    virtual PxUint16 GetFontHeight() const = 0;
    virtual PxBool IsAsciiFontData() const = 0;
    virtual PxBool IsAsciiPropotional() const = 0;
    virtual PxBool IsAsciiExtend() const = 0;
    virtual PxUint8 GetAsciiPropotionalWidth(PxUint8 code) const = 0;
    virtual void RegWChar(PxUint16 code) = 0;
    virtual void RegUChar(PxUint16 code) = 0;
    virtual void Color(PxSint32 n) = 0;
    virtual void StartDraw() = 0;
    virtual void EndDraw() = 0;
    virtual void AsciiDrawS(PxUint8 code, PxFloat32 x, PxFloat32 y, PxFloat32 z, PxUint32 col, PxFloat32 sx,
                            PxFloat32 sy) = 0;
    virtual void SjisDrawS(PxUint16 code, PxFloat32 x, PxFloat32 y, PxFloat32 z, PxUint32 col, PxFloat32 sx,
                           PxFloat32 sy) = 0;
    virtual void UnicodeDrawS(PxUint16 code, PxFloat32 x, PxFloat32 y, PxFloat32 z, PxUint32 col, PxFloat32 sx,
                              PxFloat32 sy) = 0;
};

// The font a text box made without one uses (the font service's); null: none.
void VlTextSetDefaultFontQuery(VlTextFont* (*query)());
VlTextFont* VlTextDefaultFont();
