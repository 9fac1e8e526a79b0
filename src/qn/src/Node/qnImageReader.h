// The one bounded reader of model file images: every record, array and
// string a loader takes from an image goes through it. Each access checks
// offset, count, size and alignment against the image; the first failure
// sticks, so a loader checks Ok() once after a block of reads.
#pragma once
#include "Node/qnObjectFile.h"

#include <cstdint>

class qnImageReader {
public:
    qnImageReader(void* image, Uint32 size)
        : m_image(static_cast<Uint8*>(image)), m_size(size)
    {
        if (!image || (reinterpret_cast<uintptr_t>(image) & 3u)) Fail("image not 4-byte aligned", 0);
    }

    bool Ok() const { return m_ok; }
    const char* What() const { return m_what; }
    Uint32 Where() const { return m_where; }

    // count elements of elemSize bytes at off. A count of 0 gives null; a
    // positive count needs a non-zero offset inside the image.
    template <class T> T* Records(QNS_FILE_OFFSET off, Sint32 count, Uint32 elemSize = sizeof(T))
    {
        if (!m_ok) return nullptr;
        if (count < 0) return Fail("negative count", off), nullptr;
        if (count == 0) return nullptr;
        if (off == 0) return Fail("missing record", off), nullptr;
        if (off % alignof(T)) return Fail("misaligned record", off), nullptr;
        if (Uint64(off) + Uint64(count) * elemSize > m_size) return Fail("record past the end", off), nullptr;
        return reinterpret_cast<T*>(m_image + off);
    }

    // One record that may be absent (offset 0).
    template <class T> T* Optional(QNS_FILE_OFFSET off, Uint32 size = sizeof(T))
    {
        return off ? Records<T>(off, 1, size) : nullptr;
    }

    // A zero-terminated string inside the image; 0 gives null.
    char* String(QNS_FILE_OFFSET off)
    {
        if (!m_ok || off == 0) return nullptr;
        if (off >= m_size) return Fail("string past the end", off), nullptr;
        for (Uint32 i = off; i < m_size; ++i)
            if (m_image[i] == 0) return reinterpret_cast<char*>(m_image + off);
        return Fail("unterminated string", off), nullptr;
    }

    void Fail(const char* what, Uint32 where)
    {
        if (!m_ok) return;
        m_ok = false;
        m_what = what;
        m_where = where;
    }

    Uint8* Image() const { return m_image; }

private:
    Uint8*      m_image;
    Uint32      m_size;
    bool        m_ok = true;
    const char* m_what = "";
    Uint32      m_where = 0;
};
