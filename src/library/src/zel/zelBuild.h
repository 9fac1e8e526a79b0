// Building timelines from a file's tag list: the build loop, the handler
// table indexed by tag code, and the handlers of the definition,
// display-list, frame and asset tags.
#pragma once
#include "zelSequence.h"

namespace zel {

// The cursor of one build, shared by the nested builds of sprites.
struct SEQUENCEBUILDINFO {
    TAG* tag;            // the tag being handled
    TAG* jpegTable;      // the last JPEGTables tag seen; valid only during the build
    int  displayIndex;   // next free display slot of the timeline being built
    int  spriteNesting;  // sprite builds inside sprite builds
    size_t layerEntries; // layer set entries of every frame built so far
};

typedef void (*TagFunc)(Sequence* seq, SEQUENCEBUILDINFO* info);
constexpr int kTagTableSize = 256;
extern const TagFunc c_zelTagFuncTbl[kTagTableSize];

// Sprite timelines nested deeper than this are not built: their tags are
// taken as the enclosing timeline's.
constexpr int kSpriteNestingLimit = 32;

Sequence* seq_Build(Sequence* seq, SEQUENCEBUILDINFO* info);
Sequence* seq_Build(Sequence* seq, TAG* firstTag);

}  // namespace zel
