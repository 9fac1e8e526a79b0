// Tagged parameter texts: tokenizer, reader and writer.
#include "FileImpExp.h"
#include "PxFile.h"
#include "PxError.h"
#include "PxNumber.h"
#include "ZtPrint.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// TOKEN_END means that no text was left when the token was asked for. A last word that reaches the
// end is still delivered as TOKEN_VALUE.
enum TokenType { TOKEN_VALUE = 0, TOKEN_SEPARATOR = 1, TOKEN_END = 3 };

// The separator set decides what one token is. Names may hold blanks, so kNameSep leaves blanks
// and tabs out; kSkipSep leaves out the brackets, so skipping stops at a new tag; kLineSep makes
// the rest of a line one token.
constexpr char kValueSep[] = "\r\n \t,[]";
constexpr char kNameSep[] = "\r\n,[]";
constexpr char kSkipSep[] = "\r\n \t,";
constexpr char kLineSep[] = "\r\n";

// strchr also finds the terminating null of seps, so without the first test the end of the text
// would pass for a separator.
bool IsSep(char c, const char* seps) { return c != '\0' && std::strchr(seps, c) != nullptr; }

// Copies a token, tabs turned into blanks, cut at FILEIMP_TOKEN_MAX - 1 characters.
void CopyToken(char* dst, const char* from, size_t len)
{
    // Only the copy is cut. The tokenizer goes on behind the full token, so the tail of a long
    // word does not show up as another one.
    if (len > size_t(FILEIMP_TOKEN_MAX - 1)) len = FILEIMP_TOKEN_MAX - 1;
    for (size_t i = 0; i < len; ++i) dst[i] = from[i] == '\t' ? ' ' : from[i];
    dst[len] = '\0';
}

// One token at p: returns the position after it (null at the end of the text).
const char* GetTokenFromBuf(const char* p, char* dst, int* type, const char* seps)
{
    dst[0] = '\0';
    if (!p || *p == '\0') {
        *type = TOKEN_END;
        return nullptr;
    }
    if (IsSep(*p, seps)) {
        dst[0] = *p;
        dst[1] = '\0';
        *type = TOKEN_SEPARATOR;
        return p + 1;
    }
    for (;;) {
        if (p[0] == '/' && p[1] == '/') {
            while (*p && *p != '\n') ++p;
        } else if (p[0] == '/' && p[1] == '*') {
            const char* end = std::strstr(p + 2, "*/");
            p = end ? end + 2 : p + std::strlen(p);
        } else {
            break;
        }
        if (*p == '\0') {
            *type = TOKEN_VALUE;
            return nullptr;
        }
    }
    const char* q = p;
    while (*q && !IsSep(*q, seps) && !(q[0] == '/' && (q[1] == '/' || q[1] == '*'))) ++q;
    CopyToken(dst, p, size_t(q - p));
    *type = TOKEN_VALUE;
    // A comment right behind a token is swallowed with it, but a line comment stops before the
    // line end so that NextLine can still see the break.
    if (q[0] == '/' && q[1] == '/') {
        while (*q && *q != '\r' && *q != '\n') ++q;
    } else if (q[0] == '/' && q[1] == '*') {
        const char* end = std::strstr(q + 2, "*/");
        q = end ? end + 2 : q + std::strlen(q);
    }
    return q;
}

// Reads tokens until one of the wanted type (and text, for a separator);
// false at the end of the text.
bool ReadUntil(const char*& p, char* dst, const char* seps, int wantType, char wantSep = 0)
{
    for (;;) {
        // p is the caller's position and moves even when the search fails. The readers answer a
        // failure by setting m_pCur to null, after which further reads return 1.
        if (!p) return false;
        int type = TOKEN_END;
        p = GetTokenFromBuf(p, dst, &type, seps);
        if (type == TOKEN_END) return false;
        if (type == wantType && (wantType != TOKEN_SEPARATOR || dst[0] == wantSep)) return true;
    }
}

}  // namespace

// ---- [reader] ---------------------------------------------------------------

FileImp::FileImp(const char* buf) : m_buf(buf), m_pCur(buf) { PX_ASSERT(buf != nullptr); }

// Reads a header such as "[Main Light,2,5]" into name, version 2 and count 5, then stops at the
// first value. ChankName must have room for FILEIMP_TOKEN_MAX characters. On failure some outputs
// may already be written.
PxSint32 FileImp::GetChankHeader(char* ChankName, PxSint32* pChankVer, PxSint32* pChankNum)
{
    char tok[FILEIMP_TOKEN_MAX];
    const char* p = m_pCur;
    if (!ReadUntil(p, tok, kValueSep, TOKEN_SEPARATOR, '[')) return m_pCur = nullptr, 1;
    if (!ReadUntil(p, tok, kNameSep, TOKEN_VALUE)) return m_pCur = nullptr, 1;
    std::strcpy(ChankName, tok);
    if (!ReadUntil(p, tok, kValueSep, TOKEN_VALUE)) return m_pCur = nullptr, 1;
    *pChankVer = PxAtoiSat(tok);
    if (!ReadUntil(p, tok, kValueSep, TOKEN_VALUE)) return m_pCur = nullptr, 1;
    *pChankNum = PxAtoiSat(tok);
    if (!ReadUntil(p, tok, kValueSep, TOKEN_SEPARATOR, ']')) return m_pCur = nullptr, 1;
    // Skip the separators before the first value.
    for (;;) {
        if (!p) return m_pCur = nullptr, 1;
        int type = TOKEN_END;
        // Looks one token ahead and moves p only past separators, so the first value is left for
        // Get.
        const char* next = GetTokenFromBuf(p, tok, &type, kSkipSep);
        if (type == TOKEN_END) return m_pCur = nullptr, 1;
        if (type != TOKEN_SEPARATOR) break;
        p = next;
    }
    m_pCur = p;
    return 0;
}

