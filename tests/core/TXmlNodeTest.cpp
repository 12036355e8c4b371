/*
 * Round-trip and copy tests for the XML node tree. Most trees come from ParseTree, which parses a
 * string, and Text writes a node back out, so a tree can be compared as one string. The other
 * nodes are built by hand to reach states such as a missing name or an unset public literal.
 * Several tests take a Clone and check it on its own, since nodes hold both owned children and
 * plain pointers into those children, and a copy must point at its own.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/core/XmlTestSupport.h"

namespace {

// Parser and input are locals that end on return, so the returned tree has to stand without them.
// Messages raised while parsing are not handed to the caller: a test that feeds faulty input, such
// as a repeated version, sees just the resulting tree.
std::unique_ptr<TXmlDocumentNode> ParseTree(const std::string& text) {
  qvtest::CollectParseErrors collect;
  TXmlParser parser;
  auto input = CreateXmlStringInput("tree", text.c_str());
  auto document = parser.ParseXmlDocument(input.get());
  return document;
}

std::string Text(const TXmlNode& node) {
  CString out;
  node.WriteXml(out);
  return out.str();
}

TEST(TXmlNode, WritesTheDocumentBack) {
  const std::pair<std::string, std::string> rows[] = {
      {"<a b='1'/>", "<a b='1'/>"},
      {"<?xml version=\"1.0\"  standalone='no' ?>\n<!-- c -->\n<a x='&lt;' y=\"2\">t&amp;<![CDATA[<z>]]>&#65;<?p d?>"
       "<b/></a>\n<?q?>",
       "<?xml version=\"1.0\"  standalone='no' ?>\n<!-- c -->\n<a x='&lt;' y=\"2\">t&amp;<![CDATA[<z>]]>&#65;<?p d?>"
       "<b/></a>\n<?q?>"},
      // A document type declaration is normalised: single blanks, groups without blanks.
      {"<!DOCTYPE  a  SYSTEM  'a.dtd'  [ <!ELEMENT a ( #PCDATA | b )* > <!ATTLIST a x CDATA #IMPLIED y (p|q) 'p'>"
       " <!ENTITY % e 'v'> <!NOTATION n PUBLIC 'p'> %e; ]><a/>",
       "<!DOCTYPE a SYSTEM 'a.dtd' [ <!ELEMENT a (#PCDATA|b)*> <!ATTLIST a x CDATA #IMPLIED y (p|q) 'p'>"
       " <!ENTITY % e 'v'> <!NOTATION n PUBLIC 'p'> %e; ]><a/>"},
      {"<!DOCTYPE a PUBLIC 'p' 's'><a/>", "<!DOCTYPE a PUBLIC 'p' 's'><a/>"},
  };
  // The tree and its copy are held to the same expected text, so a node type whose Clone drops a
  // part fails with the "copy" note even when the parsed tree writes correctly.
  for (const auto& [input, expected] : rows) {
    auto tree = ParseTree(input);
    EXPECT_EQ(Text(*tree), expected);
    std::unique_ptr<TXmlNode> copy(tree->Clone());
    EXPECT_EQ(Text(*copy), expected) << "copy";
  }
}

TEST(TXmlNode, MissingChildrenAndTypeTests) {
  TXmlElementNode element;
  // An absent child is written as the placeholder <!NULL> instead of being skipped. Here that
  // gives "<", name, attribute list, ">", then "</", name, ">", with a placeholder in each of the
  // three child positions.
  EXPECT_EQ(Text(element), "<<!NULL><!NULL>></<!NULL>>");  // name and attribute list missing
  EXPECT_EQ(element.AsListNode(), &element);
  EXPECT_EQ(element.AsElementNode(), &element);
  EXPECT_EQ(element.AsPairNode(), nullptr);
  EXPECT_FALSE(element.IsMisc());
  EXPECT_STREQ(element.GetClassName(), "TXmlElementNode");
  EXPECT_TRUE(element.IsKindOf(RUNTIME_CLASS(TXmlListNode)));
  EXPECT_FALSE(element.IsKindOf(RUNTIME_CLASS(TXmlPairNode)));
  // The object is created through its runtime class and handed back as a CObject that the caller
  // owns, hence the unique_ptr and the cast down to TXmlNode below.
  std::unique_ptr<CObject> made(RUNTIME_CLASS(TXmlCDataNode)->CreateObject());
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(static_cast<TXmlNode*>(made.get())->GetClassName(), "TXmlCDataNode");
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(TXmlAtomNode)));

  TXmlCommentNode comment;
  EXPECT_TRUE(comment.IsMisc());
  EXPECT_EQ(comment.AsAtomNode(), &comment);
  EXPECT_EQ(comment.AsLitNode(), nullptr);

  TXmlAttValNode value;
  EXPECT_EQ(value.AsLitNode(), &value);
  EXPECT_EQ(value.AsAttValNode(), &value);
  EXPECT_EQ(value.AsEntValNode(), nullptr);

  TXmlAttribNode attribute;
  EXPECT_EQ(Text(attribute), "<!NULL>=<!NULL>");
}

TEST(TXmlNode, CopiesAreDeep) {
  TXmlExternNode external;
  external.m_system.reset(new TXmlSysLitNode);
  external.m_system->m_quote = '"';
  external.m_system->m_text = "s.dtd";
  std::unique_ptr<TXmlNode> copy(external.Clone());
  TXmlExternNode* copied = copy->AsExternNode();
  ASSERT_NE(copied, nullptr);
  ASSERT_TRUE(copied->m_system);
  EXPECT_NE(copied->m_system.get(), external.m_system.get());
  // The parts left unset in the source have to stay unset in the copy; writing it then gives the
  // system literal alone, without placeholders.
  EXPECT_FALSE(copied->m_public);
  EXPECT_FALSE(copied->m_ndata);
  EXPECT_EQ(Text(*copied), "SYSTEM \"s.dtd\"");

  auto tree = ParseTree("<?xml version='1.0' encoding='UTF-8'?><a/>");
  EXPECT_EQ(tree->m_encoding, "UTF-8");
  std::unique_ptr<TXmlNode> docCopy(tree->Clone());
  // The document's own m_encoding is a result of parsing and is not carried over by Clone. The
  // declaration child still is, including its encoding attribute, as the search below shows.
  EXPECT_EQ(docCopy->AsDocumentNode()->m_encoding, "");
  TXmlXmlDeclNode* declaration = docCopy->AsDocumentNode()->GetChild(0)->AsXmlDeclNode();
  ASSERT_NE(declaration, nullptr);
  ASSERT_NE(declaration->m_version, nullptr);
  EXPECT_STREQ(declaration->m_version->GetName(), "version");
  EXPECT_EQ(declaration->m_standalone, nullptr);
  // The copy's attributes are its own children.
  bool found = false;
  // m_encoding is compared by address with the children. A pointer still aimed at the original's
  // attribute would match none of them.
  for (int i = 0; i < declaration->GetCount(); ++i) found |= declaration->GetChild(i) == declaration->m_encoding;
  EXPECT_TRUE(found);

  // A refused repetition stays refused in the copy.
  auto repeated = ParseTree("<?xml version='1.0' version='2.0'?><a/>");
  std::unique_ptr<TXmlNode> repeatedCopy(repeated->Clone());
  // Both documents get the same check: m_version stays with the first attribute, '1.0', and the
  // second does not replace it.
  for (TXmlNode* document : {static_cast<TXmlNode*>(repeated.get()), repeatedCopy.get()}) {
    TXmlXmlDeclNode* copied = document->AsDocumentNode()->GetChild(0)->AsXmlDeclNode();
    ASSERT_NE(copied, nullptr);
    ASSERT_NE(copied->m_version, nullptr);
    EXPECT_EQ(Text(*copied->m_version), "version='1.0'");
  }

  // A copy of an attribute list checks names against its own children,
  // also after the original is gone.
  auto element = ParseTree("<a b='1' c='2'/>");
  TXmlElementNode* a = element->GetChild(0)->AsElementNode();
  ASSERT_NE(a, nullptr);
  std::unique_ptr<TXmlNode> listCopy(a->m_attributes->Clone());
  // From here on a is dangling. The list copy has to answer from its own children, so nothing
  // below may go through a.
  element.reset();
  TXmlAttListNode* list = listCopy->AsAttListNode();
  // The probes are separate copies, so a refusal comes from an equal name and not from meeting the
  // same node again. The AsAttribNode test passes over children of the list that are no
  // attributes.
  std::vector<std::unique_ptr<TXmlNode>> probes;
  for (int i = 0; i < list->GetCount(); ++i)
    if (list->GetChild(i)->AsAttribNode()) probes.emplace_back(list->GetChild(i)->Clone());
  ASSERT_EQ(probes.size(), 2u);
  CString message;
  for (auto& probe : probes) EXPECT_FALSE(list->CheckChild(probe.get(), message));
  EXPECT_EQ(message, "Element contains more than one attribute with the same name.");
  auto* fresh = new TXmlAttribNode;
  auto* name = new TXmlNameNode;
  name->m_text = "d";
  fresh->m_first.reset(name);
  // CheckChild just answers and does not adopt the node, so the test keeps ownership of it. The
  // name node belongs to fresh through m_first.
  std::unique_ptr<TXmlNode> owned(fresh);
  EXPECT_TRUE(list->CheckChild(fresh, message));
}

}  // namespace
