// libFuzzer target over the XML reader: every input is parsed as an entity
// (in any encoding), with errors collected. The collection and the interned names are cleared after each
// input, so memory stays flat however many inputs run.
#include <cstddef>
#include <cstdint>

#include "core/ParseErrors.h"
#include "core/SymbolTable.h"
#include "core/TXmlParser.h"
#include "tests/support/XmlEventLog.h"

// Parses the input twice: through the SAX entry (which drops content as it
// goes) and into a kept tree. Both must send the same events and report
// the same errors, and a copy of the tree must write the same text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetParseErrorMode(kParseErrorsCollect);
  {
    const char* bytes = reinterpret_cast<const char*>(data);
    qvtest::XmlEventLog sax(qvtest::TakeXmlErrorLines);
    TXmlParser parser;
    parser.setDocumentHandler(&sax);
    parser.parse(CreateXmlStringInput("fuzz", bytes, int(size)).get());
    sax.Flush();

    qvtest::XmlEventLog kept(qvtest::TakeXmlErrorLines);
    parser.setDocumentHandler(&kept);
    std::unique_ptr<TXmlDocumentNode> tree = parser.ParseXmlDocument(CreateXmlStringInput("fuzz", bytes, int(size)).get());
    kept.Flush();
    if (sax.lines != kept.lines) __builtin_trap();

    std::unique_ptr<TXmlNode> copy(tree->Clone());
    CString text, copyText;
    tree->WriteXml(text);
    copy->WriteXml(copyText);
    if (text != copyText) __builtin_trap();
  }
  ClearCollectedParseErrors();
  DestroyGlobalSymbolTable();
  return 0;
}
