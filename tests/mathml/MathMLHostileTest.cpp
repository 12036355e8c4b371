// MathML as a hostile document or caller would give it: deep nesting,
// random bytes, broken UTF-8, random DOM call sequences. Under the
// sanitizers a node freed twice or used after it was freed fails too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <string>

#include "core/TXmlParser.h"
#include "core/XDocument.h"
#include "core/XDomTables.h"
#include "mathml/TFmtMmlNode.h"
#include "mathml/TMmlCharacterData.h"
#include "mathml/TMmlElementNode.h"
#include "mathml/TMmlTokenNodes.h"
#include "tests/mathml/MathMLTestSupport.h"
#include "tests/support/FormatPass.h"
#include "tests/support/RandomDomEdits.h"

namespace qvtest {
namespace {

using MathMLHostile = MathMLFixture;

// The whole length is reserved first, so long texts are not copied again as they grow. n must not
// be negative, since the cast to size_t would turn it into a huge length.
std::string Repeat(const std::string& text, int n) {
  std::string out;
  out.reserve(text.size() * size_t(n));
  for (int i = 0; i < n; ++i) out += text;
  return out;
}

TEST_F(MathMLHostile, HundredThousandNestedRootsReportOnceAndFinish) {
  constexpr int kLevels = 100000;
  std::string text = Repeat("<msqrt>", kLevels) + "<mi>x</mi>" + Repeat("</msqrt>", kLevels);
  // How long this takes beside the XML reader alone is measured by
  // bench_mathml (BM_MathMLHostileShape).
  TMmlNode* root = Read(text);
  // An assertion that stops the test, because the next line indexes the list.
  ASSERT_EQ(ShownLists().size(), 1u);
  const std::string errors = ShownLists()[0];
  const std::string message = "Elements are nested too deeply; the inner content was skipped.";
  EXPECT_NE(errors.find(message), std::string::npos);
  // The first and the last occurrence are at the same place, so the message appears exactly once,
  // not once for each level skipped.
  EXPECT_EQ(errors.find(message), errors.rfind(message));
  // The tree keeps what was read, normalised, and prints.
  std::string printed = WriteMathMLTree(root);
  // Searching backwards from position 0 can match only at the start, which makes this a test for a
  // prefix.
  EXPECT_EQ(printed.rfind("msqrt\n", 0), 0u);
  EXPECT_GT(printed.size(), 1000u);
  EXPECT_LE(CheckedCast<TMmlElementNode>(root)->GetSubtreeHeight(), kMaxMathMLTreeDepth + 1);
  // Copying and deleting run on the tree at its full kept depth, so both must cope with it as well
  // as the reader.
  TMmlNode::DeleteNode(root->Duplicate());
  document_.reset();  // frees the tree
}

TEST_F(MathMLHostile, DeepTablesStayWithinTheStack) {
  // Each mtable level gains an mtr and an mtd when normalised.
  constexpr int kLevels = 999;
  std::string text = Repeat("<mtable>", kLevels) + "<mi>x</mi>" + Repeat("</mtable>", kLevels);
  TMmlNode* root = Read(text);
  EXPECT_TRUE(ShownLists().empty());
  // 999 source levels become 2997 elements above the mi, three for each mtable, and still no error
  // is reported.
  EXPECT_EQ(CheckedCast<TMmlElementNode>(root)->GetSubtreeHeight(), 3 * kLevels);
  EXPECT_GT(WriteMathMLTree(root).size(), size_t(3 * kLevels));
}

TEST_F(MathMLHostile, RandomBytesAndBrokenUtf8NeverCrash) {
  // A fixed seed gives the same 300 texts on each run, so the round number in the trace is enough
  // to repeat a failure.
  std::mt19937 random(20240531);
  const std::string pieces[] = {"<math>", "</math>", "<mi>", "</mi>", "<mrow>", "</mrow>", "<mtable>", "<mtd>",
                                "<mtr columnspan='0'>", "&alpha;", "&#x3B1;", "&#0;", "&", ";", "<", ">",
                                "\xC3", "\xA9", "\xFF\xFE", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82",
                                "<mmultiscripts>", "<mprescripts/>", "<none/>", "<foo a='1'>", "</foo>",
                                "<!DOCTYPE math [<!ENTITY x 'y'>]>", "<?xml version='1.0' encoding='UTF-16'?>",
                                "<![CDATA[", "]]>", "<!--", "-->", "text", " ", "\n", "\0"};
  for (int round = 0; round < 300; ++round) {
    std::string text;
    int count = int(random() % 40);
    for (int i = 0; i < count; ++i) {
      // About one draw in three adds a raw byte; the others add a whole piece, so that tags and
      // references form often enough to reach the code behind the tokenizer.
      if (random() % 3 == 0) {
        text += char(random() % 256);
      } else {
        const std::string& piece = pieces[random() % std::size(pieces)];
        text += piece;
      }
    }
    SCOPED_TRACE(round);
    // The length is passed along because a random byte can be zero.
    TMmlNode* root = ParseMathMLStream(document_.get(), CreateXmlStringInput("fuzz", text.data(), int(text.size())));
    // A root is expected for any input, even the empty text that a count of 0 gives.
    ASSERT_TRUE(root);
    Own(root);
    WriteMathMLTree(root);
    TMmlNode::DeleteNode(root->Duplicate());
  }
}

TEST_F(MathMLHostile, WideDocumentsReadAndFree) {
  // Enough children that work quadratic in their number would show in
  // bench_mathml (BM_MathMLHostileShape), which measures the same row.
  constexpr int kChildren = 20000;
  std::string text = "<mrow>" + Repeat("<mi>x</mi>", kChildren) + Repeat("t", 1000) + "</mrow>";
  TMmlNode* root = Read(text);
  // The run of 1000 letters counts as one child, whatever its length, hence 20001.
  EXPECT_EQ(CheckedCast<TMmlElementNode>(root)->ChildCount(), kChildren + 1);
  QVDomNode* row = root->GetInterface();
  auto* list = reinterpret_cast<const QVDomElementTable*>(row->table)->getElementsByTagName(row, "mi");
  // The child made for the stray text is no mi, so the list is one shorter than the row.
  EXPECT_EQ(list->table->getLength(list), kChildren);
  document_.reset();
}

// ----- Random DOM call sequences -----

const QVDomDocumentTable* DocumentTableOf(QVDomNode* n) { return reinterpret_cast<const QVDomDocumentTable*>(n->table); }

// The DOM child list of every MathML element lists its MathML children,
// and each child names the element as its MathML parent.
std::string MathMLFaults(const TDomSurvey& survey) {
  // Returns one line for each mismatch and an empty string for a sound tree. It compares the two
  // views of the same children: the list seen through the DOM interface and the element's own
  // child array.
  std::ostringstream out;
  for (QVDomNode* node : survey.nodes) {
    auto* element = CheckedCast<TMmlElementNode>(MathMLNodeOfInterface(node));
    // Passes over nodes that are not MathML elements, and those whose element answers with a
    // different interface than the one surveyed.
    if (!element || element->GetInterface() != node) continue;
    QVDomNodeList* list = node->table->getChildNodes(node);
    if (list->table->getLength(list) != element->ChildCount()) out << element->NodeNameImpl() << ": child count\n";
    for (int i = 0; i < element->ChildCount(); ++i) {
      TMmlNode* child = element->ChildAt(i);
      if (list->table->item(list, i) != InterfaceFromNode(child)) out << element->NodeNameImpl() << ": child " << i << '\n';
      if (child->GetMathMLParent() != element) out << element->NodeNameImpl() << ": parent of child " << i << '\n';
    }
  }
  return out.str();
}

// An unset variable, text that is no number, zero and negative values all fall back to 10 seeds.
int SeedCount() {
  const char* count = std::getenv("QV_RANDOM_DOM_SEEDS");
  return count && std::atoi(count) > 0 ? std::atoi(count) : 10;
}

TEST(MathMLRandomDom, CallSequencesKeepTheTreesSound) {
  constexpr int kSteps = 250;
  for (uint32_t seed = 1; seed <= uint32_t(SeedCount()); ++seed) {
    auto* root = new TMmlMathNode;
    auto document = std::make_unique<XDocument>(root->GetInterface());
    root->SetParent(document.get());
    std::string failure;
    {
      // The inner scope ends the editor, which works on this document, before the root and the
      // document are freed below.
      TRandomDomEditor editor(document.get(), seed);
      editor.AddDocumentMakers();
      for (const char* name : {"mml:mi", "mml:mrow", "mml:mfrac", "mml:mtable", "mml:mtd", "mml:none"}) {
        // Capturing the pointer by value is enough: it points to a string literal, which outlives
        // the loop.
        editor.AddMaker(std::string("createElement(") + name + ")", [name](TRandomDomEditor& e) {
          return DocumentTableOf(e.DocumentInterface())->createElement(e.DocumentInterface(), name);
        });
      }
      // The bare b and the empty msqrt make the reader add nodes of its own, so the edits also
      // meet trees with generated merror and mrow elements.
      editor.AddMaker("ParseInlineMathML", [](TRandomDomEditor& e) {
        TMmlNode* made = ParseInlineMathML(e.Document(), "<mrow><mi>a</mi>b<mo>&lt;</mo><msqrt/></mrow>");
        return made->GetInterface();
      });
      std::vector<std::string> calls;
      TDomSurvey survey = SurveyDom(document.get());
      for (int step = 1; step <= kSteps && failure.empty(); ++step) {
        calls.push_back(editor.Step(survey.nodes));
        // Surveyed again after each step, because a call can make, move or free nodes, and the
        // next step must choose from those that exist now.
        survey = SurveyDom(document.get());
        std::string faults = MathMLFaults(survey);
        for (const std::string& fault : survey.faults) faults += fault + "\n";
        if (faults.empty()) continue;
        std::ostringstream out;
        out << "seed " << seed << " step " << step << ":\n" << faults;
        // Prints at most the last 30 calls; after 45 calls it starts at index 15.
        for (size_t k = calls.size() > 30 ? calls.size() - 30 : 0; k < calls.size(); ++k) out << "  " << calls[k] << '\n';
        failure = out.str();
      }
    }
    EXPECT_EQ(failure, "");
    TMmlNode::DeleteNode(root);
    document.reset();
    // Stops at the first failing seed, but only after the tree and the document have been freed.
    if (!failure.empty()) return;
  }
}


// The same random edits on a tree shown by an island: every edit rebuilds
// the display, which must cope with children of any number and class; the
// display is laid out, drawn and written after each step.
TEST(MathMLRandomDom, IslandsShowEveryEditedTree) {
  constexpr int kSteps = 120;
  FormatPass pass;
  for (uint32_t seed = 1; seed <= uint32_t(SeedCount()); ++seed) {
    auto* island = new TFmtMmlNode(nullptr);
    auto document = std::make_unique<XDocument>(island->GetInterface());
    island->SetParent(document.get());
    {
      TRandomDomEditor editor(document.get(), seed);
      editor.AddDocumentMakers();
      // Includes elements that need a certain parent, such as mprescripts, mtr and mtd, so that
      // the edits also put them where they do not belong.
      for (const char* name : {"mml:mi", "mml:mrow", "mml:mfrac", "mml:msubsup", "mml:mmultiscripts",
                               "mml:mprescripts", "mml:maction", "mml:mtable", "mml:mtr", "mml:mtd", "mml:math",
                               "mml:mfenced", "mml:mroot", "mml:none"}) {
        editor.AddMaker(std::string("createElement(") + name + ")", [name](TRandomDomEditor& e) {
          return DocumentTableOf(e.DocumentInterface())->createElement(e.DocumentInterface(), name);
        });
      }
      editor.AddMaker("ParseInlineMathML", [](TRandomDomEditor& e) {
        TMmlNode* made = ParseInlineMathML(e.Document(), "<mfrac><mi>a</mi><msub><mi>b</mi><mn>2</mn></msub></mfrac>");
        return made->GetInterface();
      });
      // The mi directly under mtable and the cell of column span 0 bring table normalisation into
      // the edits.
      editor.AddMaker("ParseInlineMathML(mtable)", [](TRandomDomEditor& e) {
        TMmlNode* made = ParseInlineMathML(
            e.Document(), "<mtable><mtr><mtd><mi>a</mi></mtd><mtd columnspan='0'/></mtr><mi>b</mi></mtable>");
        return made->GetInterface();
      });
      TDomSurvey survey = SurveyDom(document.get());
      for (int step = 1; step <= kSteps; ++step) {
        // The description of the call is dropped here; seed and step in the message below identify
        // the failing edit.
        editor.Step(survey.nodes);
        survey = SurveyDom(document.get());
        pass.LayOutAndDraw(island, 0, -400, false);
        CString written;
        island->WriteMathML(written, 0);
        // Whatever the edit removed or replaced, the island must still have a MathML root to show.
        ASSERT_FALSE(island->GetMathMLRoot() == nullptr) << "seed " << seed << " step " << step;
      }
    }
    // The island goes first, while the document set as its parent still exists.
    TFmtNode::DeleteNode(island);
    document.reset();
  }
}

}  // namespace
}  // namespace qvtest
