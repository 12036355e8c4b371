// Parses an XML file and prints its SAX events, one line per event:
//   startDocument, endDocument, startElement NAME ATTR="VALUE"...,
//   endElement NAME, characters "TEXT", processingInstruction TARGET "DATA",
//   error LINE: MESSAGE
// Usage: xml_events FILE [SOURCE-NAME]
#include <cstdio>

#include "core/ParseErrors.h"
#include "core/TXmlParser.h"
#include "tests/support/XmlEventLog.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    fprintf(stderr, "usage: xml_events FILE [SOURCE-NAME]\n");
    return 2;
  }
  FILE* file = fopen(argv[1], "rb");
  if (!file) {
    perror(argv[1]);
    return 1;
  }
  SetParseErrorMode(kParseErrorsCollect);
  qvtest::XmlEventLog log(qvtest::TakeXmlErrorLines);
  TXmlParser parser;
  parser.setDocumentHandler(&log);
  auto input = CreateXmlFileInput(argc == 3 ? argv[2] : argv[1], file);
  parser.parse(input.get());
  log.Flush();
  for (const auto& line : log.lines) printf("%s\n", line.c_str());
  return 0;
}
