// The control-sequence table and its two node classes: symbol glyphs,
// run-time values, stroked delimiters, the argumented-command table and the
// generic node's DOM face, the shared routines, the name tables of start-up
// and the device-pixel offset.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/DomInterface.h"
#include "core/Property.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/XDocument.h"
#include "core/XNodeList.h"
#include "core/XType.h"
#include "format/ControlSequenceTable.h"
#include "format/LayoutMode.h"
#include "format/RuntimeValues.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtControlCharacterNode.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFmtSequenceNode.h"
#include "format/TFontPreferences.h"
#include "plugin/Registration.h"
#include "tests/support/DomTestSupport.h"
#include "tests/support/FormatPass.h"
#include "tests/support/TexTreeReader.h"
#include "tex/doc/TFmtDocumentNode.h"

namespace qvtest {
namespace {

std::string Extent(const TFmtExtent& e) {
  return std::to_string(e.height) + " " + std::to_string(e.depth) + " " + std::to_string(e.width);
}

// Device pixels inside the node's box (logical units) that are not white.
int InkInBox(FormatPass& pass, TFmtNode* node) {
  RECT box{node->GetX(), node->GetY() + node->GetExtent().height, node->GetX() + node->GetExtent().width,
           node->GetY() - node->GetExtent().depth};
  pass.DC().LPtoDP(reinterpret_cast<POINT*>(&box), 2);
  int ink = 0;
  for (int y = std::min(box.top, box.bottom); y <= std::max(box.top, box.bottom); ++y)
    for (int x = box.left; x < box.right; ++x) {
      POINT p{x, y};
      pass.DC().DPtoLP(&p, 1);
      if (pass.DC().GetPixel(p.x, p.y) != RGB(255, 255, 255)) ++ink;
    }
  return ink;
}

TEST(ControlSequenceTable, SymbolsDrawTheirGlyphsFromTheSymbolFonts) {
  FormatPass pass;
  TexTree tree = ReadTexTree("\\alpha \\le \\beta", nullptr, true);
  ASSERT_EQ(tree.List()->GetItemCount(), 3);
  pass.LayOutAndDraw(tree.root.get(), 20, -60, true);
  for (int i = 0; i < 3; ++i) {
    auto* symbol = CheckedCast<TFmtControlSequenceNode>(tree.List()->ItemAt(i));
    ASSERT_NE(symbol, nullptr);
    SCOPED_TRACE(symbol->GetName());
    int code = 0;
    EXPECT_NE(symbol->GetGlyph(&code), nullptr);
    EXPECT_NE(code, 0);
    EXPECT_TRUE(symbol->IsSymbol());
    EXPECT_TRUE(symbol->IsTextLeaf());
    EXPECT_GT(symbol->GetExtent().width, 0);
    EXPECT_GT(InkInBox(pass, symbol), 10);
    CString search;
    symbol->GetSearchText(search);
    EXPECT_STREQ(search, symbol->GetName());
  }
}

// A relation has a thick math space on each side of its glyph, a binary
// operator a thin one; in a script neither has.
TEST(ControlSequenceTable, RelationsAndBinaryOperatorsAreSpacedOutsideScripts) {
  FormatPass pass;
  pass.Begin(nullptr);
  TLayoutModeScope math(kLayoutInlineMath);
  TFmtControlSequenceNode le(InternSymbol("le")), pm(InternSymbol("pm"));
  // Start-up marks the classes (RegisterMathSymbolClasses); without them
  // the glyphs have no space of their own.
  ::SetSymbolProperty(InternSymbol("le"), g_symRELATION, nullptr);
  ::SetSymbolProperty(InternSymbol("pm"), g_symBINARYOP, nullptr);
  const int plainLe = le.ComputeExtent(&pass.Context())->width;
  const int plainPm = pm.ComputeExtent(&pass.Context())->width;
  ASSERT_GT(plainLe, 0);
  SetSymbolFlag(InternSymbol("le"), g_symRELATION);
  SetSymbolFlag(InternSymbol("pm"), g_symBINARYOP);
  EXPECT_EQ(le.ComputeExtent(&pass.Context())->width, plainLe + 2 * pass.Context().ThickMathSpace());
  EXPECT_EQ(pm.ComputeExtent(&pass.Context())->width, plainPm + 2 * pass.Context().ThinMathSpace());
  pass.Context().SetInScript(TRUE);
  EXPECT_EQ(le.ComputeExtent(&pass.Context())->width, plainLe);
  EXPECT_EQ(pm.ComputeExtent(&pass.Context())->width, plainPm);
  pass.Context().SetInScript(FALSE);
}

TEST(ControlSequenceTable, AnUnknownNameInMathematicsIsRedSourceTextAndLogLikeNamesAreUpright) {
  FormatPass pass;
  TexTree tree = ReadTexTree("\\qvnosuch \\sin", nullptr, true);
  ASSERT_EQ(tree.List()->GetItemCount(), 2);
  pass.LayOutAndDraw(tree.root.get(), 20, -60, true);
  TFmtNode* unknown = tree.List()->ItemAt(0);
  TFmtNode* sine = tree.List()->ItemAt(1);
  EXPECT_GT(unknown->GetExtent().width, 0);
  // \sin: its text in the upright family and a thin space after it.
  EXPECT_GT(sine->GetExtent().width, pass.Context().ThinMathSpace());
  EXPECT_GT(InkInBox(pass, sine), 10);
  bool red = false;
  for (int y = -80; y < -40 && !red; ++y)
    for (int x = unknown->GetX(); x < unknown->GetX() + unknown->GetExtent().width && !red; ++x)
      red = pass.DC().GetPixel(x, y) == RGB(255, 0, 0);
  EXPECT_TRUE(red);
}

// A run-time value stands for the name in its document; one that holds the
// name itself again is shown once, not followed for ever. Another document
// does not see it.
TEST(ControlSequenceTable, RunTimeValuesStandForTheNameAndMayNameItself) {
  const char* name = InternSymbol("qvanswer");
  TFmtDocumentNode document;
  auto* content = new TFmtCompoundNode;
  auto* node = new TFmtControlSequenceNode(name);
  content->AppendItem(node);
  document.SetContent(content);
  auto* value = new TFmtCompoundNode;
  value->AppendItem(new TFmtSequenceNode("yes"));
  value->AppendItem(new TFmtControlSequenceNode(name));
  SetRuntimeValue(&document, name, value);
  FormatPass pass;
  pass.Begin(&document);
  CString text;
  node->GetText(text);
  EXPECT_STREQ(text, "yes");
  const TFmtExtent* extent = node->ComputeExtent(&pass.Context());
  EXPECT_GT(extent->width, pass.Context().GetTextExtent("yes", 3).cx);
  node->SetPosition(0, -60);
  node->Draw(&pass.Context());

  TFmtDocumentNode other;
  auto* otherContent = new TFmtCompoundNode;
  auto* otherNode = new TFmtControlSequenceNode(name);
  otherContent->AppendItem(otherNode);
  other.SetContent(otherContent);
  CString otherText;
  otherNode->GetText(otherText);
  EXPECT_STREQ(otherText, "");
  EXPECT_EQ(GetRuntimeValue(&other, name), nullptr);
  EXPECT_EQ(::GetSymbolProperty(name, g_symRUNTIMEVALUE), nullptr);
}

// A process that reads one input after another forgets the names of each:
// the filter of names with values must let go of them (a name that went is
// never reported as having a value, and nothing of the input stays behind),
// and a value set after the forget is found again.
TEST(ControlSequenceTable, RunTimeValueNamesGoWithForgottenNames) {
  const char* kept = InternSymbol("qvkeptanswer");
  // The filter's first use registers its reset, before the mark.
  EXPECT_FALSE(MayHaveRuntimeValue(kept));
  struct Case {
    const char* text;
    bool internedBeforeMark;
  };
  const Case cases[] = {{"qvnewanswer", false}, {"qvkeptanswer", true}, {"qvotheranswer", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TGlobalSymbolMark mark = MarkGlobalSymbols();
    const char* name = InternSymbol(c.text);
    EXPECT_EQ(name == kept, c.internedBeforeMark);
    {
      TFmtDocumentNode document;
      SetRuntimeText(&document, name, "value");
      EXPECT_TRUE(MayHaveRuntimeValue(name));
      EXPECT_NE(GetRuntimeValue(&document, name), nullptr);
    }
    ASSERT_TRUE(ForgetGlobalSymbolsSince(mark));
    // A name that stayed may stay in the filter; one that went may not.
    if (!c.internedBeforeMark) EXPECT_FALSE(MayHaveRuntimeValue(name));
    // A value set after the forget is found.
    const TGlobalSymbolMark next = MarkGlobalSymbols();
    {
      TFmtDocumentNode later;
      const char* again = InternSymbol(c.text);
      SetRuntimeText(&later, again, "later");
      TFmtNode* value = GetRuntimeValue(&later, again);
      ASSERT_NE(value, nullptr);
      CString text;
      value->GetText(text);
      EXPECT_STREQ(text, "later");
    }
    ASSERT_TRUE(ForgetGlobalSymbolsSince(next));
  }
}

TEST(ControlSequenceTable, StrokedDelimitersStretchToTheRequestedSize) {
  const int t = GetFontPreferences()->GetLineThickness();
  ASSERT_GT(t, 0);
  TFmtExtent requested;
  requested.Set(40, 12, 3);
  const struct {
    const char* name;
    int width;  // in line thicknesses; 0: no stretchable delimiter
  } rows[] = {{"langle", 7}, {"backslash", 7}, {"rfloor", 7}, {"uparrow", 9}, {"updownarrow", 9}, {"alpha", 0}};
  FormatPass pass;
  pass.Begin(nullptr);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TFmtControlSequenceNode node(InternSymbol(row.name));
    TFmtExtent* extent = node.GetDelimiterExtent(requested);
    if (!row.width) {
      EXPECT_EQ(extent, nullptr);
      EXPECT_FALSE(node.DrawDelimiter(&pass.Context()));
      continue;
    }
    ASSERT_NE(extent, nullptr);
    EXPECT_EQ(Extent(*extent), "40 12 " + std::to_string(row.width * t));
    node.SetPosition(100, -100);
    EXPECT_TRUE(node.DrawDelimiter(&pass.Context()));
    EXPECT_GT(InkInBox(pass, &node), 0);
  }
  TFmtControlCharacterNode bars('|'), brace('{');
  ASSERT_NE(bars.GetDelimiterExtent(requested), nullptr);
  EXPECT_EQ(Extent(bars.GetExtent()), "40 12 " + std::to_string(7 * t));
  EXPECT_EQ(brace.GetDelimiterExtent(requested), nullptr);
  int code = 0;
  EXPECT_NE(brace.GetGlyph(&code), nullptr);
  EXPECT_EQ(code, '{');
}

TEST(ControlSequenceTable, TheArgumentedCommandTable) {
  const struct {
    const char* name;
    int required;
    int optional;
  } rows[] = {{"item", 0, 1},     {"fbox", 1, 0},     {"_OVERBARACCENT", 1, 0}, {"caption", 1, 1},
              {"_ACUTE", 2, 0},   {"raisebox", 2, 1}, {"multicolumn", 3, 0},    {"savebox", 3, 1},
              {"mathchoice", 4, 0}, {"matrixput", 6, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const char* name = InternSymbol(row.name);
    EXPECT_TRUE(IsArgumentedCommand(name));
    auto* required = dynamic_cast<TIntegerProperty*>(::GetSymbolProperty(name, InternSymbol("GenArgc")));
    auto* optional = dynamic_cast<TBooleanProperty*>(::GetSymbolProperty(name, InternSymbol("GenOpt")));
    ASSERT_NE(required, nullptr);
    ASSERT_NE(optional, nullptr);
    EXPECT_EQ(required->m_value, row.required);
    EXPECT_EQ(optional->m_flag, row.optional);
    EXPECT_EQ(FindTypeByElement(QV_DOM_ELEMENT_NODE, "tex", name), &TFmtGenericArgumentedNode::classType);
  }
  EXPECT_FALSE(IsArgumentedCommand(InternSymbol("alpha")));
}

class GenericNodeDom : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_ = ReadTexTree("x", nullptr);
    document_ = std::make_unique<XDocument>(tree_.root->GetInterface());
    tree_.root->SetParent(document_.get());
  }
  void TearDown() override { tree_.root.reset(); }