PxSint32 FileImp::Get(PxSint32* value)
{
    char tok[FILEIMP_TOKEN_MAX];
    // Brackets are skipped like other separators, so reading does not stop at the next tag. The
    // caller has to bound its reads, for instance by the count in the header.
    if (!ReadUntil(m_pCur, tok, kValueSep, TOKEN_VALUE)) return m_pCur = nullptr, 1;
    *value = PxAtoiSat(tok);
    return 0;
}

PxSint32 FileImp::Get(PxFloat32* value)
{
    char tok[FILEIMP_TOKEN_MAX];
    if (!ReadUntil(m_pCur, tok, kValueSep, TOKEN_VALUE)) return m_pCur = nullptr, 1;
    *value = PxFloat32(std::atof(tok));
    return 0;
}

PxSint32 FileImp::NextLine()
{
    char tok[FILEIMP_TOKEN_MAX];
    const char* p = m_pCur;
    // The rest of the current line.
    for (;;) {
        if (!p) return m_pCur = nullptr, 1;
        int type = TOKEN_END;
        p = GetTokenFromBuf(p, tok, &type, kLineSep);
        if (type == TOKEN_END) return m_pCur = nullptr, 1;
        if (type == TOKEN_SEPARATOR) break;
    }
    // Then every further line end.
    for (;;) {
        if (!p) return m_pCur = nullptr, 1;
        int type = TOKEN_END;
        // Blank lines and the second half of "\r\n" are passed here. The first token that is no
        // line end is looked at but not consumed, so the position is the start of that line.
        const char* next = GetTokenFromBuf(p, tok, &type, kLineSep);
        if (type == TOKEN_END) return m_pCur = nullptr, 1;
        if (type != TOKEN_SEPARATOR) break;
        p = next;
    }
    m_pCur = p;
    return 0;
}

// ---- [writer] ---------------------------------------------------------------

FileExp::FileExp()
    : buf(static_cast<char*>(std::malloc(1000))), tmp(static_cast<char*>(std::malloc(100))), SizeCnt(0),
      SizeAlloc(1000)
{
    buf[0] = '\0';
}

FileExp::~FileExp()
{
    std::free(buf);
    std::free(tmp);
}

void FileExp::Reserve(PxUint32 need, PxUint32 grow)
{
    // grow must be at least need, since it becomes the new size unchecked. With 900 bytes held,
    // adding 200 needs 1101 and allocates 2200.
    if (SizeAlloc >= need) return;
    char* bigger = static_cast<char*>(std::malloc(grow));
    std::memcpy(bigger, buf, SizeCnt);
    std::free(buf);
    buf = bigger;
    SizeAlloc = grow;
}

void FileExp::SetStr(const char* text)
{
    const PxUint32 len = PxUint32(std::strlen(text));
    Reserve(SizeCnt + len + 1, (SizeCnt + len) * 2);
    // The terminator is copied but not counted in SizeCnt, so the next text overwrites it and the
    // buffer remains one string.
    std::memcpy(buf + SizeCnt, text, len + 1);
    SizeCnt += len;
}

void FileExp::SetSint(PxSint32 value)
{
    std::snprintf(tmp, 100, "%d", value);
    SetStr(tmp);
}

PxSint32 FileExp::SetSint(const PxSint32* values, PxSint32 num)
{
    for (PxSint32 i = 0; i < num; ++i) {
        if (i) SetComma();
        SetSint(values[i]);
    }
    return num;
}

void FileExp::SetFloat(PxFloat32 value)
{
    // Six decimals are kept, so 0.0000001 is written as 0.000000. The longest float takes under 50
    // characters and fits tmp.
    std::snprintf(tmp, 100, "%f", double(value));
    SetStr(tmp);
}

PxSint32 FileExp::SetFloat(const PxFloat32* values, PxSint32 num)
{
    for (PxSint32 i = 0; i < num; ++i) {
        // Commas go between values and not after the last: 1, 2 and 3 give
        // "1.000000,2.000000,3.000000".
        if (i) SetComma();
        SetFloat(values[i]);
    }
    return num;
}

void FileExp::SetReturn() { SetStr("\n"); }
void FileExp::SetComma() { SetStr(","); }

void FileExp::SetTag(const char* name, PxSint32 version, PxSint32 num)
{
    // Writes the form GetChankHeader reads. A comma, bracket or line end inside name would end the
    // name early there.
    SetStr("[");
    SetStr(name);
    SetStr(",");
    SetSint(version);
    SetStr(",");
    SetSint(num);
    SetStr("]");
    SetStr("\n");
}

void FileExp::SetNull()
{
    Reserve(SizeCnt + 2, SizeCnt * 2 + 2);
    // This terminator is counted, unlike the one SetStr leaves, so Export writes it to the file.
    buf[SizeCnt++] = '\0';
}

PxBool FileExp::Export(const char* filename)
{
    FILE* f = PxFileCreateRegular(filename);   // a pipe in its place would hold the game thread
    if (!f) {
        ZtPrint(200, 200, "couldn't open lighting file!!");
        return PX_FALSE;
    }
    const size_t written = std::fwrite(buf, 1, SizeCnt, f);
    // fclose writes out what is still buffered, so a full disk may show up only here. Success
    // needs both the full count and a clean close.
    const bool closed = std::fclose(f) == 0;
    return written == SizeCnt && closed ? PX_TRUE : PX_FALSE;
}
