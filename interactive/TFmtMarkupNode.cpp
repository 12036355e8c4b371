#include "interactive/TFmtMarkupNode.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "core/DOMException.h"
#include "core/HostServices.h"
#include "core/IFmtDocument.h"
#include "core/ParseErrors.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/TUrl.h"
#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/ControlSequenceTable.h"
#include "format/NodeBudget.h"
#include "format/Primitives.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContentNode.h"
#include "format/TFmtControlCharacterNode.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtElementNode.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFmtSequenceNode.h"
#include "interactive/CLiveExpr.h"
#include "interactive/CLiveSymbol.h"
#include "math/TFmtArrayNode.h"
#include "math/TFmtGroupNode.h"
#include "math/TFmtLeftRightNode.h"
#include "math/TFmtOverNode.h"
#include "math/TFmtScriptedNode.h"
#include "tex/TTexLoadState.h"
#include "tex/TTexTokenSource.h"

IMPLEMENT_XTYPE(TFmtMarkupNode)

namespace {

constexpr char kNullText[] = "{\\color{red}[NULL]}";

constexpr const char* kCommandNames[kMarkupKindCount] = {
    "Arg",    "AugMatrix", "Brace",   "Bracket",   "ColVector", "EqMatrix", "Fraction",
    "Infix",  "Matrix",    "Paren",   "Power",     "Prefix",    "Repeat",   "RowVector",
    "Subscript", "Suffix", "Supscript", "Vector",  "Table",     "Tableau",  "XTable",
};

bool IsVectorKind(int kind) {
  return kind == kMarkupColVector || kind == kMarkupEqMatrix || kind == kMarkupRowVector || kind == kMarkupVector;
}
bool IsMatrixKind(int kind) { return kind == kMarkupAugMatrix || kind == kMarkupMatrix; }
bool IsTableKind(int kind) { return kind == kMarkupTable || kind == kMarkupTableau; }

// A head is there when it holds something: an empty list (what an empty or
// missing argument gives) is none, while a leaf is one though it has no
// children (the plus sign, \times, "=").
bool IsPresent(TFmtNode* head) {
  if (!head) return false;
  auto* list = dynamic_cast<TFmtCompoundNode*>(head);
  return !list || list->GetItemCount() > 0;
}

// Whether a plain list holds exactly one item that is a list itself (a
// group): the argument reader takes one pair of braces off, and the adding
// of an argument takes the items out of a group read so.
bool HoldsLoneList(TFmtNode* argument) {
  auto* list = dynamic_cast<TFmtCompoundNode*>(argument);
  return list && list->HasSingleItem() && dynamic_cast<TFmtCompoundNode*>(list->GetFirstItem());
}

// An argument read whole (one ReadArgument, then AddArgument), written so
// that reading it gives the same list: in braces, and in a second pair
// when its one item is a group.
void WriteWholeArgument(TFmtNode* argument, CString& text, int& column) {
  const bool twice = HoldsLoneList(argument);
  if (twice) text += "{";
  argument->WriteLaTeXGroup(text, column);
  if (twice) text += "}";
}

// A plain list's single item, else the node.
TFmtNode* Unwrap(TFmtNode* node) {
  if (IsExactFmtClass(node, "TFmtCompoundNode")) {
    auto* list = static_cast<TFmtCompoundNode*>(node);
    if (list->HasSingleItem()) return list->GetFirstItem();
  }
  return node;
}

TFmtNode* DuplicateOrEmpty(TFmtNode* node) { return node ? node->Duplicate() : new TFmtCompoundNode; }

// A node of a display's own for argument INDEX of what HOLDER shows. An
// argument of an expression gets a new node on that expression: asking
// the holder for the argument's node would make the node the argument
// keeps for itself, only to copy it (one more node per argument shown).
TFmtNode* ArgumentCopy(TFmtNode* holder, int index) {
  if (CLiveExpr* expression = LiveExprOf(holder)) return expression->GetArgument(index)->CreateContentNode(FALSE);
  return DuplicateOrEmpty(holder->GetLiveArgument(index));
}

// The copies of the repeats whose material is being shown or written.
int g_enclosingCopies = 1;

// The copies a repeat of COUNT shows where it stands.
int RepeatCopies(int count) { return std::max(0, std::min(count, kMaxMarkupRepeat / g_enclosingCopies)); }

// While it lives, what is shown or written stands inside COPIES copies more.
class EnclosingCopies {
 public:
  explicit EnclosingCopies(int copies) : saved_(g_enclosingCopies) {
    g_enclosingCopies = std::min(kMaxMarkupRepeat, g_enclosingCopies * std::max(copies, 1));
  }
  ~EnclosingCopies() { g_enclosingCopies = saved_; }
  EnclosingCopies(const EnclosingCopies&) = delete;
  EnclosingCopies& operator=(const EnclosingCopies&) = delete;

