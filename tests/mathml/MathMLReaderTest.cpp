#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/ParseErrors.h"
#include "core/XElement.h"
#include "core/XText.h"
#include "format/TFmtNode.h"
#include "mathml/MathMLReader.h"
#include "mathml/MathMLNames.h"
#include "mathml/TMmlCharacterData.h"
#include "mathml/TMmlElementNode.h"
#include "mathml/TMmlLayoutNodes.h"
#include "tests/mathml/MathMLTestSupport.h"

namespace qvtest {
namespace {

using MathMLReader = MathMLFixture;

TEST_F(MathMLReader, MissingArgumentPrintsAsANullError) {
  TMmlNode* root = Read("<math><mfrac><mi>a</mi></mfrac></math>");
  EXPECT_EQ(WriteMathMLTree(root),
            "math\n"
            "  mfrac\n"
            "    mi\n"
            "      \"a\"\n"
            "    merror\n"
            "      mtext\n"
            "        \"<null/>\"\n");
  EXPECT_TRUE(ShownLists().empty());
}

// Each row: the document text and the tree it reads as.
struct ReadCase {
  const char* text;
  const char* tree;
};

const ReadCase kReadCases[] = {
    // Unknown elements keep their attributes and children.
    {"<foo a=\"1\"><mi>x</mi></foo>", "merror a=\"1\"[mi[\"x\"]]"},
    {"<mtable><mi>x</mi></mtable>", "mtable[mtr[mtd[mi[\"x\"]]]]"},
    // Pieces and references are separate character data; blanks at the
    // ends of pieces go.
    // The blank between a text and a reference stays; those at the ends go.
    {"<mi> a &alpha; </mi>", "mi[\"a \", \"&alpha;\"]"},
    {"<mtext> -&gt; R </mtext>", "mtext[\"-\", \"&gt;\", \" R\"]"},
    {"<mi>\n  x \n</mi>", "mi[\"x\"]"},
    {"<mi>  </mi>", "mi"},
    {"<mo>&lt;</mo>", "mo[\"&lt;\"]"},
    // A character reference is decoded by the XML reader (UTF-8).
    {"<mi>&#x3B1;</mi>", "mi[\"\xCE\xB1\"]"},
    {"<mmultiscripts><mi>x</mi><mi>a</mi></mmultiscripts>",
     "mmultiscripts[mi[\"x\"], mi[\"a\"], merror[mtext[\"<null/>\"]]]"},
    {"<mmultiscripts><mi>x</mi><mi>a</mi><mprescripts/><mi>c</mi><mi>d</mi></mmultiscripts>",
     "mmultiscripts[mi[\"x\"], mi[\"a\"], mprescripts, mi[\"c\"], mi[\"d\"]]"},
    {"<mmultiscripts><mi>x</mi><mprescripts/><mi>c</mi></mmultiscripts>",
     "mmultiscripts[mi[\"x\"], mprescripts, mi[\"c\"], merror[mtext[\"<null/>\"]]]"},
    {"<mmultiscripts/>", "mmultiscripts[merror[mtext[\"<null/>\"]]]"},
    {"<msqrt><mi>a</mi><mi>b</mi></msqrt>", "msqrt[mrow[mi[\"a\"], mi[\"b\"]]]"},
    {"<msqrt/>", "msqrt[mrow]"},
    {"<msqrt><mi>a</mi></msqrt>", "msqrt[mi[\"a\"]]"},
    {"<mrow>t<mi>x</mi></mrow>", "mrow[merror[mtext[\"t\"]], mi[\"x\"]]"},
    {"<mfrac><mi>a</mi><mi>b</mi><mi>c</mi></mfrac>", "mfrac[mi[\"a\"], mi[\"b\"]]"},
    {"<mroot/>", "mroot[merror[mtext[\"<null/>\"]], merror[mtext[\"<null/>\"]]]"},
    {"<msubsup><mi>a</mi><mi>b</mi><mi>c</mi><mi>d</mi></msubsup>", "msubsup[mi[\"a\"], mi[\"b\"], mi[\"c\"]]"},
    {"<munder><mi>x</mi></munder>", "munder[mi[\"x\"], merror[mtext[\"<null/>\"]]]"},
    {"<merror><mi>a</mi><mi>b</mi></merror>", "merror[mrow[mi[\"a\"], mi[\"b\"]]]"},
    {"<mphantom/>", "mphantom[mrow]"},
    {"<mtr><mi>a</mi><mi>b</mi></mtr>", "mtr[mtd[mi[\"a\"]], mtd[mi[\"b\"]]]"},
    {"<mtd><mi>a</mi><mo>+</mo><mi>b</mi></mtd>", "mtd[mrow[mi[\"a\"], mo[\"+\"], mi[\"b\"]]]"},
    // A cell of column span 0 ends its row; "all" reads 1, "3" changes nothing.
    {"<mtr><mtd columnspan=\"0\"><mi>a</mi></mtd><mtd/><mtd/></mtr>", "mtr[mtd columnspan=\"0\"[mi[\"a\"]]]"},
    {"<mtr><mtd columnspan=\"all\"><mi>a</mi></mtd><mtd/><mtd/></mtr>",
     "mtr[mtd columnspan=\"all\"[mi[\"a\"]], mtd, mtd]"},
    {"<mtr><mtd columnspan=\"3\"><mi>a</mi></mtd><mtd/></mtr>", "mtr[mtd columnspan=\"3\"[mi[\"a\"]], mtd]"},
    {"<maligngroup><mi>a</mi></maligngroup>", "maligngroup"},
    {"<mtext/>", "mtext"},
    // A prefixed MathML name keeps its name; another prefix is no MathML.
    {"<mml:mfrac><mi>a</mi><mi>b</mi></mml:mfrac>", "mml:mfrac[mi[\"a\"], mi[\"b\"]]"},
    {"<tex:mfrac><mi>a</mi></tex:mfrac>", "merror[mi[\"a\"]]"},
    // Any MathML element may be the root; attributes keep their order.
    {"<mi mathvariant=\"bold\" class=\"c\">x</mi>", "mi mathvariant=\"bold\" class=\"c\"[\"x\"]"},
    // The reader's own "mod-type" comes first and shadows one read.
    {"<mrow mod-type=\"read-only\"/>", "mrow mod-type=\"read-only\""},
};

TEST_F(MathMLReader, TreesOfTheTable) {
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(BriefMathMLTree(Read(c.text)), c.tree);
  }
  EXPECT_TRUE(ShownLists().empty());
}

TEST_F(MathMLReader, PrefixedElementIsMadeByItsClass) {
  TMmlNode* root = Read("<mml:mfrac/>");
  EXPECT_TRUE(CheckedCast<TMmlFractionNode>(root));
  EXPECT_STREQ(root->getNodeName(), "mml:mfrac");
  // Its interface maps back to it through the name it answers.
  EXPECT_EQ(MathMLNodeOfInterface(root->GetInterface()), root);
}

TEST_F(MathMLReader, EmptyDocumentShowsMissingRootWithOneError) {
  TMmlNode* root = Read("");
  EXPECT_EQ(BriefMathMLTree(root), "merror[mtext[\"Missing MathML root element\"]]");
  ASSERT_EQ(ShownLists().size(), 1u);
  EXPECT_EQ(ShownLists()[0], "Line 1 of Inline MathML  [XML]:\r\n\tMissing root element in document.\r\n\r\n");
}

TEST_F(MathMLReader, ErrorsShowTogetherOnceAndTheModeIsKept) {
  SetParseErrorMode(kParseErrorsShowEach);
  TMmlNode* root = Read("<math>\n<mi>x</mo>\n<mn>1</mi></math>");
  EXPECT_EQ(GetParseErrorMode(), kParseErrorsShowEach);
  EXPECT_TRUE(ui_.shownErrors.empty());
  ASSERT_EQ(ShownLists().size(), 1u);
  EXPECT_NE(ShownLists()[0].find("Line 2 of Inline MathML"), std::string::npos);
  EXPECT_NE(ShownLists()[0].find("Line 3 of Inline MathML"), std::string::npos);
  // What was read is kept.
  EXPECT_EQ(BriefMathMLTree(root), "math[mi[\"x\"], mn[\"1\"]]");
  SetParseErrorMode(kParseErrorsIgnore);
}

TEST_F(MathMLReader, RootIsTheCallersAndChildrenLeaveTheDetachedList) {
  int before = document_->GetDetachedNodes()->getLength();
  TMmlNode* root = ParseInlineMathML(document_.get(), "<math><mi>x</mi><mn>2</mn></math>");
  // Only the root stays on the document's list.
  EXPECT_EQ(document_->GetDetachedNodes()->getLength(), before + 1);
  EXPECT_TRUE(document_->IsDetachedNode(root->GetInterface()));
  EXPECT_EQ(document_->GetNamespace(), g_atomTex);
  // The document frees it with itself.
}

TEST_F(MathMLReader, WorksWithoutADocument) {
  TMmlNode* root = Own(ParseInlineMathML(nullptr, "<mfrac><mi>a</mi><foo/></mfrac>"));
  EXPECT_EQ(BriefMathMLTree(root), "mfrac[mi[\"a\"], merror[mrow]]");
}

TEST_F(MathMLReader, ReadsAFileAndAnswersNullForAMissingOne) {
  EXPECT_EQ(ReadMathMLFile(document_.get(), "/nonexistent/dir/x.mml"), nullptr);
  char path[] = "/tmp/qvmmlXXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  FILE* file = fdopen(fd, "w");
  std::fputs("<math><mi>y</mi></math>", file);
  std::fclose(file);
  TMmlNode* root = Own(ReadMathMLFile(document_.get(), path));
  std::remove(path);
  EXPECT_EQ(BriefMathMLTree(root), "math[mi[\"y\"]]");
}

// An element's attribute map, with its two default nodes first, is made
// when something asks for an attribute, not for every element read.
TEST_F(MathMLReader, AttributeNodesAreMadeWhenFirstAsked) {
  auto* row = CheckedCast<TMmlElementNode>(Read("<mrow><mi>x</mi><mi mathvariant=\"bold\">y</mi></mrow>"));
  ASSERT_TRUE(row);
  auto* plain = CheckedCast<TMmlElementNode>(row->ChildAt(0));
  auto* bold = CheckedCast<TMmlElementNode>(row->ChildAt(1));
  ASSERT_TRUE(plain && bold);
  EXPECT_FALSE(row->GetElementImplementation()->HasAttributeList());
  EXPECT_FALSE(plain->GetElementImplementation()->HasAttributeList());
  EXPECT_TRUE(bold->GetElementImplementation()->HasAttributeList());
  auto names = [](TMmlElementNode* element) {
    std::string text;
    XNamedNodeMap* map = element->AttributesImpl();
    for (int i = 0; map && i < map->getLength(); ++i) {
      QVDomNode* node = map->item(i);
      text += std::string(node->table->getNodeName(node)) + " ";
    }
    return text;
  };
  EXPECT_EQ(names(bold), "serial mod-type mathvariant ");
  EXPECT_STREQ(plain->getAttribute("mod-type"), "read-write");
  EXPECT_EQ(names(plain), "serial mod-type ");
  EXPECT_EQ(std::string(plain->getAttribute("serial")),
            std::to_string(plain->GetElementImplementation()->GetSerial()));
}

// Showing a tree and copying it make no attribute map: the display asks
// each token for its alphabet, which an element without a map answers
// from its defaults, and a copy of an element without a map makes none.
// An attribute the source has is copied.
// A formula of a million elements: what few elements need (their own
// attribute nodes, copied serials past the first, element lists, the
// XElement itself) is made on first use, outside the element, which keeps
// only its serial for it.
TEST(MathMLElement, StaysSmall) {
  EXPECT_LE(sizeof(TMmlElementNode), 104u);
  TMmlElementNode element("mi");
  EXPECT_FALSE(element.IsImplementationMade());
  EXPECT_STREQ(element.getNodeName(), "mi");
  element.getAttribute("mathvariant");  // the display asks every token
  EXPECT_FALSE(element.IsImplementationMade());
}

TEST_F(MathMLReader, ShowingAndCopyingMakeNoAttributeMaps) {
  auto* row = CheckedCast<TMmlElementNode>(Read("<mrow><mi>x</mi><mi mathvariant=\"bold\">y</mi></mrow>"));
  ASSERT_TRUE(row);
  auto* plain = CheckedCast<TMmlElementNode>(row->ChildAt(0));
  ASSERT_TRUE(plain);
  const char* alphabet = plain->getAttribute("mathvariant");
  TFmtNode::DeleteNode(row->MakeFmtNode());
  EXPECT_FALSE(row->GetElementImplementation()->HasAttributeList());
  EXPECT_FALSE(plain->GetElementImplementation()->HasAttributeList());
  EXPECT_EQ(plain->getAttribute("mathvariant"), alphabet);
  auto* copy = CheckedCast<TMmlElementNode>(row->Duplicate());
  ASSERT_TRUE(copy);
  EXPECT_FALSE(row->GetElementImplementation()->HasAttributeList());
  EXPECT_FALSE(plain->GetElementImplementation()->HasAttributeList());
  auto* copiedPlain = CheckedCast<TMmlElementNode>(copy->ChildAt(0));
  auto* copiedBold = CheckedCast<TMmlElementNode>(copy->ChildAt(1));
  ASSERT_TRUE(copiedPlain && copiedBold);
  EXPECT_FALSE(copiedPlain->GetElementImplementation()->HasAttributeList());
  EXPECT_STREQ(copiedBold->getAttribute("mathvariant"), "bold");
  // The defaults are still there when asked, the sources' serials after
  // the copy's own, a copy of a copy's too.
  auto* second = CheckedCast<TMmlElementNode>(copy->Duplicate());
  ASSERT_TRUE(second);
  auto* secondPlain = CheckedCast<TMmlElementNode>(second->ChildAt(0));
  EXPECT_STREQ(copiedPlain->getAttribute("mod-type"), "read-write");
  auto serials = [](TMmlElementNode* element) {
    std::string text;
    XNamedNodeMap* map = element->AttributesImpl();
    for (int i = 0; map && i < map->getLength(); ++i) {
      QVDomNode* node = map->item(i);
      if (std::string(node->table->getNodeName(node)) == "serial")
        text += std::string(reinterpret_cast<const QVDomAttrTable*>(node->table)->getValue(node)) + " ";
    }
    return text;
  };
  auto serial = [](TMmlElementNode* element) { return std::to_string(element->GetElementImplementation()->GetSerial()); };
  EXPECT_EQ(serials(secondPlain), serial(secondPlain) + " " + serial(copiedPlain) + " " + serial(plain) + " ");
  TMmlNode::DeleteNode(second);
  TMmlNode::DeleteNode(copy);
}

// Past the load's node bound the reader reports once and keeps the rest,
// markup and all, as plain text: an mtext in each element still open, or
// character data in an open token element.
TEST_F(MathMLReader, LoadPastItsNodeBoundKeepsTheRestAsPlainText) {
  struct Case {
    long long bound;
    const char* text;
    const char* tree;
  };
  const Case cases[] = {
      {10, "<math><mrow><mi>a</mi><mi>b</mi><mi>c</mi><mi>d</mi><mi>e</mi><mi k=\"v\">f</mi></mrow><mn>2</mn></math>",
       "math[mrow[mi[\"a\"], mi[\"b\"], mi[\"c\"], mi[\"d\"], mtext[\"<mi>e</mi><mi k=\\\"v\\\">f</mi>\"]], "
       "mtext[\"<mn>2</mn>\"]]"},
      {2, "<math><mi> a </mi><mi>b</mi></math>", "math[mi[\" a \"], mtext[\"<mi>b</mi>\"]]"},
      {100, "<math><mi>a</mi></math>", "math[mi[\"a\"]]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SetMathMLLoadNodeBound(c.bound);
    TMmlNode* root = Read(c.text);
    SetMathMLLoadNodeBound(0);
    EXPECT_EQ(BriefMathMLTree(root), c.tree);
  }
  ASSERT_EQ(ShownLists().size(), 2u);
  EXPECT_NE(ShownLists()[0].find("more than 10 nodes"), std::string::npos) << ShownLists()[0];
  EXPECT_EQ(GetMathMLLoadNodeBound(), kMaxMathMLLoadNodes);
}

}  // namespace
}  // namespace qvtest
