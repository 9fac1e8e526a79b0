// The player's process-wide surface: starting and stopping it, the devices
// the host installs (owned by the player from then on), the export-name
// hook, the host-function registry and a status dump.
#pragma once
#include "zelDevice.h"
#include "zelVariable.h"

#include <map>
#include <string>

namespace zel {

typedef std::string (*ExportNameFunc)(const std::string& url, const std::string& name);

extern RendererDevice* g_pRenderer;
extern InputDevice*    g_pInput;
extern SoundDevice*    g_pSound;
extern ExportNameFunc  g_makeExportName;
extern std::map<std::string, DefinedObject*> g_exportedObjects;

void system_Init();
void system_Update();             // once a frame after every decoder has played
void system_FreeGarbageMemory();  // returns the pool's free lists to the system
void system_Uninit();

void system_SetRenderer(RendererDevice* device);   // the player deletes it at system_Uninit
void system_SetInputDevice(InputDevice* device);
void system_SetSoundDevice(SoundDevice* device);
RendererDevice* system_GetRenderer();
InputDevice*    system_GetInputDevice();
SoundDevice*    system_GetSoundDevice();

void        system_SetExportNameFunc(ExportNameFunc func);   // null: zel_DefaultExportNameConcat
std::string zel_DefaultExportNameConcat(const std::string& url, const std::string& name);

bool system_RegisterFunction(CFunction function, const std::string& name);
void system_RemoveFunction(const std::string& name);
void system_ShowGlobalStatus();

}  // namespace zel
