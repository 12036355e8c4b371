/*
 * Holds the character data of a MathML tree in two kinds of node: pieces, and texts made of
 * pieces. A piece keeps its string in an XCharacterData; the DOM reaches it through a containing
 * XText, made when first asked for, of which the piece is a part. An edit of a piece changes that
 * string and then has the containing text recompute its own. An edit of a text goes to its XText,
 * and setting its value puts one new piece in place of all its parts. Both kinds display alike, as
 * an entity reference or as plain text.
 */
#include "mathml/TMmlCharacterData.h"

#include <cstring>
#include <string>

#include "core/XDocument.h"
#include "core/XDomTables.h"
#include "core/XType.h"
#include "mathml/MathMLTextDisplay.h"
#include "mathml/TMmlElementNode.h"

IMPLEMENT_XTYPE(TMmlPCDataNode)
IMPLEMENT_XTYPE(TMmlTextDataNode)

namespace {

constexpr QVDomCharacterDataTable kCharacterDataTable = xdom::CharacterDataEntries<TMmlPCDataNode>();
constexpr QVDomTextTable kTextTable = xdom::TextEntries<TMmlTextDataNode>();

// The DOM sees character data through its containing text.
QVDomNode* PCDataToInterface(void* object) {
  if (!object) return nullptr;
  // The pointer arrives as that of an XObject, so it is cast back to that type before it is cast
  // down to the piece.
  auto* node = static_cast<TMmlPCDataNode*>(static_cast<XObject*>(object));
  return InterfaceFromNode(node->GetOrMakeContainingText());
}

XObject* CreatePCData(const void* text) { return new TMmlPCDataNode(static_cast<const char*>(text)); }
XObject* CreateTextData(const void* text) { return new TMmlTextDataNode(static_cast<const char*>(text)); }

// Character data shows an entity reference through the entity table and
// any other text as text.
TFmtNode* CharacterDataFmt(const char* data) {
  const std::string text = data ? data : "";
  // A leading ampersand only selects the route: "&a b;" or "&alpha;x" is not one whole reference,
  // and MakeEntityFmt shows it as text after all. Null or empty data takes the other route and
  // shows as a blank.
  if (!text.empty() && text[0] == '&') return MakeEntityFmt(text.c_str());
  return MakeTextFmt(text.c_str(), " ");
}

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The part a MathML text keeps of a new text: blanks for white space, and
// one blank for nothing.
CString PartText(const char* text) {
  if (!text || !*text) return CString(" ");
  CString part(text);
  // Each white-space character is replaced singly and runs are not collapsed, so the length stays:
  // "a", tab, line feed, "b" becomes "a", two blanks, "b".
  for (int i = 0; i < part.GetLength(); ++i)
    if (IsWhiteSpace(part[i])) part.SetAt(i, ' ');
  return part;
}

}  // namespace

// ----- TMmlPCDataNode -----

void TMmlPCDataNode::RegisterType(XType& t) {
  // The DOM node type is 0 because a piece is not a DOM node in its own right: PCDataToInterface
  // answers the interface of its containing text.
  t.Describe({"TMmlPCDataNode", "#character-data", 0, &g_atomMathML, &TMmlNode::classType, &CreatePCData,
              &PCDataToInterface, &xdom::FromOwnInterface, XType::kTakesText});
}

TMmlPCDataNode::TMmlPCDataNode(const char* text) : TMmlNode(new XCharacterData) {
  SetInterfaceTable(&kCharacterDataTable.node);
  GetCharacterDataImplementation()->XCharacterData::SetNodeValueImpl(text ? text : "");
}

TMmlPCDataNode::TMmlPCDataNode(const TMmlPCDataNode& source) : TMmlNode(source) {
  SetInterfaceTable(&kCharacterDataTable.node);
  // The base class's copy may leave an implementation of another type; the calls below need an
  // XCharacterData, so one is put in its place.
  if (!CastToType(&XCharacterData::classType, GetImplementation())) SetImplementation(new XCharacterData);
  GetCharacterDataImplementation()->XCharacterData::SetNodeValueImpl(
      const_cast<TMmlPCDataNode&>(source).GetCharacterDataImplementation()->DataImpl());
}

