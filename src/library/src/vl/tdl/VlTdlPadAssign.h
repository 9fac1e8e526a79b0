// Reads the pad assign file ("gamepad.def") through the data-tree parser into
// the pad server's mapping rows. The framework cannot include the data-tree
// library, so start-up installs this reader before PxPadServerAssignKey.
#pragma once
#include "PxPadAssign.h"
#include "PxPadTypes.h"
#include "tdl/VlTdlTree.h"

// The rows of a parsed assign tree, in order, up to the first structure error.
void VlTdlPadAssignFromTree(const VlTdlTree* root, PxPadAssignTable* table);
// Parses the text (the parser reports syntax errors) and reads its rows;
// null when the text does not parse. The caller owns the table.
PxPadAssignTable* VlTdlPadAssignRead(const char* text);
// Installs VlTdlPadAssignRead as the pad server's reader.
void VlTdlPadAssignInstall();
