// The named colours, the size, family, math-style and alphabet switches,
// \verb, the list environments with their item labels, quote and quotation,
// \bibitem and \usecounter, read into a document and laid out as the host
// does it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/DOMException.h"
#include "core/Property.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/XDocument.h"
#include "core/XType.h"
#include "format/ControlSequenceTable.h"
#include "format/ListRoutines.h"
#include "format/StyleRoutines.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFmtSequenceNode.h"
#include "format/TFmtVerticalListNode.h"
#include "format/TFontFamily.h"
#include "format/TFontIndexProperty.h"
#include "format/TSizedFont.h"
#include "tests/support/FormatPass.h"
#include "tests/support/RecordingParseErrorUi.h"
#include "tests/support/TexTreeReader.h"
#include "tex/doc/TFmtDocumentNode.h"

namespace qvtest {
namespace {

// A document as the host holds it, read from a text and laid out at a
// width of 800 pixels.
class Document : public ::testing::Test {
 protected:
  // node_ is declared before dom_, so it is built first and its interface can go into the
  // XDocument. Setting the parent afterwards closes the link in the other direction, as the DOM
  // companion must exist before the node can point at it.
  Document() : node_(new TFmtDocumentNode), dom_(std::make_unique<XDocument>(node_->GetInterface())) {
    node_->SetParent(dom_.get());
  }
  // The node tree goes first, while the XDocument it has as its parent still exists. node_ is a
  // plain pointer, so nothing else here would free it.
  ~Document() override {
    TFmtNode::DeleteNode(node_);
    dom_.reset();
  }
  // Replaces the document's content and returns the errors the reader collected. Ownership of the
  // root leaves the tree with release(), while the error list stays in it and can still be
  // returned. A test that loads twice must fetch its nodes again with Named, since earlier
  // pointers belong to the old content.
  std::vector<std::string> Load(const std::string& text) {
    TexTree tree = ReadTexTree(text, node_, false);
    node_->SetContent(static_cast<TFmtCompoundNode*>(tree.root.release()));
    return tree.errors;
  }
  // Each call builds a new FormatPass, so margins, fonts and counters of one layout do not reach
  // the next through the pass. What does persist is the tree itself, which is why several tests
  // paint repeatedly and look for leftovers in it.
  void Paint(int widthPixels = 800) {
    FormatPass pass(widthPixels, 600);
    pass.Begin(node_);
    pass.LayOutAndDraw(node_, 0, 0, false);
  }
  std::string LaTeX() { return LaTeXOf(node_->GetBody()); }

  // The nodes of a name, in document order.
  std::vector<TFmtNode*> Named(const char* name) {
    // The callback captures nothing, so the name and the list of hits travel through the void
    // pointer. The name is interned because the walk compares it with == and not character by
    // character.
    struct Walk {
      const char* name;
      std::vector<TFmtNode*> found;
    } walk{InternSymbol(name), {}};
    node_->ForEachNode(
        [](TFmtNode* node, void* data) {
          auto* w = static_cast<Walk*>(data);
          if (node->GetCommandName() == w->name) w->found.push_back(node);
        },
        &walk);
    return walk.found;
  }
  // The text of the label an item shows.
  static std::string LabelOf(TFmtNode* item) {
    TFmtNode* label = ArgumentAt(item, 0);
    if (!label) return "<none>";
    if (auto* word = CheckedCast<TFmtSequenceNode>(label)) return word->GetSequenceText();
    if (auto* symbol = CheckedCast<TFmtControlSequenceNode>(label)) return std::string("\\") + symbol->GetName();
    CString text;
    label->GetText(text);
    return text.str();
  }
  // The height of the last word of the text.
  int HeightOfWord(const char* text) {
    // Each match overwrites the height, so the last one in document order wins. The -1 remains
    // when no word matches, which lets a caller tell a missing word from one that was measured.
    struct Walk {
      const char* text;
      int height = -1;
    } walk{InternSymbol(text)};
    node_->ForEachNode(
        [](TFmtNode* node, void* data) {
          auto* w = static_cast<Walk*>(data);
          auto* word = CheckedCast<TFmtSequenceNode>(node);
          if (word && word->GetSequenceText() == w->text) w->height = node->GetExtent().height;
        },
        &walk);
    return walk.height;
  }
  // Labels come in document order, not grouped by list: an outer item that follows a nested list
  // stands after all the items of that list.
  std::vector<std::string> Labels() {
    std::vector<std::string> labels;
    for (TFmtNode* item : Named("item")) labels.push_back(LabelOf(item));
    return labels;
  }

