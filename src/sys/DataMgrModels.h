// The model kinds of the data banks: model chunks ("DMDL", "VMDL") become
// models, motion chunks ("DMOT", material motions "DMAT") motions, and the
// morph chunks ("DMMT", "DMRT") morph motions and morph targets, camera
// chunks ("DCAM") camera motions and light chunks ("DLIT") light motions.
#pragma once
#include "PxTypes.h"

// Registers the handlers. Run once at start-up before the data-bank manager
// is made.
void DataMgr_RegistModelKinds();
