// The data banks by number and name: the bank-type table, the name table,
// the bank-name map and the object-name maps that let level data name banks
// and the objects inside them by text.
#pragma once
#include "PxTypes.h"

#include <array>

constexpr PxSint32 DATA_BANK_NUM = 148;

// Load types: 0 and 2 first at power-on, 1 last at power-on, 3 by the stage
// runtime, 4 never by type (developer banks).
struct DataBankType {
    PxSint32    bankType;
    PxSint32    shaderFlagType;
    const char* string;   // bank file: this name + ".bnk"
    PxBool      bind;
};
extern const DataBankType DataBankTypeTable[DATA_BANK_NUM];
// By bank number + 1: [0] is "Dummy" for bank -1.
extern const std::array<const char*, DATA_BANK_NUM + 1> tbl_BankNo2BankName;

// One row of an object-name list: an object of a bank, in the bank's order.
struct BankObjNameRow {
    const char* bank;
    const char* name;
};

// The compiled-in object-name lists (every chunk and every 3-D object of
// their banks, in the banks' order).
extern const BankObjNameRow banknamelist[];
extern const PxSint32 banknamelistNum;
extern const BankObjNameRow modelbanknamelist[];
extern const PxSint32 modelbanknamelistNum;

void initBankName2BankNo();
// -1 for a name that is no bank; the debug configuration stops at its assertion first.
PxSint32 getBankName2BankNo(const char* name);
// -1 for a name that is no bank, in every configuration: for names a user types.
PxSint32 findBankName2BankNo(const char* name);
const char* getBankNo2BankName(PxSint32 bank);        // null outside 0..147
void initBankName2BankObjGroup();
// -1 for a bank or object name the lists do not hold; the debug configuration
// stops at "grpIte != ..." or "objIte != grpIte->second.end()" first.
PxSint32 getBankObjName2BankObjNo(const char* bankName, const char* objectName);
PxSint32 getBankObjName2ModelBankObjNo(const char* bankName, const char* objectName);
// Builds the two object-name maps from the given lists (the compiled-in lists
// by default); for the tools and tests that make their own banks.
void initBankName2BankObjGroupFrom(const BankObjNameRow* chunks, PxSint32 chunkCount,
                                   const BankObjNameRow* models, PxSint32 modelCount);
