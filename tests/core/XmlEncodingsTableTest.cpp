// The XML reader reads runs of characters a block at a time where it can.
// Whatever the encoding and wherever the fills of the input end, a document
// gives the same events and the same messages at the same lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/Encodings.h"
#include "core/TXmlParser.h"
#include "tests/core/ChunkedCharSource.h"
#include "tests/core/XmlTestSupport.h"

namespace {

using qvtest::Join;

// The log is handed TakeXmlErrorLines itself, so errors land between the events where they arose
// and their order is compared too. Flush has to come before lines is read, as the parse may leave
// something not yet written there.
std::vector<std::string> ParseInFills(const std::string& bytes, int chunk) {
  qvtest::CollectParseErrors collect;
  qvtest::XmlEventLog log(qvtest::TakeXmlErrorLines);
  TXmlParser parser;
  parser.setDocumentHandler(&log);
  TXmlInputSource input(MakeXmlInputSource(std::make_unique<qvtest::ChunkedCharSource>(bytes, chunk)));
  parser.parse(&input);
  log.Flush();
  return log.lines;
}

// The UTF-8 text re-encoded, with a byte-order mark where given.
std::string Encode(const std::string& utf8, UINT code, bool bigEndian, const std::string& mark) {
  // The mark goes in as raw bytes and does not pass through EncodeChar.
  std::string out = mark;
  const BYTE* bytes = reinterpret_cast<const BYTE*>(utf8.data());
  int pos = 0, ch = 0;
  // Each turn decodes one character and moves pos past it; the loop ends when DecodeChar finds no
  // more.
  while (DecodeChar(kEncodingUtf8, bytes, int(utf8.size()), &pos, &ch, false, true)) {
    BYTE buffer[kMaxEncodedBytes];
    int n = 0;
    // EncodeChar sets n to the bytes it used, and only those are appended. U+00E9 gives C3 A9 in
    // UTF-8, E9 00 in little-endian UTF-16 and 00 E9 in big-endian.
    EncodeChar(code, buffer, &n, UINT(ch), bigEndian);
    out.append(reinterpret_cast<const char*>(buffer), size_t(n));
  }
  return out;
}

struct Form {
  const char* what;
  UINT code;
  bool bigEndian;
  // This becomes a std::string from a C string, which would stop at a zero byte; the marks used
  // here contain none. An empty string means no mark.
  const char* mark;
};

// The entries without a mark can be known only by their first bytes, which is why documents start
// with "<": 3C 00 in UTF-16LE, 3C 00 00 00 in UCS-4LE, 00 00 00 3C in UCS-4BE.
const Form kForms[] = {
    {"UTF-8", kEncodingUtf8, false, ""},
    {"UTF-8 with mark", kEncodingUtf8, false, "\xEF\xBB\xBF"},
    {"UTF-16LE", kEncodingUtf16, false, ""},
    {"UTF-16LE with mark", kEncodingUtf16, false, "\xFF\xFE"},
    {"UTF-16BE with mark", kEncodingUtf16, true, "\xFE\xFF"},
    {"UCS-4LE", kEncodingUcs4, false, ""},
    {"UCS-4BE", kEncodingUcs4, true, ""},
};

struct Row {
  const char* what;
  std::string document;  // UTF-8, starting with "<" (so every form is detected)
  // One list serves every form and fill, with text in UTF-8 whatever the input encoding was.
  std::vector<std::string> expected;
  bool utf8Only = false;  // malformed bytes, which only UTF-8 can carry
};

// An ordinary row is parsed 42 times, in seven forms with six fill sizes; a utf8Only row 12 times,
// in the two UTF-8 forms.
void RunRows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    for (const Form& form : kForms) {
      if (row.utf8Only && form.code != kEncodingUtf8) continue;
      const std::string bytes = Encode(row.document, form.code, form.bigEndian, form.mark);
      // Fills that cut every character and run somewhere, and one fill.
      for (int chunk : {1, 2, 3, 5, 7, 4096}) {
        EXPECT_EQ(Join(ParseInFills(bytes, chunk)), Join(row.expected))
            << row.what << ", " << form.what << ", fills of " << chunk;
      }
    }
  }
}

