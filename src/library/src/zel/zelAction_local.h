// Shared between the interpreter's loop and its handlers; zel's own files only.
#pragma once
#include "zelAction.h"

namespace zel {

// Moves the run to the record that starts offset encoded bytes after the end
// of the running record. A target off either end of the list, or one inside
// a record, ends the run.
void action_Branch(ActionContext& ctx, int offset);

// The running clip's "this" script object, or null.
ASObject* action_ThisObject(MovieClip* state);

}  // namespace zel
