/*
 * Implements the text, CDATA and comment nodes as thin classes over shared character-data bases.
 * One template fills all three class records, and two constant tables serve their interfaces: text
 * and CDATA share one, comments use the other. Editing and joining text is left to the base
 * classes.
 */
#include "core/XText.h"

#include "core/XDomTables.h"
#include "core/XType.h"

IMPLEMENT_XTYPE(XText)
IMPLEMENT_XTYPE(XCDataSection)
IMPLEMENT_XTYPE(XComment)

namespace {

constexpr QVDomTextTable kTextTable = xdom::TextEntries<XTextData>();
constexpr QVDomCharacterDataTable kCommentTable = xdom::CharacterDataEntries<XCharacterData>();

template <class C>
XObject* CreateOverText(const void* text) {
  return new C(static_cast<const char*>(text));
}

template <class C>
void RegisterCharacterNode(XType& t, const char* className, const char* nodeName, int nodeType, XType* base) {
  // The names and the base must be set before RegisterOwnNames: it registers only names already
  // present, and the place in a name's list depends on the base types.
  t.SetClassName(className);
  t.SetFunctions(&CreateOverText<C>, &xdom::ToOwnInterface<C>, &xdom::FromOwnInterface);
  t.SetNamedArgument(XType::kTakesText);
  t.SetNamespace(g_atomXNode);
  t.SetNodeName(nodeName);
  t.SetNodeType(nodeType);
  t.AddBaseType(base);
  t.RegisterOwnNames();
}

}  // namespace

void XText::RegisterType(XType& t) {
  RegisterCharacterNode<XText>(t, "XText", "#text", QV_DOM_TEXT_NODE, &XTextData::classType);
}

// The interface holds the address of the innermost node table, and splitText casts that address
// back to the whole text table.
XText::XText() : m_interface(&kTextTable.characterData.node, this) {}

// A new text has no parts and no namespace, so this call stores the text and returns before any
// rebuild.
XText::XText(const char* text) : m_interface(&kTextTable.characterData.node, this) { SetNodeValueImpl(text); }

// The base copy joins the source's text first; the parts stay with the source.
XText::XText(const XText& source) : XTextData(source), m_interface(&kTextTable.characterData.node, this) {}

XObject* XText::Clone() const { return new XText(*this); }

void XCDataSection::RegisterType(XType& t) {
  RegisterCharacterNode<XCDataSection>(t, "XCDataSection", "#cdata-section", QV_DOM_CDATA_SECTION_NODE,
                                       &XTextData::classType);
}

XCDataSection::XCDataSection() : m_interface(&kTextTable.characterData.node, this) {}

XCDataSection::XCDataSection(const char* text) : m_interface(&kTextTable.characterData.node, this) {
  SetNodeValueImpl(text);
}

XCDataSection::XCDataSection(const XCDataSection& source)
    : XTextData(source), m_interface(&kTextTable.characterData.node, this) {}

XObject* XCDataSection::Clone() const { return new XCDataSection(*this); }

void XComment::RegisterType(XType& t) {
  RegisterCharacterNode<XComment>(t, "XComment", "#comment", QV_DOM_COMMENT_NODE, &XCharacterData::classType);
}

// Comments get the table without splitText, since their base has no such operation.
XComment::XComment() : m_interface(&kCommentTable.node, this) {}

XComment::XComment(const char* text) : m_interface(&kCommentTable.node, this) { SetNodeValueImpl(text); }

XComment::XComment(const XComment& source) : XCharacterData(source), m_interface(&kCommentTable.node, this) {}

XObject* XComment::Clone() const { return new XComment(*this); }
