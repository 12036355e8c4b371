// Notes: \note{text} shows as the note icon whatever its text, keeps its
// content as its one child and writes it back; copies, attachments, the
// context menu, hit testing, drawing and DOM edits.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/DOMException.h"
#include "core/XDocument.h"
#include "core/XNodeList.h"
#include "core/XType.h"
#include "format/ContextMenuInfo.h"
#include "format/NodeAreaCollector.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtElementNode.h"
#include "format/TFmtImageNode.h"
#include "format/TFmtParagraphNode.h"
#include "format/TFontPreferences.h"
#include "platform/CMenu.h"
#include "platform/CObject.h"
#include "tests/support/FormatPass.h"
#include "tests/support/RandomDomEdits.h"
#include "tests/support/TexTreeReader.h"
#include "tex/doc/TFmtNoteNode.h"

namespace qvtest {
namespace {

// The notes of a tree in reading order, inner notes after their own.
void CollectNotes(TFmtNode* node, std::vector<TFmtNoteNode*>* notes, int depth = 0) {
  if (!node || depth > 2000) return;
  if (auto* note = CheckedCast<TFmtNoteNode>(node)) notes->push_back(note);
  for (TFmtNode* child = node->NextChild(nullptr); child; child = node->NextChild(child))
    CollectNotes(child, notes, depth + 1);
}

std::vector<TFmtNoteNode*> Notes(TFmtNode* root) {
  std::vector<TFmtNoteNode*> notes;
  CollectNotes(root, &notes);
  return notes;
}

std::string Text(const CString& text) { return text.str(); }

// The DOM code a call raises; 0 when it raises none.
template <class Call>
int DomCode(Call call) {
  try {
    call();
  } catch (DOMException* e) {
    const int code = e->GetCode();
    e->Delete();
    return code;
  }
  return 0;
}

// An object the host attaches; it counts the objects alive.
class TCountedAttachment : public CObject {
 public:
  explicit TCountedAttachment(int* alive) : alive_(alive) { ++*alive_; }
  ~TCountedAttachment() override { --*alive_; }

