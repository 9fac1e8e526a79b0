// Registration of the parameter modules (placement, time rate, translate,
// rotate, UV, scale, send-parameter, material colour, camera, light, fog,
// background, model and motion, texture) with a module registry.
#pragma once

class FnkMomServer;

// Registers every parameter module; false when any id was refused (already
// held, or no node storage). Registering into the same registry twice
// refuses every id the second time and changes nothing.
bool FnmRegisterParamMomentums(FnkMomServer* server);
