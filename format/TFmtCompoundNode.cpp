#include "format/TFmtCompoundNode.h"

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "core/ClassAnswers.h"
#include "core/DOMException.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/XDomTables.h"
#include "core/XNodeList.h"
#include "core/XTextData.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/MathMLOutput.h"
#include "format/NodeAreaCollector.h"
#include "format/TFmtCharacterDataNode.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtControlCharacterNode.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtSequenceNode.h"
#include "tex/TTexToken.h"
#include "tex/TTexTokenSource.h"
#include "tex/TexMessages.h"

IMPLEMENT_XTYPE(TFmtCompoundNode)

namespace {

XObject* CreateCompound(const void* name) { return new TFmtCompoundNode(static_cast<const char*>(name)); }

bool IsExactCompound(TFmtNode* node) { return node && node->GetType() == &TFmtCompoundNode::classType; }

// The scripted-node capability of an item, asked of every item a list
// takes while it is read; almost every item's class lacks it.
struct HasScriptedCapability {
  static bool Ask(const TFmtNode& node) { return dynamic_cast<const IFmtScriptedNode*>(&node) != nullptr; }
};

IFmtScriptedNode* ScriptedCapability(TFmtNode* node) {
  return node && TClassAnswers<HasScriptedCapability>::For(*node) ? dynamic_cast<IFmtScriptedNode*>(node) : nullptr;
}

// Character data that joins text runs; a DOM text, CDATA section or comment
// held as an item is a node of its own.
TFmtCharacterDataNode* AsCharacterData(TFmtNode* node) {
  return IsTextRunMaterial(node) ? static_cast<TFmtCharacterDataNode*>(node) : nullptr;
}

// The text run a character-data item belongs to; null for other items.
XTextData* RunOf(TFmtNode* node) {
  TFmtCharacterDataNode* data = AsCharacterData(node);
  return data ? data->GetContainingText() : nullptr;
}

// Takes an item out of its text run; a run left without parts goes (it
// lives as long as it has parts).
void LeaveRun(TFmtNode* item) {
  XTextData* run = RunOf(item);
  if (!run) return;
  run->RemovePart(AsCharacterData(item)->GetCharacterDataImplementation());
  if (run->GetPartCount() == 0 && GetOuterOf(run) == run) item->DeleteChild(run);
}

// A DOM text without an object of its own whose parts are formatted items
// (a run, a text rebuilt in the formatted namespace): it stands for its
// parts. Null for any other child.
XTextData* BareTextWithParts(XDomNode* child) {
  auto* text = CheckedCast<XTextData>(child);
  if (!text || GetOuterOf(text) != text || text->GetPartCount() == 0) return nullptr;
  return text;
}

std::vector<TFmtNode*> PartNodes(XTextData* text) {
  std::vector<TFmtNode*> nodes;
  for (XCharacterData* part = text->FirstPart(); part; part = text->NextPart())
    if (TFmtNode* node = ToFmtNode(GetOuterOf(part))) nodes.push_back(node);
  return nodes;
}

// Where an item list meets a DOM text: its first part.
TFmtNode* ReferenceItem(XDomNode* ref) {
  if (XTextData* text = BareTextWithParts(ref)) return ToFmtNode(GetOuterOf(text->FirstPart()));
  return ToFmtNode(GetOuterOf(ref));
}

}  // namespace

void TFmtCompoundNode::RegisterType(XType& t) {
  t.Describe({"TFmtCompoundNode", "compound", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtEltNode::classType,
              &CreateCompound, &xdom::ToOwnInterface<TFmtCompoundNode>, &xdom::FromOwnInterface,
              XType::kTakesName});
  // The numerator and denominator lists of fractions are horizontal lists
  // named by their role.
  for (const char* name : {"top", "bottom"}) t.RegisterName(name);
}

TFmtCompoundNode::TFmtCompoundNode() = default;

TFmtCompoundNode::TFmtCompoundNode(const char* name) {
  if (name) SetNodeName(name);
}