 private:
  int saved_;
};

// The work of repeats on their copies: while a repeat makes its copies and
// while they are laid out or written, every node made (the copies, their
// own displays, the expressions they show, the cells their arrays add for
// the columns of their templates) draws on the document's budget of repeat
// nodes, its present content's load state; without one, the outermost
// repeat at work has a budget of its own. What was made is charged
// whenever a display is to be built or nodes are asked for in bulk inside
// the work, and when the outermost work ends, so each node is charged once
// however the repeats nest.
struct CopiesWork {
  int depth = 0;
  IFmtDocument* document = nullptr;
  long long madeAtCharge = 0;  // TFmtNode::NodesMade() at the last charge
  long long ownMade = 0;       // without a load state
  TFmtNodeBudget* outside = nullptr;  // the budget before the work
};
CopiesWork g_copiesWork;

// The load state looked up at each charge: the document's content may be
// replaced between two pieces of work, never during one.
TTexLoadState* CopiesLoad() {
  return g_copiesWork.document ? g_copiesWork.document->GetContentLoadState() : nullptr;
}

void ChargeCopiesWork() {
  const long long now = TFmtNode::NodesMade();
  const long long made = now - std::exchange(g_copiesWork.madeAtCharge, now);
  if (TTexLoadState* load = CopiesLoad())
    load->ChargeRepeatNodes(made);
  else
    g_copiesWork.ownMade += made;
}

// True inside the work of repeats once their budget is spent, or when
// MORE nodes would spend it, after charging what was made so far: nothing
// more is made for copies. The spent budget is reported once per load.
bool CopiesWorkSpent(long long more = 0) {
  if (g_copiesWork.depth == 0) return false;
  ChargeCopiesWork();
  TTexLoadState* load = CopiesLoad();
  if (!load) return g_copiesWork.ownMade + more >= TTexLoadState::kRepeatNodeBudget;
  // The nodes asked for are charged when made.
  if (!load->RepeatNodesSpent(more)) return false;
  if (load->FirstRepeatNodeReport())
    ReportTeXParseErrorId(kMsgRepeatNodesSpent, kEndOfInputLine, g_copiesWork.document->GetBaseUrl());
  return true;
}

// What the layout of copies asks before it makes nodes in bulk.
class CopiesBudget : public TFmtNodeBudget {
 public:
  bool Grants(long long count) override { return !CopiesWorkSpent(count); }
};
CopiesBudget g_copiesBudget;

// While it lives, a repeat of DOCUMENT makes its copies or lays them out or
// writes them.
class CopiesAtWork {
 public:
  explicit CopiesAtWork(IFmtDocument* document) {
    if (g_copiesWork.depth++ > 0) return;
    g_copiesWork.document = document;
    g_copiesWork.madeAtCharge = TFmtNode::NodesMade();
    g_copiesWork.ownMade = 0;
    g_copiesWork.outside = SetFmtNodeBudget(&g_copiesBudget);
  }
  ~CopiesAtWork() {
    if (--g_copiesWork.depth > 0) return;
    ChargeCopiesWork();
    SetFmtNodeBudget(g_copiesWork.outside);
    g_copiesWork.document = nullptr;
  }
  CopiesAtWork(const CopiesAtWork&) = delete;
  CopiesAtWork& operator=(const CopiesAtWork&) = delete;
};

// «(node)»: the node in a group between stretching parentheses, in a list.
TFmtNode* Parenthesize(TFmtNode* node) {
  auto* group = new TFmtGroupNode;
  group->AppendItem(node);
  auto* list = new TFmtCompoundNode;
  list->AppendItem(new TFmtLeftRightNode(group, new TFmtCharacterNode('('), new TFmtCharacterNode(')')));
  return list;
}

bool SameExpression(TFmtNode* a, TFmtNode* b) {
  if (a == b) return true;
  CLiveExpr* x = LiveExprOf(a);
  return x && x == LiveExprOf(b);
}

// The binding powers and additive texts of expressions (content nodes),
// by their operators' symbols.
class Powers {
 public:
  Powers(IFmtDocument* document, const char* table) : document_(document), table_(table) {}

  int Lbp(TFmtNode* e) const { return GetSymbolLbp(Name(e), table_, document_); }
  int Rbp(TFmtNode* e) const { return GetSymbolRbp(Name(e), table_, document_); }
  int Olbp(TFmtNode* e) const { return GetSymbolOlbp(Name(e), table_, document_); }
  int Orbp(TFmtNode* e) const { return GetSymbolOrbp(Name(e), table_, document_); }

  bool Left(TFmtNode* a, TFmtNode* b) const { return NeedsParentheses(Rbp(a), Lbp(b)) != 0; }
  // B written before A's operator: in parentheses when the operator binds
  // more than B on its right, or than what B's open right end offers it.
  bool Right(TFmtNode* a, TFmtNode* b) const {
    return NeedsParentheses(Lbp(a), Rbp(b)) != 0 ||
           NeedsParentheses(Lbp(a), GetSymbolOpenRight(Name(b), table_, document_)) != 0;
  }
  bool SameOlbp(TFmtNode* x, TFmtNode* y) const {
    if (!x || !y) return false;
    const int p = Olbp(x);
    return p != -1 && p == Olbp(y);
  }
  bool SameOrbp(TFmtNode* x, TFmtNode* y) const {
    if (!x || !y) return false;
    const int p = Orbp(x);
    return p != -1 && p == Orbp(y);
  }

  // Always in the current markup table.
  const char* AdditiveOp(TFmtNode* e) const {
    return e && e->HasLiveArguments() ? GetAdditiveOp(Name(e), nullptr, document_) : nullptr;
  }
  const char* AdditiveInverse(TFmtNode* e) const {
    return e && e->HasLiveArguments() ? GetAdditiveInverse(Name(e), nullptr, document_) : nullptr;
  }
  bool UnaryAdditive(TFmtNode* e) const { return AdditiveOp(e) && e->GetLiveArgumentCount() == 1; }

  // The text a holds b's family by: its additive op with two arguments or
  // more, or its additive inverse when b is its first argument.
  const char* FamilyOf(TFmtNode* a, TFmtNode* b) const {
    if (!a || a->GetLiveArgumentCount() < 2) return nullptr;
    if (const char* op = AdditiveOp(a)) return op;
    const char* inverse = AdditiveInverse(a);
    return inverse && SameExpression(a->GetLiveArgument(1), b) ? inverse : nullptr;
  }
  bool AbsorbedNegation(TFmtNode* a, TFmtNode* b) const {
    const char* inverse = AdditiveInverse(b);
    if (!inverse || b->GetLiveArgumentCount() != 1) return false;
    const char* family = FamilyOf(a, b);
    return family && std::strcmp(family, inverse) == 0;
  }
  bool SameFamily(TFmtNode* a, TFmtNode* b) const {
    if (!b || b->GetLiveArgumentCount() < 2) return false;
    const char* text = AdditiveOp(b);
    if (!text) text = AdditiveInverse(b);
    const char* family = text ? FamilyOf(a, b) : nullptr;
    return family && std::strcmp(family, text) == 0;
  }

  // The common first step of the parenthesis decisions: true when it
  // rules parentheses out; B may be replaced by what a unary additive
  // application holds.
  bool RulesOut(TFmtNode* a, TFmtNode*& b) const {
    if (!a || !b) return true;
    if (table_) return false;
    if (UnaryAdditive(a)) return true;
    while (b && UnaryAdditive(b)) b = b->GetLiveArgument(1);
    if (!b || b->GetLiveMarkupNode()) return true;
    return AbsorbedNegation(a, b) || SameFamily(a, b);
  }

  bool Infix(TFmtNode* a, int i, int n) const {
    if (!a) return false;
    TFmtNode* b = a->GetLiveArgument(i);
    if (RulesOut(a, b)) return false;
    return (i > 1 && Left(a, b) && !SameOlbp(b, a->GetLiveArgument(i - 1))) ||
           (i < n && Right(a, b) && !SameOrbp(b, a->GetLiveArgument(i + 1)));
  }
  // The one operand of an operator written before it (a unary minus): in
  // parentheses when it binds less on its left than the operator on its
  // right, as a right operand would be (-(a+b), -(a-b)).
  bool Unary(TFmtNode* a) const {
    TFmtNode* b = a ? a->GetLiveArgument(1) : nullptr;
    return !RulesOut(a, b) && Left(a, b);
  }
  bool Prefix(TFmtNode* a, TFmtNode* b) const {
    if (RulesOut(a, b)) return false;
    if (Left(a, b)) return true;
    for (int i = 1, n = b->GetLiveArgumentCount(); i <= n; ++i)
      if (SameOrbp(a, b->GetLiveArgument(i))) return true;
    return false;
  }
  bool Suffix(TFmtNode* a, TFmtNode* b) const {
    if (RulesOut(a, b)) return false;
    if (Right(a, b)) return true;
    for (int i = 1, n = b->GetLiveArgumentCount(); i <= n; ++i)
      if (SameOlbp(a, b->GetLiveArgument(i))) return true;
    return false;
  }

