#include "format/TFmtCharacterDataNode.h"

#include <memory>

#include "core/SymbolTable.h"
#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtElementNode.h"

IMPLEMENT_XTYPE(TFmtCharacterDataNode)
IMPLEMENT_XTYPE(TFmtTextDataNode)
IMPLEMENT_XTYPE(TFmtTextNode)
IMPLEMENT_XTYPE(TFmtCDataSectionNode)
IMPLEMENT_XTYPE(TFmtCommentNode)

namespace {

// A plain character-data node also answers CharacterData: its companion
// forwards the text operations to the outer's interface, which must carry
// them.
constexpr QVDomCharacterDataTable kCharacterDataTable = xdom::CharacterDataEntries<TFmtCharacterDataNode>();
constexpr QVDomTextTable kTextTable = xdom::TextEntries<TFmtTextDataNode>();

const QVDomCharacterDataTable* DataTable(QVDomNode* node) {
  return reinterpret_cast<const QVDomCharacterDataTable*>(node->table);
}

template <class C>
XObject* MakeCompanion() {
  return new C;
}

template <class C>
XObject* CreateOverText(const void* text) {
  return new C(static_cast<const char*>(text));
}

// A class made over its text takes the text when it is made by name.
void RegisterDataClass(XType& t, const char* className, const char* nodeName, int nodeType, XType* base,
                       XObject* (*create)(const void*), XType::TNamedArgument argument = XType::kNoArgument) {
  t.SetClassName(className);
  t.SetFunctions(create, &xdom::ToOwnInterface<TFmtNode>, &xdom::FromOwnInterface);
  t.SetNamedArgument(argument);
  t.SetNamespace(g_atomTex);
  t.SetNodeName(nodeName);
  t.SetNodeType(nodeType);
  t.AddBaseType(base);
  t.RegisterOwnNames();
}

TFmtMaterialMakers g_makers;

TFmtCharacterDataNode* PlainMaterial(const char* text) {
  auto* node = new TFmtCharacterDataNode;
  node->GetCharacterDataImplementation()->SetDataImpl(text);
  return node;
}

// The run-time library's white-space test: blank, tab, line feed,
// vertical tab, form feed, carriage return (its C-locale set, spelled out
// so that no process locale changes it).
bool IsWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A horizontal list groups its character-data children into runs; other
// parents (arguments of a command, rows) show each such child alone. The
// list class registers itself under this class name.
bool GroupsTextRuns(TFmtNode* parent) { return IsFmtNodeOfClass(parent, "TFmtCompoundNode"); }

}  // namespace