  QVDomNode* Create(const char* name) {
    return document_->createElement(name);
  }
  static TFmtNode* Fmt(QVDomNode* node) { return ToFmtNode(GetOuterOf(NodeFromInterface(node))); }
  static int ChildCount(QVDomNode* node) {
    return int(XNodeList::FromInterface(node->table->getChildNodes(node))->getLength());
  }
  static const char* Attribute(QVDomNode* node, const char* name) {
    return reinterpret_cast<const QVDomElementTable*>(node->table)->getAttribute(node, name);
  }

  TexTree tree_;
  std::unique_ptr<XDocument> document_;
};

TEST_F(GenericNodeDom, MadeByNameWithOneEmptyListPerRequiredArgument) {
  QVDomNode* fbox = Create("fbox");
  ASSERT_NE(fbox, nullptr);
  EXPECT_EQ(Fmt(fbox)->GetType(), &TFmtGenericArgumentedNode::classType);
  EXPECT_EQ(ChildCount(fbox), 1);
  EXPECT_STREQ(Attribute(fbox, "mod-type"), "replace-only");
  QVDomNode* caption = Create("caption");
  EXPECT_EQ(ChildCount(caption), 1);
  EXPECT_STREQ(Attribute(caption, "mod-type"), "read-write");
  EXPECT_EQ(ChildCount(Create("multicolumn")), 3);
  EXPECT_EQ(Create("nosuchname"), nullptr);
  // The line breaks are made as "line-break", never as control sequences
  // named "newline" or "break".
  for (const char* name : {"newline", "break"}) {
    SCOPED_TRACE(name);
    QVDomNode* made = Create(name);
    EXPECT_TRUE(!made || !CheckedCast<TFmtControlSequenceNode>(Fmt(made)));
    EXPECT_NE(FindExtentRoutine(InternSymbol(name)), nullptr);
  }
}

TEST_F(GenericNodeDom, ARequiredArgumentIsReplacedNeverRemovedOrAdded) {
  QVDomNode* fbox = Create("fbox");
  QVDomNode* word = document_->createTextNode("ab");
  EXPECT_EQ(DomErrorOf([&] { fbox->table->appendChild(fbox, word); }), DOM_HIERARCHY_REQUEST_ERR);
  EXPECT_EQ(ChildCount(fbox), 1);
  // Replacing the argument puts the new material in its place.
  QVDomNode* argument = fbox->table->getFirstChild(fbox);
  QVDomNode* list = Create("caption");
  fbox->table->replaceChild(fbox, list, argument);
  EXPECT_EQ(ChildCount(fbox), 1);
  EXPECT_EQ(LaTeXOf(Fmt(fbox)), "\\fbox{\\caption{}}");
  // Removing it leaves an empty argument.
  QVDomNode* removed = fbox->table->removeChild(fbox, fbox->table->getFirstChild(fbox));
  EXPECT_EQ(removed, list);
  EXPECT_EQ(ChildCount(fbox), 1);
  EXPECT_EQ(LaTeXOf(Fmt(fbox)), "\\fbox{}");
}

TEST_F(GenericNodeDom, AnOptionalArgumentCanBeRemovedAndLayoutReadsNoMissingArgument) {
  FormatPass pass;
  pass.Begin(nullptr);
  for (const char* name : {"smash", "caption", "statusLineAction", "today", "phantom", "llap"}) {
    SCOPED_TRACE(name);
    QVDomNode* node = Create(name);
    TFmtNode* fmt = Fmt(node);
    while (QVDomNode* child = node->table->getFirstChild(node)) {
      // Replace-only nodes keep their arguments empty; stop once they are.
      if (std::strcmp(Attribute(node, "mod-type"), "replace-only") == 0) break;
      node->table->removeChild(node, child);
    }
    fmt->SetPosition(10, -50);
    fmt->ComputeExtent(&pass.Context());
    fmt->Draw(&pass.Context());
  }
  QVDomNode* smash = Create("smash");
  smash->table->removeChild(smash, smash->table->getFirstChild(smash));
  EXPECT_EQ(ChildCount(smash), 0);
  Fmt(smash)->ComputeExtent(&pass.Context());
  EXPECT_EQ(Extent(Fmt(smash)->GetExtent()), "0 0 0");
}

TEST(ControlSequenceTable, SharedRoutinesPlaceTheirArgument) {
  FormatPass pass;
  pass.Begin(nullptr);
  TFmtGenericArgumentedNode node(InternSymbol("qvholder"));
  node.GetExtent().Set(7, 8, 9);
  // No argument: the extent stays as it was.
  CopyFirstArgumentExtent(&node, 0, &pass.Context());
  CopyLastArgumentExtent(&node, 0, &pass.Context());
  DrawLastArgument(&node, 0, &pass.Context());
  EXPECT_EQ(Extent(node.GetExtent()), "7 8 9");
  // A count larger than the items reads nothing past them.
  CopyLastArgumentExtent(&node, 3, &pass.Context());
  EXPECT_EQ(Extent(node.GetExtent()), "7 8 9");
  node.AddArgument(new TFmtSequenceNode("ab"));
  node.AddArgument(new TFmtSequenceNode("abcd"));
  node.SetPosition(30, -40);
  CopyFirstArgumentExtent(&node, 2, &pass.Context());
  const int first = node.GetExtent().width;
  CopyLastArgumentExtent(&node, 2, &pass.Context());
  EXPECT_GT(node.GetExtent().width, first);
  EXPECT_EQ(node.ItemAt(1)->GetX(), 30);
  EXPECT_EQ(node.ItemAt(1)->GetY(), -40);
  EXPECT_STREQ(GetArgumentSymbol(node.ItemAt(0)), "ab");
  EXPECT_EQ(GetArgumentSymbol(node.AddArgument(nullptr)), nullptr);
  // The box gap is a fifth of the text size.
  TFontPreferences* preferences = GetFontPreferences();
  EXPECT_EQ(BoxGap(), MulDiv(preferences->GetUnitsPerPoint(), preferences->GetTextSize(), 5));
}

TEST(ControlSequenceTable, PlainTextStatusAndTooltipOfGenericNodes) {
  const struct {
    const char* source;
    const char* plain;
  } rows[] = {{"\\uppercase{abc}", "ABC"}, {"\\lowercase{AbC}", "abc"}, {"a\\phantom{x}b", "ab"},
              {"\\color{red}", ""}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.source);
    TexTree tree = ReadTexTree(row.source, nullptr);
    EXPECT_EQ(PlainTextOf(tree.root.get()), row.plain);
  }
  TFmtGenericArgumentedNode tip(InternSymbol("tipStatusAction"));
  for (const char* text : {"tip", "shown", "status"}) tip.AddArgument(new TFmtSequenceNode(text));
  CString status, tooltip;
  EXPECT_TRUE(tip.HasStatusText());
  EXPECT_TRUE(tip.HasTooltip());
  EXPECT_TRUE(tip.GetStatusText(status));
  EXPECT_TRUE(tip.GetTooltip(tooltip));
  EXPECT_STREQ(status, "status");
  EXPECT_STREQ(tooltip, "tip");
  TFmtGenericArgumentedNode fbox(InternSymbol("fbox"));
  EXPECT_FALSE(fbox.HasStatusText());
  EXPECT_FALSE(fbox.GetTooltip(tooltip));
}

