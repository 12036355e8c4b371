// The nodes text is made of: characters (what their parsing turns them
// into, their spacing in mathematics), words (write-back at the line
// length, numbers, highlight ranges), glue (kinds, widths, write-back),
// control sequences and control symbols (parsing and write-back).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/SymbolTable.h"
#include "core/XType.h"
#include "format/LayoutMode.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtControlCharacterNode.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtGlueNode.h"
#include "format/TFmtSequenceNode.h"
#include "format/TFmtUnitNode.h"
#include "format/TFontFamily.h"
#include "format/TFontPreferences.h"
#include "format/TSizedFont.h"
#include "platform/SmallBlocks.h"
#include "tests/support/FormatPass.h"
#include "tests/support/TexTreeReader.h"
#include "tex/TTexTokenSource.h"

namespace qvtest {
namespace {

// The class and command of each item of a list read from the text.
std::string Items(const std::string& text, bool math) {
  TexTree tree = ReadTexTree(text, nullptr, math);
  std::string out;
  for (int i = 0; i < tree.List()->GetItemCount(); ++i) {
    TFmtNode* item = tree.List()->ItemAt(i);
    if (i) out += " ";
    std::string name = item->GetType()->GetClassName();
    out += name.substr(4);  // without "TFmt"
    if (auto* glue = CheckedCast<TFmtGlueNode>(item)) out += std::to_string(glue->GetKind());
    if (const char* command = item->GetCommandName()) out += std::string(":") + command;
  }
  return out;
}

TEST(CharacterNode, ParsingTurnsTeXCharactersIntoNodes) {
  const struct {
    const char* text;
    bool math;
    const char* items;
  } rows[] = {
      {"a+b", true, "CharacterNode ControlSequenceNode:_PLUS CharacterNode"},
      {"a+b", false, "CharacterNode CharacterNode CharacterNode"},
      {"a + b", false, "CharacterNode GlueNode6 CharacterNode GlueNode6 CharacterNode"},
      {"a-b", true, "CharacterNode ControlSequenceNode:_MINUS CharacterNode"},
      {"a=b", true, "CharacterNode ControlSequenceNode:_EQUALS CharacterNode"},
      {"a==b", true, "CharacterNode GenericArgumentedNode:mathrel CharacterNode"},
      {"a=:b", true, "CharacterNode GenericArgumentedNode:mathrel CharacterNode"},
      {"a:=b", true, "CharacterNode GenericArgumentedNode:mathrel CharacterNode"},
      {"a:b", true, "CharacterNode CharacterNode CharacterNode"},
      {"a=", true, "CharacterNode ControlSequenceNode:_EQUALS"},
      {"`x'", false, "ControlSequenceNode:lq CharacterNode ControlSequenceNode:rq"},
      {"x'", true, "ScriptedNode"},
      {"a~b", false, "CharacterNode GlueNode8 CharacterNode"},
      {"{x}", false, "GroupNode"},
      {"$x$", false, "MathNode"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(Items(row.text, row.math), row.items);
  }
  // "\mathrel" is a signature command: the pair became a generic node.
  TexTree pair = ReadTexTree("a==b", nullptr, true);
  EXPECT_EQ(LaTeXOf(pair.root.get()), "a\\mathrel{\\hbox{==}}b");
}

TEST(CharacterNode, AStrayCloseBraceIsReportedAndKept) {
  TexTree tree = ReadTexTree("a}b", nullptr);
  ASSERT_EQ(tree.errors.size(), 1u);
  EXPECT_EQ(tree.errors[0], "error 1: Out of context or unmatched '}' found (and kept as it is).");
  // Written as a literal character: a "}" would close the braces that a
  // writer puts around it.
  EXPECT_EQ(LaTeXOf(tree.root.get()), "a\\char125 b");
  TexTree math = ReadTexTree("$a}$", nullptr);
  ASSERT_EQ(math.errors.size(), 1u);
  EXPECT_EQ(math.errors[0], "error 1: Out of context or unmatched '}' found while parsing in math mode. The '}' was ignored.");
  EXPECT_EQ(LaTeXOf(math.root.get()), "$a$");
}

class MeasuredNodes : public ::testing::Test {
 protected:
  void SetUp() override { pass_.Begin(nullptr); }
  TFmtContext* Context() { return &pass_.Context(); }
  int Width(TFmtNode* node) { return node->ComputeExtent(Context())->width; }
  int Width(char c) {
    TFmtCharacterNode node(c);
    return Width(&node);
  }
  // The width of a character in the roman text font at the current size.
  int RomanWidth(char c) {
    TSizedFont* roman = GetFontTable()->FontForSlot(kSlotRoman)->GetFontAtCurrentSize(Context());
    return roman->GetCharWidth(static_cast<unsigned char>(c), Context());
  }

  FormatPass pass_;
};

TEST_F(MeasuredNodes, MathematicsSpacesPunctuationAndRelations) {
  TLayoutModeScope math(kLayoutInlineMath);
  const int thin = Context()->ThinMathSpace(), thick = Context()->ThickMathSpace();
  ASSERT_GT(thin, 0);
  TSizedFont* current = GetCurrentSizedFont();
  EXPECT_EQ(Width('f'), current->GetCharWidth('f', Context()) + 2 * thin);
  EXPECT_EQ(Width('p'), current->GetCharWidth('p', Context()) + thin);
  EXPECT_EQ(Width('('), RomanWidth('(') + thin);
  EXPECT_EQ(Width(')'), RomanWidth(')') + thin);
  EXPECT_EQ(Width('/'), RomanWidth('/') + 2 * thin);
  EXPECT_EQ(Width('<'), RomanWidth('<') + 2 * thick);
  EXPECT_EQ(Width(','), 2 * RomanWidth(','));
  EXPECT_EQ(Width('7'), RomanWidth('7'));
  // In a script relations get no extra space.
  Context()->SetInScript(1);
  EXPECT_EQ(Width('<'), RomanWidth('<'));
  Context()->SetInScript(0);
  // A comma alone in a group keeps its own width.
  TexTree group = ReadTexTree("{,}", nullptr, true);
  auto* braces = static_cast<TFmtCompoundNode*>(group.List()->GetFirstItem());
  EXPECT_EQ(Width(braces->GetFirstItem()), RomanWidth(','));
  // White space measures nothing in mathematics, a blank's width in text.
  TFmtCharacterNode tab('\t');
  EXPECT_EQ(Width(&tab), 0);
}

TEST_F(MeasuredNodes, TextCharactersAndSmallCapitals) {
  TFmtCharacterNode tab('\t');
  const TFmtExtent* blank = tab.ComputeExtent(Context());
  EXPECT_EQ(blank->width, GetCurrentSizedFont()->GetCharWidth(' ', Context()));
  EXPECT_EQ(blank->depth, 0);
  const int capital = Width('A');
  Context()->SetCaseMode(kCaseSmallCaps);
  EXPECT_EQ(Width('A'), capital);
  EXPECT_LT(Width('a'), capital) << "a lower-case letter is a capital one size smaller";
  EXPECT_EQ(Width('a'), [&] {
    const int index = GetCurrentSizeIndex();
    SetCurrentSizeIndex(index - 1);
    GetFontTable()->GetCurrentFamily()->MakeCurrent(Context());
    const int width = GetCurrentSizedFont()->GetCharWidth('A', Context());
    SetCurrentSizeIndex(index);
    GetFontTable()->GetCurrentFamily()->MakeCurrent(Context());
    return width;
  }());
  Context()->SetCaseMode(kCaseNone);
}

TEST_F(MeasuredNodes, WordsAreMeasuredWhole) {
  TFmtSequenceNode word(InternSymbol("Abc"));
  const int whole = Width(&word);
  EXPECT_EQ(whole, Context()->GetTextExtent("Abc", 3).cx);
  Context()->SetCaseMode(kCaseUpper);
  EXPECT_EQ(Width(&word), Context()->GetTextExtent("ABC", 3).cx);
  Context()->SetCaseMode(kCaseSmallCaps);
  EXPECT_EQ(Width(&word), Width('A') + Width('b') + Width('c'));
  Context()->SetCaseMode(kCaseNone);
  TFmtSequenceNode empty(InternSymbol(""));
  EXPECT_EQ(Width(&empty), 0);
  // In mathematics a run that begins with a digit or a point is a number,
  // set upright.
  TLayoutModeScope math(kLayoutInlineMath);
  GetFontTable()->FontForSlot(kSlotMathItalic)->MakeCurrent(Context());
  TFmtSequenceNode number(InternSymbol("3.14"));
  GetFontTable()->FontForSlot(kSlotMathRoman)->MakeCurrent(Context());
  const int upright = Context()->GetTextExtent("3.14", 4).cx;
  GetFontTable()->FontForSlot(kSlotMathItalic)->MakeCurrent(Context());
  EXPECT_EQ(Width(&number), upright);
  EXPECT_EQ(GetFontTable()->GetCurrentFamily(), GetFontTable()->FontForSlot(kSlotMathItalic));
}

TEST(SequenceNode, WriterBreaksLinesWithoutAddingSpaces) {
  const struct {
    const char* before;
    int column;
    const char* written;
    int after;
  } rows[] = {
      {"x ", 66, "x abc", 69},
      {"x ", 67, "x \nabc", 3},
      // After any other character a run of letters is not broken: a macro
      // may have given its letters one by one, and what is read again as
      // one word must break where they broke.
      {"x", 67, "xabc", 70},
      {"}", 67, "}abc", 70},
      // After a backslash the line is not broken.
      {"\\", 70, "\\abc", 73},
  };
  TFmtSequenceNode word(InternSymbol("abc"));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.written);
    CString text(row.before);
    int column = row.column;
    word.WriteLaTeX(text, column);
    EXPECT_EQ(text, row.written);
    EXPECT_EQ(column, row.after);
    // The word's letters as character nodes write the same.
    CString letters(row.before);
    int letterColumn = row.column;
    for (char c : std::string("abc")) TFmtCharacterNode(c).WriteLaTeX(letters, letterColumn);
    EXPECT_EQ(letters, row.written);
    EXPECT_EQ(letterColumn, row.after);
  }
  // A long line of words reads back as the same words.
  std::string words;
  for (int i = 0; i < 40; ++i) words += "word" + std::to_string(i) + (i % 3 ? " " : "x");
  TexTree tree = ReadTexTree(words, nullptr);
  const std::string written = LaTeXOf(tree.root.get());
  EXPECT_NE(written.find('\n'), std::string::npos);
  EXPECT_EQ(PlainTextOf(ReadTexTree(written, nullptr).root.get()), PlainTextOf(tree.root.get()));
}

TEST(SequenceNode, HighlightRangesAreClampedToTheWord) {
  const struct {
    const char* calls;  // F n: HighlightFrom(n), T n: HighlightTo(n)
    int start, end;
  } rows[] = {
      {"F2", 2, 4}, {"F2T3", 2, 3}, {"T1", 0, 1}, {"F9", 9, 4}, {"T99", 0, 4},
      {"F-5", 0, 4}, {"T-3", 0, -1}, {"F1T-2", 1, -1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.calls);
    TFmtSequenceNode word(InternSymbol("hello"));
    for (const char* c = row.calls; *c;) {
      const char op = *c++;
      const int value = std::atoi(c);
      while (*c && *c != 'F' && *c != 'T') ++c;
      if (op == 'F')
        word.HighlightFrom(value);
      else
        word.HighlightTo(value);
    }
    ASSERT_EQ(word.GetHighlightRanges().size(), 1u);
    EXPECT_EQ(word.GetHighlightRanges()[0].start, row.start);
    EXPECT_EQ(word.GetHighlightRanges()[0].end, row.end);
  }
  // Drawing marks only the characters inside the word; a range past it
  // marks nothing and has no width.
  FormatPass pass;
  pass.Begin(nullptr);
  TFmtSequenceNode word(InternSymbol("hello"));
  word.ComputeExtent(&pass.Context());
  word.HighlightFrom(3);
  word.HighlightTo(1000000);
  word.HighlightFrom(70000);
  word.Draw(&pass.Context());
  EXPECT_GT(word.GetHighlightRanges()[0].extent.width, 0);
  EXPECT_EQ(word.GetHighlightRanges()[1].extent.width, 0);
  word.ClearHighlight();
  EXPECT_TRUE(word.GetHighlightRanges().empty());
}

// Drawing a word with many found ranges lays its characters out a fixed
// number of times, not once per range; each range still gets its own
// place and width.
TEST(SequenceNode, ManyHighlightRangesAreDrawnInOnePassOverTheWord) {
  constexpr int kLength = 2000;
  FormatPass pass;
  pass.Begin(nullptr);
  TFmtSequenceNode word(InternSymbol(std::string(kLength, 'a').c_str()));
  word.ComputeExtent(&pass.Context());
  for (int i = 0; i < kLength / 2; ++i) {
    word.HighlightFrom(2 * i);
    word.HighlightTo(2 * i + 1);
  }
  const long long before = TFmtSequenceNode::CharactersLaidOut();
  word.Draw(&pass.Context());
  EXPECT_LE(TFmtSequenceNode::CharactersLaidOut() - before, 4 * kLength);
  const auto& ranges = word.GetHighlightRanges();
  ASSERT_EQ(ranges.size(), size_t(kLength / 2));
  const int pair = ranges[0].extent.width;
  EXPECT_GT(pair, 0);
  EXPECT_EQ(ranges[0].x, word.GetX());
  for (size_t i = 1; i < ranges.size(); ++i) {
    EXPECT_EQ(ranges[i].extent.width, pair) << i;
    EXPECT_EQ(ranges[i].x, ranges[i - 1].x + pair) << i;
  }
}

TEST(SequenceNode, DescriptionQuotesTheWord) {
  CString description;
  TFmtSequenceNode x(InternSymbol("x"));
  EXPECT_STREQ(x.GetDescription(description), "'x'");
}

TEST_F(MeasuredNodes, GlueKindsAndWidths) {
  const struct {
    int c;
    int spaceKind, symbolKind;
  } rows[] = {{' ', kGlueTextSpace, kGlueControlSpace}, {'~', kGlueTie, kGlueGeneral},
              {'!', kGlueGeneral, kGlueNegThinMuskip},  {',', kGlueGeneral, kGlueThinMuskip},
              {':', kGlueGeneral, kGlueMedMuskip},      {'>', kGlueGeneral, kGlueMedMuskip},
              {';', kGlueGeneral, kGlueThickMuskip},    {'x', kGlueGeneral, kGlueGeneral}};
  for (const auto& row : rows) {
    std::unique_ptr<TFmtGlueNode> space(GlueForSpaceChar(row.c)), symbol(GlueForControlSymbol(row.c));
    EXPECT_EQ(space->GetKind(), row.spaceKind) << char(row.c);
    EXPECT_EQ(symbol->GetKind(), row.symbolKind) << char(row.c);
  }
  const int spaceWidth = GetCurrentSizedFont()->GetCharWidth(' ', Context());
  TFmtGlueNode blank(kGlueTextSpace), quad(kGlueQuad), enskip(kGlueEnSkip), thin(kGlueThinMuskip),
      negthin(kGlueNegThinMuskip);
  EXPECT_EQ(Width(&blank), spaceWidth);
  EXPECT_EQ(Width(&quad), Context()->Quads(1));
  EXPECT_EQ(Width(&enskip), Context()->Quads(1) / 2);
  EXPECT_EQ(Width(&thin), Context()->MuSpace(5));
  EXPECT_EQ(Width(&negthin), -Context()->MuSpace(5));
  EXPECT_EQ(blank.GetExtent().height, 0);
  EXPECT_TRUE(blank.IsDiscardableSpace());
  EXPECT_FALSE(quad.IsDiscardableSpace());
  // The blank keeps the width of the last layout as its natural width.
  EXPECT_TRUE(TFmtUnitNode::UnitEquals(blank.GetNaturalWidth(), spaceWidth, 1, TFmtUnitNode::kInternal));
}

// A document has a glue for every blank: laying one out keeps its width in
// the glue and makes no length node until the natural width is asked for;
// the length then holds the width of the last layout, and a copy keeps it.
TEST_F(MeasuredNodes, LaidOutBlanksMakeNoLengthNodes) {
  const int spaceWidth = GetCurrentSizedFont()->GetCharWidth(' ', Context());
  const int quadWidth = Context()->Quads(1);
  TFmtGlueNode blank(kGlueTextSpace), quad(kGlueQuad), enspace(kGlueEnSpace);
  const uint64_t before = qv::SmallBlockAllocations();
  EXPECT_EQ(Width(&blank), spaceWidth);
  EXPECT_EQ(Width(&quad), quadWidth);
  EXPECT_EQ(Width(&enspace), quadWidth / 2);
  EXPECT_EQ(Width(&blank), spaceWidth);
  EXPECT_EQ(qv::SmallBlockAllocations(), before);
  std::unique_ptr<TFmtGlueNode> copy(blank.Duplicate());
  EXPECT_TRUE(TFmtUnitNode::UnitEquals(blank.GetNaturalWidth(), spaceWidth, 1, TFmtUnitNode::kInternal));
  EXPECT_TRUE(TFmtUnitNode::UnitEquals(copy->GetNaturalWidth(), spaceWidth, 1, TFmtUnitNode::kInternal));
  EXPECT_TRUE(TFmtUnitNode::UnitEquals(quad.GetNaturalWidth(), Context()->Quads(1), 1, TFmtUnitNode::kInternal));
  // The node made stays while the width holds, and the width is measured
  // from it as before.
  TFmtUnitNode* made = blank.GetNaturalWidth();
  EXPECT_EQ(Width(&blank), spaceWidth);
  EXPECT_EQ(blank.GetNaturalWidth(), made);
  // A kind changed after a layout keeps the width of that layout.
  enspace.SetKind(kGlueKern);
  EXPECT_EQ(Width(&enspace), quadWidth / 2);
  EXPECT_TRUE(TFmtUnitNode::UnitEquals(enspace.GetNaturalWidth(), quadWidth / 2, 1, TFmtUnitNode::kInternal));
}

TEST(GlueNode, WriteBackAndText) {
  const struct {
    int kind;
    const char* latex;
  } rows[] = {{kGlueControlSpace, "\\ "}, {kGlueTextSpace, " "},   {kGlueTie, "~"},      {kGlueQuad, "\\quad "},
              {kGlueThinMuskip, "\\,"},   {kGlueMedMuskip, "\\>"}, {kGlueNegThinMuskip, "\\!"},
              {kGlueThickSpace, "\\thickspace "}, {kGlueUnspecified, "0pt "}, {kGlueKern, "\\kern 0pt "}};
  for (const auto& row : rows) {
    TFmtGlueNode glue(row.kind);
    CString text;
    int column = 3;
    glue.WriteLaTeX(text, column);
    EXPECT_EQ(text, row.latex) << row.kind;
    EXPECT_EQ(column, 3 + int(std::string(row.latex).size())) << row.kind;
  }
  TFmtGlueNode fil;
  fil.SetStretch(new TFmtUnitNode(1, 1, TFmtUnitNode::kFil));
  CString text;
  int column = 0;
  fil.WriteLaTeX(text, column);
  EXPECT_EQ(text, "\\hfil ");
  TFmtGlueNode program(FALSE, TRUE);
  CString nothing;
  program.WriteLaTeX(nothing, column);
  program.GetText(nothing);
  EXPECT_TRUE(nothing.IsEmpty()) << "program glue writes and says nothing";
  EXPECT_STREQ(program.getData(), "");
  TFmtGlueNode space(kGlueTextSpace);
  EXPECT_STREQ(space.getData(), " ");
  CString description;
  EXPECT_STREQ(space.GetDescription(description), "user-supplied horizontal glue");
  // A copy has copies of the lengths.
  std::unique_ptr<TFmtGlueNode> copy(fil.Duplicate());
  EXPECT_NE(copy->GetStretch(), fil.GetStretch());
  EXPECT_TRUE(TFmtUnitNode::UnitEquals(copy->GetStretch(), 1, 1, TFmtUnitNode::kFil));
}

TEST(ControlSequenceNode, WriteBackForms) {
  const struct {
    const char* name;
    const char* latex;
    int column;
    const char* plain;
  } rows[] = {
      {"foo", "\\foo ", 5, ""},
      {"1x", "\\csname 1x\\endcsname ", 21, ""},
      {"newline", "\\newline\n", 0, ""},
      {"_SECRETSTRUT", "", 0, ""},
      {"_BEGINGROUP", "{", 1, ""},
      {"``", "``", 2, "\""},
      {"--", "--", 2, "--"},
      {"_LBRACE", "\\{", 2, "{"},
      {"times", "\\times ", 7, " x "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TFmtControlSequenceNode node(InternSymbol(row.name));
    CString text;
    int column = 0;
    node.WriteLaTeX(text, column);
    EXPECT_EQ(text, row.latex);
    EXPECT_EQ(column, row.column);
    CString plain;
    node.GetText(plain);
    EXPECT_EQ(plain, row.plain);
  }
  TFmtControlSequenceNode bf(InternSymbol("bf")), alpha(InternSymbol("alpha"));
  EXPECT_FALSE(bf.IsSelectable());
  EXPECT_TRUE(alpha.IsSelectable());
  TexTree csname = ReadTexTree("\\csname 1x\\endcsname", nullptr);
  EXPECT_EQ(LaTeXOf(csname.root.get()), "\\csname 1x\\endcsname ");
}

TEST(ControlSequenceNode, AnUndefinedNameShowsAsRedSourceText) {
  FormatPass pass;
  pass.Begin(nullptr);
  TexTree tree = ReadTexTree("\\foo bar", nullptr);
  EXPECT_EQ(LaTeXOf(tree.root.get()), "\\foo bar");
  TFmtNode* foo = tree.List()->GetFirstItem();
  const TFmtExtent* extent = foo->ComputeExtent(&pass.Context());
  EXPECT_EQ(extent->width, pass.Context().GetTextExtent("\\foo", 4).cx);
  const COLORREF before = pass.Context().GetTextColor();
  // y grows upward from the top of the page: the baseline stands below it.
  foo->SetPosition(0, -100);
  foo->Draw(&pass.Context());
  EXPECT_EQ(pass.Context().GetTextColor(), before);
  // Pure red ink where the text stands (GetPixel takes logical units).
  bool red = false;
  for (int y = -100 - extent->depth; y < -100 + extent->height && !red; ++y)
    for (int x = 0; x < extent->width && !red; ++x) red = pass.DC().GetPixel(x, y) == RGB(255, 0, 0);
  EXPECT_TRUE(red);
}

// A routine registered on a name lays out and draws its nodes; the name
// becomes an element name of control-sequence nodes; registering again
// keeps the last pair of routines.
int g_extentCalls = 0;
void WideExtent(TFmtNode* node, int, TFmtContext*) {
  ++g_extentCalls;
  node->GetExtent().Set(10, 3, 40);
}
void TallExtent(TFmtNode* node, int, TFmtContext*) { node->GetExtent().Set(50, 0, 5); }
void NoDraw(TFmtNode*, int, TFmtContext*) {}

TEST(ControlSequenceNode, RegisteredRoutinesLayOutTheName) {
  FormatPass pass;
  pass.Begin(nullptr);
  RegisterExtentAndDraw("qvwidesym", WideExtent, NoDraw);
  EXPECT_FALSE(IsArgumentedCommand(InternSymbol("qvwidesym")));
  std::unique_ptr<XObject> made(CreateNodeByElement(QV_DOM_ELEMENT_NODE, "tex", "qvwidesym", "qvwidesym"));
  auto* node = CheckedCast<TFmtControlSequenceNode>(made.get());
  ASSERT_NE(node, nullptr);
  EXPECT_STREQ(node->GetName(), "qvwidesym");
  const TFmtExtent* extent = node->ComputeExtent(&pass.Context());
  EXPECT_EQ(g_extentCalls, 1);
  EXPECT_EQ(extent->width, 40);
  EXPECT_EQ(extent->height, 10);
  EXPECT_EQ(extent->depth, 3);
  RegisterExtentAndDraw("qvwidesym", TallExtent, NoDraw);
  EXPECT_EQ(FindExtentRoutine(InternSymbol("qvwidesym")), &TallExtent);
  EXPECT_EQ(node->ComputeExtent(&pass.Context())->height, 50);
}

TEST(ControlCharacterNode, ParsingAndWriteBack) {
  const struct {
    const char* text;
    const char* items;
    const char* latex;
    const char* plain;
  } rows[] = {
      {"\\%", "ControlCharacterNode", "\\%", "%"},
      {"\\{", "ControlCharacterNode", "\\{", "{"},
      {"\\,", "GlueNode19", "\\,", " "},
      {"\\ ", "GlueNode5", "\\ ", " "},
      {"\\;", "GlueNode21", "\\;", " "},
      {"\\>", "GlueNode20", "\\>", " "},
      {"\\(x\\)", "MathNode", "$x$", "x"},
      {"\\/", "ControlCharacterNode", "\\/", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(Items(row.text, false), row.items);
    TexTree tree = ReadTexTree(row.text, nullptr);
    EXPECT_EQ(LaTeXOf(tree.root.get()), row.latex);
    EXPECT_EQ(PlainTextOf(tree.root.get()), row.plain);
  }
  // In tabbing \> is a tabbing command.
  TTexTokenSource tabbing("test", "\\>");
  tabbing.SetTabbing(TRUE);
  TexTree tab = ReadTexTree(tabbing);
  EXPECT_EQ(tab.List()->GetFirstItem()->GetType(), &TFmtControlCharacterNode::classType);
  // \/ in text is one point wide.
  FormatPass pass;
  pass.Begin(nullptr);
  TFmtControlCharacterNode italic('/');
  EXPECT_EQ(italic.ComputeExtent(&pass.Context())->width, UnitsPerPoint());
  TFmtControlCharacterNode hyphen('-');
  EXPECT_EQ(hyphen.ComputeExtent(&pass.Context())->width, 0);
}

}  // namespace
}  // namespace qvtest
