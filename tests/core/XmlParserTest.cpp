/*
 * Parses small documents and compares the complete list of events and error messages, in the order
 * they came, with the list expected. Tables of input and result go through RunRows, which calls
 * ParseToLines for each row. Tests of size and depth build their documents in loops and look at
 * counts or at chosen lines instead. The expected lists show the rules a handler can rely on:
 * startDocument and endDocument enclose the rest, a started element is ended even when its markup
 * is broken, and an error is placed among the events with its line number.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Encodings.h"
#include "tests/core/XmlTestSupport.h"

namespace {

using qvtest::Join;
using qvtest::ParseToLines;

struct ParseRow {
  const char* what;
  // Taken as raw bytes, so a row can hold a lone \xE9 or a control character. The rows start as C
  // string literals, so a zero byte would cut the input short.
  std::string input;
  std::vector<std::string> expected;
};

// EXPECT_EQ does not stop the loop, so a failing row is named by what and the rows after it still
// run.
void RunRows(const std::vector<ParseRow>& rows) {
  for (const auto& r : rows) EXPECT_EQ(Join(ParseToLines(r.input)), Join(r.expected)) << r.what;
}

// Both "\r\n" and a lone "\r" arrive as one "\n". A reference cuts the text into separate
// characters calls: x&lt;y gives "x", "&lt;" and "y". Since the reference stays as written while
// CDATA delivers a plain "<", a handler can tell the two apart.
TEST(XmlParser, ElementsAndContent) {
  // Data of a processing instruction begins right after the target, so "<?go  now?>" gives "  now"
  // with both blanks, and "<?pi?>" gives an empty string. The second root is dropped without any
  // message.
  RunRows({
      {"nested elements",
       "<math><mi>x</mi></math>",
       {"startDocument", "startElement math", "startElement mi", "characters \"x\"", "endElement mi",
        "endElement math", "endDocument"}},
      {"empty element with an attribute in single quotes",
       "<a b='1'/>",
       {"startDocument", "startElement a b=\"1\"", "endElement a", "endDocument"}},
      {"white space and line ends are character data",
       "<a>\r\n x\ty\r</a>",
       {"startDocument", "startElement a", "characters \"\\n x\\ty\\n\"", "endElement a", "endDocument"}},
      {"references: predefined entities stay as written in content",
       "<a>x&lt;y</a>",
       {"startDocument", "startElement a", "characters \"x\"", "characters \"&lt;\"", "characters \"y\"",
        "endElement a", "endDocument"}},
      {"CDATA delivers markup characters unchanged",
       "<a><![CDATA[<&>]]></a>",
       {"startDocument", "startElement a", "characters \"<&>\"", "endElement a", "endDocument"}},
      {"comments send nothing",
       "<!-- c --><a><!-- d --></a><!-- e -->",
       {"startDocument", "startElement a", "endElement a", "endDocument"}},
      {"processing instructions keep the blanks after the target",
       "<?go  now?><a><?pi?></a><?after x?>",
       {"startDocument", "processingInstruction go \"  now\"", "startElement a", "processingInstruction pi \"\"",
        "endElement a", "processingInstruction after \" x\"", "endDocument"}},
      {"a second root element is ignored",
       "<a/><b/>",
       {"startDocument", "startElement a", "endElement a", "endDocument"}},
  });
}

// A bad reference yields an error and then one U+FFFD (EF BF BD) in its place, so the text keeps a
// sign of it. It is consumed through its ";": from "&#12a;" neither the 12 nor the "a" reaches the
// handler.
TEST(XmlParser, CharacterReferences) {
  // Both oversized values are 2^32 + 65. Kept in 32 bits they would wrap to 65 and pass as "A", so
  // the range has to be checked while digits are added or in a wider type. U+10FFFF, the highest
  // code point, is still accepted.
  RunRows({
      {"decimal", "<a>&#233;</a>",
       {"startDocument", "startElement a", "characters \"\xC3\xA9\"", "endElement a", "endDocument"}},
      {"hexadecimal, four bytes", "<a>&#x10FFFF;&#x41;</a>",
       {"startDocument", "startElement a", "characters \"\xF4\x8F\xBF\xBF\"", "characters \"A\"", "endElement a",
        "endDocument"}},
      {"a surrogate is no character", "<a>&#xD800;</a>",
       {"startDocument", "startElement a", "error 1: Invalid XML character in document.",
        "characters \"\xEF\xBF\xBD\"", "endElement a", "endDocument"}},
      {"a hexadecimal digit in a decimal reference", "<a>&#12a;</a>",
       {"startDocument", "startElement a", "error 1: Invalid XML character in document.",
        "characters \"\xEF\xBF\xBD\"", "endElement a", "endDocument"}},
      {"a value too large does not wrap round", "<a>&#x100000041;&#4294967361;</a>",
       {"startDocument", "startElement a", "error 1: Invalid XML character in document.",
        "characters \"\xEF\xBF\xBD\"", "error 1: Invalid XML character in document.", "characters \"\xEF\xBF\xBD\"",
        "endElement a", "endDocument"}},
      {"no digits", "<a>&#x;&#;</a>",
       {"startDocument", "startElement a", "error 1: Invalid XML character in document.",
        "characters \"\xEF\xBF\xBD\"", "error 1: Invalid XML character in document.", "characters \"\xEF\xBF\xBD\"",
        "endElement a", "endDocument"}},
      {"zero", "<a>&#0;</a>",
       {"startDocument", "startElement a", "error 1: Invalid XML character in document.",
        "characters \"\xEF\xBF\xBD\"", "endElement a", "endDocument"}},
  });
}

// Unlike in content, the predefined entities are replaced here, so a handler gets the plain
// characters. An unknown one such as &foo; stays as written. The backslash before the double quote
// in the expected line comes from the log's quoting, not from the value.
TEST(XmlParser, AttributeValues) {
  // With b='&lt;' and c='<' both values are delivered as "<", but one error is given, for c; a
  // check made after expansion would report both. In the last row '1' is used up where "=" should
  // be, and c then stands where the literal should be. That gives two errors, an empty b, and an
  // element that ends before its "x" is delivered.
  RunRows({
      {"predefined entities and character references are expanded, others kept",
       "<a b=\"x&amp;y&lt;&gt;&apos;&quot;&#65;&#x42;&foo;z\"/>",
       {"startDocument", "startElement a b=\"x&y<>'\\\"AB&foo;z\"", "endElement a", "endDocument"}},
      {"an unterminated reference stays as written", "<a b='x&amp'/>",
       {"startDocument", "startElement a b=\"x&amp\"", "endElement a", "endDocument"}},
      {"a lone \"&\" does not swallow the reference after it", "<a b='x & y &amp; z&#65;&'/>",
       {"startDocument", "startElement a b=\"x & y & zA&\"", "endElement a", "endDocument"}},
      {"an invalid character reference", "<a b='&#xFFFE;'/>",
       {"startDocument", "error 1: Invalid XML character in document.", "startElement a b=\"\xEF\xBF\xBD\"",
        "endElement a", "endDocument"}},
      {"the \"<\" check sees the raw text, not the expansion", "<a b='&lt;' c='<'/>",
       {"startDocument", "error 1: Invalid character in attribute value.", "startElement a b=\"<\" c=\"<\"",
        "endElement a", "endDocument"}},
      {"repeated names: one message, both delivered", "<a b='1' b='2'/>",
       {"startDocument", "error 1: Element contains more than one attribute with the same name.",
        "startElement a b=\"1\" b=\"2\"", "endElement a", "endDocument"}},
      {"a missing equal sign: the token in its place is dropped", "<a b '1' c='2'>x</a>",
       {"startDocument", "error 1: Equal sign not found after attribute name.",
        "error 1: Missing literal value in declaration.", "startElement a b=\"\"",
        "error 1: Missing '>' in element tag.", "endElement a", "endDocument"}},
  });
}

// A tag with tens of thousands of attributes: each repetition of a name
// is reported once and every attribute is delivered. The check's time in
// proportion to the attributes (it used to compare every pair) is measured
// by the XML benchmark.
TEST(XmlParser, ManyAttributesAreEachReportedOnce) {
  // Names run from n0 to n29999.
  constexpr int kCount = 30000;
  struct Row {
    const char* what;
    std::vector<int> repeats;  // names repeated after the distinct ones
  } rows[] = {
      {"all distinct", {}},
      {"the last repeated, then the first", {kCount - 1, 0}},
  };
  for (const Row& row : rows) {
    // Adds the row's name to the failures of the checks below, none of which gives it itself.
    SCOPED_TRACE(row.what);
    std::string tag = "<a";
    for (int i = 0; i < kCount; ++i) tag += " n" + std::to_string(i) + "='1'";
    // The repeats come after the distinct names, so each is the second use of its name. The second
    // row adds n29999 and then n0, a match right beside it and one at the far end of the tag.
    for (int i : row.repeats) tag += " n" + std::to_string(i) + "='2'";
    tag += "/>";
    std::vector<std::string> lines = ParseToLines(tag);
    int errors = 0;
    // rfind with position 0 can match only at the start, so this is a prefix test that does not
    // search the very long start line. The bool adds 0 or 1.
    for (const std::string& line : lines) errors += line.rfind("error 1: Element contains more than one attribute", 0) == 0;
    EXPECT_EQ(errors, int(row.repeats.size()));
    // The four fixed lines are startDocument, startElement, endElement and endDocument. This is an
    // ASSERT because the index below relies on the size.
    ASSERT_EQ(lines.size(), size_t(4 + errors));
    // Errors for the tag come before its event, so the start line follows startDocument and the
    // errors: index 1 without repeats, 3 with two.
    const std::string& start_line = lines[size_t(1 + errors)];
    EXPECT_EQ(start_line.rfind("startElement a n0=\"1\" n1=\"1\"", 0), 0u);
    // The log writes one "=" per attribute and neither names nor values contain any, so the count
    // is the number delivered: 30000, then 30002 with the repeated ones included.
    EXPECT_EQ(size_t(std::count(start_line.begin(), start_line.end(), '=')), size_t(kCount) + row.repeats.size());
  }
}

// An end tag that does not match still closes the innermost element. In the second row </mo> ends
// mi, so </math> finds math open and only one error results. At the end of input each element
// still open is closed with a message of its own, as the two for "<a><b>" show.
TEST(XmlParser, ErrorsKeepEventsPaired) {
  // Where an error stands against its event differs by kind. For a wrong or missing end tag it
  // follows endElement, for "]]>" it precedes the text, which is still delivered whole, and for a
  // target containing "xml" in any case it follows the instruction. In "1 < 2" the blank after "<"
  // leaves no tag name; the content of a ends there, and " 2" is not delivered.
  RunRows({
      {"missing end tags at the end of input",
       "<a><b>",
       {"startDocument", "startElement a", "startElement b", "endElement b", "error 1: Missing end element tag.",
        "endElement a", "error 1: Missing end element tag.", "endDocument"}},
      {"a mismatched end tag is dropped through its \">\"",
       "<math>\n<mi>x</mo>\n</math>",
       {"startDocument", "startElement math", "characters \"\\n\"", "startElement mi", "characters \"x\"",
        "endElement mi", "error 2: Missing end element tag.", "characters \"\\n\"", "endElement math",
        "endDocument"}},
      {"a mismatched end tag with blanks before its \">\"",
       "<a><b></c  ></a>",
       {"startDocument", "startElement a", "startElement b", "endElement b", "error 1: Missing end element tag.",
        "endElement a", "endDocument"}},
      {"what follows a mismatched end tag is read as content",
       "<a><b></c<!--x-->y<?p q?><d e='1'>z</d></a>",
       {"startDocument", "startElement a", "startElement b", "endElement b", "error 1: Missing end element tag.",
        "characters \"y\"", "processingInstruction p \" q\"", "startElement d e=\"1\"", "characters \"z\"",
        "endElement d", "endElement a", "endDocument"}},
      {"a mismatched end tag is dropped through its \">\" whatever stands before it",
       "<a><b></c x>y</a>",
       {"startDocument", "startElement a", "startElement b", "endElement b", "error 1: Missing end element tag.",
        "characters \"y\"", "endElement a", "endDocument"}},
      {"start tag not closed",
       "<a b='1'",
       {"startDocument", "startElement a b=\"1\"", "error 1: Missing '>' in element tag.", "endElement a",
        "endDocument"}},
      {"end tag not closed",
       "<a></a",
       {"startDocument", "startElement a", "endElement a", "error 1: Missing '>' in element tag.",
        "endDocument"}},
      {"\"]]>\" in character data",
       "<a>a]]>b</a>",
       {"startDocument", "startElement a",
        "error 1: Invalid form for character data:  ']]>' found in character data text.", "characters \"a]]>b\"",
        "endElement a", "endDocument"}},
      {"\"--\" in a comment",
       "<a><!-- a -- b --></a>",
       {"startDocument", "startElement a", "error 1: Invalid form for comment:  '--' found in comment text.",
        "endElement a", "endDocument"}},
      {"a target containing xml is reported after its event",
       "<a><?stylesheet-XML x?></a>",
       {"startDocument", "startElement a", "processingInstruction stylesheet-XML \" x\"",
        "error 1: Invalid name for processing instruction.", "endElement a", "endDocument"}},
      {"an empty entity",
       "",
       {"startDocument", "error 1: Missing root element in document.", "endDocument"}},
      {"text before the root",
       "x<a/>",
       {"startDocument", "error 1: Invalid token at document top-level.", "startElement a", "endElement a",
        "endDocument"}},
      {"an invalid character where a token starts",
       "<a\x01/>",
       {"startDocument", "error 1: Invalid XML character in document.", "startElement a", "endElement a",
        "endDocument"}},
      {"a missing tag name ends the content",
       "<a>1 < 2</a>",
       {"startDocument", "startElement a", "characters \"1 \"", "error 1: Missing tag name.", "endElement a",
        "error 1: Missing end element tag.", "endDocument"}},
      {"an unterminated comment at the end",
       "<a/><!-- x",
       {"startDocument", "startElement a", "endElement a", "error 1: Missing comment end tag.", "endDocument"}},
  });
}

// Only at the very start of the entity is "<?xml" a declaration; one blank before it makes it an
// ordinary instruction. Errors in a declaration do not stop the parse, and the root element
// follows in every row.
TEST(XmlParser, XmlDeclaration) {
  // A version given after another pseudo-attribute counts as absent, hence two messages in the
  // second row. A declared encoding that conflicts with the detected one is reported and not used:
  // C3 A9 is still read as UTF-8 under a UTF-16 label. ISO-8859-1 does take effect, so the single
  // byte E9 is delivered as C3 A9.
  RunRows({
      {"a declaration that agrees with the detected encoding",
       "<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>",
       {"startDocument", "startElement a", "endElement a", "endDocument"}},
      {"pseudo-attributes out of order",
       "<?xml standalone=\"yes\" version=\"1.0\"?><m/>",
       {"startDocument", "error 1: Invalid XML version declaration after other declarations.",
        "error 1: Version declaration missing from XML declaration.", "startElement m", "endElement m",
        "endDocument"}},
      {"repeated, invalid and unknown pseudo-attributes",
       "<?xml version='1.0' version='1.0' encoding='a b' standalone='maybe' other='x'?><m/>",
       {"startDocument", "error 1: Document contains more than one XML version declaration.",
        "error 1: Invalid character in XML encoding declaration.",
        "error 1: Invalid value for standalone document declaration.",
        "error 1: Invalid attribute for XML declaration entity.", "startElement m", "endElement m",
        "endDocument"}},
      {"an encoding the entity is not in",
       "<?xml version='1.0' encoding='UTF-16'?><m>\xC3\xA9</m>",
       {"startDocument", "error 1: Unknown or incorrect character encoding.", "startElement m",
        "characters \"\xC3\xA9\"", "endElement m", "endDocument"}},
      {"an unknown encoding",
       "<?xml version='1.0' encoding='EBCDIC'?><m/>",
       {"startDocument", "error 1: Unknown or incorrect character encoding.", "startElement m", "endElement m",
        "endDocument"}},
      {"ISO-8859-1 is read one byte per character and delivered as UTF-8",
       "<?xml version='1.0' encoding='ISO-8859-1'?><m a='\xE9'>\xE9t\xE9</m>",
       {"startDocument", "startElement m a=\"\xC3\xA9\"", "characters \"\xC3\xA9t\xC3\xA9\"", "endElement m",
        "endDocument"}},
      {"US-ASCII likewise",
       "<?xml version='1.0' encoding='US-ASCII'?><m>x</m>",
       {"startDocument", "startElement m", "characters \"x\"", "endElement m", "endDocument"}},
      {"after white space, xml is an ordinary (and reported) target",
       " <?xml version='1.0'?><m/>",
       {"startDocument", "processingInstruction xml \" \"", "error 1: Invalid name for processing instruction.",
        "error 1: Invalid token at document top-level.", "error 1: Invalid token at document top-level.",
        "error 1: Invalid token at document top-level.", "startElement m", "endElement m", "endDocument"}},
      {"declaration not closed",
       "<?xml version='1.0'><m/>",
       {"startDocument", "error 1: Missing '?>' in XML declaration entity.", "startElement m", "endElement m",
        "endDocument"}},
  });
}

// The same document in every form detection knows gives the same events.
TEST(XmlParser, SameEventsInEveryEncoding) {
  // The second character lies above U+FFFF, so UTF-16 needs the surrogate pair D835 DC65 for it
  // and UTF-8 the four bytes F0 9D 91 A5. A reader that handled the halves separately would not
  // give the expected text.
  const std::u32string text = U"<a b='\u00E9'>x\U0001D465</a>";
  auto encode = [&](UINT code, bool bigEndian, const std::string& mark) {
    std::string out = mark;
    // Goes by whole code points, so a character above U+FFFF reaches EncodeChar in one piece and
    // not as two surrogates.
    for (char32_t c : text) {
      BYTE buffer[kMaxEncodedBytes];
      int n = 0;
      EncodeChar(code, buffer, &n, UINT(c), bigEndian);
      out.append(reinterpret_cast<const char*>(buffer), size_t(n));
    }
    return out;
  };
  const std::vector<std::string> expected = {"startDocument", "startElement a b=\"\xC3\xA9\"",
                                             "characters \"x\xF0\x9D\x91\xA5\"", "endElement a", "endDocument"};
  // Both byte orders of UTF-16 appear with and without a mark. The forms without one have only the
  // bytes of the opening "<a" to be recognised by.
  const std::pair<const char*, std::string> forms[] = {
      {"UTF-8", encode(kEncodingUtf8, false, "")},
      {"UTF-8 with mark", encode(kEncodingUtf8, false, "\xEF\xBB\xBF")},
      {"UTF-16LE", encode(kEncodingUtf16, false, "")},
      {"UTF-16LE with mark", encode(kEncodingUtf16, false, "\xFF\xFE")},
      {"UTF-16BE", encode(kEncodingUtf16, true, "")},
      {"UTF-16BE with mark", encode(kEncodingUtf16, true, "\xFE\xFF")},
      {"UCS-4LE", encode(kEncodingUcs4, false, "")},
      {"UCS-4BE", encode(kEncodingUcs4, true, "")},
  };
  for (const auto& [what, bytes] : forms) EXPECT_EQ(Join(ParseToLines(bytes)), Join(expected)) << what;
}

TEST(XmlParser, DeepNestingIsSkippedOnceWithEventsPaired) {
  // Well past the limit: 999 of these elements fit inside r, and the other 201 are skipped.
  const int depth = 1200;
  std::string doc;
  for (int i = 0; i < depth; ++i) doc += "<e>";
  doc += "x<!-- c --><?p d?><![CDATA[z]]><f a='1'/>";
  for (int i = 0; i < depth; ++i) doc += "</e>";
  // The sibling after the nest shows that the skipping ends at the right place. If the 201 inner
  // end tags were not paired with their skipped start tags, r would be closed too early or
  // <after/> lost.
  doc = "<r>" + doc + "<after/></r>";
  auto lines = ParseToLines(doc);
  int starts = 0, ends = 0, errors = 0;
  for (const auto& l : lines) {
    starts += l.rfind("startElement", 0) == 0;
    ends += l.rfind("endElement", 0) == 0;
    if (l.rfind("error", 0) == 0) {
      ++errors;
      // Any other message fails here, and the count below makes sure this one comes once and not
      // for every level skipped.
      EXPECT_EQ(l, "error 1: Elements are nested too deeply; the inner content was skipped.");
    }
  }
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(starts, ends);
  // The inner f must not add to this. The 999 is written out, so it has to change if the nesting
  // limit does.
  EXPECT_EQ(starts, 1 + 999 + 1);  // r, the e elements that fit, after
  // Keeps the unsigned subtraction below from wrapping round when there are too few lines.
  ASSERT_GE(lines.size(), 4u);
  // The list must end with the start and end of after, the end of r and endDocument, so these two
  // are fourth and second from the end.
  EXPECT_EQ(lines[lines.size() - 4], "startElement after");
  EXPECT_EQ(lines[lines.size() - 2], "endElement r");
}

// Broken markup inside a skipped subtree is skipped with it: no text of it
// reaches the handler and the elements around it go on.
TEST(XmlParser, DeepNestingSkipsBrokenMarkup) {
  // In the first two rows x has no ">" and no end tag. Skipping must not wait for a </x>, or it
  // would run over the </e> tags and <after/>.
  const std::pair<const char*, const char*> rows[] = {
      {"a start tag without \">\" before a sibling", "<x a='1' <y b='2'>t</y>"},
      {"a start tag without \">\" before a comment", "<x a='1' <!--c--><y/>"},
      {"an end tag with stray text", "<x></x q>"},
  };
  for (const auto& [what, inner] : rows) {
    std::string doc = "<r>";
    // With r these fill the depth exactly, so the e elements are all delivered and the first
    // element of inner is the one too deep.
    for (int i = 0; i < TXmlScanner::kMaxDepth - 1; ++i) doc += "<e>";
    doc += inner;
    for (int i = 0; i < TXmlScanner::kMaxDepth - 1; ++i) doc += "</e>";
    doc += "<after/></r>";
    auto lines = ParseToLines(doc);
    // The e events are left out, so whatever else was sent has to match in full. An x, a y, the
    // text "t" or a second error would show up as an extra line.
    std::vector<std::string> other;
    for (const auto& l : lines)
      if (l != "startElement e" && l != "endElement e") other.push_back(l);
    EXPECT_EQ(Join(other), Join({"startDocument", "startElement r",
                                 "error 1: Elements are nested too deeply; the inner content was skipped.",
                                 "startElement after", "endElement after", "endElement r", "endDocument"}))
        << what;
  }
}

TEST(XmlParser, DeepContentSpecificationIsSkippedOnce) {
  // Nested groups in a content specification come under a depth limit as well, with the same
  // message as nested elements. The parentheses balance, so depth is the only thing wrong with the
  // declaration.
  std::string spec(1500, '(');
  spec += "a";
  spec += std::string(1500, ')');
  auto lines = ParseToLines("<!DOCTYPE r [<!ELEMENT r " + spec + ">]><r/>");
  // No message about a missing ">" may follow, which means that the skipping goes on to the end of
  // the declaration. The root is then read as usual.
  EXPECT_EQ(Join(lines), Join({"startDocument", "error 1: Elements are nested too deeply; the inner content was skipped.",
                               "startElement r", "endElement r", "endDocument"}));
}

}  // namespace
