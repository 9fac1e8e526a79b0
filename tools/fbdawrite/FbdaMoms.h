// The effect modules the runtime knows, by id and name, with the parameter
// words each reads at the top level of its record. The text form may name a
// module instead of giving its id (mom name=TranslateGoal ...), and a written
// effect can be checked against the layouts before it goes into the data tree.
#pragma once
#include "FbdaWriter.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace fbda {

struct MomLayout {
    int32_t     id;
    const char* name;
    uint32_t    words;  // top-level parameter words the module reads
};

const MomLayout* FindMom(int32_t id);          // null for an id not in the table
const MomLayout* FindMom(std::string_view name);

// False, with the trunk, branch, leaf, list and module and the reason in
// *error, when a module of the table is given fewer words than it reads.
// Modules not in the table are not checked.
bool CheckMomLayouts(const Effect& effect, std::string* error);

}  // namespace fbda