// The copy's runs start where the source's do: a copied item that starts a
// run of the source starts a run of its own, and the items after it join
// that run. (Appended as they come, every item would join the run before
// it, and two texts of the source would be one in the copy.)
TFmtCompoundNode::TFmtCompoundNode(const TFmtCompoundNode& source) : TFmtEltNode(source), m_name(source.m_name) {
  for (POSITION pos = source.m_items.GetHeadPosition(); pos;) {
    auto* item = static_cast<TFmtNode*>(source.m_items.GetNext(pos));
    if (!item) continue;
    TFmtNode* copy = item->Duplicate();
    TFmtCharacterDataNode* data = AsCharacterData(item);
    TFmtCharacterDataNode* started = data && StartsRun(data) ? AsCharacterData(copy) : nullptr;
    if (started) {
      InsertLastItem(copy);
      started->GetTextNode();
    } else {
      TFmtCompoundNode::AppendItem(copy);
    }
  }
}

TFmtCompoundNode::TFmtCompoundNode(const TFmtCompoundNode& source, TWithoutItems)
    : TFmtEltNode(source), m_name(source.m_name) {}

TFmtCompoundNode::~TFmtCompoundNode() {
  m_name = nullptr;
  while (!m_items.IsEmpty()) TFmtNode::DeleteNode(RemoveFirstItem());
}

XObject* TFmtCompoundNode::Clone() const { return new TFmtCompoundNode(*this); }

TFmtCompoundNode* TFmtCompoundNode::Duplicate() { return static_cast<TFmtCompoundNode*>(Clone()); }

// ----- DOM -----

const char* TFmtCompoundNode::NodeNameImpl() { return m_name ? m_name : GetType()->GetNodeName(); }

void TFmtCompoundNode::SetNodeName(const char* name) {
  m_name = name ? xdom::InternClassName(*GetType(), name) : nullptr;
}

const char* TFmtCompoundNode::GetAttributeValue(const char* name) {
  if (name && std::strcmp(name, "mod-type") == 0) return InternSymbol("read-write");
  return TFmtEltNode::GetAttributeValue(name);
}

TFmtNode* TFmtCompoundNode::CheckedChild(XDomNode* child) {
  TFmtNode* node = ToFmtNode(GetOuterOf(child));
  if (!node) ThrowDOMException(DOM_HIERARCHY_REQUEST_ERR);
  CheckRoomFor(node);
  return node;
}

void TFmtCompoundNode::CheckNewChildNode(XDomNode* child) {
  if (XTextData* text = BareTextWithParts(child)) {
    for (TFmtNode* part : PartNodes(text)) CheckedChild(static_cast<XDomNode*>(part->GetImplementation()));
    return;
  }
  CheckedChild(child);
}

XDomNode* TFmtCompoundNode::InsertBeforeImpl(XDomNode* newChild, XDomNode* refChild) {
  TFmtNode* reference = refChild ? ReferenceItem(refChild) : nullptr;
  if (XTextData* text = BareTextWithParts(newChild)) {
    std::vector<TFmtNode*> parts = PartNodes(text);
    for (TFmtNode* part : parts) CheckedChild(static_cast<XDomNode*>(part->GetImplementation()));
    for (TFmtNode* part : parts) InsertItemBefore(reference, part);
    text->SetParent(Companion());
    return newChild;
  }
  InsertItemBefore(reference, CheckedChild(newChild));
  return newChild;
}

XDomNode* TFmtCompoundNode::ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) {
  InsertBeforeImpl(newChild, oldChild);
  return RemoveChildImpl(oldChild);
}

XDomNode* TFmtCompoundNode::RemoveChildImpl(XDomNode* oldChild) {
  if (XTextData* text = BareTextWithParts(oldChild)) {
    // The parts leave the list and stay the text's: the text, now a
    // detached node of the document, holds them.
    for (TFmtNode* part : PartNodes(text)) RemoveItem(part);
    text->SetParent(nullptr);
    return oldChild;
  }
  if (TFmtNode* node = ToFmtNode(GetOuterOf(oldChild))) RemoveItem(node);
  return oldChild;
}

