// libFuzzer target over the XML reader: every input is parsed as an entity
// (in any encoding), with errors collected. The collection and the interned names are cleared after each
// input, so memory stays flat however many inputs run.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/ParseErrors.h"
#include "core/SymbolTable.h"
#include "core/TXmlParser.h"
#include "tests/core/ChunkedCharSource.h"
#include "tests/support/XmlEventLog.h"

// Parses the input three times: through the SAX entry (which drops content
// as it goes), into a kept tree, and through the SAX entry again in small
// fills. All must send the same events and report the same errors, and a
// copy of the tree must write the same text.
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

    // The same bytes in small fills: runs read a block at a time end at
    // every fill boundary, and nothing a document gives may change.
    qvtest::XmlEventLog chunked(qvtest::TakeXmlErrorLines);
    parser.setDocumentHandler(&chunked);
    TXmlInputSource input(MakeXmlInputSource(
        std::make_unique<qvtest::ChunkedCharSource>(std::string(bytes, size), int(1 + size % 13))));
    parser.parse(&input);
    chunked.Flush();
    if (sax.lines != chunked.lines) __builtin_trap();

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
