// Text descriptions of sprite blocks, one item a line ('#' starts a comment;
// values with blanks go in double quotes). The first item says which block:
//
//   scene [version=N]
//   family
//   cast  [id=N] [trans=X,Y] [scale=X,Y] [rotate=DEG] [pivot=X,Y] [attr=N]
//         [user=A,B,C] [matrix=N] [parent=N] [child=N] [next=N] [prev=N]
//   face  [type=image|text|null|invalid|N] [active=0|1] [size=W,H] [tex=N]
//         [crop=N] [matrix=N] [material=R,G,B,A] [vertex0..vertex3=R,G,B,A]
//         [attr=N] [word18=N] [text=S] [font=S]
//   pattern PICTURE CROP                        (to the last face)
//   bank  [end=N]
//   motion [id=N]
//   track transx|transy|rotate|scalex|scaley|material|hide|pattern|
//         vertex0..vertex3|user0..user2 [loop]  (of the last motion)
//   key FRAME VALUE [linear|constant|hermite|invalid|N] [slope=OUT,IN]
//
//   crops [version=N]
//   picture [id=N] [name=S]
//   crop [id=N] uv=U1,V1,U2,V2                  (to the last picture)
//
// A cast's id and matrix, a face's matrix, a motion's id, a picture's id and
// a crop's id default to their position in their list; a cast's scale to 1,1,
// a face's colours to opaque white, a cast's links to -1. Key values are
// floats, ints or R,G,B,A by the track's kind; integers may be hex (0x..).
#pragma once
#include "PtlWriter.h"

#include <string>

// The block the text describes. False with "line N: reason" in *error.
bool PtlwParseText(const std::string& text, std::vector<uint8_t>* block, std::string* error);
