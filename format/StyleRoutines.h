// The named colours and the style switches: size (\tiny ... \Huge), family
// and shape (\bf \it \sl \rm \sf \tt \em \sc \mit \TrueTypeTextFont), math
// style (\displaystyle ...), the argument forms (\mathbf{...} ...), the
// alphabets (\Bbb, \cal, \mathcal) and \verb's monospace text.
//
// A switch is a node without size in the horizontal list. It changes the
// font table's selection or the context's state each time it is laid out
// and each time it is drawn, so everything after it in the same group is
// measured and drawn alike; the enclosing group's end restores the state.
#pragma once

#include "platform/wintypes.h"

// The value of a colour name, 0x00BBGGRR as a COLORREF; false for a name
// that is not one of the 21 built-in colours. The table the registration
// below installs.
bool LookUpBuiltinColor(const char* name, COLORREF* colour);

// Gives the 21 built-in colour names their "_COLOR" property in the global
// symbol table (black first, aqua last). The formatter's start-up calls it.
void RegisterNamedColors();

// The extent and draw routines of the 33 switch names and of "verb", and
// the MathML forms of the argument forms and alphabets.
void RegisterStylePrimitives();

// The command of an alphabet (\mathbf, \mathrm, ...) that writes a
// mathvariant ("bold", "normal", ...) as its MathML form; null for a
// variant none writes.
const char* AlphabetCommandOfVariant(const char* variant);
