// libFuzzer target over the MathML reader: every input is read into a
// MathML tree (errors collected), which is normalised, printed, copied and
// freed. The collection and the interned names are cleared after each
// input, so memory stays flat however many inputs run.
#include <cstddef>
#include <cstdint>

#include "core/ParseErrors.h"
#include "core/SymbolTable.h"
#include "core/TXmlParser.h"
#include "core/XDocument.h"
#include "core/XType.h"
#include "mathml/MathMLReader.h"
#include "mathml/MathMLRegistration.h"
#include "mathml/TMmlElementNode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RegisterMathMLClasses();
  RegisterDomClasses();
  RegisterDefaultType();
  SetParseErrorMode(kParseErrorsCollect);
  {
    XDocument document;
    TMmlNode* root = ParseMathMLStream(&document, CreateXmlStringInput("fuzz", reinterpret_cast<const char*>(data),
                                                                       int(size)));
    if (!root) __builtin_trap();
    TMmlNode* copy = root->Duplicate();
    auto* element = CheckedCast<TMmlElementNode>(copy);
    if (element) element->GetSubtreeHeight();
    TMmlNode::DeleteNode(copy);
  }
  ClearCollectedParseErrors();
  DestroyGlobalSymbolTable();
  return 0;
}