 private:
  static const char* Name(TFmtNode* e) {
    if (!e) return nullptr;
    const CString name = e->GetLiveName();
    return name.IsEmpty() ? nullptr : InternSymbol(name);
  }

  IFmtDocument* document_;
  const char* table_;
};

int IntegerValue(TFmtNode* node) {
  if (!node) return 0;
  auto* markup = dynamic_cast<TFmtMarkupNode*>(node);
  if (markup && markup->GetKind() == kMarkupArg) {
    TFmtNode* resolved = markup->ResolveArgument(false);
    if (!resolved) return 0;
    node = resolved;
  }
  CString text;
  node->GetText(text);
  return ReadLeadingDecimal(text);
}

}  // namespace

// ----- The class -----

void TFmtMarkupNode::RegisterType(XType& t) {
  t.Describe({"TFmtMarkupNode", "markup", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtEltNode::classType,
              &XType::CreateObject<TFmtMarkupNode>, &xdom::ToOwnInterface<TFmtMarkupNode>, &xdom::FromOwnInterface});
}

TFmtMarkupNode::TFmtMarkupNode() { ReplaceOwnedChild(m_head, static_cast<TFmtNode*>(new TFmtCompoundNode)); }

TFmtMarkupNode::TFmtMarkupNode(int kind, TFmtNode* head, IFmtDocument* document)
    : m_kind(kind >= 0 && kind < kMarkupKindCount ? kind : kMarkupPrefix), m_document(document) {
  ReplaceOwnedChild(m_head, head);
  if (m_kind == kMarkupArg) m_expression = GetCurrentMarkupNode();
}

TFmtMarkupNode::TFmtMarkupNode(const TFmtMarkupNode& source)
    : TFmtEltNode(source), m_kind(source.m_kind), m_document(source.m_document) {
  if (source.m_head) ReplaceOwnedChild(m_head, source.m_head->Duplicate());
  for (const Element& argument : source.m_arguments) AddArgument(argument.node->Duplicate());
  if (m_kind == kMarkupArg) m_expression = GetCurrentMarkupNode() ? GetCurrentMarkupNode() : source.m_expression;
}

TFmtMarkupNode::~TFmtMarkupNode() {
  // The display holds the elements taken into it.
  if (m_display) DeleteChildNode(m_display);
  m_display = nullptr;
  for (Element& argument : m_arguments)
    if (argument.owned) DetachChildNode(argument.owned.get());
  if (m_head) DeleteChildNode(m_head);
}

XObject* TFmtMarkupNode::Clone() const { return new TFmtMarkupNode(*this); }

TFmtMarkupNode* TFmtMarkupNode::Duplicate() { return static_cast<TFmtMarkupNode*>(Clone()); }

void TFmtMarkupNode::AddArgument(TFmtNode* node) {
  TFmtNodePtr<> list;
  if (!node) {
    list.reset(new TFmtCompoundNode);
  } else if (IsExactFmtClass(node, "TFmtCompoundNode")) {
    list.reset(node);
  } else if (auto* compound = dynamic_cast<TFmtCompoundNode*>(node)) {
    TFmtNodePtr<> held(node);
    list.reset(new TFmtCompoundNode);
    while (TFmtNode* item = compound->DetachFirstItem()) static_cast<TFmtCompoundNode*>(list.get())->AddItem(item);
  } else {
    list.reset(new TFmtCompoundNode);
    static_cast<TFmtCompoundNode*>(list.get())->AppendItem(node);
  }
  Element element;
  element.node = list.get();
  element.owned = std::move(list);
  AdoptChildNode(element.node);
  m_arguments.push_back(std::move(element));
}

void TFmtMarkupNode::AddSplitArguments(TFmtNode* node) {
  if (!IsExactFmtClass(node, "TFmtCompoundNode")) {
    AddArgument(node);
    return;
  }
  TFmtNodePtr<> held(node);
  auto* list = static_cast<TFmtCompoundNode*>(node);
  while (TFmtNode* item = list->DetachFirstItem()) AddArgument(item);
}

TFmtMarkupNode::ElementLists& TFmtMarkupNode::Lists() {
  if (!m_lists) m_lists = std::make_unique<ElementLists>();
  return *m_lists;
}

TFmtNode* TFmtMarkupNode::GetArgument(int i) const {
  if (i < 1 || i > int(m_arguments.size())) return nullptr;
  return Unwrap(m_arguments[size_t(i - 1)].node);
}

// Moves the element out of this node's hands; what was taken before is
// copied (a display never shares a node with another).
TFmtNode* TFmtMarkupNode::Take(Element& element) {
  if (!element.owned) return DuplicateOrEmpty(element.node);
  TFmtNode* node = element.owned.release();
  if (node->GetParent() == this) DetachChildNode(node);
  return node;
}

XDomNode* TFmtMarkupNode::InsertBeforeImpl(XDomNode*, XDomNode*) { ThrowDOMException(DOM_NO_MODIFICATION_ALLOWED_ERR); }
XDomNode* TFmtMarkupNode::ReplaceChildImpl(XDomNode*, XDomNode*) { ThrowDOMException(DOM_NO_MODIFICATION_ALLOWED_ERR); }
XDomNode* TFmtMarkupNode::RemoveChildImpl(XDomNode*) { ThrowDOMException(DOM_NO_MODIFICATION_ALLOWED_ERR); }
XDomNode* TFmtMarkupNode::AppendChildImpl(XDomNode*) { ThrowDOMException(DOM_NO_MODIFICATION_ALLOWED_ERR); }

// ----- \Arg -----

bool TFmtMarkupNode::IsAllArguments() {
  if (m_kind != kMarkupArg) return false;
  if (!IsPresent(m_head) || m_head->IsCharacter('*')) return true;
  auto* list = dynamic_cast<TFmtCompoundNode*>(m_head);
  TFmtNode* last = list ? list->GetLastItem() : nullptr;
  return last && last->IsCharacter('*');
}

