// The player's process-wide functions, devices, exported assets and status dump.
#include "zelSystem.h"

#include "zelAction.h"
#include "zelAllocator.h"
#include "zelDefined.h"
#include "zelRender.h"

#include <cstdio>

namespace zel {

RendererDevice* g_pRenderer;
InputDevice*    g_pInput;
SoundDevice*    g_pSound;
// Never null: system_SetExportNameFunc puts the default back when given null, so callers use it
// unchecked.
ExportNameFunc  g_makeExportName = zel_DefaultExportNameConcat;
// Each non-null entry holds one reference, added by zel_ExportObject.
std::map<std::string, DefinedObject*> g_exportedObjects;

std::string zel_DefaultExportNameConcat(const std::string& url, const std::string& name) { return url + name; }

void system_Init() { action_Init(); }

// A host may install only some devices, hence the null tests. The cleaning at the end drops
// exports that nothing but the map holds, so a user must have its own reference by then.
void system_Update()
{
    if (g_pRenderer) g_pRenderer->UpdateFrame();
    if (g_pInput) g_pInput->UpdateFrame();
    if (g_pSound) g_pSound->UpdateFrame();
    zel_CleanExportObject();
}

void system_FreeGarbageMemory() { Allocator::instance().clear(); }

// Scripts and unheld exports go while the devices still exist. The pool is cleared last, after the
// steps that may give memory back to it.
void system_Uninit()
{
    action_Uninit();
    zel_CleanExportObject();
    delete g_pRenderer;
    // Cleared so that the getters return null and system_Update skips the device.
    g_pRenderer = nullptr;
    delete g_pInput;
    g_pInput = nullptr;
    delete g_pSound;
    g_pSound = nullptr;
    system_FreeGarbageMemory();
}

// The setters only store the pointer; a device being replaced is not deleted and stays with the
// host.
void system_SetRenderer(RendererDevice* device) { g_pRenderer = device; }
void system_SetInputDevice(InputDevice* device) { g_pInput = device; }
void system_SetSoundDevice(SoundDevice* device) { g_pSound = device; }
RendererDevice* system_GetRenderer() { return g_pRenderer; }
InputDevice*    system_GetInputDevice() { return g_pInput; }
SoundDevice*    system_GetSoundDevice() { return g_pSound; }

void system_SetExportNameFunc(ExportNameFunc func) { g_makeExportName = func ? func : zel_DefaultExportNameConcat; }

bool system_RegisterFunction(CFunction function, const std::string& name) { return gvl_RegisterFunction(function, name); }
void system_RemoveFunction(const std::string& name) { gvl_RemoveFunction(name); }

void system_ShowGlobalStatus()
{
    printf("[ZELO Global Status]\nmatrixStackSize = %d\ncxformStackSize = %d\nglobalVariableList = %d\nactionVarStack = %d\n",
           int(matrix_StackSize()), int(cxform_StackSize()), int(g_globalVariableList.size()), int(action_StackSize()));
    printf("[globalVariableList]\n");
    for (const auto& entry : g_globalVariableList) printf("%s\n\ttype=%d\n", entry.first.c_str(), int(entry.second.GetType()));
}

// ---- exported assets ---------------------------------------------------------------------

void zel_ExportObject(DefinedObject* object, const std::string& identifer, const std::string& name)
{
    const std::string key = g_makeExportName(identifer, name);
    DefinedObject*& slot = g_exportedObjects[key];
    DefinedObject* old = slot;
    slot = object;
    if (object) {
        // An object exported under several keys bears the name of the last one.
        object->SetName(key);
        object->AddRef();
    }
    // Released after the AddRef above: exporting the same object again takes its count from 1 to 2
    // and back, where the other order would delete it.
    if (old) old->Release();
}

// Adds no reference, so a caller that keeps the object must take its own before the next cleaning.
// The key is built by the current hook; changing the hook in between hides earlier exports.
DefinedObject* zel_FindExportedObject(const std::string& identifer, const std::string& name)
{
    const auto it = g_exportedObjects.find(g_makeExportName(identifer, name));
    return it == g_exportedObjects.end() ? nullptr : it->second;
}

// A definition exported under several keys has one reference per key: it
// goes when the map's references are all it has.
void zel_CleanExportObject()
{
    if (g_exportedObjects.empty()) return;
    // Two keys and a count of 2 mean nobody else holds the object, and both entries go. With a
    // count of 3 both stay.
    std::map<DefinedObject*, int> keys;
    for (const auto& entry : g_exportedObjects) {
        if (entry.second) ++keys[entry.second];
    }
    for (auto it = g_exportedObjects.begin(); it != g_exportedObjects.end();) {
        DefinedObject* object = it->second;
        if (object && object->GetRef() == keys[object]) {
            it = g_exportedObjects.erase(it);
            // Lowered together with the reference, so the test still matches at the object's next
            // key: 2 against 2, then 1 against 1.
            --keys[object];
            object->Release();
        } else {
            ++it;
        }
    }
}

}  // namespace zel
