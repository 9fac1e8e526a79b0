// The particle descriptor reader: a text file naming one emitter file, the
// textures the effect draws with, a depth switch and the authored frame rate.
#include "npParticle.h"
#include "PxFile.h"
#include "PxNumber.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr npS32 kTexMax = 64;   // the record's table; further lines are ignored

// The word after key at its place in the line, into word; false when none
// follows (the word buffer keeps what it held).
bool ReadWordAfter(const char* at, const char* format, char* word)
{
    char tmp[512];
    if (sscanf(at, format, tmp) != 1) return false;
    memcpy(word, tmp, sizeof(tmp));
    return true;
}

}  // namespace

unsigned npUtilParticleLoadTph(const char* pTphFileName, TPH_CONTENTS* tphContents)
{
    tphContents->texCount = 0;
    FILE* f = PxFileOpenRegular(pTphFileName);
    if (!f) {
        printf("Can not read %s\n", pTphFileName);
        return 0;
    }
    tphContents->fps = 100;
    char line[512];
    char word[512] = "";
    while (fgets(line, sizeof(line), f)) {
        const char* at = nullptr;
        if (strstr(line, "Ver.")) {
            char name[480];
            int a = 0, b = 0, c = 0;
            if (sscanf(line, "tph [%479s %d.%d.%d]", name, &a, &b, &c) >= 1)
                snprintf(word, sizeof(word), "%s %d.%d.%d", name, a, b, c);
        } else if ((at = strstr(line, "TPC = ")) || (at = strstr(line, "TEX = "))) {
            const bool tpc = strncmp(at, "TPC", 3) == 0;
            // A key with no name after it is skipped.
            if (!ReadWordAfter(at, tpc ? "TPC = %511s" : "TEX = %511s", word)) continue;
            if (strchr(word, ' ')) {
                fclose(f);
                return 0;
            }
            if (tpc) {
                memcpy(tphContents->asTpcName, word, sizeof(word));
            } else if (tphContents->texCount < kTexMax) {
                memcpy(tphContents->asTexName[tphContents->texCount], word, sizeof(word));
                ++tphContents->texCount;
            }
        } else if ((at = strstr(line, "PUSH_Z_BUFF = "))) {
            // 0 when no number follows; a number past the int range stops at its end.
            tphContents->zBuff = PxAtoiSat(at + strlen("PUSH_Z_BUFF = "));
        } else if ((at = strstr(line, "FPS = "))) {
            // No number reads as 0, which is no rate of the table either.
            switch (PxAtoiSat(at + strlen("FPS = "))) {
            case 25: tphContents->fps = 240; break;
            case 30: tphContents->fps = 200; break;
            case 50: tphContents->fps = 120; break;
            case 60: tphContents->fps = 100; break;
            default: break;
            }
        }
    }
    fclose(f);
    return 1;
}
