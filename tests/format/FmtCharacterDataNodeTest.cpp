// Formatted character data: the material a text becomes, the formatted
// text, comment and CDATA nodes the document makes, text runs over sibling
// words and spaces, and the lifetime of texts that span formatted parts.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/SymbolTable.h"
#include "core/XDocument.h"
#include "core/XDomTables.h"
#include "core/XNodeList.h"
#include "core/XType.h"
#include "format/TFmtCharacterDataNode.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtElementNode.h"
#include "format/TFmtGlueNode.h"
#include "format/TFmtSequenceNode.h"
#include "platform/CList.h"
#include "tests/support/DomTestSupport.h"
#include "tests/support/FmtTestNodes.h"
#include "tests/support/RandomDomEdits.h"

namespace qvtest {
namespace {

// Material made by the test makers: records which maker made it and counts
// the nodes alive.
class TTestMaterial : public TFmtCharacterDataNode {
 public:
  TTestMaterial(char kind, const char* text) : m_kind(kind) {
    GetCharacterDataImplementation()->SetDataImpl(text);
    ++s_live;
  }
  TTestMaterial(const TTestMaterial& source) : TFmtCharacterDataNode(source), m_kind(source.m_kind) { ++s_live; }
  ~TTestMaterial() override { --s_live; }
  XObject* Clone() const override { return new TTestMaterial(*this); }

  char Kind() const { return m_kind; }
  static int Live() { return s_live; }

 private:
  char m_kind;
  static inline int s_live = 0;
};

const TFmtMaterialMakers kTestMakers{
    [] { return static_cast<TFmtCharacterDataNode*>(new TTestMaterial('g', " ")); },
    [](int code) {
      char text[2] = {char(code), 0};
      return static_cast<TFmtCharacterDataNode*>(new TTestMaterial('c', text));
    },
    [](const char* word) { return static_cast<TFmtCharacterDataNode*>(new TTestMaterial('s', word)); },
};

class FmtCharacterDataTest : public FmtDocumentFixture {
 protected:
  void SetUp() override {
    FmtDocumentFixture::SetUp();
    materialAtStart_ = TTestMaterial::Live();
    previous_ = SetFmtMaterialMakers(kTestMakers);
  }
  void TearDown() override {
    FmtDocumentFixture::TearDown();
    SetFmtMaterialMakers(previous_);
    EXPECT_EQ(TTestMaterial::Live(), materialAtStart_);
  }

  static const QVDomTextTable* T(QVDomNode* n) { return reinterpret_cast<const QVDomTextTable*>(n->table); }
  static std::string Data(QVDomNode* n) { return T(n)->characterData.getData(n); }
  static TTestMaterial* Material(TFmtNode* node) { return dynamic_cast<TTestMaterial*>(node); }

  TTestMaterial* Word(const char* text) { return new TTestMaterial('s', text); }

