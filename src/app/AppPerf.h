// The frame's section profiler: named counters of timer channel 0, kept in
// name order, filled by scoped measurements and shown with the debug print.
#pragma once
#include "PxTypes.h"

#include <map>
#include <string>

struct perf {
    struct counter {
        PxUint64 current;   // timer counts of the last (or summed) measurement
        PxUint64 peek;      // the largest current seen by draw since flatAll
    };
    static std::map<std::string, counter> sm_log;

    static void add(const char* name, PxUint64 count);   // current += count
    static void set(const char* name, PxUint64 count);   // current = count
    static void resetAll();   // every current 0
    static void flatAll();    // every peek 0
    // Raises each peek to its current, then one line per counter at
    // (x, 16 + 16 i): the name, current and peek in milliseconds; x is 200,
    // or less where the display is too narrow for the longest line.
    static void draw();
    // The frame's last and average times (milliseconds) below the table.
    static void drawTimes(double spent, double average);
};

// Measures from construction to destruction; adds the elapsed count to the
// section's counter, or sets it.
class perfSet {
public:
    perfSet(const char* id, PxBool isadd);
    ~perfSet();
    perfSet(const perfSet&) = delete;
    perfSet& operator=(const perfSet&) = delete;

private:
    const char* m_id;
    PxBool      m_isadd;
    PxUint64    m_start;
};