// When the child list shows the items as they stood, the entries of the
// appended items are added to it here: an append costs its own items, not
// a new fill of the whole list. (Otherwise the list is filled afresh.)
XDomNode* TFmtCompoundNode::AppendChildImpl(XDomNode* newChild) {
  const bool listed = ChildListIsCurrent() != FALSE;
  TFmtNode* before = GetLastItem();
  if (XTextData* text = BareTextWithParts(newChild)) {
    std::vector<TFmtNode*> parts = PartNodes(text);
    for (TFmtNode* part : parts) CheckedChild(static_cast<XDomNode*>(part->GetImplementation()));
    for (TFmtNode* part : parts) InsertLastItem(part);
    text->SetParent(Companion());
  } else {
    InsertLastItem(CheckedChild(newChild));
  }
  // Only when the new items are the last children: a class may list a
  // child of its own after its items (a display's number).
  if (listed && !NextChild(GetLastItem())) {
    // The child before the first new item, as the walks see it.
    TFmtNode* first = before ? static_cast<TFmtNode*>(m_items.Step(before, true)) : GetFirstItem();
    ListChildrenAfter(first ? PreviousChild(first) : nullptr);
  }
  return newChild;
}

void TFmtCompoundNode::FillChildList() { ListChildrenAfter(nullptr); }

void TFmtCompoundNode::ListChildrenAfter(TFmtNode* previous) {
  XTextData* lastRun = RunOf(previous);
  for (TFmtNode* child = NextChild(previous); child; child = NextChild(child)) {
    QVDomNode* entry = InterfaceFromNode(child);  // makes the run of character data
    XTextData* run = RunOf(child);
    if (run && run == lastRun) continue;
    lastRun = run;
    if (entry) AddToChildList(entry);
  }
  if (XNodeList* list = CompanionChildList()) list->SetSourceStamp(m_items.GetChangeCount());
}

void TFmtCompoundNode::StampChildList() {
  if (XNodeList* list = CompanionChildList()) list->SetSourceStamp(m_items.GetChangeCount());
}

// The item list counts its own changes: a list filled before the last
// of them is filled again.
BOOL TFmtCompoundNode::ChildListNeedsFilling() { return CompanionChildList() && !ChildListIsCurrent(); }

BOOL TFmtCompoundNode::ChildListIsCurrent() {
  XNodeList* list = CompanionChildList();
  return list && list->HasSourceStamp() && list->GetSourceStamp() == m_items.GetChangeCount();
}

// ----- Children -----

TFmtNode* TFmtCompoundNode::ChildNextTo(TFmtNode* after, bool forward) {
  bool found = true;
  TFmtNode* next = static_cast<TFmtNode*>(m_items.Step(after, forward, &found));
  if (found) return next;
  // A formatted text node stands for its parts: the walk goes on past its
  // last (before its first) part.
  auto* text = CheckedCast<TFmtTextDataNode>(after);
  TFmtNode* part = !text ? nullptr : forward ? text->LastPartNode() : text->FirstPartNode();
  return part ? static_cast<TFmtNode*>(m_items.Step(part, forward)) : nullptr;
}

TFmtNode* TFmtCompoundNode::NextChild(TFmtNode* child) { return ChildNextTo(child, true); }

TFmtNode* TFmtCompoundNode::PreviousChild(TFmtNode* child) { return ChildNextTo(child, false); }

TFmtNode* TFmtCompoundNode::ChildAtPoint(POINT point) {
  for (POSITION pos = m_items.GetHeadPosition(); pos;) {
    auto* item = static_cast<TFmtNode*>(m_items.GetNext(pos));
    if (item->HitTest(point)) return item;
  }
  return nullptr;
}

TFmtNode* TFmtCompoundNode::CollectChildrenInRect(CNodeAreaCollector* collector) {
  if (!collector) return nullptr;
  for (POSITION pos = m_items.GetHeadPosition(); pos;) collector->Add(static_cast<TFmtNode*>(m_items.GetNext(pos)));
  return nullptr;
}

TFmtNode* TFmtCompoundNode::GetFirstItem() const {
  return m_items.IsEmpty() ? nullptr : static_cast<TFmtNode*>(m_items.GetHead());
}

TFmtNode* TFmtCompoundNode::GetLastItem() const {
  return m_items.IsEmpty() ? nullptr : static_cast<TFmtNode*>(m_items.GetTail());
}

// ----- Items -----

void TFmtCompoundNode::AdoptItem(TFmtNode* item) { AdoptChildNode(item); }

void TFmtCompoundNode::DetachItem(TFmtNode* item) { DetachChildNode(item); }

void TFmtCompoundNode::PrependItem(TFmtNode* item) {
  if (!item) return;
  TFmtCharacterDataNode* data = AsCharacterData(item);
  if (data && !data->GetContainingText())
    if (XTextData* run = RunOf(GetFirstItem())) run->PrependPart(data->GetCharacterDataImplementation());
  InsertFirstItem(item);
}

