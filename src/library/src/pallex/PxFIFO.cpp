// PxFIFO: at most two pieces per Put or Get (up to the end, then from the start).
#include "PxFIFO.h"
#include "PxMemory.h"

#include <algorithm>

// Moves bytes through a ring over the caller's memory: Put advances the write position, Get the
// read position, and both wrap to 0 at the end. The positions meet both when the ring is empty and
// when it is full, so Put and Get keep _px_flag_empty in step with them, and the size queries rely
// on it to tell the two cases apart.
PxFIFO::PxFIFO(void* buffer, size_t size)
    : _px_buffer(buffer), _px_buffer_size(size), _px_wp(0), _px_rp(0), _px_flag_empty(1), _px_amount(0)
{
}

PxFIFO::~PxFIFO() = default;

size_t PxFIFO::Put(const void* data, size_t size)
{
    PxBool empty = _px_flag_empty;
    size_t stored = 0;
    auto* buf = static_cast<PxUint8*>(_px_buffer);
    const auto* src = static_cast<const PxUint8*>(data);
    while (size != 0) {
        if (_px_wp == _px_rp && !empty) break;  // full
        size_t room;
        // A full ring has already left the loop, so equal positions mean empty here. With 8 bytes
        // and both positions at 6, a Put of 5 stores 2 bytes at 6, wraps, stores 3 at 0 and leaves
        // _px_wp at 3.
        if (_px_wp == _px_rp) room = _px_buffer_size - _px_wp;
        else if (_px_rp > _px_wp) room = _px_rp - _px_wp;
        else room = _px_buffer_size - _px_wp;
        empty = 0;
        const size_t piece = std::min(room, size);
        PxMemCopy(buf + _px_wp, src + stored, piece);
        stored += piece;
        _px_wp += piece;
        size -= piece;
        if (_px_wp == _px_buffer_size) _px_wp = 0;
    }
    _px_flag_empty = empty;
    return stored;
}

size_t PxFIFO::Get(void* data, size_t size)
{
    if (_px_flag_empty) return 0;
    size_t taken = 0;
    const auto* buf = static_cast<const PxUint8*>(_px_buffer);
    auto* dst = static_cast<PxUint8*>(data);
    while (size != 0) {
        // Equal positions can only mean full here, so they share the run to the buffer's end with
        // the wrapped case.
        const size_t avail = (_px_wp > _px_rp) ? _px_wp - _px_rp : _px_buffer_size - _px_rp;
        const size_t piece = std::min(avail, size);
        PxMemCopy(dst + taken, buf + _px_rp, piece);
        taken += piece;
        _px_rp += piece;
        size -= piece;
        if (_px_rp == _px_buffer_size) _px_rp = 0;
        // Compared after the wrap, because _px_wp is stored as 0 and not as the buffer size.
        if (_px_rp == _px_wp) {
            _px_flag_empty = 1;
            break;
        }
    }
    _px_amount += taken;
    return taken;
}

size_t PxFIFO::GetDataSize() const
{
    if (_px_wp == _px_rp) return _px_flag_empty ? 0 : _px_buffer_size;
    // Wrapped data: with 8 bytes, _px_rp 6 and _px_wp 3 this gives 8 + 3 - 6 = 5.
    if (_px_rp > _px_wp) return _px_buffer_size + _px_wp - _px_rp;
    return _px_wp - _px_rp;
}

size_t PxFIFO::GetFreeSize() const
{
    if (_px_wp == _px_rp) return _px_flag_empty ? _px_buffer_size : 0;
    if (_px_wp > _px_rp) return _px_buffer_size + _px_rp - _px_wp;
    return _px_rp - _px_wp;
}
