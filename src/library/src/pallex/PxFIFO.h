// PxFIFO: a byte ring buffer over memory the caller provides and keeps alive.
// Equal positions mean empty when the flag is set, full when it is clear.
#pragma once
#include "PxBase.h"

class PxFIFO : public PxBase {
public:
    PxFIFO(void* buffer, size_t size);
    ~PxFIFO() override;

    size_t Put(const void* data, size_t size);  // bytes stored, 0..size
    size_t Get(void* data, size_t size);        // bytes taken, 0..size
    size_t GetDataSize() const;
    size_t GetFreeSize() const;
    PxBool CheckEmpty() const { return _px_flag_empty; }
    size_t GetAmount() const { return _px_amount; }

private:
    void*  _px_buffer;
    size_t _px_buffer_size;
    size_t _px_wp;
    size_t _px_rp;
    PxBool _px_flag_empty;
    size_t _px_amount;   // bytes taken by Get since construction
};
