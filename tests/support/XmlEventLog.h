// Records the SAX events of a parse as text lines, one per event, in the
// form the event-printing tool prints:
//   startDocument / endDocument
//   startElement NAME ATTR="VALUE"...      endElement NAME
//   characters "TEXT"                      processingInstruction TARGET "DATA"
//   error LINE: MESSAGE
// Errors reported during the parse appear between the events they came
// between.
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ParseErrors.h"
#include "core/TXmlParser.h"

namespace qvtest {

// The errors collected by the parse-error reporter (in mode 2) as
// "error LINE: MESSAGE" lines; the collection is emptied.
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

class XmlEventLog : public THandlerBase {
 public:
  // `pendingErrors` answers the "error LINE: MESSAGE" lines reported since
  // it was last called.
  explicit XmlEventLog(std::function<std::vector<std::string>()> pendingErrors)
      : m_pendingErrors(std::move(pendingErrors)) {}

  std::vector<std::string> lines;

  static std::string Quote(const char* text, int length) {
    std::string out = "\"";
    for (int i = 0; i < length; ++i) {
      char c = text[i];
      switch (c) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        default: out += c;
      }
    }
    return out + "\"";
  }

  // Takes the errors reported after the last event.
  void Flush() {
    for (auto& e : m_pendingErrors()) lines.push_back(std::move(e));
  }

  void startDocument() override { Add("startDocument"); }
  void endDocument() override { Add("endDocument"); }
  void startElement(const char* name, AttributeList* atts) override {
    std::string line = std::string("startElement ") + name;
    for (int i = 0; i < atts->getLength(); ++i) {
      const char* value = atts->getValue(i);
      line += std::string(" ") + atts->getName(i) + "=" + Quote(value, int(strlen(value)));
    }
    Add(line);
  }
  void endElement(const char* name) override { Add(std::string("endElement ") + name); }
  void characters(const char* ch, int start, int length) override {
    Add("characters " + Quote(ch + start, length));
  }
  void processingInstruction(const char* target, const char* data) override {
    Add(std::string("processingInstruction ") + target + " " + Quote(data, int(strlen(data))));
  }

 private:
  void Add(std::string line) {
    Flush();
    lines.push_back(std::move(line));
  }

  std::function<std::vector<std::string>()> m_pendingErrors;
};

}  // namespace qvtest
