// Random sequences of DOM calls on documents holding headings, footnotes,
// displayed formulas with numbers, lines and verbatim blocks, with the
// tree's invariants surveyed after every call; under the sanitizers a node
// freed twice or used after it was freed fails the run as well.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/XDocument.h"
#include "core/XNodeList.h"
#include "core/XType.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtElementNode.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFmtVerticalListNode.h"
#include "math/TFmtDisplayMathNode.h"
#include "tex/doc/TFmtFootnoteNode.h"
#include "tex/doc/TFmtLineNode.h"
#include "tests/support/RandomDomEdits.h"
#include "tests/support/TexTreeReader.h"

namespace qvtest {
namespace {

template <class T>
T* First(TFmtNode* node, int depth = 0) {
  if (!node || depth > 20) return nullptr;
  if (auto* found = CheckedCast<T>(node)) return found;
  for (TFmtNode* child = node->NextChild(nullptr); child; child = node->NextChild(child))
    if (T* found = First<T>(child, depth + 1)) return found;
  return nullptr;
}

QVDomNode* Face(TFmtNode* node) { return InterfaceFromNode(node); }

// A run of words, spaces or characters is one DOM text whose parts are the
// formatted children in order: paragraphs, line nodes and groups in
// mathematics read so.
TEST(StructureDom, RunsOfWordsAreOneTextOverTheirParts) {
  for (const char* text : {"\\leftline{A b c}", "\\centerline{c d}", "x\\footnote{note \\footnote[*]{inner}}",
                           "$x {(2)}$", "\\section{Two words}"}) {
    ReadDocument doc(text);
    EXPECT_EQ(doc.Faults(), "") << text;
  }
}

// Emptying a footnote's text or a heading's label by DOM edits keeps them
// children: the walk no longer depends on what the child holds, so the DOM
// list made before the edit stays right. The raised mark is made with the
// note, not by its first layout.
TEST(StructureDom, EmptiedPartsOfNotesAndHeadingsStayChildren) {
  ReadDocument doc("x\\footnote{note}");
  auto* note = First<TFmtFootnoteNode>(doc.list);
  ASSERT_NE(note, nullptr);
  ASSERT_NE(note->GetDisplay(), nullptr);
  QVDomNode* n = Face(note);
  XNodeList* children = XNodeList::FromInterface(n->table->getChildNodes(n));
  ASSERT_EQ(children->getLength(), 3);
  QVDomNode* paragraph = Face(note->GetFootnoteText());
  QVDomNode* words = paragraph->table->getFirstChild(paragraph);
  ASSERT_NE(words, nullptr);
  paragraph->table->removeChild(paragraph, words);
  EXPECT_EQ(doc.Faults(), "");
  EXPECT_EQ(children->getLength(), 3);
  EXPECT_EQ(n->table->getLastChild(n), Face(note->GetDisplay()));
}

// The number of a display is its last DOM child: moving it elsewhere
// leaves the display unnumbered, and a node put before it goes last among
// the formula's items.
TEST(StructureDom, ADisplaysNumberMovesLikeAnyChild) {
  ReadDocument doc("$$ a+b \\eqno 1 $$");
  auto* display = First<TFmtDisplayMathNode>(doc.list);
  ASSERT_NE(display, nullptr);
  ASSERT_NE(display->GetNumber(), nullptr);
  QVDomNode* d = Face(display);
  QVDomNode* number = Face(display->GetNumber());
  EXPECT_EQ(d->table->getLastChild(d), number);
  QVDomNode* r = doc.root->GetInterface();
  QVDomNode* extra = doc.document->createElement("left");
  d->table->insertBefore(d, extra, number);
  EXPECT_EQ(d->table->getNextSibling(extra), number);
  r->table->appendChild(r, number);
  EXPECT_EQ(display->GetNumber(), nullptr);
  EXPECT_EQ(number->table->getParentNode(number), r);
  EXPECT_EQ(d->table->getLastChild(d), extra);
  EXPECT_EQ(doc.Faults(), "");
}

// A deep copy of a group whose words were split into texts of their own
// lists its copies as the source lists its texts.
TEST(StructureDom, ADeepCopyOfAGroupKeepsItsChildListSound) {
  ReadDocument doc("${a b}$");
  TFmtNode* group = First<TFmtNode>(doc.list->NextChild(nullptr)->NextChild(nullptr));
  ASSERT_NE(group, nullptr);
  QVDomNode* g = Face(group);
  QVDomNode* text = g->table->getFirstChild(g);
  ASSERT_NE(text, nullptr);
  reinterpret_cast<const QVDomTextTable*>(text->table)->splitText(text, 1);
  QVDomNode* copy = g->table->cloneNode(g, 1);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(doc.Faults(), "");
}

// A text of several words moved into a verbatim block's vertical list is
// one DOM child of the list, as it is of a horizontal list: its parts are
// not listed each as the text again.
TEST(StructureDom, ATextInAVerticalListIsOneChild) {
  ReadDocument doc("\\leftline{A b c}\\begin{verbatim}\nv1\n\\end{verbatim}");
  auto* line = First<TFmtLineNode>(doc.list);
  ASSERT_NE(line, nullptr);
  QVDomNode* l = Face(line);
  QVDomNode* words = l->table->getFirstChild(l);
  ASSERT_NE(words, nullptr);
  QVDomNode* text = words->table->getFirstChild(words);
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(text->table->getNodeType(text), QV_DOM_TEXT_NODE);
  TFmtVerticalListNode* block = nullptr;
  for (TFmtNode* item = doc.list->NextChild(nullptr); item && !block; item = doc.list->NextChild(item))
    block = First<TFmtVerticalListNode>(item);
  ASSERT_NE(block, nullptr);
  QVDomNode* b = Face(block);
  XNodeList* children = XNodeList::FromInterface(b->table->getChildNodes(b));
  ASSERT_EQ(children->getLength(), 1);
  QVDomNode* first = b->table->getFirstChild(b);
  b->table->insertBefore(b, text, first);
  EXPECT_EQ(children->getLength(), 2);
  EXPECT_EQ(b->table->getFirstChild(b), text);
  EXPECT_EQ(text->table->getNextSibling(text), first);
  EXPECT_EQ(doc.Faults(), "");
}

// A text of several words put into a command's argument by a DOM edit
// (random seed 230: a note's words replacing the argument of the \mbox
// that shows its mark) becomes one argument, a list holding the words: the
// edit took them from their line, so the argument is their only owner.
TEST(StructureDom, ATextOfSeveralWordsBecomesOneArgument) {
  ReadDocument doc("\\leftline{A b c}\\mbox{x}");
  auto* line = First<TFmtLineNode>(doc.list);
  TFmtGenericArgumentedNode* box = nullptr;
  for (TFmtNode* item = doc.list->NextChild(nullptr); item && !box; item = doc.list->NextChild(item))
    box = First<TFmtGenericArgumentedNode>(item);
  ASSERT_NE(line, nullptr);
  ASSERT_NE(box, nullptr);
  QVDomNode* l = Face(line);
  QVDomNode* words = l->table->getFirstChild(l);
  QVDomNode* text = words->table->getFirstChild(words);
  ASSERT_EQ(text->table->getNodeType(text), QV_DOM_TEXT_NODE);
  QVDomNode* b = Face(box);
  b->table->replaceChild(b, text, b->table->getFirstChild(b));
  CString shown;
  box->GetText(shown);
  EXPECT_STREQ(shown, "A b c");
  QVDomNode* argument = text->table->getParentNode(text);
  ASSERT_NE(argument, nullptr);
  EXPECT_EQ(argument->table->getParentNode(argument), b);
  EXPECT_EQ(argument->table->getFirstChild(argument), text);
  EXPECT_EQ(doc.Faults(), "");
}

// The list the text reads as, a detached node of the editor's document.
QVDomNode* ReadNode(TRandomDomEditor& editor, const char* text) {
  TexTree tree = ReadTexTree(text, nullptr);
  TFmtNode* node = tree.root.release();
  QVDomNode* made = node->GetInterface();
  editor.Document()->AddDetachedNode(made);
  return made;
}

TEST(StructureDomEdits, HeadingsNotesDisplaysAndLinesKeepTheTreeWhole) {
  const char* const texts[] = {
      "\\section[s]{Abc}", "\\leftline{A b c}", "\\head{subsection}{T}{sec:t}", "x\\footnote{note \\footnote[*]{inner}}",
      "$$ a+b \\eqno 1 $$", "\\[ x \\leqno 2 \\]", "\\centerline{c d}",
      "\\begin{verbatim}\nv1\nv2\n\\end{verbatim}",
  };
  // QV_RANDOM_DOM_SEEDS runs more seeds for a longer search.
  const char* count = std::getenv("QV_RANDOM_DOM_SEEDS");
  const uint32_t seeds = count && std::atoi(count) > 0 ? uint32_t(std::atoi(count)) : 25;
  // QV_RANDOM_DOM_FIRST_SEED starts there, to run one seed of a longer search again.
  const char* first = std::getenv("QV_RANDOM_DOM_FIRST_SEED");
  const uint32_t from = first && std::atoi(first) > 0 ? uint32_t(std::atoi(first)) : 1;
  for (uint32_t seed = from; seed <= seeds; ++seed) {
    auto* root = new TFmtElementNode("root");
    auto document = std::make_unique<XDocument>(root->GetInterface());
    root->SetParent(document.get());
    std::string failure;
    {
      TRandomDomEditor editor(document.get(), seed);
      editor.AddDocumentMakers();
      const char* only = std::getenv("QV_STRUCTURE_MAKER");
      for (const char* text : texts)
        if (!only || std::string(text).find(only) != std::string::npos)
          editor.AddMaker(text, [text](TRandomDomEditor& e) { return ReadNode(e, text); });
      failure = RunRandomDomEdits(editor, seed, 300);
    }
    EXPECT_EQ(failure, "");
    TFmtNode::DeleteNode(root);
    document.reset();
    if (!failure.empty()) return;
  }
}

}  // namespace
}  // namespace qvtest
