// Words, characters and glue make their DOM companion when the DOM first
// reaches them. Reading and laying out a document makes none for its text
// (only for the few title fields its own child list shows); the DOM then
// reads the same tree as when every node had its companion from the start,
// and reaching one paragraph makes those of that paragraph only.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/ParseErrors.h"
#include "core/XDocument.h"
#include "core/XType.h"
#include "format/TFmtCharacterDataNode.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtSequenceNode.h"
#include "tests/support/FormatPass.h"
#include "tests/support/TexTreeReader.h"
#include "tests/support/TreePrinter.h"
#include "tests/texdoc/LoadedDocument.h"
#include "tex/doc/TFmtDocumentNode.h"

namespace qvtest {
namespace {

struct Loaded {
  // Companions made late while reading and laying out.
  long long madeByLoad = 0;
  std::string boxes;
  std::string dom;
};

// Reads the text into a document and lays it out once, as a load and the
// first paint do; with early set every node is asked for its companion
// right after reading, as if each had made it with the node.
Loaded Load(const std::string& source, bool early) {
  auto* node = new TFmtDocumentNode;
  auto dom = std::make_unique<XDocument>(node->GetInterface());
  node->SetParent(dom.get());
  const int mode = GetParseErrorMode();
  SetParseErrorMode(kParseErrorsCollect);
  const long long before = TFmtCharacterDataNode::CompanionsMadeLate();
  TexTree tree = ReadTexTree(source, node, false);
  node->SetContent(static_cast<TFmtCompoundNode*>(tree.root.release()));
  if (early) node->WalkSubtree([](TFmtNode* each, int) { each->GetImplementation(); });
  {
    FormatPass pass(800, 600);
    pass.Begin(node);
    pass.LayOutAndDraw(node, 0, 0, false);
  }
  Loaded out;
  out.madeByLoad = TFmtCharacterDataNode::CompanionsMadeLate() - before;
  out.boxes = BoxOutline(node);
  out.dom = DomOutline(node);
  ClearCollectedParseErrors();
  SetParseErrorMode(mode);
  TFmtNode::DeleteNode(node);
  dom.reset();
  return out;
}

const char* const kSources[] = {
    "The quick analysis of a system begins with its equations.\n\n"
    "Further remarks follow, where the constants are chosen with care.",
    "one~two three\\quad four \\\\ five six",
    "x $a+b=c$ and $$ y^2 + z $$ w",
    "\\section{Intro}Some words\\footnote{a note here} end.",
    "\\begin{itemize}\\item one two\\item three\\end{itemize}",
    "\\verb|v w| and {\\bf bold words} {\\em emphasis}",
    "\\begin{tabular}{ll}a b & c\\\\ d & e f\\end{tabular}",
};

TEST(LateCompanions, ReadingAndLayoutMakeNoneAndTheDomReadsAsWithEarlyOnes) {
  for (const char* source : kSources) {
    SCOPED_TRACE(source);
    const Loaded late = Load(source, false);
    const Loaded early = Load(source, true);
    // The document shows its child list when it takes its content, which
    // makes the companions of its title fields (the date), the same few for
    // any text: ten times the text makes no more. (A glue with lengths of
    // its own, \hfill or \vspace, makes its companion when it takes them.)
    std::string longer;
    for (int k = 0; k < 10; ++k) longer += std::string(source) + "\par ";
    EXPECT_LE(late.madeByLoad, 2);
    EXPECT_EQ(Load(longer, false).madeByLoad, late.madeByLoad);
    EXPECT_EQ(late.boxes, early.boxes);
    EXPECT_EQ(late.dom, early.dom);
  }
}

// The DOM reaching one word makes the companions of that word's run (its
// paragraph's line of words and blanks), not the document's.
TEST(LateCompanions, ReachingOneWordMakesThoseOfItsRunOnly) {
  std::string source;
  for (int k = 0; k < 30; ++k) source += "one two three\n\n";
  LoadedDocument doc(source);
  TFmtSequenceNode* word = nullptr;
  doc.Node()->WalkSubtree([&word](TFmtNode* each, int) {
    if (word) return TFmtWalk::kStop;
    word = CheckedCast<TFmtSequenceNode>(each);
    return TFmtWalk::kEnter;
  });
  ASSERT_NE(word, nullptr);
  const long long before = TFmtCharacterDataNode::CompanionsMadeLate();
  QVDomNode* run = InterfaceFromNode(word);
  ASSERT_NE(run, nullptr);
  const long long made = TFmtCharacterDataNode::CompanionsMadeLate() - before;
  EXPECT_GE(made, 5);
  EXPECT_LE(made, 6);
  const std::string data = reinterpret_cast<const QVDomCharacterDataTable*>(run->table)->getData(run);
  EXPECT_EQ(data.substr(0, 13), "one two three");
  EXPECT_EQ(run->table->getParentNode(run), InterfaceFromNode(word->GetParent()));
}

}  // namespace
}  // namespace qvtest