void TFmtCompoundNode::AppendItem(TFmtNode* item) {
  if (!item) return;
  TFmtCharacterDataNode* data = AsCharacterData(item);
  if (data && !data->GetContainingText())
    if (XTextData* run = RunOf(GetLastItem())) run->AppendPart(data->GetCharacterDataImplementation());
  InsertLastItem(item);
}

void TFmtCompoundNode::AddItem(TFmtNode* item) { AppendItemMerging(item); }

void TFmtCompoundNode::InsertFirstItem(TFmtNode* item) {
  if (!item) return;
  m_items.AddHead(item);
  AdoptItem(item);
}

void TFmtCompoundNode::InsertLastItem(TFmtNode* item) {
  if (!item) return;
  m_items.AddTail(item);
  AdoptItem(item);
}

void TFmtCompoundNode::InsertItemBefore(TFmtNode* reference, TFmtNode* item) {
  if (!item) return;
  POSITION pos = reference ? m_items.Locate(reference) : nullptr;
  if (pos)
    m_items.InsertBeforePosition(pos, item);
  else
    m_items.AddTail(item);
  AdoptItem(item);
}

void TFmtCompoundNode::InsertItemAfter(TFmtNode* reference, TFmtNode* item) {
  if (!item) return;
  POSITION pos = reference ? m_items.Locate(reference) : nullptr;
  if (pos)
    m_items.InsertAfterPosition(pos, item);
  else
    m_items.AddHead(item);
  AdoptItem(item);
}

void TFmtCompoundNode::ReplaceItem(TFmtNode* oldItem, TFmtNode* newItem) {
  POSITION pos = oldItem ? m_items.Locate(oldItem) : nullptr;
  if (!pos || !newItem) return;
  m_items.SetAtPosition(pos, newItem);
  AdoptItem(newItem);
  DetachItem(oldItem);
}

TFmtNode* TFmtCompoundNode::DetachFirstItem() {
  if (m_items.IsEmpty()) return nullptr;
  LeaveRun(GetFirstItem());
  return RemoveFirstItem();
}

TFmtNode* TFmtCompoundNode::DetachLastItem() {
  if (m_items.IsEmpty()) return nullptr;
  LeaveRun(GetLastItem());
  return RemoveLastItem();
}

TFmtNode* TFmtCompoundNode::RemoveFirstItem() {
  if (m_items.IsEmpty()) return nullptr;
  auto* item = static_cast<TFmtNode*>(m_items.RemoveHead());
  DetachItem(item);
  return item;
}

TFmtNode* TFmtCompoundNode::RemoveLastItem() {
  if (m_items.IsEmpty()) return nullptr;
  auto* item = static_cast<TFmtNode*>(m_items.RemoveTail());
  DetachItem(item);
  return item;
}

TFmtNode* TFmtCompoundNode::RemoveItem(TFmtNode* item) {
  POSITION pos = item ? m_items.Locate(item) : nullptr;
  if (!pos) return item;
  m_items.RemoveAt(pos);
  DetachItem(item);
  return item;
}

void TFmtCompoundNode::RemoveItemsIn(const std::unordered_set<TFmtNode*>& items) {
  for (POSITION pos = m_items.GetHeadPosition(); pos;) {
    const POSITION here = pos;
    auto* item = static_cast<TFmtNode*>(m_items.GetNext(pos));
    if (!items.count(item)) continue;
    m_items.RemoveAt(here);
    DetachItem(item);
  }
}

void TFmtCompoundNode::DeleteItems() {
  while (TFmtNode* item = RemoveFirstItem()) DeleteChildNode(item);
}

void TFmtCompoundNode::TrimLeadingSpace() {
  while (TFmtNode* first = GetFirstItem()) {
    if (!first->IsDiscardableSpace()) break;
    TFmtNode::DeleteNode(DetachFirstItem());
  }
}

void TFmtCompoundNode::TrimTrailingSpace() {
  while (TFmtNode* last = GetLastItem()) {
    if (!last->IsDiscardableSpace()) break;
    TFmtNode::DeleteNode(DetachLastItem());
  }
}

// ----- Merging -----

