// Timeline building operations and release.
#include "zelSequence.h"

#include "zelAction.h"
#include "zelDefined.h"

namespace zel {

namespace {

// Building works on the last frame of the list, so a frame must have been pushed first; seq_Create
// makes none, and back() on an empty vector is undefined.
Frame& CurrentFrame(Sequence* seq) { return seq->frameList.back(); }

// A layer that the previous frame does not hold was made in the current frame:
// once the current frame lets go of it, nothing else reaches it.
void DropFromCurrent(Sequence* seq, Layer* layer)
{
    const size_t n = seq->frameList.size();
    if (n >= 2) {
        // Pointers are compared, not depths. If frame 2 replaces depth 5 twice, the first old
        // layer is the one frame 1 holds and stays with it; the second is found at the same depth
        // but is another object, so it becomes an orphan.
        const LayerList& prev = seq->frameList[n - 2].layerList;
        const auto it = prev.find(layer->depth);
        if (it != prev.end() && *it == layer) return;
    }
    seq->orphanLayers.push_back(layer);
}

// Deleting SHARED frees the table's storage but releases none of the definitions in it;
// seq_FreeRoot does that beforehand.
void ReleaseShared(Sequence::SHARED* shared)
{
    if (shared && --shared->refs <= 0) delete shared;
}

}  // namespace

Sequence* seq_Create(Sequence* base)
{
    Sequence* seq = new Sequence;
    if (base) {
        seq->shared = base->shared;
        ++seq->shared->refs;
    } else {
        // refs starts at 1, which already counts this timeline, so only the branch with a base
        // increments it.
        seq->shared = new Sequence::SHARED;
        misc_AllocStateObjectArray(seq->shared->object);
    }
    return seq;
}

// Gives the current frame a layer of its own at depth. An existing layer is copied and swapped
// out, never edited, because earlier frames may show the same object; the caller then changes just
// the fields it needs.
Layer* seq_AddDisplayObject(Sequence* seq, u16 depth)
{
    LayerList& layers = CurrentFrame(seq).layerList;
    Layer* layer = new Layer;
    const auto it = layers.find(int(depth));
    if (it != layers.end()) {
        Layer* old = *it;
        *layer = *old;
        // The set refuses a second layer of equal depth, so the old one must leave before the copy
        // goes in.
        layers.erase(it);
        DropFromCurrent(seq, old);
    } else {
        layer->depth = depth;
    }
    layers.insert(layer);
    return layer;
}

void seq_RemoveDisplayObject(Sequence* seq, u16 depth)
{
    LayerList& layers = CurrentFrame(seq).layerList;
    const auto it = layers.find(int(depth));
    if (it == layers.end()) return;
    Layer* old = *it;
    layers.erase(it);
    DropFromCurrent(seq, old);
}

// The layer returned may also belong to earlier frames, so a write through it changes those too;
// seq_AddDisplayObject gives a private copy.
Layer* seq_GetLayer(Sequence* seq, u16 depth)
{
    LayerList& layers = CurrentFrame(seq).layerList;
    const auto it = layers.find(int(depth));
    return it == layers.end() ? nullptr : *it;
}

void seq_AddFrameAction(Sequence* seq, ActionTAG* action) { CurrentFrame(seq).actionList.push_back(action); }

// Frames count from 0: with three frames built the label maps to 2. Repeating a label moves it to
// the later frame.
void seq_AddLabel(Sequence* seq, const std::string& label) { seq->labelFrame[label] = int(seq->frameList.size()) - 1; }

int seq_GetLabelFrame(const Sequence* seq, const std::string& label)
{
    const auto it = seq->labelFrame.find(label);
    return it == seq->labelFrame.end() ? -1 : it->second;
}

LayerList::const_iterator layerlist_FindByDepth(const LayerList& list, int depth) { return list.find(depth); }

void layerlist_CollectGarbage(const LayerList& list, garbageSet& garbage)
{
    for (Layer* layer : list) {
        garbage_Insert(garbage, garbage_Get(layer));
        garbage_Insert(garbage, garbage_Get(layer->clipAction));
    }
}

void layerlist_FreeAll(LayerList& list)
{
    garbageSet garbage;
    layerlist_CollectGarbage(list, garbage);
    list.clear();
    garbage_Free(garbage);
}

// One layer can sit in several frames, and copied layers share their clipAction, so all pointers
// are gathered before anything is freed.
void seq_FreeShared(const Sequence* seq)
{
    if (!seq) return;
    garbageSet garbage;
    for (const Frame& frame : seq->frameList) {
        actionlist_FreeAll(frame.actionList);
        layerlist_CollectGarbage(frame.layerList, garbage);
    }
    for (Layer* layer : seq->orphanLayers) {
        garbage_Insert(garbage, garbage_Get(layer));
        garbage_Insert(garbage, garbage_Get(layer->clipAction));
    }
    // Read out now because seq is gone by the time the count is dropped.
    Sequence::SHARED* shared = seq->shared;
    delete seq;
    garbage_Free(garbage);
    ReleaseShared(shared);
}

// This timeline's own reference keeps SHARED alive through the loop, even when released sprite
// definitions drop theirs.
void seq_FreeRoot(const Sequence* seq)
{
    if (!seq) return;
    if (Sequence::SHARED* shared = seq->shared) {
        // Entries are cleared before each release, so a definition going
        // away never sees a stale entry of this table.
        for (DefinedObject*& entry : shared->object) {
            DefinedObject* object = entry;
            entry = nullptr;
            if (object) object->Release();
        }
    }
    seq_FreeShared(seq);
}

DefinedObject* seq_GetObject(const Sequence* seq, u16 id)
{
    const std::vector<DefinedObject*>& table = seq->shared->object;
    return id < table.size() ? table[id] : nullptr;
}

bool seq_IsObjectExisting(const Sequence* seq, u16 id) { return seq_GetObject(seq, id) != nullptr; }

// The table takes over the caller's reference without adding one. A previous entry is overwritten
// unreleased, so callers test the id first, as zel_ParseDefineShape does.
DefinedObject* seq_SetObjectBase(Sequence* seq, u16 id, DefinedObject* object)
{
    std::vector<DefinedObject*>& table = seq->shared->object;
    if (id >= table.size()) return nullptr;
    table[id] = object;
    return object;
}

int seq_FindObjectId(const Sequence* seq, const DefinedObject* object)
{
    const std::vector<DefinedObject*>& table = seq->shared->object;
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i] == object) return int(table.size() - i);
    }
    return 0;
}

}  // namespace zel
