// The formatter's one-time start-up.
#pragma once

// Interns the reserved names (core/ReservedNames.h), then registers the math
// symbol classes and the named colours. Later calls do nothing until the
// global symbol table is destroyed, which resets the names and the flag.
// Start-up calls it once, after the global symbol table exists and before
// the primitives are registered.
void InitFormatter();
