// The readers every parse routine shares: arguments, optional arguments,
// raw text, numbers, dimensions; signature commands and primitives.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "core/ParseErrors.h"
#include "core/SymbolTable.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/Primitives.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtDocumentScope.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFmtSequenceNode.h"
#include "format/TFmtUnitNode.h"
#include "tests/support/TexTokenPrinter.h"
#include "tests/support/TexTreeReader.h"
#include "tex/TTexToken.h"
#include "tex/TTexTokenSource.h"
#include "tex/TexNumbers.h"

namespace {

using qvtest::DescribeTexToken;
using qvtest::FmtNodePtr;
using qvtest::LaTeXOf;
using qvtest::ReadTexTree;

// A node as the tests name it: a character 'c', a word "w", a list of
// items [a, b], a control sequence \name, a generic node name{...}.
std::string Describe(TFmtNode* node) {
  // An optional argument that is not there comes back as null, and the rows expect this word for
  // it.
  if (!node) return "null";
  if (auto* c = CheckedCast<TFmtCharacterNode>(node)) return std::string("'") + c->GetCharacter() + "'";
  if (auto* w = CheckedCast<TFmtSequenceNode>(node)) return std::string("\"") + w->GetSequenceText() + "\"";
  std::string name = node->GetType()->GetClassName();
  if (auto* list = CheckedCast<TFmtCompoundNode>(node)) {
    // Classes derived from TFmtCompoundNode pass the cast as well, so their name goes in front: a
    // braced group reads TFmtGroupNode['a'], while a plain list reads just ['a'].
    std::string out = (name == "TFmtCompoundNode" ? "" : name) + "[";
    for (int i = 0; i < list->GetItemCount(); ++i) out += (i ? ", " : "") + Describe(list->ItemAt(i));
    return out + "]";
  }
  // Glue comes from a space between words: "xy z" in braces reads ["xy", _, 'z'].
  if (name == "TFmtGlueNode") return "_";
  // A node without a command name falls through to its class name.
  if (const char* command = node->GetCommandName()) return std::string("\\") + command;
  return name;
}

// The next token the source gives, described; "none" at the end.
std::string NextToken(TTexTokenSource& source) {
  // This consumes the token, so a second call on the same source describes the one after it.
  TTexTokenPtr token = source.GetToken(TRUE, TRUE);
  return token ? DescribeTexToken(*token) : "none";
}

// The argument's own braces vanish and only inner ones stay as a group, as in {{a}b}. A single
// item is returned bare, and an empty argument is an empty list, not null. Without braces one
// character is taken even out of a word: "abc" gives 'a' and leaves "bc" as one token, while "ab"
// leaves a plain character.
TEST(ArgumentReaders, ReadArgumentLeavesNoGroupBehind) {
  const struct {
    const char* text;
    const char* node;
    const char* next;
  } rows[] = {
      {"{x}", "'x'", "none"},
      {"{xy z}", "[\"xy\", _, 'z']", "none"},
      {"{ x}", "'x'", "none"},
      {"abc", "'a'", "seq \"bc\""},
      {"ab", "'a'", "char b"},
      {"{}", "[]", "none"},
      {"", "[]", "none"},
      {"\\foo x", "\\foo", "char x"},
      {"{{a}b}", "[TFmtGroupNode['a'], 'b']", "none"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    TTexTokenSource source("test", row.text);
    FmtNodePtr node(ReadArgument(&source, TRUE));
    EXPECT_EQ(Describe(node.get()), row.node);
    EXPECT_EQ(NextToken(source), row.next);
  }
}

// The first closing bracket outside braces ends the argument. Brackets do not nest, so "[a[b]c"
// ends after b and leaves c, whereas the bracket inside {a]b} is text. When no bracket opens, the
// result is null and the source keeps its token.
TEST(ArgumentReaders, OptionalArgumentInBrackets) {
  const struct {
    const char* text;
    const char* node;
    const char* next;
  } rows[] = {
      {"[a]", "'a'", "none"},
      {"[{a]b}]", "TFmtGroupNode['a', ']', 'b']", "none"},
      {"x", "null", "char x"},
      {"[a[b]c", "['a', '[', 'b']", "char c"},
      {" [ab] z", "\"ab\"", "char z"},
      {"", "null", "none"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    TTexTokenSource source("test", row.text);
    FmtNodePtr node(ReadOptionalArgument(&source, TRUE));
    EXPECT_EQ(Describe(node.get()), row.node);
    if (node) EXPECT_TRUE(node->GetFlags() & TFmtNode::kFlagOptionalArgument) << "marked as given in brackets";
    EXPECT_EQ(NextToken(source), row.next);
  }
}

// Without braces a single digit is the whole argument: "12" gives 1 and leaves 2. Two minus signs
// cancel, so {--5} is 5. A token that is no number counts as 0 and is still consumed, and values
// beyond int stop at INT_MAX or INT_MIN.
TEST(ArgumentReaders, IntegerArgumentsSaturate) {
  const struct {
    const char* text;
    int value;
    const char* next;
  } rows[] = {
      {"{-12}", -12, "none"},
      {"7", 7, "none"},
      {"12", 1, "char 2"},
      {"x", 0, "none"},
      {"-", 0, "none"},
      {"{--5}", 5, "none"},
      {"{99999999999999999999999}", INT_MAX, "none"},
      {"{-99999999999999999999999}", INT_MIN, "none"},
      {"{2147483648}", INT_MAX, "none"},
      {"{-2147483648}", INT_MIN, "none"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    TTexTokenSource source("test", row.text);
    EXPECT_EQ(ReadIntegerArgument(&source), row.value);
    EXPECT_EQ(NextToken(source), row.next);
  }
}

// A leading ' means octal, so '17 is 8 + 7 = 15, and a leading " means hexadecimal, so "1F is 16 +
// 15 = 31. A character that is no digit does not end the number but counts as a digit 0: "12x" is
// 12 * 10 + 0 = 120.
TEST(ArgumentReaders, TeXNumbersAccumulateIn64BitsAndSaturate) {
  const struct {
    const char* text;
    int value;
  } rows[] = {
      {"-12", -12},
      {"'17", 15},
      {"\"1F", 31},
      {"12x", 120},
      {"", 0},
      {"-", 0},
      {"2147483647", INT_MAX},
      {"2147483648", INT_MAX},
      {"-2147483648", INT_MIN},
      {"-2147483649", INT_MIN},
      {"99999999999999999999999999999999", INT_MAX},
      {"\"FFFFFFFFFFFFFFFFFFFFFFFF", INT_MAX},
      {"-'7777777777777777777777777", INT_MIN},
  };
  // The longest rows overflow 64 bits too, so the limit has to be applied while digits are added,
  // not just at the end. For -2147483648 the digits alone exceed INT_MAX, so clamping to int must
  // wait for the sign.
  for (const auto& row : rows) EXPECT_EQ(ParseTeXNumber(row.text), row.value) << row.text;
  EXPECT_EQ(ParseTeXNumber(nullptr), 0);
  EXPECT_EQ(HexDigitValue('a'), 10);
  EXPECT_EQ(HexDigitValue('F'), 15);
  // A non-digit is worth 0 here, in line with the "12x" row above.
  EXPECT_EQ(HexDigitValue('g'), 0);
}

// At most three decimal or two hexadecimal digits make the code, and further digits are swallowed:
// "1234" is 123, the code of '{', and "4142 is 0x41, the code of 'A'. Octal '101 is 64 + 1 = 65.
// Zero, 300 and empty input give '?', while a character that is no digit ends the number and stays
// in the source, as the a of "6a" does.
TEST(ArgumentReaders, CharacterCodes) {
  const struct {
    const char* text;
    int code;
    const char* next;
  } rows[] = {
      {"65", 'A', "none"},      {"'101", 'A', "none"}, {"\"41", 'A', "none"},  {"0", '?', "none"},
      {"300", '?', "none"},     {"", '?', "none"},     {"6a", 6, "char a"},
      {"\"4142", 'A', "none"},  {"1234", '{', "none"}, {"\"4g", 4, "char g"}, {"97 b", 'a', "char b"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    TTexTokenSource source("test", row.text);
    EXPECT_EQ(ReadCharCode(source), row.code);
    EXPECT_EQ(NextToken(source), row.next);
  }
}

// A second point ends the number, so "-2.5.1" gives "-2.5" and leaves ".1". With no digits the
// text is "0"; a lone minus sign is consumed all the same, as "-x" leaves just x.
TEST(ArgumentReaders, NumberAndDigitTexts) {
  const struct {
    const char* text;
    const char* number;
    const char* next;
  } rows[] = {
      {"-2.5.1", "-2.5", "seq \".1\""}, {"x", "0", "char x"}, {"-x", "0", "char x"},
      {"3", "3", "none"},               {"12pt", "12", "seq \"pt\""}, {"", "0", "none"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    TTexTokenSource source("test", row.text);
    EXPECT_STREQ(source.ReadNumberText(), row.number);
    EXPECT_EQ(NextToken(source), row.next);
  }
  TTexTokenSource digits("test", "42x");
  EXPECT_STREQ(digits.ReadDigitsText(), "42");
  EXPECT_EQ(NextToken(digits), "char x");
  TTexTokenSource none("test", "x");
  EXPECT_STREQ(none.ReadDigitsText(), "0");
  EXPECT_EQ(NextToken(none), "char x");
  TTexTokenSource signedWord("test", "-17 z");
  FmtNodePtr word(ReadNumberStringArgument(&signedWord));
  EXPECT_EQ(Describe(word.get()), "\"-17\"");
  // At the end of input this reader gives an empty word, neither null nor the "0" of the readers
  // above.
  TTexTokenSource empty("test", "");
  FmtNodePtr nothing(ReadNumberStringArgument(&empty));
  EXPECT_EQ(Describe(nothing.get()), "\"\"");
}

// Braces are optional, and the end of input closes an open one, as the row {1in shows. The value
// is held as a fraction, 3pt being 3 over 1.
TEST(ArgumentReaders, DimensionsBracedOrNot) {
  const struct {
    const char* text;
    int numerator, denominator, unit;
    const char* next;
  } rows[] = {
      {"{3pt}x", 3, 1, TFmtUnitNode::kPt, "char x"},
      {"2cm x", 2, 1, TFmtUnitNode::kCm, "char x"},
      {"{1in", 1, 1, TFmtUnitNode::kIn, "none"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    TTexTokenSource source("test", row.text);
    FmtNodePtr unit(ReadDimension(&source));
    // The cast is unchecked, so the test relies on ReadDimension returning a unit node for each
    // row.
    auto* u = static_cast<TFmtUnitNode*>(unit.get());
    EXPECT_TRUE(TFmtUnitNode::UnitEquals(u, row.numerator, row.denominator, row.unit));
    EXPECT_EQ(NextToken(source), row.next);
  }
  TTexTokenSource optional("test", "[2pt]y");
  FmtNodePtr given(ReadOptionalDimension(&optional));
  ASSERT_NE(given, nullptr);
  EXPECT_EQ(NextToken(optional), "char y");
  // An absent dimension is null and leaves y unread, like the other optional arguments.
  TTexTokenSource absent("test", "y");
  EXPECT_EQ(ReadOptionalDimension(&absent), nullptr);
  EXPECT_EQ(NextToken(absent), "char y");
  // Commas separate the dimensions, and the leftover word after 3pt is dropped up to the closing
  // bracket: three items, then z.
  TTexTokenSource list("test", "[1pt,2pt,3pt junk]z");
  FmtNodePtr dimensions(ReadOptionalDimensionList(&list));
  ASSERT_NE(dimensions, nullptr);
  EXPECT_EQ(static_cast<TFmtCompoundNode*>(dimensions.get())->GetItemCount(), 3);
  EXPECT_EQ(NextToken(list), "char z");
}

TEST(ArgumentReaders, RawTextEndsAtItsSentinelOnly) {
  // A character token with the code 0 inside the argument is text, not the
  // sentinel that marks where the argument ends: what follows the argument
  // is read next.
  TTexTokenSource source("test", "z");
  // These tokens are read ahead of the source's own text, so z comes next only if all five are
  // consumed. Stopping at the code 0 would leave b as the next token.
  TTexTokenList tokens;
  tokens.push_back(std::make_unique<TTexCharacterToken>('{'));
  tokens.push_back(std::make_unique<TTexCharacterToken>('a'));
  tokens.push_back(std::make_unique<TTexCharacterToken>(0));
  tokens.push_back(std::make_unique<TTexCharacterToken>('b'));
  tokens.push_back(std::make_unique<TTexCharacterToken>('}'));
  source.PushIterator(std::make_unique<TTexTokenArrayIterator>(std::move(tokens)));
  source.ReadRawText();
  EXPECT_EQ(NextToken(source), "char z");
  // A NUL byte in the text itself is no character of TeX text.
  const char bytes[] = {'{', 'a', 0, 'b', '}', 'z'};
  // The array has no terminator, hence the explicit length. Passed on as a C string, the text ends
  // at the NUL, so the reader sees an open brace and a, and the end of input closes the argument.
  TTexTokenSource raw("test", std::string(bytes, sizeof bytes).c_str());
  EXPECT_STREQ(raw.ReadRawText(), "a");
}

// The LaTeX written back is not always the text read: \raise 2pt\hbox gains braces around both
// arguments, and the \hbox, left without an argument, is written with an empty pair.
TEST(ArgumentReaders, SignatureCommandsReadOneArgumentPerLetter) {
  const struct {
    const char* text;
    const char* node;
    const char* latex;
  } rows[] = {
      {"\\buttonbox[t]{x}", "\\buttonbox", "\\buttonbox[t]{x}"},
      {"\\buttonbox{x}", "\\buttonbox", "\\buttonbox{x}"},
      {"\\fbox{ab}", "\\fbox", "\\fbox{ab}"},
      {"\\clubpenalty -150", "\\clubpenalty", "\\clubpenalty -150"},
      {"\\raise 2pt\\hbox", "\\raise", "\\raise{2pt}{\\hbox{}}"},
      {"\\special{a b}", "\\special", "\\special{a b}"},
      {"\\linebreak", "\\linebreak", "\\linebreak "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    qvtest::TexTree tree = ReadTexTree(row.text, nullptr);
    // One item in the list shows that the command took its arguments with it; any it had missed
    // would stand beside it.
    ASSERT_EQ(tree.List()->GetItemCount(), 1);
    EXPECT_EQ(Describe(tree.List()->ItemAt(0)), row.node);
    EXPECT_EQ(LaTeXOf(tree.root.get()), row.latex);
  }
  // An optional argument left out gets no placeholder, so positions shift: with [t] there are two
  // items and x is the second, without it x is the only one.
  qvtest::TexTree given = ReadTexTree("\\buttonbox[t]{x}", nullptr);
  EXPECT_EQ(static_cast<TFmtGenericArgumentedNode*>(given.List()->ItemAt(0))->GetItemCount(), 2);
  qvtest::TexTree absent = ReadTexTree("\\buttonbox{x}", nullptr);
  EXPECT_EQ(static_cast<TFmtGenericArgumentedNode*>(absent.List()->ItemAt(0))->GetItemCount(), 1);
}

// A primitive a test registers: it reads one raw argument and stands as a
// word of it.
TFmtNode* ParseShout(TFmtControlSequenceNode*, TTexTokenSource* source) { return ReadRawArgument(source); }

TEST(ArgumentReaders, PrimitivesAndDocumentSignatureCommands) {
  // The registration reaches beyond this test, so it is removed again below; otherwise \shout
  // would stay known to later tests in the same process.
  RegisterPrimitive("shout", &ParseShout);
  qvtest::TexTree shout = ReadTexTree("\\shout{hey} x", nullptr);
  // The node the primitive returns takes the command's place in the list, so no \shout remains.
  EXPECT_EQ(Describe(shout.root.get()), "[\"hey\", _, 'x']");
  RemoveSymbolProperty("shout", InternSymbol("_PARSER_TEX"));

  // \newQuorvexPrimitive gives the document a signature command of its own.
  TFmtDocumentScope first;
  // The signature aa asks for two arguments, and it already applies to the rest of the same text:
  // {p} and {q} go into the \mybox node, leaving two items in the list.
  qvtest::TexTree defined = ReadTexTree("\\newQuorvexPrimitive{mybox}{aa}\\mybox{p}{q}", &first);
  ASSERT_EQ(defined.List()->GetItemCount(), 2);
  EXPECT_EQ(Describe(defined.List()->ItemAt(0)), "\\newQuorvexPrimitive");
  auto* mybox = CheckedCast<TFmtGenericArgumentedNode>(defined.List()->ItemAt(1));
  ASSERT_NE(mybox, nullptr);
  EXPECT_STREQ(mybox->GetCommandName(), "mybox");
  EXPECT_EQ(Describe(mybox->ItemAt(0)), "'p'");
  EXPECT_EQ(Describe(mybox->ItemAt(1)), "'q'");
  EXPECT_EQ(LaTeXOf(defined.root.get()), "\\newQuorvexPrimitive{mybox}{aa}\\mybox{p}{q}");
  // Another document does not know it, nor does the process-wide table.
  TFmtDocumentScope second;
  // Without the signature \mybox is a bare control sequence, and its would-be arguments stay
  // behind as two groups.
  qvtest::TexTree other = ReadTexTree("\\mybox{p}{q}", &second);
  EXPECT_EQ(Describe(other.root.get()), "[\\mybox, TFmtGroupNode['p'], TFmtGroupNode['q']]");
  // With no document scope given, the lookup has just the process-wide table to answer from.
  EXPECT_EQ(FindSignature("mybox", nullptr), nullptr);
}

// A single item comes back bare, several come in a plain list, and empty text gives an empty list,
// not null, so callers must be ready for either shape.
TEST(ArgumentReaders, ParseTeXStringGivesOneNodeOrAList) {
  FmtNodePtr one(ParseTeXString("x", nullptr));
  EXPECT_EQ(Describe(one.get()), "'x'");
  FmtNodePtr two(ParseTeXString("x y", nullptr));
  EXPECT_EQ(Describe(two.get()), "['x', _, 'y']");
  // In math the plus sign becomes the named command _PLUS, while the letters stay characters.
  FmtNodePtr math(ParseMathString("a+b"));
  EXPECT_EQ(Describe(math.get()), "['a', \\_PLUS, 'b']");
  FmtNodePtr empty(ParseTeXString("", nullptr));
  EXPECT_EQ(Describe(empty.get()), "[]");
}

}  // namespace
