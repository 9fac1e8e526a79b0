// tpcwrite: writes the sample effects (descriptors, emitter files, texture
// and property table) under a data tree directory.
//   tpcwrite DIR
#include "TpcSamples.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        fputs("usage: tpcwrite DIR\nWrites effect/property.tbl and effect/particle/ under DIR.\n", stderr);
        return 2;
    }
    if (!tpc::WriteSampleEffects(argv[1])) {
        fprintf(stderr, "tpcwrite: cannot write the effects under %s\n", argv[1]);
        return 1;
    }
    return 0;
}
