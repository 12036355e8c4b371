/*
 * Tests of the scanner that cuts XML text into tokens, and of the character classes it rests on.
 * What a piece of text becomes depends on the lexing mode: markup, content, or the body of a
 * comment, CDATA section or processing instruction. Some openers switch the mode for the token
 * that follows, while a caller can set it with SetMode. The table test turns tokens into short
 * strings with Describe and compares them and the reported errors with each row; the later tests
 * cover push-back, interning and a scanner without input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/SymbolTable.h"
#include "core/TXmlParser.h"
#include "tests/core/XmlTestSupport.h"

namespace {

// One token as text: kind, distinguishing character, text.
std::string Describe(const TXmlToken* t) {
  // The result reads kind, character, then text in parentheses: "&#12" gives "ref#(12)" and a
  // plain name a gives "name(a)". A null token becomes "none", which lets a row expect a failed
  // lexing as well as the end of input.
  if (!t) return "none";
  // Indexed by the token's kind, so the order here has to follow the values GetKind returns; a new
  // kind needs its word at the matching place.
  static const char* kKinds[] = {"space", "name", "char", "ref", "literal", "text", "open", "close"};
  std::string out = kKinds[t->GetKind()];
  // A zero character adds nothing. Values from 0x80 up are written as "#" and the decimal number,
  // since they do not fit one ASCII byte.
  if (t->GetChar()) out += t->GetChar() < 0x80 ? std::string(1, char(t->GetChar())) : "#" + std::to_string(t->GetChar());
  return out + "(" + t->GetText().str() + ")";
}

// One scan: the input, the mode it starts in, and the tokens and error lines it should give. The
// input is a std::string so that rows can be built from byte escapes.
struct LexRow {
  const char* what;
  std::string input;
  TXmlLexMode firstMode;  // mode of the first lexing
  std::vector<std::string> tokens;
  std::vector<std::string> errors;
};

TEST(TXmlScanner, CutsTokens) {
  const LexRow rows[] = {
      {"names take digits, dots and hyphens", "1.5-x a b", kLexMarkup,
       {"name(1.5-x)", "space( )", "name(a)", "space( )", "name(b)"}, {}},
      {"# names and characters", "#PCDATA (a|b)*", kLexMarkup,
       {"name(#PCDATA)", "space( )", "char(()", "name(a)", "char|()", "name(b)", "char)()", "char*()"}, {}},
      {"literals may span lines", "'a\nb' \"c\"", kLexMarkup, {"literal'(a\nb)", "space( )", "literal\"(c)"}, {}},
      {"unterminated literal", "'a", kLexMarkup, {"literal'(a)"}, {"error 1: Missing literal close quote character."}},
      {"closers", "> /> ?> ]]> ] ]] ?", kLexMarkup,
       {"close()", "space( )", "close/()", "space( )", "close?()", "space( )", "close]()", "space( )", "char]()",
        "space( )", "char]()", "space( )", "char?()"},
       {}},
      {"the xml declaration stays in markup", "<?xml version", kLexMarkup,
       {"open?(xml)", "space( )", "name(version)"}, {}},
      {"any other target reads a body", "<?XML x?>", kLexMarkup, {"open?(XML)", "text( x)", "close?()"}, {}},
      {"CDATA with blanks", "<![ CDATA [x]]>", kLexMarkup, {"open[(CDATA)", "text(x)", "close]()"}, {}},
      {"an empty comment", "<!---->", kLexMarkup, {"open-()", "text()", "close-()"}, {}},
      {"a comment with \"--\"", "<!-- a -- b -->", kLexMarkup, {"open-()", "text( a -- b )", "close-()"},
       {"error 1: Invalid form for comment:  '--' found in comment text."}},
      {"declaration openers", "<!DOCTYPE </a <b", kLexMarkup,
       {"open!(DOCTYPE)", "space( )", "open/(a)", "space( )", "open(b)"}, {}},
      {"parameter entity reference and a lone %", "%pe; % x", kLexMarkup,
       {"ref%(pe)", "space( )", "char%()", "space( )", "name(x)"}, {}},
      {"missing tag names", "< a", kLexMarkup, {"none", "space( )", "name(a)"}, {"error 1: Missing tag name."}},
      {"a slash alone", "/a", kLexMarkup, {"none", "name(a)"}, {"error 1: Invalid XML character in document."}},
      {"a byte-order mark character is a name character", "\xEF\xBB\xBF\xEF\xBB\xBF" "a", kLexMarkup,
       {"name(\xEF\xBB\xBF" "a)"}, {}},
      {"references in content", "&amp;&#x41;x y", kLexContent, {"ref&(amp)"}, {}},
      {"unterminated references", "&#12", kLexContent, {"ref#(12)"}, {"error 1: Missing ';' for character reference."}},
      {"text runs to markup", "a b\nc<d", kLexContent, {"text(a b\nc)"}, {}},
      {"\"]]>\" in text", "a]]>b", kLexContent, {"text(a]]>b)"},
       {"error 1: Invalid form for character data:  ']]>' found in character data text."}},
      {"unterminated bodies", "x", kLexComment, {"text(x)", "close-()"}, {"error 1: Missing comment end tag."}},
      {"unterminated CDATA", "x]]", kLexCData, {"text(x]])", "close]()"}, {"error 1: Missing CDATA section end tag."}},
      {"unterminated processing instruction", "x?", kLexPIBody, {"text(x?)", "close?()"},
       {"error 1: Missing processing instruction end tag."}},
  };
  for (const auto& r : rows) {
    qvtest::CollectParseErrors collect;
    // The error collector above is made before the scanner, so it is in place before the first
    // character is read.
    TXmlScanner scanner(MakeXmlInputSource(std::make_unique<TStringCharSource>(r.input.c_str(), "lex")));
    scanner.SetMode(r.firstMode);
    std::vector<std::string> tokens;
    // As many tokens are read as the row lists, and what follows them is not looked at.
    // "&amp;&#x41;x y" therefore checks the first reference alone, and a row that should prove the
    // input is used up has to list a further "none".
    for (size_t i = 0; i < r.tokens.size(); ++i) tokens.push_back(Describe(NextXmlToken(scanner)));
    EXPECT_EQ(qvtest::Join(tokens), qvtest::Join(r.tokens)) << r.what;
    EXPECT_EQ(qvtest::Join(qvtest::TakeXmlErrorLines()), qvtest::Join(r.errors)) << r.what;
  }
}

TEST(TXmlScanner, PushBackAndSpaceSkipping) {
  TXmlScanner scanner(MakeXmlInputSource(std::make_unique<TStringCharSource>("a  b", "lex")));
  EXPECT_EQ(Describe(NextXmlToken(scanner)), "name(a)");
  // Pushing back leaves no current token until the next read, which delivers the same name again.
  scanner.PushBackToken();
  EXPECT_EQ(scanner.GetToken(), nullptr);
  EXPECT_EQ(Describe(NextXmlToken(scanner)), "name(a)");
  // The two blanks after a form a space token of their own, which this call passes over.
  EXPECT_EQ(Describe(NextNonSpaceToken(scanner)), "name(b)");
  EXPECT_EQ(NextXmlToken(scanner), nullptr);
  EXPECT_TRUE(scanner.AtEndOfInput());

  // A pushed-back token comes back with the mode its lexing left pending.
  TXmlScanner again(MakeXmlInputSource(std::make_unique<TStringCharSource>("<!--x--><b c", "lex")));
  // Reading "<!--" leaves the comment body mode pending. The loop pushes each opener back, sets
  // content mode on purpose and reads again: the opener must bring its own mode back. Were content
  // mode to stay, the text after "<!--" would run on past "-->", and " c" after "<b" would be text
  // instead of a space and a name.
  for (const char* expected : {"open-()", "text(x)", "close-()", "open(b)", "space( )", "name(c)"}) {
    EXPECT_EQ(Describe(NextXmlToken(again)), expected);
    if (again.GetToken() && again.GetToken()->IsOpen()) {
      again.PushBackToken();
      again.SetMode(kLexContent);
      EXPECT_EQ(Describe(NextXmlToken(again)), expected) << "again";
    }
  }

  // Names are interned for good; the other texts of a document are not.
  TXmlScanner texts(MakeXmlInputSource(std::make_unique<TStringCharSource>("<elt>text of a document", "lex")));
  TXmlToken* open = NextXmlToken(texts);
  ASSERT_NE(open, nullptr);
  // Pointer equality shows that the name is the interned symbol itself and not merely equal text.
  // The content token further down has text but no symbol.
  EXPECT_EQ(open->GetSymbol(), InternSymbol("elt"));
  NextXmlToken(texts);  // ">"
  // Content mode has to be set by hand after the ">", because the scanner would otherwise go on
  // cutting names and spaces.
  texts.SetMode(kLexContent);
  TXmlToken* text = NextXmlToken(texts);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetText(), "text of a document");
  EXPECT_EQ(text->GetSymbol(), nullptr);

  // A scanner without a source acts like one at its end: no token and an empty encoding name.
  TXmlScanner empty(nullptr);
  EXPECT_EQ(NextXmlToken(empty), nullptr);
  EXPECT_EQ(empty.GetEncodingName(), "");
}

TEST(TXmlScanner, CharacterClasses) {
  // The values sit on the edges of the allowed ranges: 0xD7FF and 0xE000 enclose the surrogates,
  // 0xFFFD is the last one before the two excluded values, and 0x10FFFF ends the range. The next
  // line takes their neighbours just outside, and a negative number.
  for (int c : {9, 10, 13, 0x20, 0x7F, 0x80, 0xD7FF, 0xE000, 0xFFFD, 0x10000, 0x10FFFF}) EXPECT_TRUE(IsXmlChar(c)) << c;
  for (int c : {0, 1, 8, 11, 0x1F, 0xD800, 0xDFFF, 0xFFFE, 0xFFFF, 0x110000, -1}) EXPECT_FALSE(IsXmlChar(c)) << c;
  EXPECT_TRUE(IsNameStartChar(':') && IsNameStartChar('_') && IsNameStartChar(0xE9));
  // Joined with ||, this fails as soon as one of the three is accepted as a start. The same three
  // characters are allowed further inside a name.
  EXPECT_FALSE(IsNameStartChar('1') || IsNameStartChar('-') || IsNameStartChar('.'));
  EXPECT_TRUE(IsNameChar('1') && IsNameChar('-') && IsNameChar('.'));
  // A no-break space is not a blank in XML.
  EXPECT_FALSE(IsXmlSpace(0xA0));
}

}  // namespace