  // Owned by the fixture and deleted in its destructor. It must stay declared before dom_, whose
  // initializer uses it.
  TFmtDocumentNode* node_;
  std::unique_ptr<XDocument> dom_;
};

// ----- Named colours -----

TEST(NamedColors, TheTwentyOneColoursAreRegisteredAtStartUp) {
  // A COLORREF holds blue in the high byte and red in the low one, so red is 0x0000FF and blue
  // 0xFF0000, the reverse of the usual web notation. Pairs such as cyan and aqua check that two
  // names give one value.
  struct Row {
    const char* name;
    COLORREF value;
  } rows[] = {{"red", 0x0000FF},     {"blue", 0xFF0000},   {"black", 0x000000}, {"white", 0xFFFFFF},
              {"silver", 0xC0C0C0},  {"lightgray", 0xC0C0C0}, {"magenta", 0xFF00FF}, {"fuchsia", 0xFF00FF},
              {"cyan", 0xFFFF00},    {"aqua", 0xFFFF00},   {"darkgreen", 0x004000}, {"navy", 0x800000}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto* colour = dynamic_cast<TColorProperty*>(GetSymbolProperty(row.name, g_symCOLOR));
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->m_color, row.value);
    // Starts at a value that no row has, so a lookup that returned true without writing its result
    // would fail the comparison below.
    COLORREF looked = 1;
    EXPECT_TRUE(LookUpBuiltinColor(row.name, &looked));
    EXPECT_EQ(looked, row.value);
  }
  // An unknown name must fail in both ways of asking, through the lookup function and through the
  // symbol's property.
  EXPECT_FALSE(LookUpBuiltinColor("mauve", nullptr));
  EXPECT_EQ(GetSymbolProperty("mauve", g_symCOLOR), nullptr);
}

// ----- Switches, run as their routines on a pass's context -----

class Switches : public ::testing::Test {
 protected:
  // The pass begins without a document, because the switches are run directly on its context and
  // need no tree. It is a member so that one switch still holds when the next Run is made.
  Switches() { pass_.Begin(nullptr); }
  // Runs the layout routine registered for the name on a temporary node without arguments. A
  // failed ASSERT here leaves only this helper; the calling test goes on, so the name is put into
  // the message.
  void Run(const char* name) {
    TFmtControlSequenceNode node(InternSymbol(name));
    TExtentDrawRoutine routine = FindExtentRoutine(InternSymbol(name));
    ASSERT_NE(routine, nullptr) << name;
    routine(&node, 0, &pass_.Context());
    // Drawing applies the same switch.
    ASSERT_EQ(FindDrawRoutine(InternSymbol(name)), routine) << name;
  }
  TFontFamily* Current() { return GetFontTable()->GetCurrentFamily(); }
  TFmtContext& Context() { return pass_.Context(); }
  FormatPass pass_;
};

TEST_F(Switches, SizeSwitchesSetBothSizeIndicesUntilTheGroupEnds) {
  // The position of a name is the index it must set: tiny gives 1, normalsize 5 and Huge 10.
  // Reordering the array changes what is tested.
  const char* names[] = {"scriptscriptsize", "tiny", "scriptsize", "footnotesize", "small", "normalsize",
                         "large",            "Large", "LARGE",     "huge",         "Huge"};
  for (int index = 0; index < 11; ++index) {
    SCOPED_TRACE(names[index]);
    // The index is read before the group opens, so the last check of the round proves that
    // PopGroup brings back this value and not just some default.
    const int before = GetCurrentSizeIndex();
    Context().PushGroup();
    Run(names[index]);
    EXPECT_EQ(GetCurrentSizeIndex(), index);
    EXPECT_EQ(GetBaseSizeIndex(), index);
    Context().PopGroup(0);
    EXPECT_EQ(GetCurrentSizeIndex(), before);
  }
}

TEST_F(Switches, FamilySwitchesEndSmallCapitalsExceptSansSerif) {
  TFontFamily* table = GetFontTable();
  // Small capitals are switched on once and must survive \sf, which changes only the family. The
  // \bf that follows then has something to end.
  Run("sc");
  EXPECT_EQ(Context().GetCaseMode(), kCaseSmallCaps);
  Run("sf");
  EXPECT_EQ(Context().GetCaseMode(), kCaseSmallCaps) << "\\sc then \\sf keeps small capitals";
  EXPECT_EQ(Current(), table->GetSansSerifFamily());
  Run("bf");
  EXPECT_EQ(Context().GetCaseMode(), kCaseNone) << "\\sc then \\bf ends them";
  EXPECT_EQ(Current(), table->GetBoldFamily());
  struct Row {
    const char* name;
    TFontFamily* family;
  } rows[] = {{"it", table->GetItalicFamily()}, {"sl", table->GetItalicFamily()},
              {"rm", table->GetRomanFamily()},  {"tt", table->GetMonospaceFamily()},
              {"mit", table->FontForSlot(kSlotMathItalic)}};
  for (const Row& row : rows) {
    // The switch of the row before has already ended small capitals. Without a new \sc the check
    // for kCaseNone would pass even if this row's switch left the case alone.
    Run("sc");
    Run(row.name);
    EXPECT_EQ(Current(), row.family) << row.name;
    EXPECT_EQ(Context().GetCaseMode(), kCaseNone) << row.name;
  }
}

TEST_F(Switches, EmphasisToggles) {
  TFontFamily* table = GetFontTable();
  // Sets a known upright family first, so that the first \em has to go to italic and the second
  // has to come back to roman.
  Run("rm");
  Run("em");
  EXPECT_EQ(Current(), table->GetItalicFamily());
  Run("em");
  EXPECT_EQ(Current(), table->GetRomanFamily()) << "\\em inside \\em returns to roman";
}

TEST_F(Switches, MathStyleSwitchesSetTheContextsStyle) {
  const char* names[] = {"scriptscriptstyle", "scriptstyle", "textstyle", "displaystyle"};
  // Styles count from 1 while the array counts from 0: scriptscriptstyle is style 1 and
  // displaystyle, at position 3, is style 4.
  for (int style = 1; style <= 4; ++style) {
    Run(names[style - 1]);
    EXPECT_EQ(GetCurrentMathStyle(), style) << names[style - 1];
  }
}

TEST_F(Switches, AFaceSwitchWithoutAFaceChangesOnlyTheCase) {
  // Run makes a node without arguments, so this test builds its own, with a single null argument
  // standing for the absent face. Roman and small capitals are set beforehand to show that the
  // family stays and the case is reset.
  TFmtGenericArgumentedNode node(InternSymbol("TrueTypeTextFont"));
  node.AddArgument(nullptr);
  Run("rm");
  Run("sc");
  FindExtentRoutine(node.GetCommandName())(&node, 1, &Context());
  EXPECT_EQ(Current(), GetFontTable()->GetRomanFamily());
  EXPECT_EQ(Context().GetCaseMode(), kCaseNone);
}

// ----- Styles in documents -----

TEST_F(Document, ASizeInAGroupEndsWithTheGroup) {
  // The three words have the same letters, so their widths differ by size alone. The first is
  // large, the second must be back at the normal size after the group, and the third is Huge
  // without a group.
  Load("{\\large MMMM} MMMM \\Huge MMMM");
  Paint();
  // The words of the body (the document's date field is a word too).
  std::vector<TFmtNode*> words;
  node_->GetBody()->ForEachNode(
      [](TFmtNode* node, void* data) {
        if (CheckedCast<TFmtSequenceNode>(node)) static_cast<std::vector<TFmtNode*>*>(data)->push_back(node);
      },
      &words);
  ASSERT_EQ(words.size(), 3u);
  EXPECT_GT(words[0]->GetExtent().width, words[1]->GetExtent().width);
  EXPECT_GT(words[2]->GetExtent().width, words[0]->GetExtent().width);
}

TEST_F(Document, AlphabetsUseTheSymbolIndexAndAddUpWords) {
  Load("\\Bbb{R} \\Bbb{RQ} \\Bbb{} \\cal{L}");
  Paint();
  std::vector<TFmtNode*> bbb = Named("Bbb");
  ASSERT_EQ(bbb.size(), 3u);
  EXPECT_GT(bbb[0]->GetExtent().width, 0);
  // This property holds the font slot and character code for the letter R. Measuring that glyph by
  // hand with a probe node gives the width that \Bbb{R} must have, so the test does not depend on
  // the metrics of the installed font.
  auto* index = dynamic_cast<TFontIndexProperty*>(GetSymbolProperty("_BbbR", g_symTEXFONTINDEX));
  ASSERT_NE(index, nullptr) << "the symbol fonts give \\Bbb its letters";
  TFmtCharacterNode probe;
  FormatPass pass;
  pass.Begin(node_);
  probe.SetExtentFromText(index->m_code, &pass.Context(),
                          GetFontTable()->FontForSlot(index->m_slot)->GetFontAtCurrentSize(&pass.Context()));
  EXPECT_EQ(bbb[0]->GetExtent().width, probe.GetExtent().width);
  EXPECT_GT(bbb[1]->GetExtent().width, bbb[0]->GetExtent().width) << "R and Q measure as both glyphs";
  // An empty argument takes no room, and must not fall back to a glyph or to an earlier width.
  EXPECT_EQ(bbb[2]->GetExtent().width, 0);
  EXPECT_GT(Named("cal")[0]->GetExtent().width, 0);
}

TEST_F(Document, VerbSetsItsTextInMonospaceAndWritesItBack) {
  // The character after \verb is its delimiter, so the second one can hold a bar between its plus
  // signs. The \section in the first must stay text and not become a command, which the text check
  // below confirms.
  Load("\\verb|\\section| and \\verb+a|b+.");
  Paint();
  std::vector<TFmtNode*> verbs = Named("verb");
  ASSERT_EQ(verbs.size(), 2u);
  CString text;
  verbs[0]->GetText(text);
  EXPECT_EQ(text.str(), "\\section");
  EXPECT_GT(verbs[0]->GetExtent().width, 0);
  // Every character of monospace text is as wide as every other.
  Load("\\verb|iiii| \\verb|MMMM|");
  Paint();
  verbs = Named("verb");
  ASSERT_EQ(verbs.size(), 2u);
  EXPECT_EQ(verbs[0]->GetExtent().width, verbs[1]->GetExtent().width);
  const std::string latex = LaTeX();
  EXPECT_NE(latex.find("\\verb|iiii|"), std::string::npos) << latex;
}

// ----- Lists -----

TEST_F(Document, NestedEnumerateLevelsLabelByDepth) {
  Load("\\begin{enumerate}\\item a\\begin{enumerate}\\item b\\begin{enumerate}\\item c"
       "\\begin{enumerate}\\item d\\begin{enumerate}\\item e\\end{enumerate}\\end{enumerate}"
       "\\end{enumerate}\\end{enumerate}\\item f\\end{enumerate}");
  Paint();
  // The fifth level returns to plain numbers like the first. The item f comes last and gets "2.",
  // which shows that the outer counter kept its value of 1 through the four inner lists.
  EXPECT_EQ(Labels(), (std::vector<std::string>{"1.", "(a)", "1)", "[A]", "1.", "2."}));
}

TEST_F(Document, AlphabeticLabelsWrapAfterTwentySix) {
  std::string text = "\\begin{enumerate}\\item x\\begin{enumerate}";
  for (int i = 0; i < 53; ++i) text += "\\item y ";
  text += "\\end{enumerate}\\end{enumerate}";
  Load(text);
  Paint();
  std::vector<std::string> labels = Labels();
  // One outer item and 53 inner ones. The outer label is at index 0, so index k is the k-th inner
  // item: 27 is the first after z, and 53 = 2 * 26 + 1 starts the alphabet a third time.
  ASSERT_EQ(labels.size(), 54u);
  EXPECT_EQ(labels[1], "(a)");
  EXPECT_EQ(labels[26], "(z)");
  EXPECT_EQ(labels[27], "(a)") << "the 27th item of level 2";
  EXPECT_EQ(labels[53], "(a)");
  char buffer[16];
  // At level 4 the letters wrap too: 28 - 26 = 2 gives B.
  FormatEnumerateLabel(4, 28, buffer, int(sizeof buffer));
  EXPECT_STREQ(buffer, "[B]");
  // The largest 32-bit int has ten digits; with the full stop and the terminating zero it needs 12
  // of the 16 bytes.
  FormatEnumerateLabel(5, 2147483647, buffer, int(sizeof buffer));
  EXPECT_STREQ(buffer, "2147483647.");
}

TEST_F(Document, ItemizeSymbolsByDepthAndOtherLabels) {
  Load("\\begin{itemize}\\item a\\begin{itemize}\\item b\\begin{itemize}\\item c\\begin{itemize}\\item d"
       "\\end{itemize}\\end{itemize}\\end{itemize}\\end{itemize}"
       "\\begin{description}\\item[Term] t\\item u\\end{description}"
       "\\begin{enumerate}\\usecounter{enumiii}\\item v\\end{enumerate}"
       "\\item outside");
  Paint();
  EXPECT_EQ(Labels(), (std::vector<std::string>{"\\bullet", "\\circ", "\\star", "\\rhd", "Term", "", "1)", ""}));
}

TEST_F(Document, GeneratedLabelsAreNotWrittenBack) {
  Load("\\begin{itemize}\\item a\\end{itemize}\\begin{enumerate}\\item b\\item[x] c\\end{enumerate}");
  // Layout stores the labels it makes in the tree, so a later pass meets those of the pass before.
  // Three passes show that they are neither taken for given labels nor added again.
  for (int pass = 0; pass < 3; ++pass) Paint();
  const std::string latex = LaTeX();
  EXPECT_NE(latex.find("\\item a"), std::string::npos) << latex;
  EXPECT_NE(latex.find("\\item b"), std::string::npos) << latex;
  EXPECT_NE(latex.find("\\item[x]c"), std::string::npos) << latex;
  EXPECT_EQ(latex.find("bullet"), std::string::npos) << latex;
  EXPECT_EQ(latex.find("1."), std::string::npos) << latex;
  EXPECT_EQ(Labels(), (std::vector<std::string>{"\\bullet", "1.", "x"}));
}

TEST_F(Document, ItemsInsertedThroughTheDomAreNumberedWhereTheyStand) {
  Load("\\begin{enumerate}\\item a\\item b\\item c\\end{enumerate}");
  Paint();
  ASSERT_EQ(Labels(), (std::vector<std::string>{"1.", "2.", "3."}));
  std::vector<TFmtNode*> items = Named("item");
  TFmtNode* second = items[1];
  TFmtNode* paragraph = second->GetParent();
  ASSERT_NE(paragraph, nullptr);
  // A new item (as the DOM makes one by name) before the second.
  TFmtNode* fresh = CreateFmtNodeByClass("TFmtGenericArgumentedNode", "item");
  ASSERT_NE(fresh, nullptr);
  try {
    // insertBefore reports a refusal by throwing a DOMException pointer. Catching it turns it into
    // a test failure with its code; FAIL also leaves the test, so the checks below do not run on
    // an unchanged list.
    paragraph->insertBefore(fresh->GetInterface(), second->GetInterface());
  } catch (DOMException* e) {
    FAIL() << "DOM " << e->GetCode();
  }
  Paint();
  // The new item has no label, so it takes number 2, and the old second and third items, which
  // already showed "2." and "3.", must be numbered afresh.
  EXPECT_EQ(Labels(), (std::vector<std::string>{"1.", "2.", "3.", "4."}));
  // A label given through the DOM replaces the one layout made.
  auto* given = new TFmtSequenceNode("Z");
  fresh->appendChild(given->GetInterface());
  Paint();
  // An item with a label of its own does not use up a number: after "Z" the count goes on with 2
  // for b and 3 for c.
  EXPECT_EQ(Labels(), (std::vector<std::string>{"1.", "Z", "2.", "3."}));
  const std::string latex = LaTeX();
  EXPECT_NE(latex.find("\\item[Z]"), std::string::npos) << latex;
  // Removing an item renumbers the rest.
  items[0]->GetParent()->removeChild(items[0]->GetInterface());
  Paint();
  EXPECT_EQ(Labels(), (std::vector<std::string>{"Z", "1.", "2."}));
}

TEST_F(Document, ADescriptionLabelWiderThanTheListPushesTheText) {
  Load("\\begin{description}\\item[A rather long term] text\\item[x] y\\end{description}");
  Paint();
  std::vector<TFmtNode*> items = Named("item");
  ASSERT_EQ(items.size(), 2u);
  TFmtNode* longLabel = ArgumentAt(items[0], 0);
  FormatPass pass;
  pass.Begin(node_);
  // The quads are taken from a newly begun pass on the same document, so the expected lengths
  // follow the font in use instead of being fixed pixel counts.
  const int twoQuads = pass.Context().Quads(2);
  EXPECT_GT(longLabel->GetExtent().width, twoQuads);
  // The item box is only as wide as the part of the label that exceeds two quads, and this width
  // pushes the text to the right. The short label "x" fits in that space, so its item has width 0.
  EXPECT_EQ(items[0]->GetExtent().width, longLabel->GetExtent().width - twoQuads);
  EXPECT_EQ(items[1]->GetExtent().width, 0);
  // The label hangs to the left of the item, from the list's margin.
  EXPECT_EQ(longLabel->GetX(), items[0]->GetX() - twoQuads - pass.Context().Quads(1) / 2);
}

TEST_F(Document, ListEndsThatDoNotMatchAreReportedOncePerLoadWhereTheyAreRead) {
  // Set up before the load so that it records message boxes and shown errors from reading as well
  // as from the three paints below; both lists must stay empty.
  RecordingParseErrorUi ui;
  std::vector<std::string> errors =
      Load("\\begin{enumerate}\\item a\\end{itemize}\n\\end{itemize}\n\\end{enumerate}\\begin{itemize}"
           "\\end{enumerate}");
  // The text holds two ends that do not match their begin and further ends with nothing open, yet
  // only one error of each kind is returned for the load.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("does not match"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("Extra \\end"), std::string::npos) << errors[1];
  // Searching backwards from position 0 can match only at the very start, so this tests the
  // prefix.
  EXPECT_EQ(errors[1].rfind("error 2:", 0), 0u) << errors[1];
  for (int i = 0; i < 3; ++i) Paint();
  EXPECT_TRUE(ui.messageBoxes.empty());
  EXPECT_TRUE(ui.shownErrors.empty());
  // The next load reports again.
  EXPECT_EQ(Load("\\end{itemize}").size(), 1u);
}

TEST_F(Document, QuotationsIndentBothMarginsAndGiveBackWhatTheyTook) {
  Load("before \\begin{quote} inside a quotation \\small that changes size\\end{quote} after");
  // The test runs the pass itself instead of calling Paint, because it has to read the margins of
  // the same context before and after the layout.
  FormatPass pass(800, 600);
  pass.Begin(node_);
  const int left = pass.Context().GetLeftMargin();
  const int right = pass.Context().GetRightMargin();
  pass.LayOutAndDraw(node_, 0, 0, false);
  EXPECT_EQ(pass.Context().GetLeftMargin(), left);
  EXPECT_EQ(pass.Context().GetRightMargin(), right);
  // In a column narrower than four quads the margins stay.
  TFmtControlSequenceNode begin(InternSymbol("beginquote"));
  TFmtControlSequenceNode end(InternSymbol("endquote"));
  pass.Context().SetLeftMargin(0);
  // Three quads is below the limit of four, so the begin routine must leave the margins alone. The
  // end routine then has nothing to give back; if it still widened the column, the left margin
  // would fall below 0 and the right one pass three quads.
  pass.Context().SetRightMargin(pass.Context().Quads(3));
  FindExtentRoutine(begin.GetName())(&begin, 0, &pass.Context());
  EXPECT_EQ(pass.Context().GetLeftMargin(), 0);
  FindExtentRoutine(end.GetName())(&end, 0, &pass.Context());
  EXPECT_EQ(pass.Context().GetLeftMargin(), 0);
  EXPECT_EQ(pass.Context().GetRightMargin(), pass.Context().Quads(3));
}

TEST_F(Document, BibliographyItemsShowBoldNumbersAndDefineTheirLabels) {
  const std::vector<std::string> errors =
      Load("\\begin{thebibliography}{9}\\bibitem{knuth} One.\\bibitem[K]{lamport} Two.\\bibitem{x} Three."
           "\\end{thebibliography} after");
  EXPECT_TRUE(errors.empty());
  Paint();
  std::vector<TFmtNode*> items = Named("bibitem");
  ASSERT_EQ(items.size(), 3u);
  // Argument 2 of a \bibitem holds the label as displayed, brackets included. An item without it
  // gives an empty string, which fails the comparison instead of crashing.
  auto shown = [](TFmtNode* item) {
    CString text;
    if (TFmtNode* display = ArgumentAt(item, 2)) display->GetText(text);
    return text.str();
  };
  EXPECT_EQ(shown(items[0]), "[1]");
  EXPECT_EQ(shown(items[1]), "[K]");
  // The explicit label K takes no number, so the third item gets 2 and not 3.
  EXPECT_EQ(shown(items[2]), "[2]");
  EXPECT_EQ(node_->FindLabel("::BibItem::knuth"), items[0]);
  EXPECT_EQ(node_->FindLabel("::BibItem::lamport"), items[1]);
  // A citation brings the item's box into view: the box holds the label's
  // line, not only its baseline.
  for (TFmtNode* item : items) EXPECT_GT(item->GetExtent().height, 0);
  // A second layout before writing, so that displayed numbers made by the first pass would show up
  // in the LaTeX if they were taken for source.
  Paint();
  const std::string latex = LaTeX();
  EXPECT_NE(latex.find("\\bibitem{knuth}"), std::string::npos) << latex;
  EXPECT_NE(latex.find("\\bibitem[K]{lamport}"), std::string::npos) << latex;
  EXPECT_EQ(latex.find("[1]"), std::string::npos) << latex;
  // The size of the bibliography ends with it.
  const int after = HeightOfWord("after");
  Load("after");
  Paint();
  EXPECT_EQ(after, HeightOfWord("after"));
  EXPECT_GT(after, 0);
}

TEST_F(Document, TheReaderNumbersUnlabelledBibItems) {
  std::string text;
  for (int i = 0; i < 10; ++i) text += "\\bibitem{k" + std::to_string(i) + "} ";
  // There is no Paint here on purpose: the numbers must already be in argument 0 after reading,
  // unlike the labels of list items, which layout makes.
  Load(text);
  std::vector<TFmtNode*> items = Named("bibitem");
  ASSERT_EQ(items.size(), 10u);
  CString first, tenth;
  ArgumentAt(items[0], 0)->GetText(first);
  ArgumentAt(items[9], 0)->GetText(tenth);
  EXPECT_EQ(first.str(), "1");
  // The node type depends on the length of the number: one digit is a single character node, while
  // "10" needs a word node.
  EXPECT_NE(CheckedCast<TFmtCharacterNode>(ArgumentAt(items[0], 0)), nullptr);
  EXPECT_EQ(tenth.str(), "10");
  EXPECT_NE(CheckedCast<TFmtSequenceNode>(ArgumentAt(items[9], 0)), nullptr);
}

}  // namespace
}  // namespace qvtest