TEST(XmlEncodingsTable, EventsAndLinesInEveryFormAndFill) {
  RunRows({
      {"line ends in values, text, comments, instructions and sections",
       "<a b='x\r\ny' c=\"1&amp;2\" d='&#233;'>one\r\ntwo caf\xC3\xA9\tt\xC3\xA9\r\n<!-- c\r\nc --><?pi da\r\nta?>"
       "<![CDATA[x\r\n]]>&#x41;&lt;<b\r\n/>end\xE2\x81\xA2</a>",
       {"startDocument", "startElement a b=\"x\\ny\" c=\"1&2\" d=\"\xC3\xA9\"",
        "characters \"one\\ntwo caf\xC3\xA9\\tt\xC3\xA9\\n\"", "processingInstruction pi \" da\\nta\"",
        "characters \"x\\n\"", "characters \"A\"", "characters \"&lt;\"", "startElement b", "endElement b",
        "characters \"end\xE2\x81\xA2\"", "endElement a", "endDocument"}},
      {"names with characters outside ASCII",
       "<r\xC3\xA9sum\xC3\xA9 na\xC3\xAFve='1'>x</r\xC3\xA9sum\xC3\xA9>",
       {"startDocument", "startElement r\xC3\xA9sum\xC3\xA9 na\xC3\xAFve=\"1\"", "characters \"x\"",
        "endElement r\xC3\xA9sum\xC3\xA9", "endDocument"}},
      {"invalid characters are reported at their lines and skipped; one ends a literal",
       "<a>x\x01y\n\x02z<b c='\x03'/>\n<!--\x04-->\n</a>",
       {"startDocument", "startElement a", "characters \"x\"", "error 1: Invalid XML character in document.",
        "characters \"y\\n\"", "error 2: Invalid XML character in document.", "characters \"z\"",
        "error 2: Missing literal close quote character.", "error 2: Invalid XML character in document.",
        "error 3: Missing literal close quote character.", "startElement b c=\"\"",
        "error 3: Missing '>' in element tag.", "endElement b", "error 3: Invalid XML character in document.",
        "characters \"-->\\n\"", "endElement a", "endDocument"}},
      {"terminators found in text and comments",
       "<a>x]]>y\n<!-- a -- b --></a>",
       {"startDocument", "startElement a",
        "error 2: Invalid form for character data:  ']]>' found in character data text.",
        "characters \"x]]>y\\n\"", "error 2: Invalid form for comment:  '--' found in comment text.",
        "endElement a", "endDocument"}},
      {"a comment that never ends",
       "<a>text\n<!-- never\nclosed",
       {"startDocument", "startElement a", "characters \"text\\n\"", "error 3: Missing comment end tag.",
        "endElement a", "error 3: Missing end element tag.", "endDocument"}},
      {"a message given after a name at a line end has the next line",
       "<a>\n<?xml ve\n<b/></a>",
       {"startDocument", "startElement a", "characters \"\\n\"", "processingInstruction xml \" \"",
        "error 3: Invalid name for processing instruction.", "characters \"\\n\"", "startElement b",
        "endElement b", "endElement a", "endDocument"}},
      {"the same after a target at a line end",
       "<a>\n<?xml\n?></a>",
       {"startDocument", "startElement a", "characters \"\\n\"", "processingInstruction xml \"\\n\"",
        "error 3: Invalid name for processing instruction.", "endElement a", "endDocument"}},
      {"a literal that never ends",
       "<a b='1\n2>x</a>",
       {"startDocument", "error 2: Missing literal close quote character.",
        "error 2: Invalid character in attribute value.", "startElement a b=\"1\\n2>x</a>\"",
        "error 2: Missing '>' in element tag.", "endElement a", "endDocument"}},
  });
}

// The expected list has one U+FFFD (EF BF BD) for FF and one for the lone C3, and no error. The
// "<" after C3 is not swallowed as its second byte, so </a> still closes the element.
TEST(XmlEncodingsTable, MalformedUtf8StandsAsReplacementCharacters) {
  RunRows({
      {"a byte no sequence starts with, and a sequence cut short",
       "<a>x\xFFy\n\xC3</a>",
       {"startDocument", "startElement a", "characters \"x\xEF\xBF\xBDy\\n\xEF\xBF\xBD\"", "endElement a",
        "endDocument"},
       true},
  });
}

// Runs longer than any fill and than the read-ahead block, with a line end
// every so often: the text arrives whole and the lines are counted.
TEST(XmlEncodingsTable, LongRunsArriveWholeAndLinesCount) {
  std::string text, value, name = "n";
  for (int i = 0; i < 9000; ++i) {
    // Every 97th character is a line end, at 96, 193 and so on, which makes 92 of them in 9000.
    // The value and the name have none, so only the text moves the line count.
    text += i % 97 == 96 ? '\n' : char('a' + i % 26);
    value += char('A' + i % 26);
  }
  for (int i = 0; i < 5000; ++i) name += char('a' + i % 26);
  const int lines = 1 + int(std::count(text.begin(), text.end(), '\n'));
  // The \x01 after the text draws an error, and its line number is what makes the reader's count
  // visible.
  const std::string document =
      "<" + name + " v='" + value + "'>" + text + "\x01</" + name + ">";
  const std::vector<std::string> expected = {
      "startDocument", "startElement " + name + " v=\"" + value + "\"",
      "characters " + qvtest::XmlEventLog::Quote(text.data(), int(text.size())),
      "error " + std::to_string(lines) + ": Invalid XML character in document.", "endElement " + name,
      "endDocument"};
  for (const Form& form : kForms) {
    const std::string bytes = Encode(document, form.code, form.bigEndian, form.mark);
    for (int chunk : {7, 4096}) {
      EXPECT_EQ(Join(ParseInFills(bytes, chunk)), Join(expected)) << form.what << ", fills of " << chunk;
    }
  }
}

}  // namespace
