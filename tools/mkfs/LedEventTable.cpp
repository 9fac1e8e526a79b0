// The sample LED event table.
#include "LedEventTable.h"

#include <cstdio>

// Builds a fixed table as text and writes it to a file. WriteLedEventTable takes the whole string
// from LedEventTableText, so the contents can also be had without touching the disk. The sections
// come in the order configuration, patterns, events. The events use priorities 0 to 4, which fits
// "priorities = 5", so a new level needs that line changed as well. In a pattern each step has its
// own time: blink shows 7 for 250 ms and 0 for 250 ms, 500 ms in all. The frame count 2147483647
// is the largest signed 32-bit value, so a larger one would not fit an int.
std::string LedEventTableText()
{
    // Steps are "value,milliseconds"; events "priority,matrix,gun holder,frames"
    // with priority 0 the most urgent.
    return "; LED events of the sample data tree\n"
           "[config]\n"
           "priorities = 5\n"
           "\n"
           "[pattern off]\n"
           "s0 = 0,1000\n"
           "[pattern on]\n"
           "s0 = 7,1000\n"
           "[pattern blink]\n"
           "s0 = 7,250\n"
           "s1 = 0,250\n"
           "[pattern fast]\n"
           "s0 = 7,100\n"
           "s1 = 0,100\n"
           "[pattern wave]\n"
           "s0 = 1,120\n"
           "s1 = 2,120\n"
           "s2 = 3,120\n"
           "s3 = 4,120\n"
           "s4 = 5,120\n"
           "s5 = 6,120\n"
           "s6 = 7,120\n"
           "[pattern pulse]\n"
           "s0 = 7,60\n"
           "s1 = 0,60\n"
           "s2 = 7,60\n"
           "s3 = 0,400\n"
           "[pattern steps]\n"
           "s0 = 1,500\n"
           "s1 = 3,500\n"
           "s2 = 5,500\n"
           "s3 = 7,500\n"
           "\n"
           "[event game]\n"
           "DAMAGE_1 = 0,3,3,30\n"
           "DAMAGE_2 = 0,5,3,45\n"
           "ITEM_GET = 1,4,2,60\n"
           "RAGE_CHAGE_MAX = 1,3,1,90\n"
           "RAGING = 1,4,1,600\n"
           "RAGING_MAX = 1,5,1,600\n"
           "COIN = 2,2,2,60\n"
           "ENTRY = 2,1,1,120\n"
           "CONTINUE = 2,2,2,600\n"
           "GAMEOVER = 2,0,0,180\n"
           "GAMEOVER_ROUTE = 2,4,0,180\n"
           "COIN_PLAYABLE = 3,2,2,2147483647\n"
           "MOVIE = 3,0,0,2147483647\n"
           "[event attract]\n"
           "NONE = 4,0,0,0\n"
           "ADV_VOLK = 4,0,0,2147483647\n"
           "ADV_LICENSE = 4,0,0,2147483647\n"
           "ADV_TITLE = 4,4,2,2147483647\n"
           "ADV_MOVIE = 4,0,0,2147483647\n"
           "ADV_DEMO = 4,4,0,2147483647\n"
           "ADV_TUTORIAL = 4,2,2,2147483647\n"
           "ADV_RANKING = 4,6,2,2147483647\n"
           "ADV_RATING = 4,0,0,2147483647\n"
           "[event debug]\n"
           "TEST1 = 0,6,2,2147483647\n"
           "TEST2 = 0,4,3,2147483647\n"
           "TEST3 = 0,5,5,2147483647\n";
}

bool WriteLedEventTable(const std::string& directory)
{
    const std::string path = directory + "/led_event.tbl";
    // Opening does not create the directory, so it must already exist. Binary mode keeps the line
    // ends as plain "\n" on each platform, and an older table is replaced.
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    const std::string text = LedEventTableText();
    const bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
    // The close stands first so that it also runs after a short write. Its result counts because
    // buffered bytes may reach the disk only here; a failure can leave a partial file behind.
    return fclose(f) == 0 && ok;
}
