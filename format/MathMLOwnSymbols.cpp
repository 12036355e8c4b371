// The writer's own symbol table: the control sequences whose characters
// the font tables do not give (the dots commands draw their dots
// themselves; the primes, the backslash and the bar are no glyphs of the
// symbol fonts). mathml/make_entity_table.py reads the rows of this file
// (--own-symbols), so the entity table names every code the writer
// writes and reads it back as the control sequence: a code's first row
// here is the name it reads back as, unless the font tables name the code
// already; the other rows of a code are synonyms that read back as that
// name. One row a line, as {"name", 0xCODE}.
#include "format/MathMLOutput.h"

#include <string_view>

std::span<const TMathMLOwnSymbol> MathMLOwnSymbols() {
  static constexpr TMathMLOwnSymbol kRows[] = {
      {"ldots", 0x2026},
      {"dots", 0x2026},
      {"dotsc", 0x2026},
      {"cdots", 0x22EF},
      {"dotsb", 0x22EF},
      {"dotsm", 0x22EF},
      {"dotsi", 0x22EF},
      {"vdots", 0x22EE},
      {"ddots", 0x22F1},
      {"prime", 0x2032},
      {"backprime", 0x2035},
      {"backslash", 0x5C},
      {"vert", 0x7C},
      {"smallint", 0x222B},
  };
  return kRows;
}

int MathMLOwnSymbolCode(const char* controlSequence) {
  if (!controlSequence) return 0;
  const std::string_view name(controlSequence);
  for (const TMathMLOwnSymbol& row : MathMLOwnSymbols())
    if (row.name == name) return row.code;
  return 0;
}