TFmtNode* TFmtMarkupNode::ResolveArgument(bool withoutLast) {
  int last = kWholeHolder;
  TFmtNode* holder = ResolveHolder(&last);
  if (!holder || withoutLast || last == kWholeHolder) return holder;
  return holder->GetLiveArgument(last);
}

TFmtNode* TFmtMarkupNode::ResolveHolder(int* last) {
  *last = kWholeHolder;
  TFmtNode* result = m_expression;
  if (!result) return nullptr;
  if (!IsPresent(m_head)) return result;
  if (auto* character = dynamic_cast<TFmtCharacterNode*>(m_head)) {
    const char c = character->GetCharacter();
    if (c >= '0' && c <= '9') *last = c - '0';
    return result;
  }
  auto* list = dynamic_cast<TFmtCompoundNode*>(m_head);
  if (!list && !dynamic_cast<TFmtSequenceNode*>(m_head)) {
    *last = 0;
    return result;
  }
  // Digits accumulate up to the int limit; "," steps into an argument. A
  // run of digits may stand as one node (a whole index as one sequence).
  long long n = 0;
  bool minus = false;
  auto walk = [&](TFmtNode* item) {
    if (item->IsControlSequence(g_symMINUS)) {
      minus = true;
      return true;
    }
    CString text;
    if (dynamic_cast<TFmtCharacterNode*>(item) || dynamic_cast<TFmtSequenceNode*>(item)) item->GetText(text);
    for (int k = 0; k < text.GetLength(); ++k) {
      const char c = text[k];
      if (c >= '0' && c <= '9') {
        n = std::min<long long>(n * 10 + (c - '0'), INT_MAX);
      } else if (c == ',') {
        result = result->GetLiveArgument(int(minus ? -n : n));
        if (!result) return false;
        n = 0;
        minus = false;
      }
    }
    return true;
  };
  if (list) {
    for (TFmtNode* item = list->GetFirstItem(); item; item = list->NextChild(item))
      if (!walk(item)) return nullptr;
  } else if (!walk(m_head)) {
    return nullptr;
  }
  *last = int(minus ? -n : n);
  return result;
}

// An \Arg that designates the whole expression it belongs to stands in
// that expression's own display: showing it would show the display inside
// itself without end.
CLiveExpr* TFmtMarkupNode::ShowsItsOwnExpression(TFmtNode* resolved) {
  CLiveExpr* own = LiveExprOf(m_expression);
  return own && own == LiveExprOf(resolved) ? own : nullptr;
}

// ----- Display -----

// Builds the display of a markup node: the arguments' relations (markup
// node, expression, parent, list source of an argument), the element
// lists, and one routine per kind.
class TFmtMarkupNode::Builder {
 public:
  explicit Builder(TFmtMarkupNode& node) : node_(node), powers_(node.m_document, nullptr) {}

  // The markup node argument I is: itself unless it is a plain \Arg, else
  // the explicit display of what that \Arg designates.
  TFmtMarkupNode* MarkupOf(int i) {
    auto* markup = dynamic_cast<TFmtMarkupNode*>(node_.GetArgument(i));
    if (!markup) return nullptr;
    if (markup->m_kind != kMarkupArg || markup->IsAllArguments()) return markup;
    TFmtNode* resolved = markup->ResolveArgument(false);
    return resolved ? dynamic_cast<TFmtMarkupNode*>(resolved->GetLiveMarkupNode()) : nullptr;
  }
  TFmtMarkupNode* PlainArg(int i) {
    auto* markup = dynamic_cast<TFmtMarkupNode*>(node_.GetArgument(i));
    return markup && markup->m_kind == kMarkupArg && !markup->IsAllArguments() ? markup : nullptr;
  }
  TFmtNode* ExpressionOf(int i) {
    TFmtMarkupNode* markup = PlainArg(i);
    return markup ? markup->ResolveArgument(false) : nullptr;
  }
  TFmtNode* ParentOf(int i) {
    TFmtMarkupNode* markup = PlainArg(i);
    return markup ? markup->ResolveArgument(true) : nullptr;
  }
  TFmtNode* ListSourceOf(int i) {
    auto* markup = dynamic_cast<TFmtMarkupNode*>(node_.GetArgument(i));
    return markup && markup->IsAllArguments() ? markup->ResolveArgument(true) : nullptr;
  }
  bool PrefixParens() { return powers_.Prefix(ParentOf(1), ExpressionOf(1)); }
  bool SuffixParens() { return powers_.Suffix(ParentOf(1), ExpressionOf(1)); }

  // ----- Element lists, made once -----
  static Element Owning(TFmtNode* node) {
    Element element;
    element.node = node;
    element.owned.reset(node);
    return element;
  }
  static Row Duplicates(TFmtNode* source) {
    Row row;
    const int count = source->GetLiveArgumentCount();
    row.reserve(size_t(std::max(count, 0)));
    for (int j = 1; j <= count; ++j) row.push_back(Owning(ArgumentCopy(source, j)));
    return row;
  }
  // One row per argument of E, each as long as the longest (padded with
  // empty lists at its end).
  static std::vector<Row> PaddedRows(TFmtNode* e) {
    std::vector<Row> rows;
    const int count = e->GetLiveArgumentCount();
    size_t width = 0;
    for (int j = 1; j <= count; ++j) {
      TFmtNode* argument = e->GetLiveArgument(j);
      rows.push_back(argument ? Duplicates(argument) : Row());
      width = std::max(width, rows.back().size());
    }
    for (Row& row : rows)
      while (row.size() < width) row.push_back(Owning(new TFmtCompoundNode));
    return rows;
  }
  void MakeLists() {
    if (node_.m_listsMade) return;
    node_.m_listsMade = true;
    if (node_.m_expression) return;
    const int kind = node_.m_kind;
    if (IsVectorKind(kind) || kind == kMarkupInfix) {
      if ((node_.m_expression = ListSourceOf(1))) node_.Lists().flat = Duplicates(node_.m_expression);
    } else if (IsMatrixKind(kind)) {
      if ((node_.m_expression = ListSourceOf(1))) node_.Lists().rows = PaddedRows(node_.m_expression);
    } else if (IsTableKind(kind)) {
      TFmtNode* header = ListSourceOf(1);
      if (!header || !(node_.m_expression = ListSourceOf(2))) return;
      std::vector<Row>& rows = node_.Lists().rows;
      rows.push_back(Duplicates(header));
      if (kind == kMarkupTableau) rows.front().push_back(Owning(new TFmtCompoundNode));
      for (Row& row : PaddedRows(node_.m_expression)) rows.push_back(std::move(row));
    } else if (kind == kMarkupXTable) {
      TFmtNode* columns = ListSourceOf(1);
      TFmtNode* rowHeads = ListSourceOf(2);
      if (!columns || !rowHeads || !(node_.m_expression = ListSourceOf(3))) return;
      std::vector<Row>& rows = node_.Lists().rows;
      rows.push_back(Duplicates(columns));
      for (Row& row : PaddedRows(node_.m_expression)) rows.push_back(std::move(row));
      Row heads = Duplicates(rowHeads);
      heads.insert(heads.begin(), Owning(new TFmtCompoundNode));
      for (size_t r = 0; r < rows.size(); ++r) {
        Row& row = rows[r];
        row.insert(row.begin(), r < heads.size() ? std::move(heads[r]) : Owning(new TFmtCompoundNode));
      }
    }
  }
  // The flat list: the list source's duplicates, else the arguments.
  std::vector<Element>& Flat() {
    MakeLists();
    return node_.m_expression ? node_.Lists().flat : node_.m_arguments;
  }