// Arguments that layout makes (a label, an added default) are not written
// back: the LaTeX stays what the source gave.
TEST(ControlSequenceTable, GeneratedArgumentsAreNotWrittenBack) {
  TFmtCompoundNode list;
  auto* item = new TFmtGenericArgumentedNode(InternSymbol("item"));
  list.AppendItem(item);
  list.AppendItem(new TFmtSequenceNode("a"));
  item->AddArgument(new TFmtSequenceNode("x"));
  const std::string before = LaTeXOf(&list);
  EXPECT_EQ(before, "\\item[x]a");
  item->AddGeneratedArgument(new TFmtSequenceNode("1."));
  item->AddGeneratedArgument(new TFmtSequenceNode("2."));
  EXPECT_EQ(LaTeXOf(&list), before);
  std::unique_ptr<TFmtGenericArgumentedNode> copy(item->Duplicate());
  CString text;
  int column = 0;
  copy->WriteLaTeX(text, column);
  EXPECT_STREQ(text, "\\item[x]");
  TFmtGenericArgumentedNode image(InternSymbol("backgroundimage"));
  image.AddArgument(new TFmtSequenceNode("sky.png"));
  image.AddGeneratedArgument(nullptr);
  CString imageText;
  image.WriteLaTeX(imageText, column);
  EXPECT_STREQ(imageText, "\\backgroundimage{sky.png}");
}

