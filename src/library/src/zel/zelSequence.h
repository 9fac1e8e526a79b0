// Timelines: a vector of frames, each with the action lists run when it is
// entered and the complete set of layers shown in it, ordered by depth.
// Layers are shared by pointer between consecutive frames that did not
// change them (copy on write). Every timeline of a file shares one SHARED:
// the character table, background colour, movie header and file name.
#pragma once
#include "zelAllocator.h"
#include "zelReader.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace zel {

struct Layer {
    int          depth = 0;
    MATRIX       matrix = c_matIdentity;
    COLOR        cxform = c_cxFormInit;
    short        object = -1;     // character id shown; -1: none
    int          display = -1;    // display slot in the playing clip; -1: none
    std::string  name;            // instance name, empty when none
    CLIPACTIONS* clipAction = nullptr;
};

struct LayerSorter {
    using is_transparent = void;
    bool operator()(const Layer* a, const Layer* b) const { return a->depth < b->depth; }
    bool operator()(const Layer* a, int depth) const { return a->depth < depth; }
    bool operator()(int depth, const Layer* b) const { return depth < b->depth; }
};
typedef std::set<Layer*, LayerSorter> LayerList;

struct Frame {
    std::vector<ActionTAG*> actionList;   // first records of lists read by zel_ActionGet
    LayerList               layerList;
};

struct Sequence {
    // One per file. Counted: the root timeline and every sprite timeline of
    // the file hold it, so a sprite definition that outlives its file (kept
    // by an importing file) still reads a valid, emptied character table.
    struct SHARED {
        std::vector<DefinedObject*> object;   // the character table, 512 entries
        u8          quality = 0;
        RGBA        bgColor = {};
        ZEL         zel = {};
        std::string srcName;
        int         refs = 1;
    };

    SHARED*                    shared = nullptr;
    std::vector<Frame>         frameList;
    std::map<std::string, int> labelFrame;
    int                        displayCount = 0;
    // Layers replaced or removed in the frame that made them: no frame holds
    // them any more, but the timeline still frees them.
    std::vector<Layer*>        orphanLayers;
};

Sequence* seq_Create(Sequence* base);
Layer*    seq_AddDisplayObject(Sequence* seq, u16 depth);
void      seq_RemoveDisplayObject(Sequence* seq, u16 depth);
Layer*    seq_GetLayer(Sequence* seq, u16 depth);
void      seq_AddFrameAction(Sequence* seq, ActionTAG* action);
void      seq_AddLabel(Sequence* seq, const std::string& label);
int       seq_GetLabelFrame(const Sequence* seq, const std::string& label);   // -1 when absent

LayerList::const_iterator layerlist_FindByDepth(const LayerList& list, int depth);
void layerlist_CollectGarbage(const LayerList& list, garbageSet& garbage);
void layerlist_FreeAll(LayerList& list);

void seq_FreeShared(const Sequence* seq);
void seq_FreeRoot(const Sequence* seq);

// The character table.
DefinedObject* seq_GetObject(const Sequence* seq, u16 id);   // null when empty or past the table
bool           seq_IsObjectExisting(const Sequence* seq, u16 id);
// Stores object at id and returns it; an id past the table stores nothing and
// gives null (the caller still holds its reference).
DefinedObject* seq_SetObjectBase(Sequence* seq, u16 id, DefinedObject* object);
template <class T> T* seq_SetObject(Sequence* seq, u16 id, T* object)
{
    return seq_SetObjectBase(seq, id, object) ? object : nullptr;
}
int seq_FindObjectId(const Sequence* seq, const DefinedObject* object);

}  // namespace zel