  // ----- Displays -----
  TFmtNode* TakeArgument(int i) {
    if (i < 1 || i > int(node_.m_arguments.size())) return new TFmtCompoundNode;
    return node_.Take(node_.m_arguments[size_t(i - 1)]);
  }
  TFmtNode* Array(std::vector<Row>& rows, const char* rules) {
    auto* array = new TFmtArrayNode;
    const size_t columns = rows.empty() ? 0 : rows.front().size();
    for (size_t r = 0; r < rows.size(); ++r) {
      if (r + 1 == rows.size() && r > 0 && std::strchr(rules, 'l')) array->AppendHorizontalRule();
      TFmtElementNode* row = CreateArrayRow();
      for (size_t c = 0; c < columns; ++c) {
        auto* cell = new TFmtMathNode;
        cell->PrependItem(c < rows[r].size() ? node_.Take(rows[r][c]) : new TFmtCompoundNode);
        row->AppendItem(cell);
      }
      array->AppendRow(row);
      if (r == 0 && std::strchr(rules, 'h')) array->AppendHorizontalRule();
    }
    // The column specification.
    const int n = int(columns);
    if (std::strchr(rules, 'c')) {
      array->SetCenteredColumnSpec();
    } else {
      int bar = 0;  // the column a bar follows
      if (node_.m_kind == kMarkupAugMatrix) {
        bar = IntegerValue(node_.m_head);
        if (bar == 0) bar = n - 1;
      } else if (node_.m_kind == kMarkupXTable) {
        bar = 1;
      } else {
        bar = n - 1;  // before the last column
      }
      if (node_.m_kind != kMarkupAugMatrix && node_.m_kind != kMarkupXTable && n == 1) array->AppendColumnSpecChar('|');
      for (int j = 1; j <= n; ++j) {
        array->AppendColumnSpecChar('c');
        if (j == bar) array->AppendColumnSpecChar('|');
      }
    }
    auto* list = new TFmtCompoundNode;
    list->AppendItem(array);
    return list;
  }
  std::vector<Row> FlatAsColumn() {
    std::vector<Row> rows;
    for (Element& element : Flat()) {
      rows.emplace_back();
      rows.back().push_back(Owning(Take(element)));
    }
    return rows;
  }
  std::vector<Row> FlatAsRow() {
    std::vector<Row> rows(1);
    for (Element& element : Flat()) rows.front().push_back(Owning(Take(element)));
    return rows;
  }
  TFmtNode* Take(Element& element) { return node_.Take(element); }
  TFmtNode* Delimited(TFmtNode* left, TFmtNode* right) {
    auto* group = new TFmtGroupNode;
    group->AppendItem(TakeArgument(1));
    auto* list = new TFmtCompoundNode;
    list->AppendItem(new TFmtLeftRightNode(group, left, right));
    return list;
  }
  TFmtNode* Scripted(bool subscript) {
    const int mergeKind = subscript ? kMarkupSupscript : kMarkupSubscript;
    TFmtMarkupNode* inner = MarkupOf(1);
    TFmtNode* nucleus;
    TFmtNode* sub = nullptr;
    TFmtNode* sup = nullptr;
    if (inner && inner->m_kind == mergeKind) {
      nucleus = DuplicateOrEmpty(inner->GetArgument(1));
      TFmtNode* own = DuplicateOrEmpty(node_.GetArgument(2));
      TFmtNode* other = DuplicateOrEmpty(inner->GetArgument(2));
      sub = subscript ? own : other;
      sup = subscript ? other : own;
    } else {
      nucleus = TakeArgument(1);
      (subscript ? sub : sup) = TakeArgument(2);
    }
    if (SuffixParens()) nucleus = Parenthesize(nucleus);
    return new TFmtScriptedNode(nucleus, sub, sup);
  }
  TFmtNode* Infix() {
    std::vector<Element>& flat = Flat();
    TFmtNode* e = node_.m_expression;
    TFmtNode* head = node_.m_head;
    const bool comma = head && head->IsCharacter(',');
    auto* list = new TFmtCompoundNode;
    const int c = int(flat.size());
    if (c == 0) {
      if (!comma) {
        list->AppendItem(DuplicateOrEmpty(head));
        list->AppendItem(Parenthesize(new TFmtCompoundNode));
      }
    } else if (c == 1) {
      const bool operatorShown = !comma && !powers_.UnaryAdditive(e);
      if (operatorShown) list->AppendItem(DuplicateOrEmpty(head));
      TFmtNode* element = Take(flat.front());
      list->AppendItem(operatorShown && powers_.Unary(e) ? Parenthesize(element) : element);
    } else {
      for (int i = 1; i <= c; ++i) {
        if (i > 1 && !(e && powers_.AbsorbedNegation(e, e->GetLiveArgument(i)))) list->AppendItem(DuplicateOrEmpty(head));
        TFmtNode* element = Take(flat[size_t(i - 1)]);
        list->AppendItem(powers_.Infix(e, i, c) ? Parenthesize(element) : element);
      }
    }
    return list;
  }
  TFmtNode* Build() {
    switch (node_.m_kind) {
      case kMarkupArg: {
        if (!node_.m_resolvedMade) {
          node_.m_resolvedMade = true;
          // An argument of an expression is designated without asking the
          // holder for its node, and shown through a node of its own
          // (ArgumentCopy).
          int last = kWholeHolder;
          TFmtNode* holder = node_.ResolveHolder(&last);
          CLiveExpr* of = last != kWholeHolder ? LiveExprOf(holder) : nullptr;
          TFmtNode* resolved = of || last == kWholeHolder || !holder ? holder : holder->GetLiveArgument(last);
          CLiveExpr* designated = of ? of->GetArgument(last) : LiveExprOf(resolved);
          if (designated && designated == LiveExprOf(node_.m_expression))
            node_.m_resolved = Owning(designated->BuildRedName());
          else if (of)
            node_.m_resolved = Owning(ArgumentCopy(holder, last));
          else
            node_.m_resolved = Owning(resolved ? resolved->Duplicate() : ParseTeXString(kNullText, node_.m_document));
        }
        return Take(node_.m_resolved);
      }
      case kMarkupAugMatrix:
      case kMarkupMatrix:
        MakeLists();
        return Array(node_.Lists().rows, node_.m_kind == kMarkupMatrix ? "c" : "");
      case kMarkupTable:
        MakeLists();
        return Array(node_.Lists().rows, "h");
      case kMarkupTableau:
        MakeLists();
        return Array(node_.Lists().rows, "hl");
      case kMarkupXTable:
        MakeLists();
        return Array(node_.Lists().rows, "h");
      case kMarkupColVector:
      case kMarkupEqMatrix: {
        std::vector<Row> rows = FlatAsColumn();
        return Array(rows, "c");
      }
      case kMarkupRowVector: {
        std::vector<Row> rows = FlatAsRow();
        return Array(rows, "c");
      }
      case kMarkupVector: {
        std::vector<Row> rows = IsPresent(node_.m_head) ? FlatAsRow() : FlatAsColumn();
        return Array(rows, "c");
      }
      case kMarkupBrace:
        return Delimited(new TFmtControlCharacterNode('{'), new TFmtControlCharacterNode('}'));
      case kMarkupBracket:
        return Delimited(new TFmtCharacterNode('['), new TFmtCharacterNode(']'));
      case kMarkupParen:
        return Parenthesize(TakeArgument(1));
      case kMarkupFraction: {
        TFmtNode* top = TakeArgument(1);
        TFmtNode* bottom = TakeArgument(2);
        return new TFmtOverNode(top, bottom, TFmtOverNode::kOver, TRUE, nullptr);
      }
      case kMarkupSubscript:
        return Scripted(true);
      case kMarkupSupscript:
      case kMarkupPower:
        return Scripted(false);
      case kMarkupPrefix: {
        auto* list = new TFmtCompoundNode;
        if (node_.m_head) list->AppendItem(node_.m_head->Duplicate());
        const bool parens = PrefixParens();
        TFmtNode* argument = TakeArgument(1);
        list->AppendItem(parens ? Parenthesize(argument) : argument);
        return list;
      }
      case kMarkupSuffix: {
        auto* list = new TFmtCompoundNode;
        const bool parens = SuffixParens();
        TFmtNode* argument = TakeArgument(1);
        list->AppendItem(parens ? Parenthesize(argument) : argument);
        if (node_.m_head) list->AppendItem(node_.m_head->Duplicate());
        return list;
      }
      case kMarkupRepeat: {
        // Copies are made while the document's repeat nodes last.
        const int n = RepeatCopies(IntegerValue(node_.GetArgument(1)));
        CopiesAtWork work(node_.m_document);
        auto* list = new TFmtCompoundNode;
        TFmtNode* argument = node_.GetArgument(2);
        int made = 0;
        for (; made < n && !CopiesWorkSpent(); ++made) list->AppendItem(DuplicateOrEmpty(argument));
        node_.m_copiesShown = made;
        return list;
      }
      case kMarkupInfix:
        return Infix();
    }
    return new TFmtCompoundNode;
  }

