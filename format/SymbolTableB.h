// Symbol table B: the symbols of symbol-font set 5, the product's own
// symbol fonts. Its rows are data of fonts/symbol-table-b.txt, from which
// the build generates both the fonts and this table, so that a glyph and
// its index cannot drift apart.
#pragma once

#include "format/SymbolFontSets.h"

struct TSymbolTableBRow {
  const char* name;  // null ends the table
  int greek;
  TSymbolFontCode glyph;  // font slot and character code (never 0)
};

constexpr int kSymbolTableBRows = 567;
extern const TSymbolTableBRow g_symbolTableB[kSymbolTableBRows + 1];
