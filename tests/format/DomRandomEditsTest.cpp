// Random sequences of DOM calls on a formatted document, from fixed seeds,
// with the tree's invariants surveyed after every call (parent and child
// links agree both ways, every node has one owner, DOM child lists follow
// the formatted children). Under the sanitizers a node freed twice or used
// after it was freed fails the run as well.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "core/XDocument.h"
#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/TFmtCharacterDataNode.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtElementNode.h"
#include "format/TFmtGlueNode.h"
#include "format/TFmtSequenceNode.h"
#include "tests/support/RandomDomEdits.h"
#include "tests/support/TestDomContainer.h"

namespace qvtest {
namespace {

// QV_RANDOM_DOM_SEEDS runs more seeds for a longer search.
int SeedCount() {
  const char* count = std::getenv("QV_RANDOM_DOM_SEEDS");
  return count && std::atoi(count) > 0 ? std::atoi(count) : 60;
}
constexpr int kSteps = 300;

// Material of the kind the character, word and glue classes make: the DOM
// sees the text run it belongs to, not the node itself.
class TRunMaterial : public TFmtCharacterDataNode {
  DECLARE_XTYPE(TRunMaterial)
 public:
  explicit TRunMaterial(const char* text = " ") { GetCharacterDataImplementation()->SetDataImpl(text); }
  TRunMaterial(const TRunMaterial& source) = default;
  XObject* Clone() const override { return new TRunMaterial(*this); }
};

IMPLEMENT_XTYPE(TRunMaterial)

void TRunMaterial::RegisterType(XType& t) {
  t.SetClassName("TRunMaterial");
  t.SetFunctions(&XType::CreateObject<TRunMaterial>,
                 [](void* object) { return TextRunInterfaceOf(object); }, &xdom::FromOwnInterface);
  t.SetNamespace(g_atomTex);
  t.SetNodeName("#character-data");
  t.AddBaseType(&TFmtCharacterDataNode::classType);
}

const TFmtMaterialMakers kRunMakers{
    [] { return static_cast<TFmtCharacterDataNode*>(new TRunMaterial(" ")); },
    [](int code) {
      char text[2] = {char(code), 0};
      return static_cast<TFmtCharacterDataNode*>(new TRunMaterial(text));
    },
    [](const char* word) { return static_cast<TFmtCharacterDataNode*>(new TRunMaterial(word)); },
};

const QVDomDocumentTable* DocumentTableOf(QVDomNode* n) { return reinterpret_cast<const QVDomDocumentTable*>(n->table); }

// Runs every seed on a fresh document over a formatted root, made the way
// the host makes it; the document and the tree go at the end of each seed.
void RunSeeds(uint32_t firstSeed, int seeds, const std::function<void(TRandomDomEditor&)>& addMakers = {}) {
  RegisterTestDomClasses();
  for (uint32_t seed = firstSeed; seed < firstSeed + uint32_t(seeds); ++seed) {
    auto* root = new TFmtElementNode("root");
    auto document = std::make_unique<XDocument>(root->GetInterface());
    root->SetParent(document.get());
    std::string failure;
    {
      TRandomDomEditor editor(document.get(), seed);
      editor.AddDocumentMakers();
      // A container of the DOM layer that owns its children, and a formatted
      // text made by the node API, each a detached node of the document.
      editor.AddMaker("createElement(test:container)", [](TRandomDomEditor& e) {
        return DocumentTableOf(e.DocumentInterface())->createElement(e.DocumentInterface(), "test:container");
      });
      editor.AddMaker("new TFmtTextNode", [](TRandomDomEditor& e) {
        QVDomNode* text = (new TFmtTextNode(e.SomeText()))->GetInterface();
        e.Document()->AddDetachedNode(text);
        return text;
      });
      if (addMakers) addMakers(editor);
      failure = RunRandomDomEdits(editor, seed, kSteps);
    }
    EXPECT_EQ(failure, "");
    TFmtNode::DeleteNode(root);
    document.reset();
    if (!failure.empty()) return;
  }
}

// The material makers in place today: none, so a text becomes plain
// character data that the DOM sees itself.
TEST(DomRandomEditsTest, PlainMaterial) {
  TFmtMaterialMakers previous = SetFmtMaterialMakers({});
  RunSeeds(1, SeedCount());
  SetFmtMaterialMakers(previous);
}

// Material that shows in the DOM as its text run, as words and spaces do.
TEST(DomRandomEditsTest, RunMaterial) {
  TRunMaterial::classType.Register();
  TFmtMaterialMakers previous = SetFmtMaterialMakers(kRunMakers);
  RunSeeds(1001, SeedCount() / 3);
  SetFmtMaterialMakers(previous);
}

// Detached words, characters and glue, each put on the document's list under
// the interface it hands out.
void AddFormattedMaterialMakers(TRandomDomEditor& editor) {
  auto add = [&editor](const char* name, TFmtNode* (*make)(TRandomDomEditor&)) {
    editor.AddMaker(name, [make](TRandomDomEditor& e) {
      QVDomNode* face = make(e)->GetInterface();
      e.Document()->AddDetachedNode(face);
      return face;
    });
  };
  add("new TFmtSequenceNode", [](TRandomDomEditor& e) -> TFmtNode* {
    const char* text = e.SomeText();
    return new TFmtSequenceNode(*text ? text : "w");
  });
  add("new TFmtCharacterNode", [](TRandomDomEditor& e) -> TFmtNode* { return new TFmtCharacterNode(char('a' + e.Below(3))); });
  add("GlueForSpaceChar", [](TRandomDomEditor& e) -> TFmtNode* { return GlueForSpaceChar(e.Below(2) ? ' ' : '~'); });
}

// The formatter's own words, characters and glue, as texts become and as
// detached nodes whose callers put the interface they hand out on the
// document's list.
TEST(DomRandomEditsTest, FormattedMaterial) {
  std::unique_ptr<TFmtCharacterDataNode> probe(MakeFmtMaterial("ab"));
  ASSERT_EQ(probe->GetType(), &TFmtSequenceNode::classType) << "the formatter's material makers are installed";
  RunSeeds(2001, SeedCount() / 3, &AddFormattedMaterialMakers);
}

// Lists of words, characters and blanks built through the node API, as the
// reader builds them: their items make their companions only when the DOM
// first reaches them, after the list has been handed out and put anywhere.
TEST(DomRandomEditsTest, ListsOfMaterialTheDomReachesLate) {
  RunSeeds(3001, SeedCount() / 3, [](TRandomDomEditor& editor) {
    AddFormattedMaterialMakers(editor);
    editor.AddMaker("list of words built by the node API", [](TRandomDomEditor& e) {
      auto* list = new TFmtCompoundNode;
      for (uint32_t k = e.Below(4); k > 0; --k) {
        const char* text = e.SomeText();
        list->AppendItem(new TFmtSequenceNode(*text ? text : "w"));
        list->AppendItem(GlueForSpaceChar(' '));
        if (e.Below(2)) list->AppendItem(new TFmtCharacterNode('c'));
      }
      QVDomNode* face = list->GetInterface();
      e.Document()->AddDetachedNode(face);
      return face;
    });
  });
}

// Seeds that found faults in longer searches, kept as they are. 2218: a text
// edit that the parent refused left the text's data changed over its old
// parts.
TEST(DomRandomEditsTest, FormattedMaterialSeedsThatFoundFaults) { RunSeeds(2218, 1, &AddFormattedMaterialMakers); }

// A DOM text rebuilt over run material takes its parts' own texts, not
// what the parts answer the DOM (their run, which is the text itself).
TEST(DomRandomEditsTest, ARebuiltTextReadsItsPartsOwnTexts) {
  TRunMaterial::classType.Register();
  TFmtMaterialMakers previous = SetFmtMaterialMakers(kRunMakers);
  auto* root = new TFmtElementNode("root");
  auto document = std::make_unique<XDocument>(root->GetInterface());
  root->SetParent(document.get());
  QVDomNode* r = root->GetInterface();
  QVDomNode* text = document->createTextNode("a\tb");
  auto* data = reinterpret_cast<const QVDomCharacterDataTable*>(text->table);
  r->table->appendChild(r, text);
  EXPECT_STREQ(data->getData(text), "a b");
  data->setData(text, "");
  EXPECT_STREQ(data->getData(text), " ");
  data->appendData(text, "x");
  EXPECT_STREQ(data->getData(text), " x");
  EXPECT_EQ(r->table->getFirstChild(r), text);
  TFmtNode::DeleteNode(root);
  document.reset();
  SetFmtMaterialMakers(previous);
}

}  // namespace
}  // namespace qvtest
