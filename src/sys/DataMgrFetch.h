// The fetch pre-draw of the data banks: each new 3-D object is drawn into one
// pixel under every light pattern and draw-flag form the game uses, so the
// standard shader's variants are generated before play.
#pragma once
#include "PxTypes.h"

struct QNS_OBJECT;

// Registers the fetch hooks (other hooks are kept). Run once at start-up
// before the data-bank manager is made; the pre-draw still runs only while
// DataMgr_EnableFetchShader is on.
void DataMgr_RegistFetchHooks();

// A blended subobject whose GL vertex list carries more than three matrix
// indices per vertex: such models are not supported.
PxBool DataMgr_HasFourMatrixVertex(const QNS_OBJECT* object);
