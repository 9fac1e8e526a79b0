// Writer of the character-collision editor's ".ccd" text for fixtures and
// the sample data tree: the node and shape names, then one definition per
// record, laid out line for line as the editor saves its files.
#pragma once
#include "CcdbWriter.h"

#include <cstdint>
#include <string>
#include <vector>

struct CcdSymbol {
    int32_t     id = 0;
    std::string name;   // a letter or '_', then letters, digits and '_'
};

struct CcdEntry {
    std::string nodename;
    std::string shapename;
    CcdbRecord  record;   // its node and shape are those of the names
};

std::string CcdWriteText(const std::vector<CcdSymbol>& nodes, const std::vector<CcdSymbol>& shapes,
                         const std::vector<CcdEntry>& entries);

// The sample files of the editor's three models: the figure's three nodes
// (root, body, head), the shapes sphere .. rectangle, and two to four entries.
std::string CcdSampleText(int model);
