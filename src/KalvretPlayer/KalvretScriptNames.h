// The stage's script-name list (".olvbri"): the names under which compiled
// scripts are loaded, indexed by the script numbers of the stage file.
#pragma once
#include "PxTypes.h"

#include <string>
#include <vector>

class KalvretByteReader;

typedef std::vector<std::string> KalvretScriptNameList;

// N, then N entries of one signed length byte and that many bytes of text.
// False (list emptied) when the bytes end early or a length is negative.
bool KalvretReadScriptNames(KalvretByteReader& r, KalvretScriptNameList& names);

// The name at a script index of the stage file; an index outside the list
// stops at the level runtime's assertion.
const std::string& KalvretScriptName(const KalvretScriptNameList& names, PxSint32 index);

// The list's file name: the stage file's name with its last 3 characters
// replaced by "bri" (".olvbin" gives ".olvbri").
std::string KalvretScriptListName(const std::string& stageName);
