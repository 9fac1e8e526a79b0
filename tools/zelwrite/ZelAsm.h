// A small assembler for action lists, one action a line (or several split
// by ';'), '#' comments:
//   push "text", 12, 1.5, 2.5f, true, null, undefined, r0, c:3, c16:300
//   label:   jump label   if label
//   constantpool "a" "b"   gotoframe 3   gotolabel "x"   gotoframe2 play [bias 2]
//   storeregister 1   function name(a, b) ... end   raw 96 02 00 (hex bytes as they are)
//   record 8A 01 02 (code, then data, hex)   and every other action by its mnemonic (add2, ...)
// The list ends with an End record.
#pragma once
#include "zelTypes.h"

#include <string>
#include <vector>

namespace zelw {

// Appends the action list's bytes; false with a message naming the line on an error.
bool zelasm_Assemble(const std::string& source, std::vector<zel::u8>& out, std::string& error);
// The same, for tests and tools that know their source is right: aborts on an error.
std::vector<zel::u8> zelasm(const std::string& source);

}  // namespace zelw
