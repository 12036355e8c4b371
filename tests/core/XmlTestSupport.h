// Parsing helpers for the XML reader's tests: parse a text and answer its
// event lines (see XmlEventLog.h).
#pragma once

#include <string>
#include <vector>

#include "tex/ParseErrors.h"
#include "tests/core/XmlEventLog.h"

namespace qvtest {

// The errors collected since the last call, as "error LINE: MESSAGE"
// lines; the collection is emptied. Needs the collect mode (2).
inline std::vector<std::string> TakeXmlErrorLines() {
  std::vector<std::string> lines;
  const TObList& errors = GetCollectedParseErrors();
  for (POSITION pos = errors.GetHeadPosition(); pos;) {
    const auto* error = static_cast<const TParseError*>(errors.GetNext(pos));
    lines.push_back("error " + error->m_line.str() + ": " + error->m_message.str());
  }
  ClearCollectedParseErrors();
  return lines;
}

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
