/*
 * Drives TXmlParser over strings, a bare system identifier and a temporary file, and checks what
 * reaches the document handler. Small handlers derived from THandlerBase record names or text,
 * while XmlEventLog turns events and error lines into text that Join makes comparable as one
 * block. Where errors matter, a CollectParseErrors is opened before the parse. Its destructor
 * empties the collected list and restores the earlier mode, so errors have to be read before the
 * test's scope ends.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/Encodings.h"
#include "core/SymbolTable.h"
#include "tests/core/XmlTestSupport.h"

namespace {

using qvtest::Join;

// Duplicate names are kept: both "a" entries count towards the length of 3, and a lookup by name
// answers with the first, "1". An index outside 0 to 2 and an unknown name both give null.
TEST(XmlSax, AttributeListAnswersByIndexAndName) {
  TAttributeListImpl list;
  list.AddAttribute("a", "", "1");
  // A null value reads back as an empty string, which keeps it apart from the null that an absent
  // name gives.
  list.AddAttribute("b", nullptr, nullptr);
  list.AddAttribute("a", "", "2");
  EXPECT_EQ(list.getLength(), 3);
  EXPECT_STREQ(list.getName(1), "b");
  EXPECT_STREQ(list.getValue(1), "");
  EXPECT_STREQ(list.getType(0), "");
  EXPECT_STREQ(list.getValue("a"), "1");
  EXPECT_EQ(list.getName(3), nullptr);
  EXPECT_EQ(list.getName(-1), nullptr);
  EXPECT_EQ(list.getValue("c"), nullptr);
  EXPECT_EQ(list.getType("c"), nullptr);
  list.Clear();
  EXPECT_EQ(list.getLength(), 0);

  TAttList records;
  records.Add(std::make_unique<TAttribute>("n", "t", "v"));
  auto copy = records.Clone();
  ASSERT_EQ(copy->GetCount(), 1);
  // The clone must hold records of its own: a different pointer with the same text.
  EXPECT_NE(copy->GetAt(0), records.GetAt(0));
  EXPECT_EQ(copy->GetAt(0)->m_value, "v");
}

// A handler that overrides one operation receives only that one.
class StartsOnly : public THandlerBase {
 public:
  std::string names;
  void startElement(const char* name, AttributeList*) override { names += std::string(name) + " "; }
};

// The text "t" and the processing instruction have no override in StartsOnly, so they must pass
// without an effect or an error line.
TEST(XmlSax, HandlerBaseDoesNothingElse) {
  qvtest::CollectParseErrors collect;
  StartsOnly handler;
  TXmlParser parser;
  parser.setDocumentHandler(&handler);
  auto input = CreateXmlStringInput("Inline MathML", "<m><x>t</x><?p?></m>");
  parser.parse(input.get());
  EXPECT_EQ(handler.names, "m x ");
  EXPECT_EQ(qvtest::TakeXmlErrorLines().size(), 0u);
}

// The first parse leaves a context behind. A handler set later has to be written into that context
// too, or it would go on without one.
TEST(XmlSax, HandlerSetAfterAParseReachesTheKeptContext) {
  TXmlParser parser;
  auto input = CreateXmlStringInput("x", "<m/>");
  parser.parse(input.get());
  ASSERT_NE(parser.GetContext(), nullptr);
  StartsOnly handler;
  parser.setDocumentHandler(&handler);
  EXPECT_EQ(parser.GetContext()->m_documentHandler, &handler);
}

TEST(XmlSax, SystemIdentifierAloneIsAnEmptyDocument) {
  qvtest::CollectParseErrors collect;
  qvtest::XmlEventLog log(qvtest::TakeXmlErrorLines);
  TXmlParser parser;
  parser.setDocumentHandler(&log);
  // No document is read for the identifier: the start and end events still arrive, around the
  // error that empty input gives.
  parser.parse("http://example.invalid/doc.xml");
  log.Flush();
  EXPECT_EQ(Join(log.lines), Join({"startDocument", "error <end of input>: Missing root element in document.",
                                   "endDocument"}));
}

TEST(XmlSax, ParsesAFileAndClosesIt) {
  FILE* file = tmpfile();
  ASSERT_NE(file, nullptr);
  // These two bytes are the UTF-16 little-endian byte order mark. The loop then writes each
  // character as a low byte and a zero high byte, so \xE9 becomes U+00E9, which the log shows as
  // UTF-8 C3 A9.
  std::string text = "\xFF\xFE";
  for (char c : std::string("<m>\n<mi>\xE9</mi>\n</m>")) {
    text += c;
    text += '\0';
  }
  fwrite(text.data(), 1, text.size(), file);
  // Writing leaves the position at the end of the file, where a read would find nothing.
  rewind(file);
  qvtest::CollectParseErrors collect;
  qvtest::XmlEventLog log(qvtest::TakeXmlErrorLines);
  {
    // The inner scope destroys the input and the parser before the comparison. The test has no
    // fclose of its own, as closing is left to the input.
    TXmlParser parser;
    parser.setDocumentHandler(&log);
    auto input = CreateXmlFileInput("doc.mml", file);
    parser.parse(input.get());
  }
  log.Flush();
  EXPECT_EQ(Join(log.lines), Join({"startDocument", "startElement m", "characters \"\\n\"", "startElement mi",
                                   "characters \"\xC3\xA9\"", "endElement mi", "characters \"\\n\"", "endElement m",
                                   "endDocument"}));
}

TEST(XmlSax, UnparsedInputSourceDeletesItsStream) {
  auto input = CreateXmlStringInput("never parsed", "<m/>");
  EXPECT_NE(input->GetStream(), nullptr);
  TXmlInputSource named(nullptr);
  // The encoding is given before there is a stream, and the stream attached afterwards must still
  // report it.
  named.SetEncoding("UTF-16");
  named.SetCharacterStream(MakeXmlInputSource(std::make_unique<TStringCharSource>("x", "s")));
  EXPECT_EQ(named.GetStream()->GetEncoding(), kEncodingUtf16);
}

}  // namespace

namespace {

// Collects every characters event into one text.
class TextOnly : public THandlerBase {
 public:
  std::string text;
  // Takes exactly length bytes from ch + start, so the event's text needs no terminator.
  void characters(const char* ch, int start, int length) override { text.append(ch + start, size_t(length)); }
};

TEST(XmlSax, InlineMathMLErrorReadsAsTheReporterShowsIt) {
  qvtest::CollectParseErrors collect;
  TextOnly handler;
  TXmlParser parser;
  parser.setDocumentHandler(&handler);
  auto input = CreateXmlStringInput("Inline MathML", "<math>\n<mi>x</mo>\n</math>");
  parser.parse(input.get());
  EXPECT_EQ(handler.text, "\nx\n");  // no ">" from the dropped end tag
  const TObList& errors = GetCollectedParseErrors();
  ASSERT_EQ(errors.GetCount(), 1);
  CString text;
  AppendParseErrorText(text, *static_cast<const TParseError*>(errors.GetHead()));
  EXPECT_EQ(text, "Line 2 of Inline MathML  [XML]:\r\n\tMissing end element tag.");
}

// Element names reach the handler interned, so they compare by identity.
class Names : public THandlerBase {
 public:
  // Keeps the pointers, not copies, which is sound only because interned names outlive the event.
  std::vector<const char*> names;
  void startElement(const char* name, AttributeList*) override { names.push_back(name); }
  void endElement(const char* name) override { names.push_back(name); }
};

TEST(XmlSax, ElementNamesAreInterned) {
  qvtest::CollectParseErrors collect;
  Names handler;
  TXmlParser parser;
  parser.setDocumentHandler(&handler);
  auto input = CreateXmlStringInput("x", "<mi><mo/></mi>");
  parser.parse(input.get());
  // An empty element sends both a start and an end, so the order is mi, mo, mo, mi, and the last
  // pointer must equal the first.
  ASSERT_EQ(handler.names.size(), 4u);
  EXPECT_EQ(handler.names[0], InternSymbol("mi"));
  EXPECT_EQ(handler.names[1], InternSymbol("mo"));
  EXPECT_EQ(handler.names[3], handler.names[0]);
}

}  // namespace
