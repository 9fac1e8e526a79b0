// A scene-runtime chunk in an 8-byte aligned block of exactly its size (a read
// past it is a read past the block): the 16-byte header (size
// counting the header) followed by a file image, with the image's kept
// translations released with it.
#pragma once
#include "../fuzz/FuzzExact.h"
#include "Node/qnBinChunk.h"
#include "QmChunk.h"

#include <cstring>
#include <vector>

struct QmkTestChunk {
    QmkTestChunk(const char (&tag)[5], const std::vector<Uint8>& image) : words(16 + image.size())
    {
        auto* c = Chunk();
        c->tag = Uint32(Uint8(tag[0])) | Uint32(Uint8(tag[1])) << 8 | Uint32(Uint8(tag[2])) << 16 |
                 Uint32(Uint8(tag[3])) << 24;
        c->size = Uint32(16 + image.size());
        c->headsize = 16;
        c->systemflag = 0;
        c->userflag = 0;
        if (!image.empty()) std::memcpy(c->GetData(), image.data(), image.size());
    }
    ~QmkTestChunk() { qnBinReleaseImage(Chunk()->GetData()); }
    QmkTestChunk(const QmkTestChunk&) = delete;
    QmkTestChunk& operator=(const QmkTestChunk&) = delete;
    QmChunk* Chunk() { return words.As<QmChunk>(); }
    fuzzsupport::Exact words;
};
