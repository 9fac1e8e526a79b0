// The compiled-script file ("BRI"): a 36-byte header, a code section of
// 8-byte instructions and a string section of zero-ended UTF-16LE text.
// Records are packed (alignment 1) so they can be read in place at any
// address of the loader's pool.
#pragma once
#include "PxTypes.h"

#include <cstddef>
#include <memory>

#define BRINDOLE_MAGIC_BYTE "BRI"
constexpr PxUint32 CURRENT_BRINDOLE_VERSION = 4;
constexpr PxUint32 CURRENT_BRI_INST_DECL_VERSION = 1;
constexpr PxUint32 CURRENT_BRI_FUNC_DECL_VERSION = 104;

struct __attribute__((packed)) BriFileHeader {
    char     MagicByte_[4];        // "BRI" and a zero byte
    PxUint32 Version_;             // file format, 4
    PxUint32 InstDeclVersion_;     // instruction set, 1
    PxUint32 FuncDeclVersion_;     // native table, 104
    PxUint32 FileSize_;            // whole file, header included
    PxUint32 CodeSectionAddr_;     // byte offsets from the file start
    PxUint32 CodeSectionSize_;     // instruction count = size >> 3
    PxUint32 StringSectionAddr_;
    PxUint32 StringSectionSize_;
};
static_assert(sizeof(BriFileHeader) == 36 && alignof(BriFileHeader) == 1);
static_assert(offsetof(BriFileHeader, FileSize_) == 16 && offsetof(BriFileHeader, CodeSectionAddr_) == 20 &&
              offsetof(BriFileHeader, StringSectionAddr_) == 28 && offsetof(BriFileHeader, StringSectionSize_) == 32);

struct __attribute__((packed)) InstructBin {
    PxUint8  Inst_;       // opcode
    PxUint8  ParamAttr_;  // operand attribute
    PxUint8  __PAD_1__;
    PxUint8  __PAD_2__;
    PxSint32 Param_;      // immediate, float bits, jump target or native row
};
static_assert(sizeof(InstructBin) == 8 && alignof(InstructBin) == 1 && offsetof(InstructBin, Param_) == 4);

struct BriProgram;

// A loaded image: all null when nothing is loaded. The loader has checked
// that both sections lie inside the header's FileSize_.
struct BriFile {
    const BriFileHeader* Header_ = nullptr;
    const InstructBin*   CodeSection_ = nullptr;
    const PxUint8*       StringSection_ = nullptr;
    // The code decoded for the run loop (BriProgram.h); shared by every
    // holder of the image and kept while one holds it.
    std::shared_ptr<const BriProgram> Program_;
};
