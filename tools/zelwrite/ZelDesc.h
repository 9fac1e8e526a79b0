// The text description zelwrite turns into a .zel file. One statement a
// line, '#' comments, texts in double quotes. Coordinates are in pixels.
//
//   size W H | rate N | frames N | background RRGGBB
//   bitmap ID W H RRGGBBAA [RRGGBBAA]       direct-colour pixels (RGBA bytes), a second colour checkers
//   d3d ID W H [HEX..] | lossless[2] ID FORMAT W H [pltt N] [HEX..]
//   jpegtables HEX.. | bits ID HEX.. | jpeg ID HEX.. | jpeg3 ID HEX.. alpha HEX..
//   shape ID bitmap BITMAP [W H] [clip|repeat|hardclip|hardrepeat] [at X Y] [scale S]
//   shape ID solid RRGGBBAA W H
//   font ID "Face" [bold] [italic] [wide] [layout] [codes "text"]
//   text ID font FONT height H [color RRGGBB] [at X Y] glyphs G..
//   edittext ID [font FONT] [height H] [color RRGGBBAA] [maxlength N] [var NAME] [text "..."]
//            [box X Y W H] [layout ALIGN LEFT RIGHT INDENT LEADING]
//   button ID [v2] record CHAR DEPTH [states F] [record ...]    then optional: condition N ... end
//   sound ID [rate R] [bits B] [channels C] [samples N] [HEX..]
//   sprite ID [frames N] ... endsprite
//   export ID "name" [ID "name"..] | import "file" ID "name" [ID "name"..]
//   place DEPTH [char ID] [name N] [at X Y] [scale SX [SY]] [rotate DEG] [alpha A]
//         [color RM GM BM AM RA GA BA AA] [ratio R] [clipdepth D]
//         then optional: on EVENT[|EVENT..] [key K] ... end    (clip actions, see ZelAsm.h)
//   remove DEPTH | label NAME | frame | actions ... end | tag CODE [long] HEX..
#pragma once
#include "ZelWriter.h"

#include <string>

namespace zelw {

bool zeldesc_Compile(const std::string& text, ZelFile& file, std::string& error);
// For tests and tools whose description is known good: aborts on an error.
ZelFile zeldesc(const std::string& text);

}  // namespace zelw
