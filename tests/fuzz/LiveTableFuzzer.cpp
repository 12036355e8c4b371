// libFuzzer target over the live-symbol table reader: every input is read
// as a table file into a document's own tables (errors collected), every
// symbol of the tables it names is looked up again, its signature's parts
// are read as terms, printed, matched and substituted, and the live-math
// menu is built over them. The document's tables go with it, before the
// names the input interned (FuzzStartUp.h).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/ParseErrors.h"
#include "format/TFmtDocumentScope.h"
#include "interactive/CLiveSymbol.h"
#include "interactive/LiveMathMenu.h"
#include "interactive/TLiveTerm.h"
#include "tests/fuzz/FuzzStartUp.h"

namespace {

void ReadTerms(CLiveSymbol* symbol, TFmtDocumentScope& document) {
  CString domain = symbol->GetDomain();
  CString range = symbol->GetRange();
  symbol->GetArity();
  symbol->GetDomainComponent(1);
  std::unique_ptr<TLiveTerm> pattern = ParseLiveTerm(domain, &document);
  std::unique_ptr<TLiveTerm> value = ParseLiveTerm(range, &document);
  if (!pattern || !value) return;
  CString printed;
  pattern->Print(printed);
  pattern->ContainsVariable(&document);
  TLiveBindings bindings(&document);
  bindings.Match(*pattern, *value);
  bindings.Substitute(*pattern)->Print(printed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qvfuzz::InputScope scope;
  SetParseErrorMode(kParseErrorsCollect);
  {
    TFmtDocumentScope document;
    SetCurrentMarkupTable("MathML", &document);
    LoadLiveSymbolTableText("fuzz", reinterpret_cast<const char*>(data), int(size), &document);
    for (const char* table : {"MathML", "String", "Display", "UseProtocol"}) {
      for (CLiveSymbol* symbol : GetLiveSymbolsOfTable(table, &document)) {
        GetSymbolLbp(symbol->GetName(), table, &document);
        GetAdditiveOp(symbol->GetName(), table, &document);
        ReadTerms(symbol, document);
      }
    }
    CreateLiveMathMenu(nullptr, "3.0", &document);
  }
  // The menu's entries stay in a list of the process until the next menu:
  // each input starts from an empty list, as the first one did.
  GetLiveMenuEntries().RemoveAll();
  ClearCollectedParseErrors();
  return 0;
}
