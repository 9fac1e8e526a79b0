// The texture kinds of the data banks: texture-container chunks ("DTEX",
// "DTSF", "DDDM") and texture-index chunks ("DTTB") become textures of the
// texture system, and the manager learns the system's background state.
#pragma once
#include "PxTypes.h"

// Registers the handlers and the texture hooks (other hooks are kept). Run
// once at start-up before the data-bank manager is made.
void DataMgr_RegistTextureKinds();