 private:
  int* alive_;
};

TEST(Notes, ANoteShowsOnlyItsIconWhateverTheLengthOfItsText) {
  TexTree tree = ReadTexTree("a\\note{Remember this}b", nullptr);
  EXPECT_TRUE(tree.errors.empty());
  auto notes = Notes(tree.List());
  ASSERT_EQ(notes.size(), 1u);
  TFmtNoteNode* note = notes[0];
  EXPECT_EQ(Text(note->GetFirstText()), "Remember this");
  EXPECT_EQ(Text(note->GetSecondText()), "Remember this");
  EXPECT_EQ(note->GetNoteFlags(), 0);
  // The content is the one child; the icon is none.
  ASSERT_NE(note->GetContent(), nullptr);
  EXPECT_EQ(note->NextChild(nullptr), note->GetContent());
  EXPECT_EQ(note->NextChild(note->GetContent()), nullptr);
  EXPECT_EQ(note->PreviousChild(nullptr), note->GetContent());
  ASSERT_NE(note->GetIcon(), nullptr);
  EXPECT_EQ(note->GetIcon()->GetResource(), 204);
  EXPECT_TRUE(note->GetIcon()->Load());
  // The plain text of the line holds the note's text where the icon
  // stands: what its tooltip shows is not lost to a copy or a search.
  EXPECT_EQ(PlainTextOf(tree.List()), "aRemember thisb");

  const std::string longText(20000, 'w');
  TexTree longTree = ReadTexTree("\\note{" + longText + " and more}", nullptr);
  auto longNotes = Notes(longTree.List());
  ASSERT_EQ(longNotes.size(), 1u);
  EXPECT_EQ(Text(longNotes[0]->GetNoteText()), longText + " and more");

  // The icon's own 16 by 16 pixels on the 96-dpi page, standing on the
  // baseline, for both notes; the content is never measured.
  FormatPass pass;
  pass.Begin(nullptr);
  for (TFmtNoteNode* n : {note, longNotes[0]}) {
    const TFmtExtent extent = *n->ComputeExtent(&pass.Context());
    EXPECT_EQ(extent.width, pass.UnitsOf(16));
    EXPECT_EQ(extent.height, pass.UnitsOf(16));
    EXPECT_EQ(extent.depth, 0);
    EXPECT_EQ(n->GetContent()->GetExtent().width, 0);
  }
  // On a device of 300 pixels an inch (a printer's) the icon keeps its
  // size in units, a sixth of an inch; a picture of device pixels shrinks.
  pass.DC().SetViewportExt(300, -300);
  const int unitsPerInch = 72 * UnitsPerPoint();
  EXPECT_EQ(note->ComputeExtent(&pass.Context())->width, 16 * unitsPerInch / 96);
  TFmtImageNode plain(204);
  EXPECT_NEAR(plain.ComputeExtent(&pass.Context())->width, 16 * unitsPerInch / 300, 1);
  // Drawn there, the icon covers 50 by 50 device pixels.
  pass.ClearBelow(0);
  note->SetPosition(0, -unitsPerInch / 2);
  note->Draw(&pass.Context());
  int paper = 0;
  for (int py = 0; py < 200; ++py)
    for (int px = 0; px < 200; ++px) {
      POINT p{px, py};
      pass.DC().DPtoLP(&p, 1);
      if (pass.DC().GetPixel(p.x, p.y) == RGB(255, 233, 122)) ++paper;
    }
  EXPECT_GT(paper, 50 * 50 / 2);
  EXPECT_LE(paper, 50 * 50);
}

TEST(Notes, TheNoteIsDrawnAsTheColouredIconAtItsPlace) {
  TexTree tree = ReadTexTree("\\note{Remember this}", nullptr);
  auto notes = Notes(tree.List());
  ASSERT_EQ(notes.size(), 1u);
  FormatPass pass(100, 100);
  pass.ClearBelow(0);
  pass.Begin(nullptr);
  const int x = pass.UnitsOf(20), y = -pass.UnitsOf(40);
  notes[0]->SetPosition(x, y);
  notes[0]->ComputeExtent(&pass.Context());
  notes[0]->Draw(&pass.Context());
  // Pixels of the icon's paper and outline inside the box (device pixels
  // 20..35 across, 24..39 down), nothing outside it.
  int paper = 0, outside = 0;
  for (int py = 0; py < 100; ++py)
    for (int px = 0; px < 100; ++px) {
      POINT p{px, py};
      pass.DC().DPtoLP(&p, 1);
      const COLORREF c = pass.DC().GetPixel(p.x, p.y);
      const bool inside = px >= 20 && px < 36 && py >= 24 && py < 40;
      if (inside && c == RGB(255, 233, 122)) ++paper;
      if (!inside && c != RGB(255, 255, 255)) ++outside;
    }
  EXPECT_GT(paper, 100);
  EXPECT_EQ(outside, 0);
}

TEST(Notes, WrittenBackANoteIsACommentLineAndTheCommand) {
  // (Inline formulas write a blank on each side of themselves, so a text
  // with one grows by blanks at each read-back, notes or not.)
  struct Row {
    const char* source;
    const char* written;
    bool stable;
  } rows[] = {
      {"\\note{Remember this}", "%%\n\\note{Remember this}", true},
      {"\\note{}", "%%\n\\note{}", true},
      {"\\note", "%%\n\\note{}", true},
      {"x\\note{a \\note{b}}", "x%%\n\\note{a %%\n\\note{b}}", true},
      {"\\note{\\textbf{b} c}", "%%\n\\note{{\\bf b} c}", true},
      {"$x\\note{y}$", "$x%%\n\\note{y}$", false},
      {"\\note{$y^2$}", "%%\n\\note{${y}^{2}$}", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.source);
    TexTree tree = ReadTexTree(row.source, nullptr);
    const std::string written = LaTeXOf(tree.List());
    EXPECT_EQ(written, row.written);
    // Read back, the text writes the same again.
    TexTree again = ReadTexTree(written, nullptr);
    if (row.stable) {
      EXPECT_EQ(LaTeXOf(again.List()), written);
    }
    EXPECT_EQ(Notes(again.List()).size(), Notes(tree.List()).size());
  }
  // A note made empty (as the DOM's factory makes one) writes no blank
  // into its braces.
  TFmtNoteNode empty;
  CString text;
  int column = 7;
  empty.WriteLaTeX(text, column);
  EXPECT_EQ(Text(text), "%%\n\\note{}");
  EXPECT_EQ(column, 7);
}

TEST(Notes, ACopyHasNoAttachmentAndAReplacedAttachmentIsDeleted) {
  int alive = 0;
  {
    TexTree tree = ReadTexTree("\\note{Remember this}", nullptr);
    TFmtNoteNode* note = Notes(tree.List())[0];
    auto* first = new TCountedAttachment(&alive);
    note->SetAttachment(first);
    EXPECT_EQ(note->GetAttachment(), first);
    // Attaching the same object again keeps it.
    note->SetAttachment(first);
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(note->GetAttachment(), first);
    FmtNodePtr copy(note->Duplicate());
    auto* copied = static_cast<TFmtNoteNode*>(copy.get());
    EXPECT_EQ(copied->GetAttachment(), nullptr);
    EXPECT_EQ(Text(copied->GetFirstText()), "Remember this");
    EXPECT_NE(copied->GetContent(), note->GetContent());
    EXPECT_NE(copied->GetIcon(), note->GetIcon());
    EXPECT_EQ(copied->GetIcon()->GetResolution(), 96);
    EXPECT_EQ(LaTeXOf(copied), LaTeXOf(note));
    auto* second = new TCountedAttachment(&alive);
    note->SetAttachment(second);
    EXPECT_EQ(alive, 1);
    note->SetAttachment(nullptr);
    EXPECT_EQ(alive, 0);
    note->SetAttachment(new TCountedAttachment(&alive));
    EXPECT_EQ(alive, 1);
  }
  // Deleted with the note.
  EXPECT_EQ(alive, 0);
}

TEST(Notes, SetContentTakesTheNodeAndItsText) {
  TFmtNoteNode note;
  EXPECT_NE(CheckedCast<TFmtParagraphNode>(note.GetContent()), nullptr);
  EXPECT_EQ(Text(note.GetFirstText()), "");
  TexTree tree = ReadTexTree("new text", nullptr);
  TFmtNode* content = tree.root.release();
  note.SetContent(content);
  EXPECT_EQ(note.GetContent(), content);
  EXPECT_EQ(Text(note.GetFirstText()), "new text");
  EXPECT_EQ(Text(note.GetSecondText()), "new text");
  note.SetContent(nullptr);
  EXPECT_EQ(note.GetContent(), nullptr);
  EXPECT_EQ(note.NextChild(nullptr), nullptr);
  EXPECT_EQ(Text(note.GetFirstText()), "");
  EXPECT_EQ(LaTeXOf(&note), "%%\n\\note{}");
}

TEST(Notes, TheContextMenuIsTheNotesOwnAndNoPointReachesTheContent) {
  TexTree tree = ReadTexTree("\\note{Remember this}", nullptr);
  TFmtNoteNode* note = Notes(tree.List())[0];
  CContextMenuInfo menu;
  ASSERT_TRUE(note->GetContextMenu(&menu));
  ASSERT_NE(menu.GetPopup(), nullptr);
  EXPECT_EQ(menu.GetPopup()->GetMenuItemCount(), 2);
  EXPECT_EQ(menu.GetPopup()->GetMenuItemID(0), ID_NOTE_SHOW);
  EXPECT_EQ(menu.GetPopup()->GetMenuItemID(1), ID_NOTE_COPY);
  CString description;
  EXPECT_EQ(Text(note->GetDescription(description)), "note");
  CString tip;
  ASSERT_TRUE(note->HasTooltip());
  ASSERT_TRUE(note->GetTooltip(tip));
  EXPECT_EQ(Text(tip), "Remember this");
  TFmtNoteNode empty;
  ASSERT_TRUE(empty.GetTooltip(tip));
  EXPECT_EQ(Text(tip), "Note");

  // The content, laid out somewhere once (as a DOM client could have moved
  // it), is still not found at any point or in any rectangle.
  FormatPass pass;
  pass.Begin(nullptr);
  note->SetPosition(0, 0);
  note->ComputeExtent(&pass.Context());
  TFmtNode* content = note->GetContent();
  content->SetPosition(0, 0);
  content->GetExtent().Set(1000, 1000, 1000);
  EXPECT_TRUE(note->HitTest(POINT{2, 2}));
  EXPECT_EQ(note->ChildAtPoint(POINT{2, 2}), nullptr);
  EXPECT_EQ(note->ChildAtPoint(POINT{500, 500}), nullptr);
  RECT everything{-100000, 100000, 100000, -100000};
  CNodeAreaCollector collector(everything);
  EXPECT_EQ(note->CollectChildrenInRect(&collector), nullptr);
  EXPECT_EQ(collector.GetCount(), 0);
}

// The note itself takes no child edits; its content does, and emptied it
// stays the note's child.
TEST(Notes, TheDomSeesTheContentAsTheNotesOnlyChild) {
  ReadDocument doc("x\\note{Remember this}");
  auto notes = Notes(doc.list);
  ASSERT_EQ(notes.size(), 1u);
  QVDomNode* n = InterfaceFromNode(notes[0]);
  EXPECT_STREQ(n->table->getNodeName(n), "note");
  XNodeList* children = XNodeList::FromInterface(n->table->getChildNodes(n));
  ASSERT_EQ(children->getLength(), 1);
  QVDomNode* content = InterfaceFromNode(notes[0]->GetContent());
  EXPECT_EQ(n->table->getFirstChild(n), content);
  // Refused: the content cannot be taken out, nothing can be added.
  EXPECT_NE(DomCode([&] { n->table->removeChild(n, content); }), 0);
  QVDomNode* left = doc.document->createElement("left");
  EXPECT_NE(DomCode([&] { n->table->appendChild(n, left); }), 0);
  QVDomNode* r = doc.root->GetInterface();
  EXPECT_NE(DomCode([&] { r->table->appendChild(r, content); }), 0);
  EXPECT_EQ(InterfaceFromNode(notes[0]->GetContent()), content);
  // Emptied through the DOM, the content stays the one child.
  while (QVDomNode* first = content->table->getFirstChild(content)) content->table->removeChild(content, first);
  EXPECT_EQ(children->getLength(), 1);
  EXPECT_EQ(n->table->getFirstChild(n), content);
  EXPECT_EQ(doc.Faults(), "");
  // A deep DOM copy is a note with its own content.
  QVDomNode* copy = n->table->cloneNode(n, 1);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->table->getNodeName(copy), "note");
  EXPECT_NE(copy->table->getFirstChild(copy), content);
  EXPECT_EQ(doc.Faults(), "");
}

QVDomNode* ReadNode(TRandomDomEditor& editor, const char* text) {
  TexTree tree = ReadTexTree(text, nullptr);
  TFmtNode* node = tree.root.release();
  QVDomNode* made = node->GetInterface();
  editor.Document()->AddDetachedNode(made);
  return made;
}

TEST(NoteDomEdits, RandomEditsAroundAndInsideNotesKeepTheTreeWhole) {
  const char* const texts[] = {"x\\note{Remember this}", "\\note{a \\note{b \\note{}}}", "$x\\note{y}$",
                               "\\note{}"};
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    auto* root = new TFmtElementNode("root");
    auto document = std::make_unique<XDocument>(root->GetInterface());
    root->SetParent(document.get());
    std::string failure;
    {
      TRandomDomEditor editor(document.get(), seed);
      editor.AddDocumentMakers();
      for (const char* text : texts)
        editor.AddMaker(text, [text](TRandomDomEditor& e) { return ReadNode(e, text); });
      // Notes made by the document's factory too.
      editor.AddMaker("note", [](TRandomDomEditor& e) { return e.Document()->createElement("note"); });
      failure = RunRandomDomEdits(editor, seed, 300);
    }
    EXPECT_EQ(failure, "");
    // Every note that stands writes back as a note (what the factory's
    // plain elements hold inside it writes nothing), and reads again.
    for (TFmtNoteNode* note : Notes(root)) {
      const std::string written = LaTeXOf(note);
      EXPECT_EQ(written.rfind("%%\n\\note{", 0), 0u) << written;
      TexTree again = ReadTexTree(written, nullptr);
      EXPECT_GE(Notes(again.List()).size(), 1u) << written;
    }
    TFmtNode::DeleteNode(root);
    document.reset();
    if (!failure.empty()) return;
  }
}

}  // namespace
}  // namespace qvtest