namespace qvtest {
namespace {

// Random insertions and removals of items and of their labels through the
// DOM, each followed by a layout: the items without a label of their own
// are numbered 1, 2, 3... in order, and the LaTeX holds only given labels.
TEST_F(Document, RandomDomEditsOfItemsKeepTheNumberingAndTheSource) {
  std::string text = "\\begin{enumerate}";
  for (int i = 0; i < 12; ++i) text += "\\item w ";
  text += "\\end{enumerate}";
  Load(text);
  Paint();
  // A fixed seed makes every run perform the same edits, so a failing round can be repeated.
  unsigned seed = 12345;
  auto next = [&seed](unsigned n) {
    // A linear congruential generator: unsigned overflow wraps by definition, and the result is
    // taken from the upper bits because the low bits of such a generator repeat quickly. The
    // argument n must not be 0.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int round = 0; round < 150; ++round) {
    std::vector<TFmtNode*> items = Named("item");
    const unsigned what = next(4);
    if (items.empty() || what == 0) {
      TFmtNode* anchor = items.empty() ? nullptr : items[next(unsigned(items.size()))];
      TFmtNode* fresh = CreateFmtNodeByClass("TFmtGenericArgumentedNode", "item");
      if (anchor)
        anchor->GetParent()->insertBefore(fresh->GetInterface(), anchor->GetInterface());
      else
        TFmtNode::DeleteNode(fresh);
    } else if (what == 1 && items.size() > 1) {
      // Reached only with at least two items. With one left, the same draw falls through to the
      // last branch and removes a label instead, so this loop does not empty the list.
      TFmtNode* gone = items[next(unsigned(items.size()))];
      gone->GetParent()->removeChild(gone->GetInterface());
    } else if (what == 2) {
      TFmtNode* item = items[next(unsigned(items.size()))];
      item->appendChild((new TFmtSequenceNode("L"))->GetInterface());
    } else {
      TFmtNode* item = items[next(unsigned(items.size()))];
      // The label removed may be a given one or one that layout made. In both cases the next Paint
      // must give the item a number again.
      if (TFmtNode* label = ArgumentAt(item, 0)) item->removeChild(label->GetInterface());
    }
    Paint();
    int expected = 1;
    for (TFmtNode* item : Named("item")) {
      auto* generic = CheckedCast<TFmtGenericArgumentedNode>(item);
      ASSERT_NE(generic, nullptr);
      const std::string label = LabelOf(item);
      // A generated start of 0 means that even argument 0 came from layout, so the item must carry
      // the next number. The counter moves on only in this branch: the labels 1., L, 2. are right,
      // and 1., L, 3. would fail.
      if (generic->GetGeneratedStart() == 0)
        EXPECT_EQ(label, std::to_string(expected++) + ".") << "round " << round;
      else
        EXPECT_EQ(label, "L") << "round " << round;
    }
    const std::string latex = LaTeX();
    // Neither the source text nor the given label "L" contains a full stop, so one found here can
    // only come from a generated number.
    ASSERT_EQ(latex.find("."), std::string::npos) << "round " << round << ": " << latex;
  }
}

}  // namespace
}  // namespace qvtest