#define FORWARD_TO_OUTER_DATA(entry, ...)                    \
  if (HasOuter()) {                                          \
    QVDomNode* outer = OuterInterface();                     \
    return DataTable(outer)->entry(outer, ##__VA_ARGS__);    \
  }

// ----- Material -----

TFmtMaterialMakers SetFmtMaterialMakers(const TFmtMaterialMakers& makers) {
  TFmtMaterialMakers previous = g_makers;
  g_makers = makers;
  return previous;
}

TFmtCharacterDataNode* MakeFmtMaterial(const char* text) {
  if (!text || !*text || (!text[1] && IsWhite(text[0])))
    return g_makers.space ? g_makers.space() : PlainMaterial(" ");
  if (!text[1])
    return g_makers.character ? g_makers.character(static_cast<unsigned char>(text[0])) : PlainMaterial(text);
  CString blanked(text);
  for (int i = 0; i < blanked.GetLength(); ++i)
    if (IsWhite(blanked[i])) blanked.SetAt(i, ' ');
  const char* word = InternSymbol(blanked);
  return g_makers.sequence ? g_makers.sequence(word) : PlainMaterial(word);
}

// ----- TFmtCharacterDataNode -----

void TFmtCharacterDataNode::RegisterType(XType& t) {
  RegisterDataClass(t, "TFmtCharacterDataNode", "#character-data", 0, &TFmtNode::classType,
                    [](const void*) -> XObject* { return new TFmtCharacterDataNode; });
}

TFmtCharacterDataNode::TFmtCharacterDataNode() : TFmtNode(new XCharacterData) {
  SetInterfaceTable(&kCharacterDataTable.node);
}

TFmtCharacterDataNode::TFmtCharacterDataNode(const TFmtCharacterDataNode& source) : TFmtNode(source) {
  SetInterfaceTable(&kCharacterDataTable.node);
  EnsureCompanion(&XCharacterData::classType, &MakeCompanion<XCharacterData>);
}

TFmtCharacterDataNode::TFmtCharacterDataNode(MadeOnFirstUse late) : TFmtNode(late) {
  SetInterfaceTable(&kCharacterDataTable.node);
}

TFmtCharacterDataNode::TFmtCharacterDataNode(const TFmtCharacterDataNode& source, MadeOnFirstUse late)
    : TFmtNode(source, late) {
  SetInterfaceTable(&kCharacterDataTable.node);
  if (IsImplementationMade()) EnsureCompanion(&XCharacterData::classType, &MakeCompanion<XCharacterData>);
}

XObject* TFmtCharacterDataNode::MakeImplementation() {
  auto* data = new XCharacterData;
  data->SetDataImpl(CompanionText());
  data->SetParent(static_cast<XDomNode*>(GetLateLink()));
  ++s_companionsMadeLate;
  return data;
}

void TFmtCharacterDataNode::CompanionTextChanged() {
  if (!IsImplementationMade()) return;
  XCharacterData* data = GetCharacterDataImplementation();
  data->SetDataImpl(CompanionText());
  // The run the node is a part of joins its text from its parts' again.
  if (XTextData* run = data->GetContainer()) run->RecomputeText();
}

BOOL TFmtCharacterDataNode::IsEmpty() {
  if (!IsImplementationMade()) return *CompanionText() == '\0';
  return TFmtNode::IsEmpty();
}

TFmtCharacterDataNode::~TFmtCharacterDataNode() {
  // A node whose companion was never made is in no text run.
  if (!IsImplementationMade()) return;
  XCharacterData* data = GetCharacterDataImplementation();
  XTextData* run = data->GetContainer();
  if (!run) return;
  run->RemovePart(data);
  // A run text lives as long as its parts; the companion of a text-data
  // node belongs to that node, which stays.
  if (run->GetPartCount() == 0 && GetOuterOf(run) == run) DeleteChild(run);
}

void TFmtCharacterDataNode::EnsureCompanion(const XType* type, XObject* (*make)()) {
  if (!CastToType(type, GetImplementation())) SetImplementation(make());
}

XObject* TFmtCharacterDataNode::Clone() const { return new TFmtCharacterDataNode(*this); }

TFmtCharacterDataNode* TFmtCharacterDataNode::Duplicate() {
  return static_cast<TFmtCharacterDataNode*>(Clone());
}

QVDomNode* TFmtCharacterDataNode::GetInterface() {
  if (GetType()->GetToInterfaceFunction() == &TextRunInterfaceOf) return InterfaceFromNode(GetTextNode());
  return TFmtNode::GetInterface();
}

XCharacterData* TFmtCharacterDataNode::GetCharacterDataImplementation() {
  return static_cast<XCharacterData*>(GetImplementation());
}

const char* TFmtCharacterDataNode::getData() {
  FORWARD_TO_OUTER_DATA(getData);
  return DataImpl();
}

void TFmtCharacterDataNode::setData(const char* data) {
  FORWARD_TO_OUTER_DATA(setData, data);
  SetDataImpl(data);
}

int TFmtCharacterDataNode::getLength() {
  FORWARD_TO_OUTER_DATA(getLength);
  return LengthImpl();
}

const char* TFmtCharacterDataNode::substringData(int offset, int count) {
  FORWARD_TO_OUTER_DATA(substringData, offset, count);
  return SubstringDataImpl(offset, count);
}

void TFmtCharacterDataNode::appendData(const char* arg) {
  FORWARD_TO_OUTER_DATA(appendData, arg);
  AppendDataImpl(arg);
}

void TFmtCharacterDataNode::insertData(int offset, const char* arg) {
  FORWARD_TO_OUTER_DATA(insertData, offset, arg);
  InsertDataImpl(offset, arg);
}

void TFmtCharacterDataNode::deleteData(int offset, int count) {
  FORWARD_TO_OUTER_DATA(deleteData, offset, count);
  DeleteDataImpl(offset, count);
}

void TFmtCharacterDataNode::replaceData(int offset, int count, const char* arg) {
  FORWARD_TO_OUTER_DATA(replaceData, offset, count, arg);
  ReplaceDataImpl(offset, count, arg);
}

const char* TFmtCharacterDataNode::DataImpl() { return GetCharacterDataImplementation()->DataImpl(); }
void TFmtCharacterDataNode::SetDataImpl(const char* data) { GetCharacterDataImplementation()->SetDataImpl(data); }
int TFmtCharacterDataNode::LengthImpl() { return GetCharacterDataImplementation()->LengthImpl(); }

const char* TFmtCharacterDataNode::SubstringDataImpl(int offset, int count) {
  return GetCharacterDataImplementation()->SubstringDataImpl(offset, count);
}

void TFmtCharacterDataNode::AppendDataImpl(const char* arg) { GetCharacterDataImplementation()->AppendDataImpl(arg); }

void TFmtCharacterDataNode::InsertDataImpl(int offset, const char* arg) {
  GetCharacterDataImplementation()->InsertDataImpl(offset, arg);
}

void TFmtCharacterDataNode::DeleteDataImpl(int offset, int count) {
  GetCharacterDataImplementation()->DeleteDataImpl(offset, count);
}

void TFmtCharacterDataNode::ReplaceDataImpl(int offset, int count, const char* arg) {
  GetCharacterDataImplementation()->ReplaceDataImpl(offset, count, arg);
}

XTextData* TFmtCharacterDataNode::GetContainingText() {
  if (!IsImplementationMade()) return nullptr;
  return GetCharacterDataImplementation()->GetContainer();
}

XTextData* TFmtCharacterDataNode::GetTextNode() {
  if (XTextData* run = GetContainingText()) return run;
  auto* run = new XText;
  XCharacterData* data = GetCharacterDataImplementation();
  run->SetParent(data->ParentNodeImpl());
  TFmtNode* parent = GetParent();
  bool grouped = parent && GroupsTextRuns(parent);
  for (TFmtNode* node = this; node;) {
    if (node != this && !IsTextRunMaterial(node)) break;
    auto* characters = static_cast<TFmtCharacterDataNode*>(node);
    // A sibling that starts another run ends this one: that run is a DOM
    // text of its own (one the DOM put into the list, or one a copy
    // started where its source's started), and it stays the same node.
    // Joining adjacent texts is normalize's, never a side effect of
    // reading the list.
    if (node != this && StartsRun(characters)) break;
    // A sibling in the middle of another run (the run was cut by an item
    // put before it) leaves that run first, so no run keeps a part that is
    // now another's. That run keeps its first part, so it never empties.
    XCharacterData* part = characters->GetCharacterDataImplementation();
    if (XTextData* other = part->GetContainer()) {
      other->RemovePart(part);
      if (other->GetPartCount() == 0 && GetOuterOf(other) == other) XTextData::DeleteEmptiedRun(other);
    }
    run->AppendPart(part);
    if (!grouped) break;
    node = parent->NextChild(node);
  }
  return run;
}

bool StartsRun(TFmtCharacterDataNode* node) {
  XTextData* run = node ? node->GetContainingText() : nullptr;
  return run && run->IsFirstPart(node->GetCharacterDataImplementation());
}

// Asked of every item a list takes. The most common items, characters and
// control sequences, are answered by their exact class; the rest by a walk
// of their class records.
bool IsTextRunMaterial(TFmtNode* node) {
  if (!node) return false;
  const XType* type = node->GetType();
  if (type->IsRegistered()) {
    if (type == &TFmtCharacterNode::classType) return true;
    if (type == &TFmtControlSequenceNode::classType) return false;
  }
  return CheckedCast<TFmtCharacterDataNode>(node) && !CheckedCast<TFmtTextDataNode>(node) &&
         !CheckedCast<TFmtCommentNode>(node);
}

QVDomNode* TextRunInterfaceOf(void* object) {
  auto* node = CheckedCast<TFmtCharacterDataNode>(static_cast<XObject*>(object));
  return node ? InterfaceFromNode(node->GetTextNode()) : nullptr;
}

// ----- TFmtTextDataNode -----

void TFmtTextDataNode::RegisterType(XType& t) {
  RegisterDataClass(t, "TFmtTextDataNode", "#text-data", QV_DOM_TEXT_NODE, &TFmtCharacterDataNode::classType,
                    [](const void*) -> XObject* { return new TFmtTextDataNode; });
}

TFmtTextDataNode::TFmtTextDataNode() {
  SetInterfaceTable(&kTextTable.characterData.node);
  EnsureCompanion(&XTextData::classType, &MakeCompanion<XTextData>);
}

TFmtTextDataNode::TFmtTextDataNode(const TFmtTextDataNode& source) : TFmtCharacterDataNode(source) {
  SetInterfaceTable(&kTextTable.characterData.node);
  EnsureCompanion(&XTextData::classType, &MakeCompanion<XTextData>);
  // The cloned companion has the text and no parts; the parts are copied
  // here, walking the source's own part list.
  auto* from = static_cast<XTextData*>(source.GetImplementation());
  for (XCharacterData* part = from->FirstPart(); part; part = from->NextPart())
    if (TFmtNode* node = ToFmtNode(GetOuterOf(part))) AppendPartNode(node->Duplicate());
}

TFmtTextDataNode::~TFmtTextDataNode() { DeleteParts(); }

XObject* TFmtTextDataNode::Clone() const { return new TFmtTextDataNode(*this); }

TFmtTextDataNode* TFmtTextDataNode::Duplicate() { return static_cast<TFmtTextDataNode*>(Clone()); }

XTextData* TFmtTextDataNode::GetTextImplementation() { return static_cast<XTextData*>(GetImplementation()); }

BOOL TFmtTextDataNode::IsEmpty() { return GetTextImplementation()->GetPartCount() == 0; }

QVDomNode* TFmtTextDataNode::splitText(int offset) {
  if (HasOuter()) {
    QVDomNode* outer = OuterInterface();
    return reinterpret_cast<const QVDomTextTable*>(outer->table)->splitText(outer, offset);
  }
  return SplitTextImpl(offset);
}

QVDomNode* TFmtTextDataNode::SplitTextImpl(int offset) { return GetTextImplementation()->SplitTextImpl(offset); }

namespace {

// The W3C text operation applied to a copy of the node's text, so that
// offsets clamp and errors raise exactly as for any character data; the
// node then makes new material over the result.
template <class Change>
void ChangeText(TFmtTextDataNode* node, Change change) {
  XCharacterData scratch;
  scratch.SetDataImpl(node->DataImpl());
  change(scratch);
  CString text = scratch.DataImpl();
  node->SetText(text);
}

}  // namespace

void TFmtTextDataNode::AppendDataImpl(const char* arg) {
  ChangeText(this, [&](XCharacterData& d) { d.AppendDataImpl(arg); });
}

void TFmtTextDataNode::InsertDataImpl(int offset, const char* arg) {
  ChangeText(this, [&](XCharacterData& d) { d.InsertDataImpl(offset, arg); });
}

void TFmtTextDataNode::DeleteDataImpl(int offset, int count) {
  ChangeText(this, [&](XCharacterData& d) { d.DeleteDataImpl(offset, count); });
}

void TFmtTextDataNode::ReplaceDataImpl(int offset, int count, const char* arg) {
  ChangeText(this, [&](XCharacterData& d) { d.ReplaceDataImpl(offset, count, arg); });
}

namespace {

// Whether the parent holds the node among its children. A text node can
// stand in its parent for parts that the parent holds (a run of words in a
// horizontal list); one that is itself the parent's child (a CDATA section
// put into an element) holds its parts alone, and its parts, whose parent
// link names the text's parent all the same, are no children there.
bool HoldsChild(TFmtNode* parent, TFmtNode* node) {
  if (auto* element = CheckedCast<TFmtElementNode>(parent)) return element->HoldsItem(node);
  for (TFmtNode* child = parent->NextChild(nullptr); child; child = parent->NextChild(child))
    if (child == node) return true;
  return false;
}

}  // namespace

void TFmtTextDataNode::SetText(const char* text) {
  // Held until it is a part, so that a parent refusing it frees it.
  TFmtNodePtr<> made(MakeFmtMaterial(text));
  TFmtNode* parent = GetParent();
  TFmtNode* first = parent ? FirstPartNode() : nullptr;
  if (!first || !HoldsChild(parent, first)) {
    DeleteParts();
    AppendPartNode(made.release());
    return;
  }
  // The parts are the parent's children: the new node takes their place
  // there. A part's parent link is its text's, so taking the old parts out
  // clears the text's own link; it is put back for the new part.
  XDomNode* link = GetTextImplementation()->ParentNodeImpl();
  auto companion = [](TFmtNode* node) { return static_cast<XDomNode*>(node->GetImplementation()); };
  parent->InsertBeforeImpl(companion(made.get()), companion(first));
  TFmtNode* placed = made.release();  // the parent holds it now
  for (TFmtNode* part = FirstPartNode(); part; part = NextPartNode())
    if (HoldsChild(parent, part)) parent->RemoveChildImpl(companion(part));
  DeleteParts();
  AppendPartNode(placed);
  GetTextImplementation()->SetParent(link);
}

TFmtNode* TFmtTextDataNode::FirstPartNode() { return ToFmtNode(GetOuterOf(GetTextImplementation()->FirstPart())); }

TFmtNode* TFmtTextDataNode::NextPartNode() { return ToFmtNode(GetOuterOf(GetTextImplementation()->NextPart())); }

TFmtNode* TFmtTextDataNode::LastPartNode() { return ToFmtNode(GetOuterOf(GetTextImplementation()->LastPart())); }

TFmtNode* TFmtTextDataNode::AppendPartNode(TFmtNode* node) {
  if (!node) return nullptr;
  auto* data = CheckedCast<XCharacterData>(node->GetImplementation());
  return data ? ToFmtNode(GetOuterOf(GetTextImplementation()->AppendPart(data))) : nullptr;
}

TFmtNode* TFmtTextDataNode::RemoveFirstPartNode() {
  return ToFmtNode(GetOuterOf(GetTextImplementation()->RemoveFirstPart()));
}

void TFmtTextDataNode::DeleteParts() {
  while (TFmtNode* node = RemoveFirstPartNode()) TFmtNode::DeleteNode(node);
}

// ----- The concrete DOM classes -----

void TFmtTextNode::RegisterType(XType& t) {
  RegisterDataClass(t, "TFmtTextNode", "#text", QV_DOM_TEXT_NODE, &TFmtTextDataNode::classType,
                    &CreateOverText<TFmtTextNode>, XType::kTakesText);
}

TFmtTextNode::TFmtTextNode(const char* text) {
  EnsureCompanion(&XText::classType, &MakeCompanion<XText>);
  SetText(text);
}

TFmtTextNode::TFmtTextNode(const TFmtTextNode& source) : TFmtTextDataNode(source) {
  EnsureCompanion(&XText::classType, &MakeCompanion<XText>);
}

XObject* TFmtTextNode::Clone() const { return new TFmtTextNode(*this); }

TFmtTextNode* TFmtTextNode::Duplicate() { return static_cast<TFmtTextNode*>(Clone()); }

void TFmtCDataSectionNode::RegisterType(XType& t) {
  RegisterDataClass(t, "TFmtCDataSectionNode", "#cdata-section", QV_DOM_CDATA_SECTION_NODE,
                    &TFmtTextDataNode::classType, &CreateOverText<TFmtCDataSectionNode>, XType::kTakesText);
}

TFmtCDataSectionNode::TFmtCDataSectionNode(const char* text) {
  EnsureCompanion(&XCDataSection::classType, &MakeCompanion<XCDataSection>);
  SetText(text);
}

TFmtCDataSectionNode::TFmtCDataSectionNode(const TFmtCDataSectionNode& source) : TFmtTextDataNode(source) {
  EnsureCompanion(&XCDataSection::classType, &MakeCompanion<XCDataSection>);
}

XObject* TFmtCDataSectionNode::Clone() const { return new TFmtCDataSectionNode(*this); }

TFmtCDataSectionNode* TFmtCDataSectionNode::Duplicate() { return static_cast<TFmtCDataSectionNode*>(Clone()); }

void TFmtCommentNode::RegisterType(XType& t) {
  RegisterDataClass(t, "TFmtCommentNode", "#comment", QV_DOM_COMMENT_NODE, &TFmtCharacterDataNode::classType,
                    &CreateOverText<TFmtCommentNode>, XType::kTakesText);
}

TFmtCommentNode::TFmtCommentNode(const char* text) {
  EnsureCompanion(&XComment::classType, &MakeCompanion<XComment>);
  // A comment keeps its text as it is; it makes no formatted material.
  GetCharacterDataImplementation()->SetNodeValueImpl(text);
}

TFmtCommentNode::TFmtCommentNode(const TFmtCommentNode& source) : TFmtCharacterDataNode(source) {
  EnsureCompanion(&XComment::classType, &MakeCompanion<XComment>);
}

XObject* TFmtCommentNode::Clone() const { return new TFmtCommentNode(*this); }

TFmtCommentNode* TFmtCommentNode::Duplicate() { return static_cast<TFmtCommentNode*>(Clone()); }
