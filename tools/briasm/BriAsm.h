// Writer of compiled stage scripts: an image builder (header, 8-byte
// instructions, UTF-16LE strings) and a small text assembler over it.
//
// Assembly, one instruction a line; ';' starts a comment:
//   label:                       a jump target
//   push 7 | push -0x10          integer immediate
//   push 2.0 | push -1e3         float immediate (a '.', 'e', "inf" or "nan")
//   push "text"                  the byte offset of the text in the string section
//   push local|object|global     pop an index, push that variable
//   mov  local|object|global     pop value, pop index, store
//   call Sleep | call 2          native by name or row
//   jmp label | jze 12           absolute targets
//   pop add sub mul div mod or and equal not_equal less less_equal
//   greater greater_equal not
//   .raw opcode attr param       any instruction, unchecked
#pragma once
#include "BriFile.h"

#include <string>
#include <vector>

class BriImageBuilder {
public:
    // Returns the instruction's index.
    PxUint32 Emit(PxUint8 op, PxUint8 attr = 0, PxSint32 param = 0);
    void SetParam(PxUint32 index, PxSint32 param) { m_code[index].Param_ = param; }
    PxUint32 InstCount() const { return PxUint32(m_code.size()); }
    // Byte offset of the zero-ended text in the string section; equal texts share one.
    PxUint32 AddString(const std::u16string& text);
    PxUint32 AddStringUtf8(const std::string& text);
    // Header, code at offset 36, strings after the code.
    std::vector<PxUint8> Build() const;

private:
    std::vector<InstructBin> m_code;
    std::vector<PxUint8> m_strings;
};

struct BriAsmResult {
    bool ok = false;
    std::vector<PxUint8> image;
    std::string error;   // "line N: message" when not ok
};
BriAsmResult BriAssemble(const std::string& source);

// Little-endian field patch, for building faulty files in tests.
void BriPatchU32(std::vector<PxUint8>& image, size_t offset, PxUint32 value);
PxSint32 BriFloatBits(PxFloat32 f);
