// The host functions the UI layouts' scripts call by name: player values,
// gun inputs, credits, results, the ranking table, sounds and pauses. One
// registration at start-up, after the UI player and its devices.
#pragma once
#include "zelVariable.h"

#include <vector>

// Registers the 73 functions in the UI player's global table; a name already
// registered is left as it is, so a second call changes nothing.
void SetZelMasterFunctions();

// One row of the table: the name the layouts call and its handler.
struct ZelMasterFunction {
    int number;   // 1..73, the registration order
    const char* name;
    zel::CFunction function;
};
const ZelMasterFunction* ZelMasterFunctionTable(int* count);

// Player 0 or 1's ranking position for its total score, against the ranking
// table as it stands, with the other player's score placed too; -1 outside
// the ten rows.
int zelacTotalRank(int player);