 private:
  TFmtMarkupNode& node_;
  Powers powers_;
};

// Inside the copies of repeats, a display is built only while the
// document's repeat nodes last: past them it is empty, and the node keeps
// its head and arguments for the writers.
void TFmtMarkupNode::BuildMarkupDisplay() {
  if (m_display) return;
  TFmtNode* display = CopiesWorkSpent() ? nullptr : Builder(*this).Build();
  if (!display) display = new TFmtCompoundNode;
  ReplaceOwnedChild(m_display, display);
}

TFmtExtent* TFmtMarkupNode::ComputeExtent(TFmtContext* context) {
  GetExtent().Set(0, 0, 0);
  std::optional<CopiesAtWork> work;
  if (m_kind == kMarkupRepeat) work.emplace(m_document);
  BuildMarkupDisplay();
  m_display->SetPosition(GetX(), GetY());
  // The copies' own repeats build their displays as they are laid out.
  EnclosingCopies inside(m_copiesShown);
  GetExtent() = *m_display->ComputeExtent(context);
  return &GetExtent();
}

void TFmtMarkupNode::Draw(TFmtContext* context) {
  if (!m_display || !NeedsDrawing(context)) return;
  m_display->SetPosition(GetX(), GetY());
  DrawBackground(context);
  TFmtHighlightColorsScope highlight(this, context);
  m_display->Draw(context);
}

void TFmtMarkupNode::ResetLayout() {
  GetExtent().Set(0, 0, 0);
  if (IsPresent(m_head)) m_head->ResetLayout();
  for (Element& argument : m_arguments)
    if (argument.owned) argument.node->ResetLayout();
  if (m_display) m_display->ResetLayout();
}

// The children: the head when not empty, the arguments still held, the
// display.
std::vector<TFmtNode*> TFmtMarkupNode::Children() {
  std::vector<TFmtNode*> children;
  if (IsPresent(m_head)) children.push_back(m_head);
  for (Element& argument : m_arguments)
    if (argument.owned) children.push_back(argument.node);
  if (m_display) children.push_back(m_display);
  return children;
}

TFmtNode* TFmtMarkupNode::NextChild(TFmtNode* child) {
  const std::vector<TFmtNode*> children = Children();
  if (!child) return children.empty() ? nullptr : children.front();
  auto at = std::find(children.begin(), children.end(), child);
  return at == children.end() || at + 1 == children.end() ? nullptr : *(at + 1);
}

TFmtNode* TFmtMarkupNode::PreviousChild(TFmtNode* child) {
  const std::vector<TFmtNode*> children = Children();
  if (!child) return children.empty() ? nullptr : children.back();
  auto at = std::find(children.begin(), children.end(), child);
  return at == children.end() || at == children.begin() ? nullptr : *(at - 1);
}

// ----- Writers -----

class TFmtMarkupNode::Writer {
 public:
  Writer(TFmtMarkupNode& node, const char* table, CString& text)
      : node_(node), table_(table), text_(text), powers_(node.m_document, table) {}