TEST(ControlSequenceTable, NameTablesOfStartUp) {
  const char* putat = InternSymbol("putat");
  EXPECT_EQ(FindExtentRoutine(putat), &EmptyRoutine);
  EXPECT_EQ(FindDrawRoutine(putat), &EmptyRoutine);
  auto* always = dynamic_cast<TBooleanProperty*>(::GetSymbolProperty(putat, g_symALWAYSDRAW));
  ASSERT_NE(always, nullptr);
  EXPECT_TRUE(always->m_flag);
  EXPECT_NE(::GetSymbolProperty(g_symENDGROUP, g_symALWAYSDRAW), nullptr);
  EXPECT_EQ(GetSymbolImageNumber(InternSymbol("lhd")), 193);
  EXPECT_EQ(GetSymbolImageNumber(InternSymbol("triangleleft")), 193);
  EXPECT_EQ(GetSymbolImageNumber(InternSymbol("Vert")), 164);
  EXPECT_EQ(GetSymbolImageNumber(InternSymbol("alpha")), 0);
  // An inert argumented command gets its routines but stays a generic node.
  EXPECT_EQ(FindExtentRoutine(InternSymbol("caption")), &EmptyRoutine);
  EXPECT_EQ(FindTypeByElement(QV_DOM_ELEMENT_NODE, "tex", InternSymbol("caption")),
            &TFmtGenericArgumentedNode::classType);
  EXPECT_EQ(FindTypeByElement(QV_DOM_ELEMENT_NODE, "tex", InternSymbol("relax")),
            &TFmtControlSequenceNode::classType);
  // The DOM makes a text shadow as the reader does: a generic node of its
  // three arguments.
  EXPECT_EQ(FindTypeByElement(QV_DOM_ELEMENT_NODE, "tex", InternSymbol("shadowtext")),
            &TFmtGenericArgumentedNode::classType);
  // A generic node of an always-draw name gets the flag.
  TFmtGenericArgumentedNode smash(InternSymbol("smash"));
  EXPECT_TRUE(smash.IsAlwaysDraw());
  // A second registration registers nothing again.
  ::SetSymbolProperty(putat, g_symALWAYSDRAW, nullptr);
  RegisterPrimitives();
  EXPECT_EQ(::GetSymbolProperty(putat, g_symALWAYSDRAW), nullptr);
}

