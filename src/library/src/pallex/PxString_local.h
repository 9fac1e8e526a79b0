// The string library's own implementations behind the PxString overloads:
// the wide forms (_px_ and the C name) and the narrow ones the C library has
// no equivalent for (suffix _a). For the string library and its tests only.
#pragma once
#include "PxTypes.h"

// ---- wide ----
PxUint32 _px_strlen(const PxWchar* s);
PxWchar* _px_strcat(PxWchar* s1, const PxWchar* s2);
PxWchar* _px_strncat(PxWchar* s1, const PxWchar* s2, PxUint32 count);
PxWchar* _px_strcpy(PxWchar* s1, const PxWchar* s2);
PxWchar* _px_strncpy(PxWchar* s1, const PxWchar* s2, PxUint32 count);
PxSint32 _px_strcmp(const PxWchar* s1, const PxWchar* s2);
PxSint32 _px_strncmp(const PxWchar* s1, const PxWchar* s2, PxUint32 count);
PxSint32 _px_stricmp(const PxWchar* s1, const PxWchar* s2);
PxSint32 _px_strnicmp(const PxWchar* s1, const PxWchar* s2, PxUint32 count);
const PxWchar* _px_strchr(const PxWchar* s, PxWchar c);
const PxWchar* _px_strrchr(const PxWchar* s, PxWchar c);
const PxWchar* _px_strstr(const PxWchar* s1, const PxWchar* s2);
PxUint32 _px_strcspn(const PxWchar* s1, const PxWchar* s2);
PxUint32 _px_strspn(const PxWchar* s1, const PxWchar* s2);
const PxWchar* _px_strpbrk(const PxWchar* s1, const PxWchar* s2);
PxWchar* _px_strtok(PxWchar* s1, const PxWchar* s2);
const PxWchar* _px_strspnp(const PxWchar* s1, const PxWchar* s2);
PxWchar* _px_strset(PxWchar* s, PxWchar c);
PxWchar* _px_strnset(PxWchar* s, PxWchar c, PxUint32 count);
PxWchar* _px_strrev(PxWchar* s);
PxWchar* _px_strlwr(PxWchar* s);
PxWchar* _px_strupr(PxWchar* s);
PxWchar _px_tolower(PxWchar c);   // 65-90 to 97-122, nothing else
PxWchar _px_toupper(PxWchar c);   // 97-122 to 65-90, nothing else

// ---- narrow, one byte per character ----
// The wide search rule on bytes: an empty s2 finds nothing. No PxString
// function calls it; PxStringStr follows the C library.
const char* _px_strstr_a(const char* s1, const char* s2);
PxSint32 _px_stricmp_a(const char* s1, const char* s2);
PxSint32 _px_strnicmp_a(const char* s1, const char* s2, PxUint32 count);
const char* _px_strspnp_a(const char* s1, const char* s2);
char* _px_strset_a(char* s, int c);
char* _px_strnset_a(char* s, int c, PxUint32 count);
char* _px_strrev_a(char* s);
char* _px_strlwr_a(char* s);
char* _px_strupr_a(char* s);