  void Linear(TFmtNode* node) {
    if (!node) return;
    CString auxiliary(table_ ? table_ : "String");
    node->WriteLinear(auxiliary, text_);
  }
  void LinearIn(TFmtNode* node, bool parens) {
    if (parens) text_ += "(";
    Linear(node);
    if (parens) text_ += ")";
  }
  void Rows(std::vector<Row>& rows) {
    for (size_t r = 0; r < rows.size(); ++r) {
      if (r > 0) text_ += ", ";
      text_ += "[";
      const size_t columns = rows.front().size();
      // A cell past a short row's end is empty, as in the display.
      for (size_t c = 0; c < columns; ++c) {
        if (c > 0) text_ += ", ";
        if (c < rows[r].size()) Linear(Unwrap(rows[r][c].node));
      }
      text_ += "]";
    }
  }
  void Write() {
    Builder builder(node_);
    switch (node_.m_kind) {
      case kMarkupArg: {
        TFmtNode* resolved = node_.ResolveArgument(false);
        if (CLiveExpr* self = node_.ShowsItsOwnExpression(resolved))
          text_ += self->GetNameText();
        else if (resolved)
          Linear(resolved);
        else
          text_ += "[NULL]";
        break;
      }
      case kMarkupAugMatrix:
      case kMarkupMatrix:
      case kMarkupTable:
      case kMarkupTableau:
      case kMarkupXTable:
        builder.MakeLists();
        Rows(node_.Lists().rows);
        break;
      case kMarkupColVector:
      case kMarkupEqMatrix:
      case kMarkupRowVector:
      case kMarkupVector: {
        bool first = true;
        for (Element& element : builder.Flat()) {
          if (!first) text_ += ", ";
          first = false;
          Linear(Unwrap(element.node));
        }
        break;
      }
      case kMarkupBrace:
      case kMarkupParen:
        LinearIn(node_.GetArgument(1), true);
        break;
      case kMarkupBracket:
        text_ += "[";
        Linear(node_.GetArgument(1));
        text_ += "]";
        break;
      case kMarkupFraction:
        Linear(node_.GetArgument(1));
        text_ += "/";
        Linear(node_.GetArgument(2));
        break;
      case kMarkupInfix: {
        std::vector<Element>& flat = builder.Flat();
        CString head;
        if (node_.m_head) {
          CString auxiliary(table_ ? table_ : "String");
          node_.m_head->WriteLinear(auxiliary, head);
        }
        // As the display: the operator before a single operand (a unary
        // minus stays one), and before "()" without operands.
        const int n = int(flat.size());
        const bool comma = node_.m_head && node_.m_head->IsCharacter(',');
        if (n == 0 && !comma) text_ += head + "()";
        const bool unary =
            n == 1 && !comma && !Powers(node_.m_document, nullptr).UnaryAdditive(node_.m_expression);
        if (unary) text_ += head;
        for (int i = 1; i <= n; ++i) {
          if (i > 1) text_ += head;
          const bool parens = unary ? powers_.Unary(node_.m_expression) : powers_.Infix(node_.m_expression, i, n);
          LinearIn(Unwrap(flat[size_t(i - 1)].node), parens);
        }
        break;
      }
      case kMarkupPrefix:
        Linear(node_.m_head);
        LinearIn(node_.GetArgument(1), powers_.Prefix(builder.ParentOf(1), builder.ExpressionOf(1)));
        break;
      case kMarkupSuffix:
        LinearIn(node_.GetArgument(1), powers_.Suffix(builder.ParentOf(1), builder.ExpressionOf(1)));
        Linear(node_.m_head);
        break;
      case kMarkupSubscript:
      case kMarkupSupscript:
      case kMarkupPower:
        LinearIn(node_.GetArgument(1), powers_.Suffix(builder.ParentOf(1), builder.ExpressionOf(1)));
        text_ += node_.m_kind == kMarkupSubscript ? "_" : "^";
        // On one line the script is a right operand: x^(a+b).
        LinearIn(node_.GetArgument(2), powers_.Prefix(builder.ParentOf(2), builder.ExpressionOf(2)));
        break;
      case kMarkupRepeat: {
        // As many copies as the count gives a display within the bound on
        // nested copies (the document's budget of repeat nodes bounds what
        // displays make: a display past it shows fewer).
        const int n = RepeatCopies(IntegerValue(node_.GetArgument(1)));
        EnclosingCopies inside(n);
        if (n < 1) break;
        // Every copy writes the same text: the first is written, the
        // others are copies of it.
        std::string& out = text_.str();
        const size_t start = out.size();
        Linear(node_.GetArgument(2));
        const size_t length = out.size() - start;
        out.reserve(out.size() + length * size_t(n - 1));
        for (int i = 1; i < n; ++i) out.append(out, start, length);
        break;
      }
    }
  }

 private:
  TFmtMarkupNode& node_;
  const char* table_;
  CString& text_;
  Powers powers_;
};

void TFmtMarkupNode::WriteLinear(CString& auxiliary, CString& text) {
  Writer(*this, auxiliary.IsEmpty() ? nullptr : InternSymbol(auxiliary), text).Write();
}

void TFmtMarkupNode::WriteMathML(CString& text, int indent) {
  std::optional<CopiesAtWork> work;
  if (m_kind == kMarkupRepeat) work.emplace(m_document);
  BuildMarkupDisplay();
  EnclosingCopies inside(m_copiesShown);
  m_display->WriteMathML(text, indent);
}

void TFmtMarkupNode::GetText(CString& text) {
  CString auxiliary("String");
  WriteLinear(auxiliary, text);
}

// The arguments of a command that splits a braced list of several items
// into one argument each, written so that they split again the same way:
// each in braces of its own (the split takes a group's items out of it).
// A lone argument of one item that is no list stands bare; any other lone
// argument is braced twice, or its items would split.
void TFmtMarkupNode::WriteSplitArguments(CString& text, int& column) {
  text += "{";
  if (m_arguments.size() == 1) {
    TFmtNode* only = m_arguments.front().node;
    auto* list = dynamic_cast<TFmtCompoundNode*>(only);
    const bool bare = list && list->HasSingleItem() && !dynamic_cast<TFmtCompoundNode*>(list->GetFirstItem());
    if (bare)
      only->WriteLaTeX(text, column);
    else
      only->WriteLaTeXGroup(text, column);
  } else {
    for (Element& argument : m_arguments) argument.node->WriteLaTeXGroup(text, column);
  }
  text += "}";
}

