// Character definitions: the reference-counted base stored in a file's
// character table, and the shape, bitmap, sound and sprite definitions with
// the parsed shape records. Text, font and button definitions are in
// zelDefinedText.h.
#pragma once
#include "ReferenceBase.h"
#include "zelDevice.h"
#include "zelTag.h"

#include <string>

namespace zel {

class DefinedObject : public ReferenceBase {
public:
    DefinedObject() = default;
    ~DefinedObject() override = default;
    virtual DisplayObject* NewDisplayObject() { return nullptr; }   // the kind that shows it
    virtual void           Action() {}
    DisplayObject*         CreateDisplayObject();                   // NewDisplayObject bound to this

    const std::string& GetName() const { return m_name; }
    void               SetName(const std::string& name) { m_name = name; }

protected:
    std::string m_name;   // the global export key once exported
};

// ---- shapes -------------------------------------------------------------------------
enum { FILL_SOLID = 0x00, FILL_LINEAR = 0x10, FILL_RADIAL = 0x12,
       FILL_BITMAP_REPEAT = 0x40, FILL_BITMAP_CLIP = 0x41, FILL_BITMAP_REPEAT_HARD = 0x42, FILL_BITMAP_CLIP_HARD = 0x43 };

struct FILLSTYLE {
    u8       type;
    RGBA     color;
    MATRIX   m;
    u16      id_bitmap;
    GRADIENT gradient;
};

struct LINESTYLE {
    u16  width;
    RGBA color;
};

enum SHAPELINETYPE { moveTo = 0, lineTo = 1, splineTo = 2 };

struct SHAPELINE {
    SHAPELINETYPE type;
    int x, y;       // end point, twips
    int sx, sy;     // control point of a curve, twips; 0 otherwise
    int fillstyle0, fillstyle1, linestyle;   // 1-based into the whole style arrays, 0: none
    SHAPELINE* next;
};

struct SHAPE2 {
    LINESTYLE* linestyles;
    int        numlinestyles;
    FILLSTYLE* fillstyles;
    int        numfillstyles;
    SHAPELINE* lines;
    SRECT*     bbox;
};

// Style arrays appended to the shape's (version 1, 2 or 3).
void parseFillStyleArray(TAG* tag, SHAPE2* shape, int version);
// Shape records from the current byte to the end of the tag; returns the first edge.
SHAPELINE* zel_ParseShapeData(TAG* tag, SHAPE2* shape, int fillBits, int lineBits, int version);
void       zel_Shape2Free(SHAPE2* shape);

class DefinedShape : public DefinedObject {
public:
    DefinedShape() : m_shape() {}
    ~DefinedShape() override { zel_Shape2Free(&m_shape); }
    DisplayObject* NewDisplayObject() override;
    SHAPE2&        GetShape() { return m_shape; }
    const SHAPE2&  GetShape() const { return m_shape; }

private:
    SHAPE2 m_shape;
};

class DefinedBitmap : public DefinedObject {
public:
    explicit DefinedBitmap(Bitmap bitmap) : m_bitmap(bitmap) {}
    ~DefinedBitmap() override;   // the renderer's FreeBitmap
    DisplayObject* NewDisplayObject() override;
    Bitmap         GetBitmap() const { return m_bitmap; }

private:
    Bitmap m_bitmap;   // the renderer's handle; null when none was made
};

class DefinedSound : public DefinedObject {
public:
    DefinedSound(int rate, int bits, int channels, int samples, const u8* data, u32 bytes);
    ~DefinedSound() override;
    void Action() override;   // hands the sound to the sound device

    int       GetRate() const { return m_Rate; }
    int       GetBits() const { return m_Bits; }
    int       GetChannel() const { return m_Channel; }
    int       GetSamples() const { return m_Samples; }
    const u8* GetData() const { return m_Data; }
    u32       GetDataBytes() const { return m_DataBytes; }

private:
    int m_Rate, m_Bits, m_Channel, m_Samples;
    u8* m_Data;
    u32 m_DataBytes;
};

class DefinedSprite : public DefinedObject {
public:
    explicit DefinedSprite(u16 frames) : m_frames(frames) {}
    ~DefinedSprite() override;   // frees its timeline
    DisplayObject* NewDisplayObject() override;
    u16             GetFrames() const { return m_frames; }
    const Sequence* GetSequence() const { return m_sequence; }
    void            SetSequence(Sequence* seq) { m_sequence = seq; }

private:
    u16       m_frames;
    Sequence* m_sequence = nullptr;
};

// ---- exported assets ----------------------------------------------------------------
// Stores a definition (null too) under g_makeExportName(identifer, name); the
// map holds one reference; a definition replaced under the key is released.
void           zel_ExportObject(DefinedObject* object, const std::string& identifer, const std::string& name);
DefinedObject* zel_FindExportedObject(const std::string& identifer, const std::string& name);   // no reference added
void           zel_CleanExportObject();   // drops definitions only the map still holds

}  // namespace zel
