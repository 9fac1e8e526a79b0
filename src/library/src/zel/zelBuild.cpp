// The build loop and the handlers of frames, labels, frame actions, the
// display list, bitmaps, sounds, sprites, the background colour and assets.
// Shapes are parsed in zelShape.cpp; texts, fonts and buttons in zelDefinedText.cpp.
// Sections: [loop] [frames] [display list] [bitmaps] [sound] [sprite] [assets] [table]
#include "zelBuild.h"

#include "PxError.h"
#include "zelAction.h"
#include "zelDefined.h"
#include "zelDefinedText.h"
#include "zelRender.h"

#include <cstring>

namespace zel {

// Turns a file's linked tag list into timelines of frames and a table of definitions. seq_Build
// walks the list and calls the handler that the tag code selects; handlers read the tag body in
// file order and record the result in the sequence or in the cursor they share, SEQUENCEBUILDINFO.
// A sprite runs the same loop on the same cursor, so the enclosing loop goes on where the nested
// one stopped. The definition handlers here leave early when their id is taken, so the first
// definition wins. A handler ends the whole build by setting the cursor's tag to null.
void zel_ParseDefineShape(Sequence* seq, SEQUENCEBUILDINFO* info);   // zelShape.cpp

namespace {

// Frames copy the layer set before them, so a file of many frames and many
// layers costs their product; past this many entries the build stops.
constexpr size_t kFrameLayerLimit = size_t(1) << 22;

// Null when the cursor has reached the end of the body, so no pointer past the data is handed out.
void* BodyAt(TAG* tag) { return tag->pos < tag->len ? tag->data + tag->pos : nullptr; }

// Stores a finished definition, or releases it when its id is past the table.
void Store(Sequence* seq, u16 id, DefinedObject* object)
{
    // The table takes over the creator's reference; when it refuses the id, that reference must be
    // dropped here or the object would leak.
    if (!seq_SetObjectBase(seq, id, object)) object->Release();
}

void StoreBitmap(Sequence* seq, u16 id, Bitmap bitmap) { Store(seq, id, new DefinedBitmap(bitmap)); }

// Entries of count items of at least `least` bytes each that the rest of the tag can hold.
u32 Fit(const TAG* tag, u32 count, u32 least)
{
    // Whole entries only: with 31 bytes left and a least size of 3, a stated count of 1000 becomes
    // 10.
    const u32 room = tag_Remaining(tag) / least;
    return count < room ? count : room;
}

}  // namespace

// ---- [loop] ---------------------------------------------------------------------------------

Sequence* seq_Build(Sequence* seq, SEQUENCEBUILDINFO* info)
{
    // Display slots are numbered per timeline. If the parent has used slots 0 to 4, a nested
    // sprite starts again at 0, and the parent resumes at 5 once the saved value is restored.
    const int saved = info->displayIndex;
    info->displayIndex = 0;
    seq->frameList.reserve(100);
    // A frame must exist before the first tag is handled, because ShowFrame copies the last one.
    // Each ShowFrame then opens another, so three of them add four frames in all.
    seq->frameList.emplace_back();
    while (info->tag && info->tag->id != 0) {
        TAG* tag = info->tag;
        // Handlers read from the cursor in the tag itself, so byte and bit positions are rewound
        // before each call, whatever an earlier read left there.
        tag->pos = 0;
        tag->readBit = 0;
        if (tag->id < kTagTableSize) {
            // Codes with no entry in the table are null and are passed over, as are codes of 256
            // and above.
            if (const TagFunc handler = c_zelTagFuncTbl[tag->id]) handler(seq, info);
        }
        // The handler may have cleared the cursor: ShowFrame does so at its limit, and a nested
        // sprite build does when the list runs out before an End tag.
        if (!info->tag) break;
        // Steps from info->tag, not from the local tag: after a sprite the cursor stands on the
        // tag that ended the nested build, and the sprite's own tags must not be handled again.
        info->tag = info->tag->next;
    }
    seq->displayCount = info->displayIndex + 1;
    info->displayIndex = saved;
    return seq;
}

Sequence* seq_Build(Sequence* seq, TAG* firstTag)
{
    SEQUENCEBUILDINFO info = {firstTag, nullptr, 0, 0, 0};
    return seq_Build(seq, &info);
}

void zel_TagNothing(Sequence*, SEQUENCEBUILDINFO*) {}

// ---- [frames] -------------------------------------------------------------------------------

void zel_TagShowFrame(Sequence* seq, SEQUENCEBUILDINFO* info)
{
    Frame next;
    // Only the layer set carries over to the next frame. The copy is shallow, so both frames point
    // at the same clip action records.
    next.layerList = seq->frameList.back().layerList;
    // The total is kept in the shared cursor, so sprites count towards the same limit as the main
    // timeline. 4096 copies of 1024 layers make exactly 4194304 entries and still pass; one more
    // entry stops the build.
    info->layerEntries += next.layerList.size();
    if (info->layerEntries > kFrameLayerLimit) {
        PxErrorPrint("zel: %s: too many frames of too many layers; the rest of the file is not read",
                     seq->shared->srcName.c_str());
        // A null cursor ends this loop and every loop enclosing it; the frames already built stay.
        info->tag = nullptr;
        return;
    }
    seq->frameList.push_back(std::move(next));
}

void zel_TagFrameLabel(Sequence* seq, SEQUENCEBUILDINFO* info) { seq_AddLabel(seq, tag_GetString(info->tag)); }

void zel_TagDoAction(Sequence* seq, SEQUENCEBUILDINFO* info) { seq_AddFrameAction(seq, zel_ActionGet(info->tag)); }

void zel_TagSetBackgroundColor(Sequence* seq, SEQUENCEBUILDINFO* info) { tag_GetRGB(info->tag, &seq->shared->bgColor); }

// ---- [display list] -------------------------------------------------------------------------

void zel_TagPlaceObject2(Sequence* seq, SEQUENCEBUILDINFO* info)
{
    TAG* tag = info->tag;
    const u8 flags = tag_GetU8(tag);
    const u16 depth = tag_GetU16(tag);
    u16 id = 0;
    MATRIX m = c_matIdentity;
    COLOR cx = c_cxFormInit;
    const char* name = "";
    CLIPACTIONS* clipActions = nullptr;
    // Optional fields follow one another with no markers, so each one whose flag is set must be
    // read, used or not, and in this order; skipping one would shift those behind it.
    if (flags & 0x02) id = tag_GetU16(tag);
    if (flags & 0x04) tag_GetMatrix(tag, &m);
    if (flags & 0x08) tag_GetCXForm(tag, &cx, 1);
    if (flags & 0x10) tag_GetU16(tag);   // ratio: not used
    if (flags & 0x20) name = tag_GetString(tag);
    if (flags & 0x40) tag_GetU16(tag);   // clip depth: no masking
    if (flags & 0x80) clipActions = tag_GetClipActions(tag);

    // The move flag is not consulted: an occupied depth is always modified.
    Layer* layer = seq_AddDisplayObject(seq, depth);
    // Only the fields present in the tag overwrite the layer. Flags of 0x04 alone move what is
    // already at that depth and leave its object, display slot, colours and name as they were.
    if (flags & 0x02) {
        layer->object = short(id);
        // Each placement that names an object takes a fresh slot, even at an occupied depth.
        layer->display = info->displayIndex++;
    }
    if (flags & 0x04) layer->matrix = m;
    if (flags & 0x08) layer->cxform = cx;
    if (flags & 0x80) layer->clipAction = clipActions;
    if (flags & 0x20) layer->name = name;
}

void zel_TagRemoveObject2(Sequence* seq, SEQUENCEBUILDINFO* info) { seq_RemoveDisplayObject(seq, tag_GetU16(info->tag)); }

// ---- [bitmaps] ------------------------------------------------------------------------------

void zel_TagJPEGTables(Sequence*, SEQUENCEBUILDINFO* info) { info->jpegTable = info->tag; }

void zel_TagDefineBits(Sequence* seq, SEQUENCEBUILDINFO* info)
{
    TAG* tag = info->tag;
    const u16 id = tag_GetU16(tag);
    if (seq_IsObjectExisting(seq, id)) return;
    const TAG* tables = info->jpegTable;
    const u32 tableBytes = tables ? tables->len : 0;
    const u32 bodyBytes = tag_Remaining(tag);
    Allocator& pool = Allocator::instance();
    // The tables and the image are two halves of one JPEG stream, so they are joined in a
    // temporary buffer, tables first. Without a JPEGTables tag the body is passed alone.
    u8* buffer = static_cast<u8*>(pool.allocate(size_t(tableBytes) + bodyBytes));
    if (tableBytes) memcpy(buffer, tables->data, tableBytes);
    if (bodyBytes) memcpy(buffer + tableBytes, tag->data + tag->pos, bodyBytes);
    const Bitmap bitmap = render_Device().CreateBitmap(0, 0, 0, buffer, int(tableBytes + bodyBytes), nullptr, 0, 7);
    // The buffer goes back to the pool at once, so the device must have finished with the bytes
    // when CreateBitmap returns.
    pool.deallocate(buffer);
    StoreBitmap(seq, id, bitmap);
}

void zel_TagDefineBitsJPEG(Sequence* seq, SEQUENCEBUILDINFO* info)
{
    TAG* tag = info->tag;
    const u16 id = tag_GetU16(tag);
    if (seq_IsObjectExisting(seq, id)) return;
    u32 jpegBytes = 0;
    void* alpha = nullptr;
    u32 alphaBytes = 0;
    if (tag->id == 35) {
        jpegBytes = tag_GetU32(tag);
        const u32 rest = tag_Remaining(tag);
        // This test must come before the subtraction below, which is unsigned and would wrap. With
        // 1000 bytes left and a JPEG size of 900, the alpha data is the last 100 bytes.
        if (jpegBytes > rest) {   // the JPEG data would run past the tag: no bitmap
            // Storing a null bitmap still occupies the id, so a later tag with the same id is
            // ignored.
            StoreBitmap(seq, id, nullptr);
            return;
        }
        alphaBytes = rest - jpegBytes;
        if (alphaBytes) alpha = tag->data + tag->pos + jpegBytes;
    } else {
        jpegBytes = tag_Remaining(tag);
    }
    StoreBitmap(seq, id, render_Device().CreateBitmap(0, 0, 0, BodyAt(tag), int(jpegBytes), alpha, int(alphaBytes), 7));
}

void zel_TagDefineBitsLossless(Sequence* seq, SEQUENCEBUILDINFO* info)
{
    TAG* tag = info->tag;
    const u16 id = tag_GetU16(tag);
    if (seq_IsObjectExisting(seq, id)) return;
    const bool second = tag->id == 36;
    const u8 format = tag_GetU8(tag);
    const u16 width = tag_GetU16(tag);
    const u16 height = tag_GetU16(tag);
    int pltt = 0;
    // The flag tells the device the pixel layout: palette images give 0 or 1, format 5 gives 3 or
    // 4, the higher of each pair for tag 36, and other formats give 2 for both tags.
    u8 flag = 2;
    if (format == 3) {
        // The byte holds the palette size less one, so 255 means 256 entries.
        pltt = tag_GetU8(tag) + 1;
        flag = second ? 1 : 0;
    } else if (format == 5) {
        flag = second ? 4 : 3;
    }
    StoreBitmap(seq, id, render_Device().CreateBitmap(width, height, pltt, BodyAt(tag), int(tag_Remaining(tag)), nullptr, 0, flag));
}

void zel_TagDefineBitsDirectColor(Sequence* seq, SEQUENCEBUILDINFO* info)
{
    TAG* tag = info->tag;
    const u16 id = tag_GetU16(tag);
    if (seq_IsObjectExisting(seq, id)) return;
    const u8 format = tag_GetU8(tag);
    const u16 width = tag_GetU16(tag);
    const u16 height = tag_GetU16(tag);
    // Widened before multiplying: 65535 by 65535 pixels need 17179344900 bytes, which would wrap
    // in 32 bits and could then pass the size test.
    const u64 bytes = u64(width) * height * 4;
    Bitmap bitmap = nullptr;
    // The pixels must lie inside the tag; anything else makes no bitmap.
    if (format == 4 && bytes <= tag_Remaining(tag)) {
        bitmap = render_Device().CreateBitmap(width, height, 0, BodyAt(tag), int(bytes), nullptr, 0, 5);
    }
    StoreBitmap(seq, id, bitmap);
}

void zel_TagDefineBitsForDirect3D(Sequence* seq, SEQUENCEBUILDINFO* info)
{
    TAG* tag = info->tag;
    const u16 id = tag_GetU16(tag);
    if (seq_IsObjectExisting(seq, id)) return;
    // Read only to move the cursor on to the width.
    tag_GetU8(tag);
    const u16 width = tag_GetU16(tag);
    const u16 height = tag_GetU16(tag);
    StoreBitmap(seq, id, render_Device().CreateBitmap(width, height, 0, BodyAt(tag), int(tag_Remaining(tag)), nullptr, 0, 6));
}

// ---- [sound] --------------------------------------------------------------------------------

void zel_TagDefineSound(Sequence* seq, SEQUENCEBUILDINFO* info)
{
    static const int c_rates[4] = {0, 11025, 22050, 44100};
    TAG* tag = info->tag;
    const u16 id = tag_GetU16(tag);
    if (seq_IsObjectExisting(seq, id)) return;
    // The four bit fields add up to 4 + 2 + 1 + 1 = 8 bits, one full byte, so the sample count
    // after them starts on a byte boundary.
    tag_GetBits(tag, 4);   // format: not used
    const int rate = c_rates[tag_GetBits(tag, 2)];
    const int bits = tag_GetBits(tag, 1) ? 16 : 8;
    const int channels = tag_GetBits(tag, 1) ? 2 : 1;
    const u32 samples = tag_GetU32(tag);
    const u32 bytes = tag_Remaining(tag);
    // DefinedSound copies the bytes, so the sound does not depend on the tag data afterwards.
    Store(seq, id, new DefinedSound(rate, bits, channels, int(samples), bytes ? tag->data + tag->pos : nullptr, bytes));
}

// ---- [sprite] -------------------------------------------------------------------------------

void zel_TagDefineSprite(Sequence* seq, SEQUENCEBUILDINFO* info)
{
    TAG* tag = info->tag;
    const u16 id = tag_GetU16(tag);
    // An existing id (or a timeline nested too deep) is skipped without its
    // tags: they become tags of the enclosing timeline.
    if (seq_IsObjectExisting(seq, id) || info->spriteNesting >= kSpriteNestingLimit) return;
    DefinedSprite* sprite = new DefinedSprite(tag_GetU16(tag));
    // The sprite enters the table before its timeline is built. Store is not used because it would
    // release a refused sprite at once, while the build below still needs it.
    const bool stored = seq_SetObjectBase(seq, id, sprite) != nullptr;
    // The sprite's tags follow it in the same list, so the nested build starts at the next tag and
    // runs up to the sprite's End tag.
    info->tag = tag->next;
    Sequence* timeline = seq_Create(seq);
    sprite->SetSequence(timeline);
    ++info->spriteNesting;
    seq_Build(timeline, info);
    --info->spriteNesting;
    // A sprite with an id past the table is built all the same, so that its tags are consumed and
    // do not land in the enclosing timeline; only then is it dropped.
    if (!stored) sprite->Release();
}

// ---- [assets] -------------------------------------------------------------------------------

void zel_TagExportAssets(Sequence* seq, SEQUENCEBUILDINFO* info)
{
    TAG* tag = info->tag;
    // The count is read before Fit runs, so Fit measures only the bytes behind it.
    const u32 count = Fit(tag, tag_GetU16(tag), 3);   // an entry holds an id and at least a terminator
    for (u32 i = 0; i < count; ++i) {
        const u16 id = tag_GetU16(tag);
        const std::string name = tag_GetString(tag);
        zel_ExportObject(seq_GetObject(seq, id), seq->shared->srcName, name);
    }
}

void zel_TagImportAssets(Sequence* seq, SEQUENCEBUILDINFO* info)
{
    TAG* tag = info->tag;
    const std::string url = tag_GetString(tag);
    const u32 count = Fit(tag, tag_GetU16(tag), 3);
    for (u32 i = 0; i < count; ++i) {
        const u16 id = tag_GetU16(tag);
        const std::string name = tag_GetString(tag);
        // Id and name are read before any test, so a skipped entry still leaves the cursor at the
        // next one.
        DefinedObject* object = zel_FindExportedObject(url, name);
        if (!object || seq_IsObjectExisting(seq, id)) continue;
        // The object already belongs to the file that exported it, so this table needs a reference
        // of its own, taken only when the id was accepted.
        if (seq_SetObjectBase(seq, id, object)) object->AddRef();
    }
}

// ---- [table] --------------------------------------------------------------------------------

namespace {

struct TagTable {
    TagFunc entry[kTagTableSize] = {};
    constexpr TagTable()
    {
        // Codes accepted without effect. Codes not named in this constructor stay null, which the
        // loop treats the same way.
        for (int code : {0, 3, 4, 5, 10, 13, 15, 17, 18, 19, 23, 24, 31, 33, 38, 40, 41, 42, 45, 46, 49, 51, 52})
            entry[code] = zel_TagNothing;
        entry[1] = zel_TagShowFrame;
        entry[2] = entry[22] = entry[32] = zel_ParseDefineShape;
        entry[6] = zel_TagDefineBits;
        entry[7] = zel_TagDefineButton;
        entry[34] = zel_TagDefineButton2;
        entry[8] = zel_TagJPEGTables;
        entry[9] = zel_TagSetBackgroundColor;
        entry[11] = zel_TagDefineText;
        entry[12] = zel_TagDoAction;
        entry[14] = zel_TagDefineSound;
        entry[20] = entry[36] = zel_TagDefineBitsLossless;
        entry[21] = entry[35] = zel_TagDefineBitsJPEG;
        entry[26] = zel_TagPlaceObject2;
        entry[28] = zel_TagRemoveObject2;
        entry[37] = zel_TagDefineEditText;
        entry[39] = zel_TagDefineSprite;
        entry[43] = zel_TagFrameLabel;
        entry[48] = zel_TagDefineFont2;
        entry[56] = zel_TagExportAssets;
        entry[57] = zel_TagImportAssets;
        entry[128] = zel_TagDefineBitsDirectColor;
        entry[129] = zel_TagDefineBitsForDirect3D;
    }
};
constexpr TagTable c_tagTable;

}  // namespace

#define ZEL_TAG_SLOT(i) c_tagTable.entry[i],
// Expands to 16 consecutive entries, so the 16 uses below fill all 256 slots; a change of
// kTagTableSize needs a matching change there.
#define ZEL_TAG_SLOT16(i)                                                                              \
    ZEL_TAG_SLOT(i) ZEL_TAG_SLOT(i + 1) ZEL_TAG_SLOT(i + 2) ZEL_TAG_SLOT(i + 3) ZEL_TAG_SLOT(i + 4)      \
    ZEL_TAG_SLOT(i + 5) ZEL_TAG_SLOT(i + 6) ZEL_TAG_SLOT(i + 7) ZEL_TAG_SLOT(i + 8) ZEL_TAG_SLOT(i + 9)  \
    ZEL_TAG_SLOT(i + 10) ZEL_TAG_SLOT(i + 11) ZEL_TAG_SLOT(i + 12) ZEL_TAG_SLOT(i + 13)                \
    ZEL_TAG_SLOT(i + 14) ZEL_TAG_SLOT(i + 15)
// Every slot is a constant expression, so the table is ready before any constructor of a static
// object runs.
const TagFunc c_zelTagFuncTbl[kTagTableSize] = {
    ZEL_TAG_SLOT16(0) ZEL_TAG_SLOT16(16) ZEL_TAG_SLOT16(32) ZEL_TAG_SLOT16(48)
    ZEL_TAG_SLOT16(64) ZEL_TAG_SLOT16(80) ZEL_TAG_SLOT16(96) ZEL_TAG_SLOT16(112)
    ZEL_TAG_SLOT16(128) ZEL_TAG_SLOT16(144) ZEL_TAG_SLOT16(160) ZEL_TAG_SLOT16(176)
    ZEL_TAG_SLOT16(192) ZEL_TAG_SLOT16(208) ZEL_TAG_SLOT16(224) ZEL_TAG_SLOT16(240)
};
#undef ZEL_TAG_SLOT16
#undef ZEL_TAG_SLOT

}  // namespace zel
