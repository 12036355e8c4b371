// The symbol index: the "_TEXFONTINDEX" property of every symbol name for
// the selected symbol-font set.
#include <string_view>
#include <unordered_set>

#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "format/SymbolFontSets.h"
#include "format/SymbolTableB.h"
#include "format/TFontIndexProperty.h"
#include "platform/Debug.h"
#include "platform/Profile.h"

namespace {

void SetFontIndex(const char* name, int greek, const TSymbolFontCode& c) {
  SetSymbolProperty(name, g_symTEXFONTINDEX, new TFontIndexProperty(c.slot, c.code));
  if (greek) SetSymbolFlag(name, g_symGREEK);
}

// Without symbol fonts only the characters of the text fonts remain.
bool IsTextCharacter(const TSymbolFontCode& c) { return c.code && (c.slot == 0 || c.slot == 11); }

}  // namespace

void BuildSymbolFontIndex() {
  ASSERT(g_symTEXFONTINDEX);  // start-up interns the reserved keys (InitFormatter) first
  for (const TSymbolTableARow* r = g_symbolTableA; r->name; ++r) RemoveSymbolProperty(r->name, g_symTEXFONTINDEX);
  for (const TSymbolTableBRow* r = g_symbolTableB; r->name; ++r) RemoveSymbolProperty(r->name, g_symTEXFONTINDEX);

  // Rows go in table order, so the last row of a name wins.
  int set = GetSelectedSymbolSet();
  if (set >= 0 && set < kSymbolSetOwn) {
    for (const TSymbolTableARow* r = g_symbolTableA; r->name; ++r)
      if (r->sets[set].code) SetFontIndex(r->name, r->greek, r->sets[set]);
  } else if (set == kSymbolSetOwn) {
    for (const TSymbolTableBRow* r = g_symbolTableB; r->name; ++r) SetFontIndex(r->name, r->greek, r->glyph);
  } else {
    for (const TSymbolTableARow* r = g_symbolTableA; r->name; ++r)
      if (IsTextCharacter(r->sets[0])) SetFontIndex(r->name, r->greek, r->sets[0]);
  }
}

void RefreshSymbolFontIndex() { BuildSymbolFontIndex(); }

BOOL IsSymbolName(const char* name) {
  static const std::unordered_set<std::string_view> names = [] {
    std::unordered_set<std::string_view> all;
    for (const TSymbolTableARow* r = g_symbolTableA; r->name; ++r) all.insert(r->name);
    for (const TSymbolTableBRow* r = g_symbolTableB; r->name; ++r) all.insert(r->name);
    return all;
  }();
  return name && names.count(name) ? TRUE : FALSE;
}

void LoadSymbolFontSetting() {
  SetSelectedSymbolSet(int(GetProfileInt("Fonts", "SymbolFontSet", kSymbolSetMonotype)));
}

void SaveSymbolFontSetting() { WriteProfileInt("Fonts", "SymbolFontSet", GetSelectedSymbolSet()); }
