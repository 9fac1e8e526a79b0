// Tagged parameter texts: chunks opened by "[name,version,count]" headers,
// followed by comma-separated values, with "//" and "/* */" comments.
// FileImp reads such a text from memory token by token; FileExp builds one in
// a growing buffer and writes it to a file.
#pragma once
#include "PxTypes.h"

constexpr int FILEIMP_TOKEN_MAX = 256;   // a token keeps at most 255 characters

class FileImp {
public:
    explicit FileImp(const char* buf);   // NUL-terminated; owned by the caller
    ~FileImp() = default;

    // 0 when a header was read (name: room for FILEIMP_TOKEN_MAX characters),
    // 1 at the end of the text.
    PxSint32 GetChankHeader(char* ChankName, PxSint32* pChankVer, PxSint32* pChankNum);
    PxSint32 Get(PxSint32* value);   // 0, or 1 at the end of the text
    PxSint32 Get(PxFloat32* value);
    PxSint32 NextLine();

private:
    [[maybe_unused]] const char* m_buf;   // the text's start
    const char* m_pCur;   // null once the end of the text was reached
};

class FileExp {
public:
    FileExp();
    virtual ~FileExp();
    FileExp(const FileExp&) = delete;
    FileExp& operator=(const FileExp&) = delete;

    void SetStr(const char* text);
    void SetSint(PxSint32 value);
    PxSint32 SetSint(const PxSint32* values, PxSint32 num);
    void SetFloat(PxFloat32 value);
    PxSint32 SetFloat(const PxFloat32* values, PxSint32 num);
    void SetReturn();
    void SetComma();
    void SetTag(const char* name, PxSint32 version, PxSint32 num);
    void SetNull();
    const char* GetBuf() const { return buf; }
    PxUint32 GetBufSize() const { return SizeCnt; }
    // False when the file cannot be opened (reported; nothing written).
    PxBool Export(const char* filename);

private:
    void Reserve(PxUint32 need, PxUint32 grow);
    char*    buf;
    char*    tmp;
    PxUint32 SizeCnt;
    PxUint32 SizeAlloc;
};
