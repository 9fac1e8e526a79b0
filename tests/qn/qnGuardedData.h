// Vertex data laid against an unreadable page, so that a read past its last
// byte faults instead of going unseen: a block ending at the guard, and a
// sample model whose vertex arrays are moved there (one array, or all of
// them interleaved into one record a vertex).
#pragma once
#include "Node/qnObjectFile.h"
#include "qnSampleModels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

class QnGuardedBlock {
public:
    explicit QnGuardedBlock(size_t bytes)
    {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        const size_t pages = (bytes + page - 1) / page + 1;
        m_size = pages * page;
        void* map = mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED) {
            ADD_FAILURE() << "no pages for the guarded block";
            return;
        }
        m_map = static_cast<Uint8*>(map);
        if (mprotect(m_map + m_size - page, page, PROT_NONE) != 0) ADD_FAILURE() << "no guard page";
        m_data = m_map + m_size - page - bytes;
    }
    ~QnGuardedBlock()
    {
        if (m_map) munmap(m_map, m_size);
    }
    QnGuardedBlock(const QnGuardedBlock&) = delete;
    QnGuardedBlock& operator=(const QnGuardedBlock&) = delete;
    Uint8* Data() const { return m_data; }

private:
    Uint8* m_map = nullptr;
    Uint8* m_data = nullptr;
    size_t m_size = 0;
};

// Bytes of one element of an array.
inline Sint32 QnElementBytes(const QNS_VTXARRAY_GL& a) { return a.Size * qnGetGLTypeSize(a.DataType); }

// Array k of the model's vertex list, tightly packed, moved to the end of
// its own guarded block.
inline std::unique_ptr<QnGuardedBlock> QnGuardArray(QnSampleModel& m, Sint32 k)
{
    QNS_VTXARRAY_GL& a = m.arrays[size_t(k)];
    const size_t bytes = size_t(QnElementBytes(a)) * size_t(m.vlist.nVertex);
    auto g = std::make_unique<QnGuardedBlock>(bytes);
    std::memcpy(g->Data(), a.Pointer, bytes);
    a.Pointer = g->Data();
    a.Stride = 0;
    return g;
}

// Every array of the model's vertex list interleaved into one record a
// vertex (elements in array order, the record padded to 4), the block ending
// at the guard right after the last record. An array at offset o within the
// record spans (vertices - 1) x stride + its element from o: stride x
// vertices bytes from o would reach o bytes into the guard.
inline std::unique_ptr<QnGuardedBlock> QnInterleaveGuarded(QnSampleModel& m)
{
    const Sint32 n = m.vlist.nVertex;
    std::vector<Sint32> at;
    Sint32 stride = 0;
    for (const QNS_VTXARRAY_GL& a : m.arrays) {
        at.push_back(stride);
        stride += QnElementBytes(a);
    }
    stride = (stride + 3) & ~3;
    auto g = std::make_unique<QnGuardedBlock>(size_t(stride) * size_t(n));
    Uint8* b = g->Data();
    for (size_t k = 0; k < m.arrays.size(); ++k) {
        QNS_VTXARRAY_GL& a = m.arrays[k];
        const Sint32 e = QnElementBytes(a);
        for (Sint32 i = 0; i < n; ++i)
            std::memcpy(b + size_t(i) * size_t(stride) + size_t(at[k]),
                        static_cast<const Uint8*>(a.Pointer) + size_t(i) * size_t(e), size_t(e));
        a.Pointer = b + at[k];
        a.Stride = stride;
    }
    m.vlist.pVertexBuffer = b;
    m.vlist.VertexBufferSize = stride * n;
    return g;
}