// A plain list merged in gives its items one by one; plain lists among
// them are flattened too, without recursion.
void TFmtCompoundNode::AppendItemMerging(TFmtNode* item) {
  if (!item) return;
  if (!IsExactCompound(item)) {
    MergeOne(item);
    return;
  }
  std::vector<TFmtCompoundNode*> lists{static_cast<TFmtCompoundNode*>(item)};
  while (!lists.empty()) {
    TFmtCompoundNode* list = lists.back();
    TFmtNode* next = list->DetachFirstItem();
    if (!next) {
      lists.pop_back();
      TFmtNode::DeleteNode(list);
      continue;
    }
    if (IsExactCompound(next))
      lists.push_back(static_cast<TFmtCompoundNode*>(next));
    else
      MergeOne(next);
  }
}

void TFmtCompoundNode::MergeOne(TFmtNode* item) {
  if (m_items.IsEmpty()) {
    AppendItem(item);
    return;
  }
  // An infix fraction takes everything before it as its numerator.
  if (item->IsInfixFraction()) {
    if (auto* fraction = dynamic_cast<IFmtInfixFraction*>(item)) {
      TFmtCompoundNode* numerator = fraction->GetNumeratorList();
      while (TFmtNode* last = DetachLastItem()) numerator->PrependItem(last);
    }
    AppendItem(item);
    return;
  }
  // After an infix fraction everything goes into its denominator.
  TFmtNode* last = GetLastItem();
  if (last->IsInfixFraction()) {
    if (auto* fraction = dynamic_cast<IFmtInfixFraction*>(last)) {
      fraction->GetDenominatorList()->AppendItemMerging(item);
      return;
    }
  }
  auto* scripted = ScriptedCapability(item);
  if (scripted && scripted->GetNucleus()->IsEmpty()) {
    MergeScripted(item, scripted);
    return;
  }
  AppendItem(item);
}

// A script with no nucleus: its scripts fill the empty slots of a scripted
// node before it, or the item before it becomes its nucleus. So x_1^2,
// read as x, a subscript 1 and a superscript 2, is one scripted node.
void TFmtCompoundNode::MergeScripted(TFmtNode* item, IFmtScriptedNode* scripted) {
  auto* previous = ScriptedCapability(GetLastItem());
  if (!previous) {
    scripted->SetNucleus(DetachLastItem());
    AppendItem(item);
    return;
  }
  // A slot moves over as what it is (a script's group stays a group), so
  // the second script is the slot it would be if it were read first; the
  // reader's mark of a script read outside mathematics goes with it.
  const bool outsideMath = scripted->HasScriptReadOutsideMath();
  if (previous->GetSubscript()->IsEmpty() && !scripted->GetSubscript()->IsEmpty()) {
    if (outsideMath) previous->MarkScriptReadOutsideMath();
    previous->SetSubscript(scripted->GetSubscript()->Duplicate());
    scripted->SetSubscript(nullptr);
  }
  if (previous->GetSuperscript()->IsEmpty() && !scripted->GetSuperscript()->IsEmpty()) {
    if (outsideMath) previous->MarkScriptReadOutsideMath();
    previous->SetSuperscript(scripted->GetSuperscript()->Duplicate());
    scripted->SetSuperscript(nullptr);
  }
  if (scripted->GetSubscript()->IsEmpty() && scripted->GetSuperscript()->IsEmpty()) {
    if (scripted->GetLimitsPlacement() != 0) previous->SetLimitsPlacement(scripted->GetLimitsPlacement());
    TFmtNode::DeleteNode(item);
    return;
  }
  AppendItem(item);
}

TFmtCompoundNode* MakeCompound(TFmtNode* node) {
  if (auto* list = CheckedCast<TFmtCompoundNode>(node)) return list;
  auto* list = new TFmtCompoundNode;
  list->PrependItem(node);
  return list;
}

// ----- The token loop -----