void TFmtMarkupNode::WriteLaTeX(CString& text, int& column) {
  const int before = text.GetLength();
  int inner = 0;
  text += "\\";
  text += kCommandNames[m_kind];
  const bool headInBrackets = m_kind == kMarkupArg || m_kind == kMarkupAugMatrix || m_kind == kMarkupVector;
  const bool headInBraces = m_kind == kMarkupInfix || m_kind == kMarkupPrefix || m_kind == kMarkupSuffix;
  if (headInBrackets && IsPresent(m_head)) {
    text += "[";
    m_head->WriteLaTeX(text, inner);
    text += "]";
  } else if (headInBraces) {
    text += "{";
    if (IsPresent(m_head)) m_head->WriteLaTeX(text, inner);
    text += "}";
  }
  switch (m_kind) {
    case kMarkupArg:
      break;
    case kMarkupBrace:
    case kMarkupBracket:
    case kMarkupFraction:
    case kMarkupParen:
    case kMarkupPower:
    case kMarkupRepeat:
    case kMarkupSubscript:
    case kMarkupSupscript:
    case kMarkupPrefix:
    case kMarkupSuffix:
      for (Element& argument : m_arguments) WriteWholeArgument(argument.node, text, inner);
      break;
    default:
      WriteSplitArguments(text, inner);
      break;
  }
  column += text.GetLength() - before;
}

// ----- Readers -----

namespace {

TFmtMarkupNode* NewNode(int kind, TFmtNode* head, TTexTokenSource* source) {
  return new TFmtMarkupNode(kind, head, source->GetDocument());
}

template <int Kind>
TFmtNode* ReadOptionalHeadSplit(TFmtControlSequenceNode*, TTexTokenSource* source) {
  TFmtNodePtr<TFmtMarkupNode> node(NewNode(Kind, ReadOptionalArgument(source, TRUE), source));
  node->AddSplitArguments(ReadArgument(source, TRUE));
  return node.release();
}

template <int Kind>
TFmtNode* ReadHeadAndOne(TFmtControlSequenceNode*, TTexTokenSource* source) {
  TFmtNodePtr<TFmtMarkupNode> node(NewNode(Kind, ReadArgument(source, TRUE), source));
  if (Kind == kMarkupInfix)
    node->AddSplitArguments(ReadArgument(source, TRUE));
  else
    node->AddArgument(ReadArgument(source, TRUE));
  return node.release();
}

template <int Kind, int Count>
TFmtNode* ReadArguments(TFmtControlSequenceNode*, TTexTokenSource* source) {
  TFmtNodePtr<TFmtMarkupNode> node(NewNode(Kind, nullptr, source));
  for (int i = 0; i < Count; ++i) node->AddArgument(ReadArgument(source, TRUE));
  return node.release();
}

template <int Kind>
TFmtNode* ReadSplit(TFmtControlSequenceNode*, TTexTokenSource* source) {
  TFmtNodePtr<TFmtMarkupNode> node(NewNode(Kind, nullptr, source));
  node->AddSplitArguments(ReadArgument(source, TRUE));
  return node.release();
}

TFmtNode* ReadArg(TFmtControlSequenceNode*, TTexTokenSource* source) {
  return NewNode(kMarkupArg, ReadOptionalArgument(source, TRUE), source);
}

// \UseMarkup[table]{file}: the file is read beside the document through
// the host, as \input reads, into the document's tables.
TFmtNode* ReadUseMarkup(TFmtControlSequenceNode*, TTexTokenSource* source) {
  IFmtDocument* document = source->GetDocument();
  TFmtNodePtr<TFmtGenericArgumentedNode> node(new TFmtGenericArgumentedNode(InternSymbol("UseMarkup")));
  if (TFmtNode* table = ReadOptionalArgument(source, TRUE)) {
    CString name;
    table->GetText(name);
    SetCurrentMarkupTable(InternSymbol(name), document);
    node->AddArgument(table);
  }
  TFmtSequenceNode* file = ReadRawArgument(source);
  CString name;
  file->GetText(name);
  node->AddArgument(file);
  CString text;
  const CString url = name.IsEmpty() ? CString() : ResolveDocumentUrl(document, name);
  if (!name.IsEmpty() && FetchInputText(document, url, text, source->GetSourceUrl()) == TInputText::kText) {
    // A table from elsewhere, or one that material from elsewhere asked
    // for, gives its symbols the address whose rights their templates have.
    const CString from = IsLocalFileUrl(url) ? CString(source->GetSourceUrl()) : url;
    LoadLiveSymbolTableText(name, text, text.GetLength(), document, from);
  }
  source->SetScanState(kScanSkipBlanks);
  return node.release();
}

void NoExtent(TFmtNode* node, int, TFmtContext*) { node->GetExtent().Set(0, 0, 0); }

}  // namespace

void RegisterMarkupPrimitives() {
  RegisterPrimitive("UseMarkup", ReadUseMarkup);
  RegisterPrimitive("Arg", ReadArg);
  RegisterPrimitive("AugMatrix", ReadOptionalHeadSplit<kMarkupAugMatrix>);
  RegisterPrimitive("Brace", ReadArguments<kMarkupBrace, 1>);
  RegisterPrimitive("Bracket", ReadArguments<kMarkupBracket, 1>);
  RegisterPrimitive("ColVector", ReadSplit<kMarkupColVector>);
  RegisterPrimitive("EqMatrix", ReadSplit<kMarkupEqMatrix>);
  RegisterPrimitive("Fraction", ReadArguments<kMarkupFraction, 2>);
  RegisterPrimitive("Infix", ReadHeadAndOne<kMarkupInfix>);
  RegisterPrimitive("Matrix", ReadSplit<kMarkupMatrix>);
  RegisterPrimitive("Paren", ReadArguments<kMarkupParen, 1>);
  RegisterPrimitive("Power", ReadArguments<kMarkupPower, 2>);
  RegisterPrimitive("Prefix", ReadHeadAndOne<kMarkupPrefix>);
  RegisterPrimitive("Repeat", ReadArguments<kMarkupRepeat, 2>);
  RegisterPrimitive("RowVector", ReadSplit<kMarkupRowVector>);
  RegisterPrimitive("Subscript", ReadArguments<kMarkupSubscript, 2>);
  RegisterPrimitive("Suffix", ReadHeadAndOne<kMarkupSuffix>);
  RegisterPrimitive("Supscript", ReadArguments<kMarkupSupscript, 2>);
  RegisterPrimitive("Vector", ReadOptionalHeadSplit<kMarkupVector>);
  RegisterPrimitive("Table", ReadSplit<kMarkupTable>);
  RegisterPrimitive("Tableau", ReadSplit<kMarkupTableau>);
  RegisterPrimitive("XTable", ReadSplit<kMarkupXTable>);
}

void RegisterMarkupExtentAndDraw() { // Drawn by the empty routine, the command shows no text either.
  SetExtentAndDrawRoutines("UseMarkup", NoExtent, EmptyRoutine); }
