// Parsing helpers for the XML reader's tests: parse a text and answer its
// event lines (see XmlEventLog.h).
#pragma once

#include <string>
#include <vector>

#include "core/ParseErrors.h"
#include "tests/support/XmlEventLog.h"

namespace qvtest {

// Sets the collect mode for a scope, as the system's XML readers do.
class CollectParseErrors {
 public:
  CollectParseErrors() : m_previous(GetParseErrorMode()) {
    SetParseErrorMode(kParseErrorsCollect);
    ClearCollectedParseErrors();
  }
  ~CollectParseErrors() {
    ClearCollectedParseErrors();
    SetParseErrorMode(m_previous);
  }

 private:
  int m_previous;
};

inline std::vector<std::string> ParseToLines(const std::string& bytes, const char* name = "test") {
  CollectParseErrors collect;
  XmlEventLog log(TakeXmlErrorLines);
  TXmlParser parser;
  parser.setDocumentHandler(&log);
  auto input = CreateXmlStringInput(name, bytes.data(), int(bytes.size()));
  parser.parse(input.get());
  log.Flush();
  return log.lines;
}

inline std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

}  // namespace qvtest
