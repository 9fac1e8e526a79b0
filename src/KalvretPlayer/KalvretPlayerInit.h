// Start-up of the level runtime's services that the VM alone does not set:
// the natives of the route player and the key rows, and the file-server
// table the stage and floor loaders open their files with.
#pragma once
#include "KalvretFile.h"

void KalvretPlayerInit(KalvretFileServerLetterFunc fileServerLetter);
// The natives alone (tools and tests that run stage scripts).
void KalvretRegisterRouteNatives();
