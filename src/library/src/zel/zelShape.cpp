// Shape definitions: bounds, fill and line style arrays and the shape
// records turned into an edge list. Only bitmap fills are drawn; the rest
// stays in the definition.
#include "zelBuild.h"
#include "zelDefined.h"

#include <cstring>

namespace zel {

namespace {

// Styles a tag can still hold: each takes at least its first byte.
u32 FitStyles(const TAG* tag, u32 count)
{
    // With 30 bytes left, a count of 200 becomes 30, so a damaged count cannot make Grow ask for
    // far more memory than the tag could fill.
    const u32 room = tag_Remaining(tag);
    return count < room ? count : room;
}

// Extends an array by more zeroed elements and keeps the first have. The block may move, so the
// caller must store the result, and older pointers into the array become stale. The caller also
// raises its own count.
template <class T> T* Grow(T* array, int have, u32 more)
{
    if (more == 0) return array;
    T* grown = static_cast<T*>(Allocator::instance().reallocate(array, (size_t(have) + more) * sizeof(T)));
    memset(grown + have, 0, more * sizeof(T));
    return grown;
}

// Callers add in 64 bits and keep the low 32 here, since signed int overflow is undefined:
// 2147483647 + 1 comes out as -2147483648.
int Wrap(s64 v) { return int(s32(u32(u64(v)))); }

SHAPELINE* AddEdge(SHAPELINE*& first, SHAPELINE*& last, SHAPELINETYPE type, int x, int y, int sx, int sy, int fill0,
                   int fill1, int line)
{
    auto* edge = static_cast<SHAPELINE*>(Allocator::instance().allocate(sizeof(SHAPELINE), 0));
    edge->type = type;
    edge->x = x;
    edge->y = y;
    edge->sx = sx;
    edge->sy = sy;
    edge->fillstyle0 = fill0;
    edge->fillstyle1 = fill1;
    edge->linestyle = line;
    if (last) last->next = edge;
    else first = edge;
    last = edge;
    return edge;
}

}  // namespace

// Appends one set of fill styles, then one of line styles, to whatever the shape already has. It
// runs once for the shape's header and again for each record that brings new styles. Version 3
// reads colours with alpha.
void parseFillStyleArray(TAG* tag, SHAPE2* shape, int version)
{
    u32 count = tag_GetU8(tag);
    // 255 announces a 16-bit count: bytes FF 2C 01 mean 300 styles. In version 1 it is simply 255
    // fills.
    if (count == 255 && version >= 2) count = tag_GetU16(tag);
    count = FitStyles(tag, count);
    shape->fillstyles = Grow(shape->fillstyles, shape->numfillstyles, count);
    for (u32 i = 0; i < count; ++i) {
        FILLSTYLE& fill = shape->fillstyles[shape->numfillstyles + int(i)];
        // Grow left the entry all zero; fills that carry no matrix still need a usable one.
        fill.m = c_matIdentity;
        fill.type = tag_GetU8(tag);
        switch (fill.type) {
        case FILL_SOLID:
            if (version == 3) tag_GetRGBA(tag, &fill.color);
            else tag_GetRGB(tag, &fill.color);
            break;
        case FILL_LINEAR:
        case FILL_RADIAL:
            tag_GetMatrix(tag, &fill.m);
            tag_GetGradient(tag, &fill.gradient, version == 3);
            break;
        case FILL_BITMAP_REPEAT:
        case FILL_BITMAP_CLIP:
        case FILL_BITMAP_REPEAT_HARD:
        case FILL_BITMAP_CLIP_HARD:
            // The matrix maps bitmap pixels; dividing its linear terms by 20
            // makes them map to twips at scale 1.
            fill.id_bitmap = tag_GetU16(tag);
            tag_GetMatrix(tag, &fill.m);
            // A factor of 20 becomes 1. The translation terms _13 and _23 stay as read.
            fill.m._11 /= TWIPS_PER_PIXEL;
            fill.m._12 /= TWIPS_PER_PIXEL;
            fill.m._21 /= TWIPS_PER_PIXEL;
            fill.m._22 /= TWIPS_PER_PIXEL;
            break;
        // An unknown type consumes nothing beyond its type byte and keeps the zeroed fields and
        // identity matrix.
        default: break;
        }
    }
    shape->numfillstyles += int(count);

    tag_Align(tag);
    count = tag_GetU8(tag);
    // Unlike the fill count, this escape holds for every version.
    if (count == 255) count = tag_GetU16(tag);
    count = FitStyles(tag, count);
    shape->linestyles = Grow(shape->linestyles, shape->numlinestyles, count);
    for (u32 i = 0; i < count; ++i) {
        LINESTYLE& line = shape->linestyles[shape->numlinestyles + int(i)];
        line.width = tag_GetU16(tag);
        if (version == 3) tag_GetRGBA(tag, &line.color);
        else tag_GetRGB(tag, &line.color);
    }
    shape->numlinestyles += int(count);
}

// Turns the bit-packed records into a linked list of edges with absolute coordinates and returns
// its head, null when there are none. x, y and the style indices carry over from record to record.
// A truncated body still ends the loop: past the end the bits read as 0, which is the end record.
SHAPELINE* zel_ParseShapeData(TAG* tag, SHAPE2* shape, int fillBits, int lineBits, int version)
{
    SHAPELINE* first = nullptr;
    SHAPELINE* last = nullptr;
    int x = 0, y = 0, fill0 = 0, fill1 = 0, line = 0, fillOffset = 0, lineOffset = 0;
    for (;;) {
        if (tag_GetBits(tag, 1) == 0) {
            const unsigned flags = tag_GetBits(tag, 5);
            if (flags == 0) break;   // end of shape
            // Indices read in a record with new styles count from the arrays' ends.
            if (flags & 0x10) {
                // Must be taken before parseFillStyleArray raises the counts below. With 3 fills
                // present, an index of 1 read from here on is stored as 4.
                fillOffset = shape->numfillstyles;
                lineOffset = shape->numlinestyles;
            }
            if (flags & 0x01) {
                const int n = int(tag_GetBits(tag, 5));
                // A move gives an absolute position, while the edge records below add to the
                // current one.
                x = tag_GetSBits(tag, n);
                y = tag_GetSBits(tag, n);
            }
            // A style whose flag is clear keeps its previous value.
            if (flags & 0x02) fill0 = int(tag_GetBits(tag, fillBits)) + fillOffset;
            if (flags & 0x04) fill1 = int(tag_GetBits(tag, fillBits)) + fillOffset;
            if (flags & 0x08) line = int(tag_GetBits(tag, lineBits)) + lineOffset;
            if (flags & 0x10) {
                parseFillStyleArray(tag, shape, version);
                // The widths follow the new arrays in the data and apply from the next record on;
                // this record's indices were read with the old ones.
                fillBits = int(tag_GetBits(tag, 4));
                lineBits = int(tag_GetBits(tag, 4));
            }
            // Added last so that it carries the styles just read. A record that only changes
            // styles adds no entry; the next edge shows them.
            if (flags & 0x01) AddEdge(first, last, moveTo, x, y, 0, 0, fill0, fill1, line);
            continue;
        }
        const bool straight = tag_GetBits(tag, 1) != 0;
        const int n = int(tag_GetBits(tag, 4)) + 2;
        if (straight) {
            int dx = 0, dy = 0;
            // A first bit of 1 means both deltas follow. Otherwise a second bit picks a vertical
            // line (1) or a horizontal one (0), and the other delta stays 0.
            if (tag_GetBits(tag, 1)) {
                dx = tag_GetSBits(tag, n);
                dy = tag_GetSBits(tag, n);
            } else if (tag_GetBits(tag, 1)) {
                dy = tag_GetSBits(tag, n);
            } else {
                dx = tag_GetSBits(tag, n);
            }
            x = Wrap(s64(x) + dx);
            y = Wrap(s64(y) + dy);
            AddEdge(first, last, lineTo, x, y, 0, 0, fill0, fill1, line);
        } else {
            const int cdx = tag_GetSBits(tag, n), cdy = tag_GetSBits(tag, n);
            const int adx = tag_GetSBits(tag, n), ady = tag_GetSBits(tag, n);
            // The control point is relative to the pen and the end point to the control point:
            // from (100,100), deltas (20,0) and (0,30) give control (120,100) and end (120,130).
            const int cx = Wrap(s64(x) + cdx), cy = Wrap(s64(y) + cdy);
            x = Wrap(s64(cx) + adx);
            y = Wrap(s64(cy) + ady);
            AddEdge(first, last, splineTo, x, y, cx, cy, fill0, fill1, line);
        }
    }
    return first;
}

void zel_Shape2Free(SHAPE2* shape)
{
    Allocator& pool = Allocator::instance();
    for (SHAPELINE* edge = shape->lines; edge;) {
        // Fetched before the edge is freed, as it cannot be read afterwards.
        SHAPELINE* next = edge->next;
        pool.deallocate(edge);
        edge = next;
    }
    pool.deallocate(shape->linestyles);
    pool.deallocate(shape->fillstyles);
    pool.deallocate(shape->bbox);
    *shape = {};
}

void zel_ParseDefineShape(Sequence* seq, SEQUENCEBUILDINFO* info)
{
    TAG* tag = info->tag;
    const u16 id = tag_GetU16(tag);
    // The first definition of an id wins; a repeat is left unread.
    if (seq_IsObjectExisting(seq, id)) return;
    // Tag 2 gives version 1, tag 22 version 2 and any other id version 3.
    const int version = tag->id == 2 ? 1 : tag->id == 22 ? 2 : 3;
    DefinedShape* def = new DefinedShape;
    SHAPE2& shape = def->GetShape();
    shape.bbox = static_cast<SRECT*>(Allocator::instance().allocate(sizeof(SRECT), 0));
    tag_GetRect(tag, shape.bbox);
    parseFillStyleArray(tag, &shape, version);
    tag_Align(tag);
    const int fillBits = int(tag_GetBits(tag, 4));
    const int lineBits = int(tag_GetBits(tag, 4));
    shape.lines = zel_ParseShapeData(tag, &shape, fillBits, lineBits, version);
    // On success the table holds the new definition's reference. An id past the table leaves it
    // here, so it is released.
    if (!seq_SetObjectBase(seq, id, def)) def->Release();
}

}  // namespace zel