TFmtNode* MakeNodeFromToken(const TTexToken* token) {
  if (!token) return nullptr;
  if (token->IsCharacterToken()) return new TFmtCharacterNode(token->GetCharacter());
  if (token->IsControlCharacter()) return new TFmtControlCharacterNode(token->GetControlCharacter());
  if (token->IsControlSequence(nullptr))
    return new TFmtControlSequenceNode(token->GetControlSequenceName(), token->IsUnexpanded());
  if (const char* text = token->GetSequenceText()) {
    auto* word = new TFmtSequenceNode(text);
    // A \verb's text whose \verb stood unexpanded (after \noexpand, past
    // the nesting bound), a parameter outside a definition: characters
    // read as they stood, markup among them. "$$" is a word of its own.
    if (text != g_symTwoDollars) word->SetFlag(TFmtSequenceNode::kPlainCharacters, TRUE);
    return word;
  }
  return nullptr;
}

namespace {

// The characters TeX reads as markup: kept as plain characters, they are
// literal ones, written as \char and their code.
bool IsMarkupCharacter(char c) { return c && std::strchr("^_$&#{}", c); }

// A node past the nesting bound stands as it was made, its material read
// as plain items. Written back, each must read back as that same item at
// any depth, inside the bound or past it: a character TeX would read as
// markup is marked literal, a command's name stands unexpanded.
TFmtNode* KeepUnparsed(TFmtNode* node, TTexTokenSource* source) {
  if (auto* character = CheckedCast<TFmtCharacterNode>(node)) {
    if (IsMarkupCharacter(character->GetCharacter())) character->SetCharacterFlag(TFmtCharacterNode::kLiteral);
  } else if (auto* name = CheckedCast<TFmtControlSequenceNode>(node)) {
    // \char reads only a number, so it is read at any depth: the literal
    // characters written past the bound read back as the same characters.
    if (name->GetName() == InternSymbol("char") && !name->IsUnexpanded()) return node->Parse(source);
    name->KeepUnread(source);
  }
  return node;
}

}  // namespace

TFmtNode* ParseNested(TFmtNode* node, TTexTokenSource* source) {
  if (!node) return node;
  if (!source->EnterNesting()) return KeepUnparsed(node, source);
  struct Leave {
    TTexTokenSource* source;
    ~Leave() { source->LeaveNesting(); }
  } leave{source};
  return node->Parse(source);
}

TFmtNode* ParseMadeNode(TFmtNode* made, TTexTokenSource* source) {
  TFmtNodePtr<> held(made);
  if (!made) return nullptr;
  TFmtNode* result = made->Parse(source);
  if (result == made) held.release();
  return result;
}

TFmtNode* ParseNodeOfClass(const char* className, TFmtNode* replaced, TTexTokenSource* source) {
  TFmtNode* made = CreateFmtNodeByClass(className);
  return made ? ParseMadeNode(made, source) : replaced;
}

namespace {

using Handler = std::function<int(TTexToken*, TTexTokenSource*)>;

const Handler* HandlerFor(const TTexToken* token, const TTokenHandlers* handlers) {
  if (!handlers) return nullptr;
  if (token->IsCharacterToken()) return &handlers->character;
  if (token->IsControlCharacter()) return &handlers->controlCharacter;
  if (token->IsControlSequence(nullptr)) return &handlers->controlSequence;
  if (token->GetSequenceText()) return &handlers->sequence;
  return nullptr;
}

}  // namespace

