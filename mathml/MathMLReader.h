// The MathML reader: a SAX handler of the XML parser that builds a tree of
// MathML nodes. Elements are made by the owner document's factory in the
// MathML namespace; text inside token elements becomes character data
// (white space at both ends removed, entity references kept as written);
// stray text and elements of no MathML class become error elements; the
// finished tree is normalised once. Nothing read is dropped but by the
// element classes' repairs.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/XmlSax.h"

class TMmlNode;
class TMmlElementNode;
class TXmlInputSource;
class XDocument;

// The MathML nodes (elements and character data) one load may make. A
// real formula has some thousands; ten megabytes of markup make a few
// million, at several hundred bytes each with their display. Past the
// bound the load reports once and keeps what follows as plain text, markup
// included (an mtext in each element still open, or character data in a
// token element), so nothing read is dropped.
constexpr long long kMaxMathMLLoadNodes = 1'000'000;
// The bound of the loads that follow (kMaxMathMLLoadNodes by default); for
// test programs that read hostile documents in sanitizer builds.
void SetMathMLLoadNodeBound(long long nodes);
long long GetMathMLLoadNodeBound();

class TXmlParser;

class MathMLBuilder : public THandlerBase {
 public:
  // The elements are made in the document's MathML namespace; the root
  // becomes a detached node of the document (when there is one).
  explicit MathMLBuilder(XDocument* document);
  // Deletes a root not taken and whatever is still on the stack.
  ~MathMLBuilder() override;
  MathMLBuilder(const MathMLBuilder&) = delete;
  MathMLBuilder& operator=(const MathMLBuilder&) = delete;

  void startDocument() override;
  void endDocument() override;
  void startElement(const char* name, AttributeList* atts) override;
  void endElement(const char* name) override;
  void characters(const char* ch, int start, int length) override;

  // The finished root; the caller owns it (it is on the document's list of
  // detached nodes, when there is a document, until the caller takes it).
  TMmlNode* TakeRoot();
  // The parser whose scanner reports the bound (at its line); without one
  // the report has no place.
  void SetParser(TXmlParser* parser) { m_parser = parser; }
  bool IsOverNodeBound() const { return m_overBound; }

 private:
  // The element whose content is being read: the node pushed just before
  // the last marker; null at the document level.
  TMmlElementNode* OpenElement() const;
  // A new element of the name in the MathML namespace, or null.
  TMmlElementNode* CreateElement(const char* name);
  // Deletes the items of the last level and its marker.
  void PopLevel();

  XDocument* m_document;
  TMmlNode* m_root = nullptr;
  // Each open element is followed by a marker (null); the nodes completed
  // inside it follow the marker. A marker opens the document too. The
  // stack owns its nodes.
  std::vector<TMmlNode*> m_stack;
  // The index of each marker on the stack.
  std::vector<size_t> m_markers;
  const char* m_savedNamespace = nullptr;

  // Counts nodes about to be made; false (after one report) past the bound.
  bool MayMakeNodes(int count);
  // The plain text gathered past the bound becomes a child of the open
  // element.
  void FlushPlainText();
  TXmlParser* m_parser = nullptr;
  long long m_nodesMade = 0;
  bool m_overBound = false;
  // Past the bound: the text not yet placed, and how many of the elements
  // opened in it are still open.
  std::string m_plainText;
  int m_plainDepth = 0;
};

// Parses the input with a MathMLBuilder as a load of its own: the
// parse-error mode is 2 (collect) for the parse, the collected errors are
// shown in one list at its end, and the user's mode is restored. Inside
// another load (an island of a TeX document) the parse is part of that load
// and its errors join the load's (CParseErrorLoad). Returns the root (never
// null), a detached node of the document when there is one.
TMmlNode* ParseMathMLStream(XDocument* document, std::unique_ptr<TXmlInputSource> input);
// The same over a text, under the source name given (by default "Inline
// MathML").
TMmlNode* ParseInlineMathML(XDocument* document, const char* text, const char* sourceName = nullptr);
// The same over a file (callers resolve the path); null when it cannot be
// opened.
TMmlNode* ReadMathMLFile(XDocument* document, const char* path);
