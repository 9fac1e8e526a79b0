/*
 * Keeps the atlas cells in 32 recency lists, picked by the low five bits of the code. A lookup
 * moves its unit to the head of its list; a miss takes the tail unit of the nearest list that has
 * reusable ones, so units wander between lists. A periodic refresh shifts the age marks that
 * decide what is reusable.
 */
#include "DvFontRegister.h"

DvFontRegister::DvFontRegister() { InitFont(); }

void DvFontRegister::InitFont()
{
    for (int i = 0; i < kUnits; ++i) fontUnit[i] = {PxUint16(i), 0, 0, nullptr};
    for (int h = 0; h < kLines; ++h) {
        DvFontUnit* first = &fontUnit[4 * h];
        for (int k = 0; k < 3; ++k) first[k].next = &first[k + 1];
        fontHash[h] = {first, first, first};
    }
    changeFlag = true;
}

PxSint32 DvFontRegister::SetFont(PxUint16 code, PxUint16 attr)
{
    const int h = code & (kLines - 1);
    DvFontUnit* unit = fontHash[h].curr;
    while (unit && !(unit->code == code && unit->attr == attr)) unit = unit->next;
    int from = h;   // the line the unit leaves
    if (!unit) {
        while (!fontHash[from].free) {
            from = (from + 1) & (kLines - 1);
            if (from == h) return -1;
        }
        DvFontUnit* victim = fontHash[from].free;
        while (victim->next) victim = victim->next;
        // The new key is stored after rendering succeeds, so a failed glyph leaves the unit's key
        // and list position as they were.
        if (!SetFontCg(victim->fidx, code, attr)) return -1;
        victim->code = code;
        victim->attr = attr;
        changeFlag = true;
        unit = victim;
    }
    DvFontHash& line = fontHash[from];
    if (line.last == unit) line.last = unit->next;
    if (line.free == unit) line.free = unit->next;
    if (line.curr == unit) {
        line.curr = unit->next;
    } else {
        DvFontUnit* prev = line.curr;
        while (prev->next != unit) prev = prev->next;
        prev->next = unit->next;
    }
    unit->next = fontHash[h].curr;
    fontHash[h].curr = unit;
    return unit->fidx;
}

PxSint32 DvFontRegister::GetFont(PxUint16 code, PxUint16 attr) const
{
    for (const DvFontUnit* unit = fontHash[code & (kLines - 1)].curr; unit; unit = unit->next)
        if (unit->code == code && unit->attr == attr) return unit->fidx;
    return -1;
}

void DvFontRegister::RefreshFontHash()
{
    for (DvFontHash& line : fontHash) {
        // The old last mark must be copied before it moves to the head; the other way round,
        // glyphs used this period would be reusable at once.
        line.free = line.last;
        line.last = line.curr;
    }
    changeFlag = false;
}

PxSint32 DvFontRegister::GetFreeCount() const
{
    PxSint32 n = 0;
    for (const DvFontHash& line : fontHash)
        for (const DvFontUnit* unit = line.free; unit; unit = unit->next) ++n;
    return n;
}