  int materialAtStart_ = 0;
  TFmtMaterialMakers previous_;
};

TEST_F(FmtCharacterDataTest, ATextBecomesOneWordCharacterOrSpace) {
  struct Row {
    const char* text;
    char kind;
    const char* data;
  } rows[] = {
      {nullptr, 'g', " "}, {"", 'g', " "},          {" ", 'g', " "},         {"\t", 'g', " "},
      {"x", 'c', "x"},     {"a\tb", 's', "a b"},    {"a  b\n", 's', "a  b "}, {"\r\n", 's', "  "},
      {"\f", 'g', " "},   {"a\vb", 's', "a b"},   {"\xa0", 'c', "\xa0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text ? row.text : "(null)");
    TFmtTextNode text(row.text);
    ASSERT_EQ(text.GetTextImplementation()->GetPartCount(), 1);
    TTestMaterial* part = Material(text.FirstPartNode());
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->Kind(), row.kind);
    EXPECT_STREQ(text.getData(), row.data);
    EXPECT_EQ(Data(text.GetInterface()), row.data);
    EXPECT_EQ(text.GetInterface()->table->getNodeType(text.GetInterface()), QV_DOM_TEXT_NODE);
  }
  // Without makers a text becomes a plain character-data node holding it.
  SetFmtMaterialMakers({});
  TFmtTextNode plain("a\tb");
  EXPECT_EQ(plain.FirstPartNode()->GetType(), &TFmtCharacterDataNode::classType);
  EXPECT_STREQ(plain.getData(), "a b");
  SetFmtMaterialMakers(kTestMakers);
}

TEST_F(FmtCharacterDataTest, DocumentMakesFormattedCommentsAndCDataSections) {
  QVDomNode* comment = document_->createComment("a\tnote");
  ASSERT_NE(comment, nullptr);
  EXPECT_EQ(GetNamespaceOfInterface(comment), g_atomTex);
  EXPECT_EQ(comment->table->getNodeType(comment), QV_DOM_COMMENT_NODE);
  EXPECT_STREQ(comment->table->getNodeName(comment), "#comment");
  auto* c = reinterpret_cast<const QVDomCharacterDataTable*>(comment->table);
  // A comment keeps its text as given.
  EXPECT_STREQ(c->getData(comment), "a\tnote");
  c->appendData(comment, "!");
  EXPECT_STREQ(c->substringData(comment, 2, 5), "note!");

  QVDomNode* section = document_->createCDATASection("a b");
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(section->table->getNodeType(section), QV_DOM_CDATA_SECTION_NODE);
  EXPECT_EQ(Data(section), "a b");
  // Each change makes new material over the changed text.
  T(section)->characterData.appendData(section, "\tc");
  T(section)->characterData.replaceData(section, 0, 1, "xy");
  EXPECT_EQ(Data(section), "xy b c");
  auto* node = static_cast<TFmtCDataSectionNode*>(GetOuterOf(NodeFromInterface(section)));
  EXPECT_EQ(node->GetTextImplementation()->GetPartCount(), 1);
  EXPECT_EQ(DomErrorOf([&] { T(section)->characterData.deleteData(section, 1, -1); }), -1);
  EXPECT_EQ(Data(section), "xy b c");

  // A copy has duplicates of the parts and the same data.
  QVDomNode* copy = section->table->cloneNode(section, TRUE);
  auto* copied = static_cast<TFmtCDataSectionNode*>(GetOuterOf(NodeFromInterface(copy)));
  EXPECT_EQ(copied->GetType(), &TFmtCDataSectionNode::classType);
  EXPECT_EQ(Data(copy), "xy b c");
  ASSERT_EQ(copied->GetTextImplementation()->GetPartCount(), 1);
  EXPECT_NE(copied->FirstPartNode(), node->FirstPartNode());
  EXPECT_EQ(Material(copied->FirstPartNode())->Kind(), 's');

  // A loose section splits into two; both keep formatted material.
  QVDomNode* head = T(section)->splitText(section, 2);
  EXPECT_EQ(Data(head), "xy");
  EXPECT_EQ(Data(section), " b c");
  EXPECT_EQ(Material(node->FirstPartNode())->Kind(), 's');
  // The copy and the head are the document's detached nodes, freed with it.
  EXPECT_TRUE(document_->IsDetachedNode(copy));
  EXPECT_TRUE(document_->IsDetachedNode(head));
}

// A CDATA section (or a formatted text) that is itself an element's child
// holds its parts alone: a data edit replaces them inside the section and
// leaves the element's items as they were, so nothing has two owners (the
// sanitizer sees a node freed twice when the document goes).
TEST_F(FmtCharacterDataTest, DataEditOfAChildSectionStaysInsideIt) {
  struct Row {
    const char* edit;
    void (*apply)(QVDomNode* node);
    const char* data;
  } rows[] = {
      {"setData", [](QVDomNode* n) { T(n)->characterData.setData(n, "zzabc"); }, "zzabc"},
      {"insertData", [](QVDomNode* n) { T(n)->characterData.insertData(n, 0, "zz"); }, "zzabc"},
      {"appendData", [](QVDomNode* n) { T(n)->characterData.appendData(n, "zz"); }, "abczz"},
      {"deleteData", [](QVDomNode* n) { T(n)->characterData.deleteData(n, 0, 1); }, "bc"},
      {"replaceData", [](QVDomNode* n) { T(n)->characterData.replaceData(n, 1, 1, "q"); }, "aqc"},
      {"setNodeValue", [](QVDomNode* n) { n->table->setNodeValue(n, "x"); }, "x"},
      {"splitText", [](QVDomNode* n) { T(n)->splitText(n, 1); }, "bc"},
  };
  for (const Row& row : rows) {
    for (bool cdata : {true, false}) {
      SCOPED_TRACE(std::string(row.edit) + (cdata ? " of a CDATA section" : " of a formatted text"));
      TFmtElementNode* element = NewElement("column-info");
      QVDomNode* e = element->GetInterface();
      QVDomNode* section = cdata ? document_->createCDATASection("abc") : (new TFmtTextNode("abc"))->GetInterface();
      e->table->appendChild(e, section);
      row.apply(section);
      EXPECT_EQ(Data(section), row.data);
      auto* node = static_cast<TFmtTextDataNode*>(GetOuterOf(NodeFromInterface(section)));
      ASSERT_EQ(node->GetTextImplementation()->GetPartCount(), 1);
      TFmtNode* part = node->FirstPartNode();
      EXPECT_EQ(element->ItemAt(element->GetItemCount() - 1), node);
      for (int k = 0; k < element->GetItemCount(); ++k) EXPECT_NE(element->ItemAt(k), part);
      EXPECT_EQ(section->table->getParentNode(section), e);
    }
  }
}

// A section or formatted text that an element lists has its own place
// among its siblings; its parts, which the element does not list, give no
// answer there.
TEST_F(FmtCharacterDataTest, AListedTextHasItsOwnPlaceAmongSiblings) {
  QVDomNode* r = root_->GetInterface();
  QVDomNode* a = (new TTestLeaf('a'))->GetInterface();
  QVDomNode* b = (new TTestLeaf('b'))->GetInterface();
  for (QVDomNode* text : {document_->createCDATASection("cd"), (new TFmtTextNode("ef"))->GetInterface()}) {
    SCOPED_TRACE(text->table->getNodeName(text));
    r->table->appendChild(r, a);
    r->table->appendChild(r, text);
    r->table->appendChild(r, b);
    EXPECT_EQ(text->table->getPreviousSibling(text), a);
    EXPECT_EQ(text->table->getNextSibling(text), b);
    EXPECT_EQ(a->table->getNextSibling(a), text);
    EXPECT_EQ(b->table->getPreviousSibling(b), text);
    r->table->removeChild(r, text);
  }
}

TEST_F(FmtCharacterDataTest, NewValueReplacesThePartsInTheFormattedParent) {
  auto* text = new TFmtTextNode("ab");
  TFmtNode* old = text->FirstPartNode();
  root_->AppendItem(new TTestLeaf('a'));
  root_->AppendItem(old);
  root_->AppendItem(new TTestLeaf('b'));
  text->SetParent(root_);
  QVDomNode* t = text->GetInterface();
  t->table->setNodeValue(t, "c");
  TFmtNode* made = text->FirstPartNode();
  ASSERT_NE(made, old);
  EXPECT_EQ(Material(made)->Kind(), 'c');
  EXPECT_EQ(root_->GetItemCount(), 3);
  EXPECT_EQ(root_->ItemAt(1), made);
  EXPECT_EQ(made->GetParent(), root_);
  EXPECT_EQ(text->GetParent(), root_);
  EXPECT_EQ(dynamic_cast<TTestLeaf*>(root_->ItemAt(2))->Letter(), 'b');
  // The list gives the new part back before its text node goes.
  root_->RemoveItem(made);
  TFmtNode::DeleteNode(text);
}

TEST_F(FmtCharacterDataTest, RebuildInTheFormattedNamespaceGivesFormattedParts) {
  QVDomNode* word = document_->createTextNode("ab\tcd");
  auto* text = static_cast<XTextData*>(DomNodeFromInterface(word));
  int detached = document_->GetDetachedNodes()->getLength();
  text->MoveToNamespace(g_atomTex);
  ASSERT_EQ(text->GetPartCount(), 1);
  EXPECT_EQ(Material(ToFmtNode(GetOuterOf(text->FirstPart())))->Kind(), 's');
  EXPECT_EQ(Data(word), "ab cd");
  T(word)->characterData.setData(word, "e");
  ASSERT_EQ(text->GetPartCount(), 1);
  EXPECT_EQ(Material(ToFmtNode(GetOuterOf(text->FirstPart())))->Kind(), 'c');
  EXPECT_EQ(Data(word), "e");
  // The temporary formatted text nodes are gone; the words they made now
  // belong to the rebuilt text, and go when the document deletes it.
  EXPECT_EQ(document_->GetDetachedNodes()->getLength(), detached);
  EXPECT_EQ(TTestMaterial::Live(), materialAtStart_ + 1);
}

TEST_F(FmtCharacterDataTest, DeletingATextThatSpansPartsDeletesEveryPart) {
  auto* run = new XText;
  for (const char* w : {"ab", " ", "cd"}) run->AppendPart(Word(w)->GetCharacterDataImplementation());
  EXPECT_STREQ(run->getData(), "ab cd");
  document_->AddDetachedNode(run->GetInterface());
  document_->RemoveDetachedNode(run->GetInterface());
  document_->DeleteChild(run);
  EXPECT_EQ(TTestMaterial::Live(), materialAtStart_);
}

TEST_F(FmtCharacterDataTest, SiblingsInAHorizontalListShareOneTextRun) {
  auto* list = new TFmtCompoundNode;
  root_->AppendItem(list);
  TTestMaterial* first = Word("ab");
  TTestMaterial* cd = Word("cd");
  TTestMaterial* last = Word("ef");
  for (TFmtNode* item : {static_cast<TFmtNode*>(first), static_cast<TFmtNode*>(Word(" ")),
                         static_cast<TFmtNode*>(cd), static_cast<TFmtNode*>(new TTestLeaf('r')),
                         static_cast<TFmtNode*>(last)})
    list->AppendItem(item);

  XTextData* run = first->GetTextNode();
  EXPECT_STREQ(run->getData(), "ab cd");
  EXPECT_EQ(run->GetPartCount(), 3);
  EXPECT_EQ(cd->GetTextNode(), run);
  // The run's parent link holds the list (its companion, or the list itself
  // when the list had not made its companion yet).
  EXPECT_EQ(GetOuterOf(run->ParentNodeImpl()), list);
  EXPECT_EQ(TextRunInterfaceOf(static_cast<XObject*>(cd)), InterfaceFromNode(run));
  XTextData* lastRun = last->GetTextNode();
  EXPECT_NE(lastRun, run);
  EXPECT_STREQ(lastRun->getData(), "ef");

  // Deleting a word takes it out of its run; the run goes with its last
  // word (the sanitizer sees any text left behind).
  list->RemoveItem(first);
  TFmtNode::DeleteNode(first);
  EXPECT_STREQ(run->getData(), " cd");
  list->RemoveItem(last);
  TFmtNode::DeleteNode(last);
}

// Asked right to left, a later word already has its run; the run made
// for the earlier words stops before it, so the later run keeps its word
// and stays the node a caller may hold (the sanitizer sees a stale run).
TEST_F(FmtCharacterDataTest, ARunStopsAtAWordThatStartsAnotherRun) {
  auto* list = new TFmtCompoundNode;
  root_->AppendItem(list);
  TTestMaterial* a = Word("ab");
  TTestMaterial* b = Word("cd");
  TTestMaterial* c = Word("ef");
  list->AppendItem(a);
  list->AppendItem(b);
  list->AppendItem(c);
  XTextData* later = c->GetTextNode();
  EXPECT_EQ(later->GetPartCount(), 1);
  XTextData* run = a->GetTextNode();
  EXPECT_EQ(run->GetPartCount(), 2);
  EXPECT_STREQ(run->getData(), "abcd");
  EXPECT_EQ(b->GetTextNode(), run);
  EXPECT_EQ(c->GetTextNode(), later);
  EXPECT_STREQ(later->getData(), "ef");
  list->RemoveItem(c);
  TFmtNode::DeleteNode(c);
  EXPECT_STREQ(run->getData(), "abcd");
}

// A run asking its parent's list where it stands, while the list makes a
// run for an earlier word, stays its word's run and answers the earlier
// run as its previous sibling (the sanitizer sees a use after free).
TEST_F(FmtCharacterDataTest, ARunAskingWhereItStandsStaysItsWordsRun) {
  for (bool forward : {false, true}) {
    SCOPED_TRACE(forward ? "nextSibling" : "previousSibling");
    auto* list = new TFmtCompoundNode;
    root_->AppendItem(list);
    // The formatter's own words, whose interface is their run's.
    auto* a = static_cast<TFmtCharacterDataNode*>(previous_.sequence("ab"));
    auto* b = static_cast<TFmtCharacterDataNode*>(previous_.sequence("cd"));
    list->AppendItem(a);
    list->AppendItem(b);
    XTextData* later = b->GetTextNode();
    ASSERT_EQ(later->GetPartCount(), 1);
    QVDomNode* node = InterfaceFromNode(later);
    QVDomNode* sibling = forward ? node->table->getNextSibling(node) : node->table->getPreviousSibling(node);
    XTextData* run = a->GetTextNode();
    EXPECT_EQ(sibling, forward ? nullptr : InterfaceFromNode(run));
    EXPECT_EQ(b->GetTextNode(), later);
    EXPECT_STREQ(run->getData(), "ab");
    EXPECT_STREQ(later->getData(), "cd");
    root_->RemoveItem(list);
    TFmtNode::DeleteNode(list);
  }
}

// Runs of words between other items are the list's DOM children: a walk
// from one to the next asks at each step whether the list shows the run
// itself, and the answers together cost a constant per child of the list,
// not a search of the list per run.
TEST_F(FmtCharacterDataTest, AWalkOverManyRunsTakesAConstantNumberOfSearchStepsPerRun) {
  constexpr int kRuns = 5000;
  auto* list = new TFmtCompoundNode;
  root_->AppendItem(list);
  for (int i = 0; i < kRuns; ++i) {
    // The formatter's own words, whose interface is their run's.
    list->AppendItem(previous_.sequence("ab"));
    list->AppendItem(new TTestLeaf('r'));
  }
  const uint64_t start = qv::g_listSearchSteps.load();
  auto* dom = static_cast<XDomNode*>(list->GetImplementation());
  int forward = 0;
  for (QVDomNode* child = dom->getFirstChild(); child; child = child->table->getNextSibling(child)) ++forward;
  int backward = 0;
  for (QVDomNode* child = dom->getLastChild(); child; child = child->table->getPreviousSibling(child)) ++backward;
  EXPECT_EQ(forward, 2 * kRuns);
  EXPECT_EQ(backward, 2 * kRuns);
  // Eight steps per child of the list; a search per run costs thousands.
  EXPECT_LE(qv::g_listSearchSteps.load() - start, uint64_t(8) * 2 * kRuns);
  root_->RemoveItem(list);
  TFmtNode::DeleteNode(list);
}

TEST_F(FmtCharacterDataTest, OutsideAHorizontalListEachNodeIsItsOwnRun) {
  TTestMaterial* a = Word("ab");
  TTestMaterial* b = Word("cd");
  root_->AppendItem(a);
  root_->AppendItem(b);
  XTextData* run = a->GetTextNode();
  EXPECT_EQ(run->GetPartCount(), 1);
  EXPECT_STREQ(run->getData(), "ab");
  EXPECT_EQ(run->GetNamespace(), nullptr);
  // The DOM data of a word goes through its own interface too.
  QVDomNode* w = b->GetInterface();
  EXPECT_EQ(reinterpret_cast<const QVDomCharacterDataTable*>(w->table)->getLength(w), 2);
}

// Words, characters and glue register as elements of their own names
// ("sequence", "character", "glue"), but the DOM knows each as the text of
// its run. The interface such a node hands out, also detached and put on the
// document's list by its caller, is that text: the node type read and the
// table called agree (an element type over a table of character data sent
// element calls into the data entries and past the table's end), and the
// text stays the caller's handle when an edit makes new material.
class FmtMaterialInterfaceTest : public FmtDocumentFixture {
 protected:
  static const QVDomTextTable* T(QVDomNode* n) { return reinterpret_cast<const QVDomTextTable*>(n->table); }
  static std::string Data(QVDomNode* n) { return T(n)->characterData.getData(n); }
  std::string Faults() {
    std::string out;
    for (const std::string& fault : SurveyDom(document_.get()).faults) out += fault + "\n";
    return out;
  }
};

TEST_F(FmtMaterialInterfaceTest, ADetachedWordCharacterOrGlueAnswersAsItsText) {
  const struct {
    const char* what;
    TFmtNode* (*make)();
    const char* data;
  } rows[] = {
      {"word", [] { return static_cast<TFmtNode*>(new TFmtSequenceNode("ab")); }, "ab"},
      {"character", [] { return static_cast<TFmtNode*>(new TFmtCharacterNode('x')); }, "x"},
      {"glue", [] { return static_cast<TFmtNode*>(GlueForSpaceChar(' ')); }, " "},
  };
  QVDomNode* r = root_->GetInterface();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TFmtNode* node = row.make();
    QVDomNode* face = node->GetInterface();
    document_->AddDetachedNode(face);
    ASSERT_EQ(face->table->getNodeType(face), QV_DOM_TEXT_NODE);
    EXPECT_STREQ(face->table->getNodeName(face), "#text");
    EXPECT_EQ(InterfaceFromNode(node), face);
    EXPECT_EQ(Data(face), row.data);
    EXPECT_EQ(face->table->getParentNode(face), nullptr);
    EXPECT_EQ(Faults(), "");
    // The edit makes new material in place of the node; the handle is the
    // text, which stays.
    T(face)->characterData.appendData(face, "yz");
    EXPECT_EQ(Data(face), std::string(row.data) + "yz");
    QVDomNode* head = T(face)->splitText(face, 1);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(Data(head) + Data(face), std::string(row.data) + "yz");
    EXPECT_EQ(Faults(), "");
    // Into the tree and out again, as any text.
    r->table->appendChild(r, face);
    EXPECT_EQ(face->table->getParentNode(face), r);
    EXPECT_EQ(Faults(), "");
    r->table->removeChild(r, face);
    EXPECT_EQ(Faults(), "");
  }
}

// A DOM text, CDATA section or comment held as an item of a horizontal list
// is a node of its own: the run of the character before it stops there. A
// copy of the list, which makes its runs afresh, took the section into the
// character's run, so the DOM saw one text while the last child was the
// section.
TEST_F(FmtMaterialInterfaceTest, ATextNodeAmongWordsIsNoPartOfTheirRun) {
  for (int kind = 0; kind < 3; ++kind) {
    SCOPED_TRACE(kind);
    auto* list = new TFmtCompoundNode;
    list->AppendItem(new TFmtCharacterNode('a'));
    QVDomNode* l = list->GetInterface();
    QVDomNode* r = root_->GetInterface();
    r->table->appendChild(r, l);
    QVDomNode* node = kind == 0   ? document_->createCDATASection(" ")
                      : kind == 1 ? document_->createComment("c")
                                  : document_->createTextNode("t");
    ASSERT_NE(node, nullptr);
    l->table->appendChild(l, node);
    EXPECT_EQ(Faults(), "");
    QVDomNode* copy = l->table->cloneNode(l, 1);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Faults(), "");
    EXPECT_EQ(XNodeList::FromInterface(copy->table->getChildNodes(copy))->getLength(),
              XNodeList::FromInterface(l->table->getChildNodes(l))->getLength());
  }
}

