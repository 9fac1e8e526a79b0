// What every fuzz target copies its input into: a block of exactly the
// input's size, 8-byte aligned, so that AddressSanitizer sees a read one byte
// past the input as a read past the block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace fuzzsupport {

// A copy of bytes in a block of exactly their size, 8-byte aligned as the
// readers under test read them: a read one byte past the end is a read past the
// block, which AddressSanitizer reports.
class Exact {
public:
    Exact(const void* data, size_t size) : Exact(size, kAlign, false)
    {
        if (size) std::memcpy(_p, data, size);
    }
    explicit Exact(const std::vector<uint8_t>& bytes) : Exact(bytes.data(), bytes.size()) {}
    // Zero-filled, to be written in place; `align` for records that ask for more than 8.
    explicit Exact(size_t size, std::align_val_t align = kAlign) : Exact(size, align, true) {}
    Exact(const Exact& other) : Exact(other._size, other._align, false)
    {
        if (_size) std::memcpy(_p, other._p, _size);
    }
    Exact& operator=(const Exact&) = delete;
    ~Exact() { ::operator delete(_p, _align); }

    uint8_t* Data() const { return _p; }
    size_t   Size() const { return _size; }
    template <class T> T* As() const { return reinterpret_cast<T*>(_p); }
    bool operator==(const Exact& other) const
    {
        return _size == other._size && (_size == 0 || std::memcmp(_p, other._p, _size) == 0);
    }

private:
    static constexpr std::align_val_t kAlign{8};
    Exact(size_t size, std::align_val_t align, bool zero)
        : _p(static_cast<uint8_t*>(::operator new(size, align))), _size(size), _align(align)
    {
        if (zero && size) std::memset(_p, 0, size);
    }

    uint8_t*         _p;
    size_t           _size;
    std::align_val_t _align;
};

}  // namespace fuzzsupport