TMmlPCDataNode::~TMmlPCDataNode() {
  XCharacterData* data = GetCharacterDataImplementation();
  XTextData* container = data->GetContainer();
  if (!container) return;
  // The piece leaves its text in either case, so that a text that lives on holds no part that is
  // gone.
  container->RemovePart(data);
  // A text made to show this node goes with it; a text node of the MathML
  // namespace belongs to its own outer object.
  if (container->GetPartCount() != 0 || GetOuterOf(container) != container) return;
  // The document may list the text among its detached nodes; the entry is removed before the
  // delete, or the list would keep a pointer to a deleted text.
  if (XDocument* document = container->GetOwnerDocumentField()) {
    container->SetOwnerDocumentField(nullptr);
    document->GetDetachedNodes()->Remove(InterfaceFromNode(container));
  }
  delete container;
}

XObject* TMmlPCDataNode::Clone() const { return new TMmlPCDataNode(*this); }

TMmlPCDataNode* TMmlPCDataNode::Duplicate() { return static_cast<TMmlPCDataNode*>(Clone()); }

TFmtNode* TMmlPCDataNode::MakeFmtNode() { return CharacterDataFmt(getData()); }

XTextData* TMmlPCDataNode::GetOrMakeContainingText() {
  XCharacterData* data = GetCharacterDataImplementation();
  // Later calls answer the same text, so the DOM keeps seeing one node for the piece. The piece's
  // destructor deletes a text made here once no part is left in it.
  if (XTextData* container = data->GetContainer()) return container;
  auto* text = new XText;
  // Already of the MathML namespace, so that putting it under a MathML
  // element rebuilds nothing.
  text->MoveToNamespace(g_atomMathML);
  // The text takes the piece's place under its DOM parent. That parent has to be read before the
  // next line clears it.
  text->SetParent(data->XNode::ParentNodeImpl());
  data->XNode::SetParent(nullptr);
  text->AppendPart(data);
  return text;
}

void TMmlPCDataNode::TextChanged() {
  // No text is made for this: a piece the DOM has not asked for has no containing text to bring up
  // to date.
  if (XTextData* container = GetContainingText()) container->RecomputeText();
}

const char* TMmlPCDataNode::getData() { return GetCharacterDataImplementation()->DataImpl(); }

void TMmlPCDataNode::setData(const char* data) {
  GetCharacterDataImplementation()->SetDataImpl(data);
  TextChanged();
}

int TMmlPCDataNode::getLength() { return GetCharacterDataImplementation()->LengthImpl(); }

const char* TMmlPCDataNode::substringData(int offset, int count) {
  return GetCharacterDataImplementation()->SubstringDataImpl(offset, count);
}

void TMmlPCDataNode::appendData(const char* arg) {
  GetCharacterDataImplementation()->AppendDataImpl(arg);
  TextChanged();
}

void TMmlPCDataNode::insertData(int offset, const char* arg) {
  GetCharacterDataImplementation()->InsertDataImpl(offset, arg);
  TextChanged();
}

void TMmlPCDataNode::deleteData(int offset, int count) {
  GetCharacterDataImplementation()->DeleteDataImpl(offset, count);
  TextChanged();
}

void TMmlPCDataNode::replaceData(int offset, int count, const char* arg) {
  GetCharacterDataImplementation()->ReplaceDataImpl(offset, count, arg);
  TextChanged();
}

// ----- TMmlTextDataNode -----

void TMmlTextDataNode::RegisterType(XType& t) {
  t.Describe({"TMmlTextDataNode", "#text", QV_DOM_TEXT_NODE, &g_atomMathML, &TMmlNode::classType, &CreateTextData,
              &xdom::ToOwnInterface<TMmlTextDataNode>, &xdom::FromOwnInterface, XType::kTakesText});
}

TMmlTextDataNode::TMmlTextDataNode(const char* text) : TMmlNode(new XText) {
  SetInterfaceTable(&kTextTable.characterData.node);
  GetTextImplementation()->MoveToNamespace(g_atomMathML);
  // There are no old parts yet, so this only adds the first piece; a null or empty text gives a
  // piece holding one blank.
  SetNodeValueImpl(text);
}

