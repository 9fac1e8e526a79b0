// Named parameter blocks of the geometry modules for the text form: a "mom"
// line of a module listed here may give its words as p.NAME=value fields
// instead of params=; every word not named takes the block's default.
// Values are typed by the block: 'i' integer words, 'f' float words (a
// range is "min,max"), 's' a nested set written as in params=.
#pragma once
#include "FbdaWriter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fbda {

struct BlockField {
    const char* name;
    uint32_t    index;  // first word
    char        type;   // 'i', 'f' or 's'
    const char* def;    // default value text (as a field would give it)
};

struct Block {
    int32_t     momId;
    const char* name;
    uint32_t    words;
    std::vector<BlockField> fields;
};

const std::vector<Block>& Blocks();
const Block* FindBlock(int32_t momId);
// The block's words with `named` (field name to value text) over the defaults;
// false with the reason in *error for an unknown field or a bad value.
bool BuildBlock(const Block& block, const std::vector<std::pair<std::string, std::string>>& named,
                std::vector<Param>* out, std::string* error);

}  // namespace fbda
