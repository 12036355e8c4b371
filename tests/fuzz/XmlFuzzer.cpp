// libFuzzer target over the XML reader: every input is parsed as an entity
// (in any encoding), its tree copied and written back, with errors
// collected. The collection and the interned names are cleared after each
// input, so memory stays flat however many inputs run.
#include <cstddef>
#include <cstdint>

#include "core/SymbolTable.h"
#include "core/TXmlParser.h"
#include "tests/support/XmlEventLog.h"
#include "tex/ParseErrors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetParseErrorMode(kParseErrorsCollect);
  {
    qvtest::XmlEventLog log([] { return std::vector<std::string>(); });
    TXmlParser parser;
    parser.setDocumentHandler(&log);
    auto input = CreateXmlStringInput("fuzz", reinterpret_cast<const char*>(data), int(size));
    std::unique_ptr<TXmlDocumentNode> tree = parser.ParseXmlDocument(input.get());
    std::unique_ptr<TXmlNode> copy(tree->Clone());
    CString text, copyText;
    tree->WriteXml(text);
    copy->WriteXml(copyText);
    if (text != copyText) __builtin_trap();  // a copy writes exactly what its original writes
  }
  ClearCollectedParseErrors();
  DestroyGlobalSymbolTable();
  return 0;
}