// Words, characters and glue make their DOM companion only when the DOM
// first reaches them; until then the node answers its parent itself. The
// companion made late starts with what one made with the node would hold:
// the node's characters as they stand, and the parent link.
TEST_F(FmtMaterialInterfaceTest, MaterialMakesItsCompanionWhenTheDomFirstReachesIt) {
  const struct {
    const char* what;
    TFmtCharacterDataNode* (*make)();
    // A change of the node's characters before the DOM reaches it.
    void (*change)(TFmtCharacterDataNode* node);
    const char* data;
  } rows[] = {
      {"word", [] { return static_cast<TFmtCharacterDataNode*>(new TFmtSequenceNode("ab")); }, nullptr, "ab"},
      {"word changed", [] { return static_cast<TFmtCharacterDataNode*>(new TFmtSequenceNode("ab")); },
       [](TFmtCharacterDataNode* node) { static_cast<TFmtSequenceNode*>(node)->SetText("cd"); }, "cd"},
      {"character", [] { return static_cast<TFmtCharacterDataNode*>(new TFmtCharacterNode('x')); }, nullptr, "x"},
      {"character changed", [] { return static_cast<TFmtCharacterDataNode*>(new TFmtCharacterNode('x')); },
       [](TFmtCharacterDataNode* node) { static_cast<TFmtCharacterNode*>(node)->SetCharacter('y'); }, "y"},
      {"blank", [] { return static_cast<TFmtCharacterDataNode*>(GlueForSpaceChar(' ')); }, nullptr, " "},
      {"vertical glue", [] { return static_cast<TFmtCharacterDataNode*>(new TFmtGlueNode(TRUE, FALSE)); }, nullptr,
       ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    auto* list = new TFmtCompoundNode;
    QVDomNode* r = root_->GetInterface();
    r->table->appendChild(r, list->GetInterface());
    const long long before = TFmtCharacterDataNode::CompanionsMadeLate();
    TFmtCharacterDataNode* node = row.make();
    list->AppendItem(node);
    if (row.change) row.change(node);
    EXPECT_FALSE(node->IsImplementationMade());
    EXPECT_EQ(node->GetParent(), list);
    EXPECT_EQ(node->GetContainingText(), nullptr);
    EXPECT_EQ(TFmtCharacterDataNode::CompanionsMadeLate(), before);

    QVDomNode* face = InterfaceFromNode(node);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(TFmtCharacterDataNode::CompanionsMadeLate(), before + 1);
    EXPECT_TRUE(node->IsImplementationMade());
    EXPECT_EQ(Data(face), row.data);
    EXPECT_STREQ(node->GetCharacterDataImplementation()->DataImpl(), row.data);
    EXPECT_EQ(node->GetParent(), list);
    EXPECT_EQ(face->table->getParentNode(face), list->GetInterface());
    EXPECT_EQ(Faults(), "");
    // A change after the companion is made reaches it at once.
    if (auto* word = dynamic_cast<TFmtSequenceNode*>(node)) {
      word->SetText("ef");
      EXPECT_STREQ(node->GetCharacterDataImplementation()->DataImpl(), "ef");
    }
    if (auto* character = dynamic_cast<TFmtCharacterNode*>(node)) {
      character->SetCharacter('z');
      EXPECT_STREQ(node->GetCharacterDataImplementation()->DataImpl(), "z");
    }
  }
}

// Nodes the DOM never reached are moved, copied and deleted with the lists
// that hold them, and with the document that holds such a list as one of its
// detached nodes, without making a companion; a copy reached afterwards reads
// as its source.
TEST_F(FmtMaterialInterfaceTest, NodesNeverReachedMoveCopyAndGoWithoutCompanions) {
  auto fill = [](TFmtCompoundNode* list) {
    list->AppendItem(new TFmtSequenceNode("ab"));
    list->AppendItem(GlueForSpaceChar(' '));
    list->AppendItem(new TFmtCharacterNode('c'));
  };
  QVDomNode* r = root_->GetInterface();
  auto append = [r](TFmtNode* node) { r->table->appendChild(r, node->GetInterface()); };
  const long long before = TFmtCharacterDataNode::CompanionsMadeLate();
  auto* list = new TFmtCompoundNode;
  fill(list);
  append(list);
  // Moved into another list, item by item.
  auto* other = new TFmtCompoundNode;
  append(other);
  while (TFmtNode* item = list->GetFirstItem()) {
    list->RemoveItem(item);
    EXPECT_EQ(item->GetParent(), nullptr);
    other->AppendItem(item);
    EXPECT_EQ(item->GetParent(), other);
  }
  TFmtCompoundNode* copy = other->Copy();
  for (TFmtNode* item = copy->GetFirstItem(); item; item = copy->NextChild(item)) {
    EXPECT_FALSE(item->IsImplementationMade());
    EXPECT_EQ(item->GetParent(), copy);
  }
  // A list held by a document that goes first.
  {
    auto* elsewhere = new TFmtElementNode("elsewhere");
    auto document = std::make_unique<XDocument>(elsewhere->GetInterface());
    elsewhere->SetParent(document.get());
    auto* detached = new TFmtCompoundNode;
    fill(detached);
    document->AddDetachedNode(detached->GetInterface());
    document.reset();
    TFmtNode::DeleteNode(elsewhere);
  }
  EXPECT_EQ(TFmtCharacterDataNode::CompanionsMadeLate(), before);
  append(copy);
  QVDomNode* c = copy->GetInterface();
  QVDomNode* run = c->table->getFirstChild(c);
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(Data(run), "ab c");
  EXPECT_EQ(Faults(), "");
  EXPECT_EQ(TFmtCharacterDataNode::CompanionsMadeLate(), before + 6);
}

}  // namespace

// A character node's text is the interned one-character name, also after
// the global table forgot the names entered since a mark (each round's
// name is new to the table, so it goes again at the end of the round).
TEST(FmtCharacterNodeText, IsTheLiveInternedName) {
  { TFmtCharacterNode warm('w'); }
  for (int round = 0; round < 3; ++round) {
    const TGlobalSymbolMark mark = MarkGlobalSymbols();
    {
      TFmtCharacterNode node('\x02');
      // The text is interned when the node's companion is first asked for.
      EXPECT_STREQ(node.getData(), "\x02") << round;
      ASSERT_NE(FindInternedSymbol("\x02"), nullptr) << round;
    }
    ASSERT_TRUE(ForgetGlobalSymbolsSince(mark)) << round;
    EXPECT_EQ(FindInternedSymbol("\x02"), nullptr) << round;
  }
}

}  // namespace qvtest