TEST(ControlSequenceTable, ScriptStyles) {
  const int rows[][2] = {{4, 2}, {3, 2}, {2, 1}, {1, 1}, {0, 0}, {7, 7}};
  for (const auto& row : rows) EXPECT_EQ(ScriptStyleOf(row[0]), row[1]) << row[0];
}

// Two logical units per device pixel: each step moves two units; a point
// whose first step rounds back grows its step until it moves.
TEST(ControlSequenceTable, MinimalDeviceOffsetMovesWholeDevicePixels) {
  FormatPass pass;
  CDC& dc = pass.DC();
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowExt(2, 2);
  dc.SetViewportExt(1, -1);
  dc.SetWindowOrg(0, 0);
  dc.SetViewportOrg(0, 0);
  POINT p{100, -100};
  MinimalDeviceOffset(&p, 1, 0, &pass.Context());
  EXPECT_EQ(p.x, 102);
  EXPECT_EQ(p.y, -100);
  MinimalDeviceOffset(&p, -1, 1, &pass.Context());
  EXPECT_EQ(p.x, 100);
  EXPECT_EQ(p.y, -102);
  MinimalDeviceOffset(&p, 2, 0, &pass.Context());
  EXPECT_EQ(p.x, 104);
  // Far more logical units per pixel than a step: the step grows.
  dc.SetWindowExt(3, 3);
  POINT q{0, 0};
  MinimalDeviceOffset(&q, 1, 0, &pass.Context());
  EXPECT_GE(q.x, 2);
  // Printing moves by the line thickness.
  dc.m_bPrinting = TRUE;
  const int t = GetFontPreferences()->GetLineThickness();
  POINT r{10, 10};
  MinimalDeviceOffset(&r, 1, 1, &pass.Context());
  EXPECT_EQ(r.x, 10 + t);
  EXPECT_EQ(r.y, 10 - t);
  dc.m_bPrinting = FALSE;
}

}  // namespace
}  // namespace qvtest