TMmlTextDataNode::TMmlTextDataNode(const TMmlTextDataNode& source) : TMmlNode(source) {
  SetInterfaceTable(&kTextTable.characterData.node);
  if (!CastToType(&XText::classType, GetImplementation())) SetImplementation(new XText);
  XText* text = GetTextImplementation();
  text->MoveToNamespace(g_atomMathML);
  XText* from = source.GetTextImplementation();
  // The parts are copied one by one, so the two texts share none; a part whose outer object is no
  // MathML node is left out. NextPart goes on from a position that is not passed to it, so no
  // other walk of the same text may start inside the loop.
  for (XCharacterData* part = from->FirstPart(); part; part = from->NextPart())
    if (auto* node = CheckedCast<TMmlNode>(GetOuterOf(part)))
      text->AppendPart(static_cast<XCharacterData*>(node->Duplicate()->GetImplementation()));
}

TMmlTextDataNode::~TMmlTextDataNode() {
  XText* text = GetTextImplementation();
  // Each part is unlinked before its outer object is deleted, because a piece's destructor reaches
  // back to the text that contains it.
  while (XCharacterData* part = text->RemoveFirstPart()) {
    XObject* outer = GetOuterOf(part);
    if (auto* node = CheckedCast<TMmlNode>(outer))
      DeleteNode(node);
    else
      delete outer;
  }
}

XObject* TMmlTextDataNode::Clone() const { return new TMmlTextDataNode(*this); }

TMmlTextDataNode* TMmlTextDataNode::Duplicate() { return static_cast<TMmlTextDataNode*>(Clone()); }

TFmtNode* TMmlTextDataNode::MakeFmtNode() { return CharacterDataFmt(getData()); }

const char* TMmlTextDataNode::getData() { return GetTextImplementation()->DataImpl(); }
// These edits need no TextChanged, unlike those of a piece: the XText they change is the text
// itself.
void TMmlTextDataNode::setData(const char* data) { GetTextImplementation()->SetDataImpl(data); }
int TMmlTextDataNode::getLength() { return GetTextImplementation()->LengthImpl(); }
const char* TMmlTextDataNode::substringData(int offset, int count) {
  return GetTextImplementation()->SubstringDataImpl(offset, count);
}
void TMmlTextDataNode::appendData(const char* arg) { GetTextImplementation()->AppendDataImpl(arg); }
void TMmlTextDataNode::insertData(int offset, const char* arg) { GetTextImplementation()->InsertDataImpl(offset, arg); }
void TMmlTextDataNode::deleteData(int offset, int count) { GetTextImplementation()->DeleteDataImpl(offset, count); }
void TMmlTextDataNode::replaceData(int offset, int count, const char* arg) {
  GetTextImplementation()->ReplaceDataImpl(offset, count, arg);
}
QVDomNode* TMmlTextDataNode::splitText(int offset) { return GetTextImplementation()->SplitTextImpl(offset); }

// Counts parts and not characters: a text whose one piece holds a blank is not empty.
BOOL TMmlTextDataNode::IsEmpty() { return GetTextImplementation()->GetPartCount() == 0; }

void TMmlTextDataNode::SetNodeValueImpl(const char* value) {
  // The new piece is built before any old one is deleted, so VALUE may point into the text's
  // present data.
  auto* part = new TMmlPCDataNode(PartText(value));
  XText* text = GetTextImplementation();
  // Where the parts themselves stand in a MathML element's child list, the
  // new part takes the place of the first.
  TMmlElementNode* parent = GetMathMLParent();
  TMmlNode* first = text->GetPartCount() > 0 ? CheckedCast<TMmlNode>(GetOuterOf(text->FirstPart())) : nullptr;
  // With the children x, p1, p2, y, the new part goes in at p1 and then p1 and p2 are taken out,
  // leaving x, part, y. They must leave the child list here, since the loop below deletes them.
  if (parent && first && parent->IndexOfChild(first) >= 0) {
    parent->InsertChild(first, part);
    for (XCharacterData* old = text->FirstPart(); old; old = text->NextPart())
      if (auto* node = CheckedCast<TMmlNode>(GetOuterOf(old))) parent->TakeChild(node);
  }
  while (XCharacterData* old = text->RemoveFirstPart()) {
    XObject* outer = GetOuterOf(old);
    if (auto* node = CheckedCast<TMmlNode>(outer))
      DeleteNode(node);
    else
      delete outer;
  }
  // Added only now, because the loop above removes every part the text holds and would delete the
  // new one too.
  text->AppendPart(part->GetCharacterDataImplementation());
}