TFmtCompoundNode* TFmtCompoundNode::ParseTokens(TTexTokenSource* source, int* stop, const TTokenHandlers* handlers) {
  int ended = kListEndedWithInput;
  // Past the nesting bound a "{" is a plain character; the "}" that closes
  // it is one too, taken before a handler sees it, so the groups around
  // keep their own braces and nothing is reported as unmatched.
  int flatBraces = 0;
  for (;;) {
    TTexTokenPtr token;
    // A node that the reader deletes when the parse gives another in its
    // place or an exception unwinds.
    TFmtNodePtr<> node;
    try {
      token = source->GetToken(source->IsMath(), TRUE);
      if (!token) break;
      const bool atBound = source->GetNesting() >= TTexTokenSource::kMaxParseNesting;
      if (flatBraces > 0 && token->IsCharacter('}')) {
        --flatBraces;
        auto* brace = new TFmtCharacterNode('}');
        brace->SetCharacterFlag(TFmtCharacterNode::kLiteral);
        AppendItemMerging(brace);
        continue;
      }
      if (atBound && token->IsCharacter('{')) {
        // An empty group past the bound shows nothing, as it does inside
        // it; the writers put one where a blank after a control word must
        // not be skipped, so it must not read back as two characters.
        TTexTokenPtr next = source->GetToken(source->IsMath(), TRUE);
        if (next && next->IsCharacter('}')) continue;
        if (next) source->PushBackToken(std::move(next));
        ++flatBraces;
      }
      const Handler* handler = HandlerFor(token.get(), handlers);
      const int answer = handler && *handler ? (*handler)(token.get(), source) : 2;
      if (answer == 0) {
        ended = kListEndedByHandler;
        break;
      }
      if (answer == 1) {
        source->PushBackToken(std::move(token));
        ended = kListEndedByHandler;
        break;
      }
      if (answer != 2) continue;
      node.reset(MakeNodeFromToken(token.get()));
      token.reset();
      if (!node) continue;
      TFmtNode* result = ParseNested(node.get(), source);
      if (result == node.get()) node.release();
      // A parse that returns null drops the material.
      if (result) AppendItemMerging(result);
    } catch (CInputFileException* e) {
      e->Delete();
      source->SetWaitingForInput();
      ended = kListEndedWaiting;
      break;
    }
  }
  if (source->IsWaitingForInput()) {
    ended = kListEndedWaiting;
    // The text that says why the load ended goes into the list the whole
    // source is read into; inner lists (an optional argument a definition
    // drops) would lose it.
    if (source->GetNesting() == 0 && source->TakeWaitingNotice()) AppendWaitingText();
  }
  if (stop) *stop = ended;
  return this;
}

// The text that says the document waits for an \input document, parsed
// into the list; the list then ends.
void TFmtCompoundNode::AppendWaitingText() {
  CString text;
  if (!text.LoadString(kMsgWaitingForInputFile)) return;
  AppendItemMerging(ParseTeXString(text, nullptr));
}

TFmtNode* TFmtCompoundNode::Parse(TTexTokenSource* source) {
  int stop = 0;
  ParseTokens(source, &stop, nullptr);
  return this;
}

// ----- Layout, drawing, output -----

TFmtExtent* TFmtCompoundNode::ComputeExtent(TFmtContext* context) {
  TFmtExtent& extent = GetExtent();
  extent.Set(0, 0, 0);
  int x = GetX();
  for (POSITION pos = m_items.GetHeadPosition(); pos;) {
    auto* item = static_cast<TFmtNode*>(m_items.GetNext(pos));
    item->SetPosition(x, GetY());
    const TFmtExtent* e = item->ComputeExtent(context);
    extent.width = SaturatedAdd(extent.width, e->width);
    if (e->height > extent.height) extent.height = e->height;
    if (e->depth > extent.depth) extent.depth = e->depth;
    x = SaturatedAdd(x, e->width);
  }
  return &extent;
}

void TFmtCompoundNode::Draw(TFmtContext* context) {
  DrawBackground(context);
  TFmtHighlightColorsScope highlight(this, context);
  int x = GetX();
  for (POSITION pos = m_items.GetHeadPosition(); pos;) {
    auto* item = static_cast<TFmtNode*>(m_items.GetNext(pos));
    item->SetPosition(x, GetY());
    item->Draw(context);
    x = SaturatedAdd(x, item->GetExtent().width);
  }
}

void TFmtCompoundNode::WriteLaTeX(CString& text, int& column) {
  for (POSITION pos = m_items.GetHeadPosition(); pos;) static_cast<TFmtNode*>(m_items.GetNext(pos))->WriteLaTeX(text, column);
}

void TFmtCompoundNode::GetText(CString& text) {
  for (POSITION pos = m_items.GetHeadPosition(); pos;) static_cast<TFmtNode*>(m_items.GetNext(pos))->GetText(text);
}

void TFmtCompoundNode::WriteMathML(CString& text, int indent) {
  for (POSITION pos = m_items.GetHeadPosition(); pos;)
    static_cast<TFmtNode*>(m_items.GetNext(pos))->WriteMathML(text, indent);
}

void TFmtCompoundNode::RequestRelayout() {
  for (POSITION pos = m_items.GetHeadPosition(); pos;) static_cast<TFmtNode*>(m_items.GetNext(pos))->RequestRelayout();
}

void TFmtCompoundNode::ResetLayout() {
  GetExtent().Set(0, 0, 0);
  for (POSITION pos = m_items.GetHeadPosition(); pos;) static_cast<TFmtNode*>(m_items.GetNext(pos))->ResetLayout();
}