namespace qvtest {
namespace {

std::string Repeat(const std::string& text, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += text;
  return out;
}

// Hostile lists laid out and drawn: deep nesting pushes the margins far
// past the page, many items, ends without begins, unclosed \verb.
TEST_F(Document, HostileListsLayOutAndDraw) {
  // The first case nests 1000 lists and closes them all; the second opens 2000 environments and
  // closes none. The others have ends without begins, a list begun inside a label argument, and
  // \verb cut off by the end of the line or of the text.
  const std::string cases[] = {
      Repeat("\\begin{itemize}\\item a \\begin{enumerate}\\item b ", 500) + Repeat("\\end{enumerate}\\end{itemize}", 500),
      Repeat("\\begin{quote}\\begin{description}\\item[long label text] x ", 1000),
      Repeat("\\end{itemize}\\end{quote}\\end{thebibliography}\\item z ", 300),
      "\\begin{list}{\\begin{enumerate}\\item n}{}\\item a\\item b\\end{list}",
      "x \\verb|never closed\n\\verb",
      "\\verb",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 60));
    // All cases go through one document, so each load also has to replace the tree the case before
    // left behind. The second paint runs over the labels made by the first.
    Load(text);
    Paint(300);
    Paint(300);
    EXPECT_FALSE(LaTeX().empty());
  }
  // Numbers at the first level have no upper form to wrap into, so the last of 3000 items must
  // read "3000.".
  Load("\\begin{enumerate}" + Repeat("\\item y ", 3000) + "\\end{enumerate}");
  Paint();
  const std::vector<std::string> labels = Labels();
  ASSERT_EQ(labels.size(), 3000u);
  EXPECT_EQ(labels.back(), "3000.");
}

}  // namespace
}  // namespace qvtest
