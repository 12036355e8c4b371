#include "interactive/CLiveExpr.h"

#include <cstring>
#include <string_view>

#include "core/SymbolTable.h"
#include "format/ArgumentReaders.h"
#include "format/Primitives.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContentNode.h"
#include "interactive/CLiveSymbol.h"
#include "interactive/LiveMathMenu.h"
#include "interactive/TLiveTerm.h"
#include "math/TFmtGroupNode.h"
#include "tex/TTexTokenSource.h"

namespace {

constexpr char kNullAtomText[] = "{\\color{red} [NULL]}";

TFmtNode* g_currentMarkupNode = nullptr;

// Sets the current markup node for its life.
class CurrentMarkupNode {
 public:
  explicit CurrentMarkupNode(TFmtNode* node) : previous_(SetCurrentMarkupNode(node)) {}
  ~CurrentMarkupNode() { SetCurrentMarkupNode(previous_); }
  CurrentMarkupNode(const CurrentMarkupNode&) = delete;
  CurrentMarkupNode& operator=(const CurrentMarkupNode&) = delete;

 private:
  TFmtNode* previous_;
};

std::unique_ptr<TLiveTerm> ParseTermText(const CString& text, IFmtDocument* document) {
  if (text.IsEmpty()) return nullptr;
  std::string_view view(static_cast<const char*>(text), size_t(text.GetLength()));
  return ParseLiveTerm(view, document);
}

// Whether the node holds content nodes of expressions, and owns each of
// them: a node that only refers to expressions kept elsewhere (an \Arg of
// a template) would show nothing once they are gone.
bool HoldsOnlyOwnedExpressions(TFmtNode* node) {
  bool any = false;
  bool owned = true;
  node->WalkSubtree([&](TFmtNode* item, int) {
    auto* content = dynamic_cast<TFmtContentNode*>(item);
    if (!content) return TFmtWalk::kEnter;
    any = true;
    if (!content->OwnsSource() || !content->GetSource()) owned = false;
    return owned ? TFmtWalk::kSkipChildren : TFmtWalk::kStop;
  });
  return any && owned;
}

// The explicit display as \Apply's optional argument, in braces: a "]" of
// its own (an \Arg[1], a bracket shown) would end the option early. The
// reader takes the braces off again (WithoutBraces).
void WriteDisplayOption(TFmtNode* display, CString& text) {
  int column = 0;
  text += "[{";
  display->WriteLaTeX(text, column);
  text += "}]";
}

}  // namespace

TFmtNode* SetCurrentMarkupNode(TFmtNode* node) {
  TFmtNode* previous = g_currentMarkupNode;
  g_currentMarkupNode = node;
  return previous;
}

TFmtNode* GetCurrentMarkupNode() { return g_currentMarkupNode; }

CLiveExpr* LiveExprOf(TFmtNode* node) {
  auto* content = dynamic_cast<TFmtContentNode*>(node);
  CLiveContent* source = content ? content->GetSource() : nullptr;
  return source && source->IsExpression() ? static_cast<CLiveExpr*>(source) : nullptr;
}

TFmtNode* LookupMarkupTemplate(const char* table, const char* name, IFmtDocument* document) {
  CLiveSymbol* symbol = name ? GetLiveSymbol(name, table, document) : nullptr;
  if (!symbol || symbol->m_markup.IsEmpty()) symbol = GetLiveSymbol(InternSymbol("default"), table, document);
  if (!symbol) return new TFmtCompoundNode;
  return ParseMathString(symbol->m_markup, document);
}

// ----- Construction -----

IMPLEMENT_DYNCREATE(CLiveExpr, CLiveContent)

CLiveExpr::CLiveExpr(IFmtDocument* document) : m_document(document) {
  // Made inside a template display: one level below the expression shown,
  // drawing on the same budget.
  if (CLiveExpr* shown = LiveExprOf(g_currentMarkupNode)) {
    m_templateDepth = shown->m_templateDepth + 1;
    m_budget = shown->m_budget;
  }
  if (!m_budget) m_budget = std::make_shared<Budget>();
  SetPrimaryNode(CreateContentNode(FALSE));
}

CLiveExpr::CLiveExpr(CLiveSymbol* symbol, IFmtDocument* document) : CLiveExpr(document) { m_symbol = symbol; }

CLiveExpr::CLiveExpr(const CLiveExpr& source) : CLiveExpr(source.m_document) {
  m_symbol = source.GetSymbol();
  m_templateDepth = std::max(m_templateDepth, source.m_templateDepth);
  if (source.m_operator) Adopt(source.m_operator->CloneForDisplay(), 0);
  if (source.m_display) {
    CurrentMarkupNode current(GetPrimaryNode());
    m_display = source.m_display->Duplicate();
  }
  for (const auto& argument : source.m_arguments) Adopt(argument->Clone(), int(m_arguments.size()) + 1);
}

CLiveExpr::~CLiveExpr() {
  // Content nodes of this expression inside the display go first, while
  // the expression is whole.
  if (m_display) TFmtNode::DeleteNode(m_display);
  m_display = nullptr;
  if (m_nameNode) TFmtNode::DeleteNode(m_nameNode);
  m_nameNode = nullptr;
}

void CLiveExpr::Adopt(CLiveExpr* child, int position) {
  child->m_parent = this;
  child->m_position = position;
  if (position == 0)
    m_operator.reset(child);
  else
    m_arguments.emplace_back(child);
}

void CLiveExpr::SetSymbol(CLiveSymbol* symbol) {
  // The node the atom was converted from shows the old name only.
  if (m_nameNode && symbol != m_symbol) {
    TFmtNode::DeleteNode(m_nameNode);
    m_nameNode = nullptr;
  }
  m_symbol = symbol;
  Changed();
}

void CLiveExpr::SetOperator(CLiveExpr* expression) {
  if (expression == m_operator.get()) return;
  m_operator.reset();
  if (expression) Adopt(expression, 0);
  Changed();
}

void CLiveExpr::AddArgument(CLiveExpr* expression) {
  if (!expression) return;
  Adopt(expression, int(m_arguments.size()) + 1);
  Changed();
}

void CLiveExpr::SetDisplayNode(TFmtNode* node) {
  if (node == m_display) return;
  if (m_display) TFmtNode::DeleteNode(m_display);
  m_display = node;
  Changed();
}

void CLiveExpr::SetCachedTerm(TLiveTerm* term) { m_term.reset(term); }

void CLiveExpr::SetNameNode(TFmtNode* node) {
  if (node == m_nameNode) return;
  if (m_nameNode) TFmtNode::DeleteNode(m_nameNode);
  m_nameNode = node;
  m_nameTable = GetCurrentMarkupTable(m_document);
  m_symbol = nullptr;
  m_nameFloor = 0;
  if (m_nameNode)
    m_nameNode->WalkSubtree([this](TFmtNode* item, int) {
      if (!item->IsLiveContent()) return TFmtWalk::kEnter;
      if (CLiveExpr* expression = LiveExprOf(item)) m_nameFloor += expression->WrittenFloor();
      return TFmtWalk::kSkipChildren;
    });
  Changed();
}

// ----- Reading -----

CLiveExpr* CLiveExpr::GetArgument(int index) {
  if (!IsAtomExpression() && m_operator) {
    const int count = int(m_arguments.size());
    if (index == 0) return m_operator.get();
    if (index < 0 && index >= -count) index += count + 1;
    if (index >= 1 && index <= count) return m_arguments[size_t(index - 1)].get();
  }
  if (!m_nullAtom) m_nullAtom.reset(MakeLiveAtom(kNullAtomText, m_document));
  return m_nullAtom.get();
}

int CLiveExpr::IndexOfArgument(const CLiveExpr* expression) const {
  if (!expression || expression->m_parent != this || expression->m_position < 1) return 0;
  const size_t at = size_t(expression->m_position - 1);
  return at < m_arguments.size() && m_arguments[at].get() == expression ? expression->m_position : 0;
}

TFmtNode* CLiveExpr::GetArgumentNode(int index) { return GetArgument(index)->GetFirstContentNode(); }

CLiveSymbol* CLiveExpr::GetSymbol() const {
  if (!m_symbol && m_nameNode) {
    CString name;
    AppendAtomName(name);
    m_symbol = GetLiveSymbol(InternSymbol(name), m_nameTable, m_document);
  }
  return m_symbol;
}

void CLiveExpr::AppendAtomName(CString& text) const {
  if (m_symbol) {
    text += m_symbol->GetName();
  } else if (m_nameNode) {
    int column = 0;
    m_nameNode->WriteLaTeX(text, column);
  }
}

CLiveSymbol* CLiveExpr::InternedSymbol() const {
  if (m_symbol || !m_nameNode) return m_symbol;
  if (m_nameFloor > static_cast<long long>(LongestLiveSymbolName())) return nullptr;
  CString name;
  AppendAtomName(name);
  // A name never interned is no table's: the atom has no symbol to find.
  const char* interned = FindInternedSymbol(name);
  return interned ? GetSymbol() : nullptr;
}

long long CLiveExpr::WrittenFloor() const {
  if (m_nameNode && !m_symbol) return m_nameFloor;
  if (IsAtomExpression() || !m_operator) return 0;
  constexpr long long kApplyLength = 7;  // "\Apply{"
  return kApplyLength + (m_operator->IsAtomExpression() ? m_operator->WrittenFloor() : 0);
}

const char* CLiveExpr::OperatorSymbolName() const {
  if (IsAtomExpression() || !m_operator) return nullptr;
  CLiveSymbol* symbol = m_operator->InternedSymbol();
  return symbol ? symbol->GetName() : nullptr;
}

CString CLiveExpr::GetOperatorName() {
  if (IsAtomExpression() || !m_operator || !m_operator->IsAtomExpression()) return CString();
  return CString(m_operator->GetSymbol()->GetName());
}

// An operator whose name no table could hold has no signature.
std::unique_ptr<TLiveTerm> CLiveExpr::RangeTerm() {
  CLiveSymbol* symbol = !IsAtomExpression() && m_operator ? m_operator->InternedSymbol() : nullptr;
  return symbol ? ParseTermText(symbol->GetRange(), m_document) : nullptr;
}

std::unique_ptr<TLiveTerm> CLiveExpr::DomainTerm(int position) {
  CLiveSymbol* symbol = !IsAtomExpression() && m_operator ? m_operator->InternedSymbol() : nullptr;
  return symbol ? ParseTermText(symbol->GetDomainComponent(position), m_document) : nullptr;
}

TLiveTerm* CLiveExpr::GetTerm() {
  if (!m_term) m_term = RangeTerm();
  if (m_term && !m_term->ContainsVariable(m_document)) return m_term.get();
  if (!m_parent) return m_term.get();
  std::unique_ptr<TLiveTerm> expected = m_parent->DomainTerm(m_parent->IndexOfArgument(this));
  if (expected && expected->ContainsVariable(m_document)) {
    std::unique_ptr<TLiveTerm> pattern = m_parent->RangeTerm();
    TLiveTerm* value = m_parent->GetTerm();
    TLiveBindings bindings(m_document);
    if (pattern && value && bindings.Match(*pattern, *value)) expected = bindings.Substitute(*expected);
  }
  if (expected) m_term = std::move(expected);
  return m_term.get();
}

// ----- Display and writers -----

CString CLiveExpr::GetNameText() {
  CString text;
  if (IsAtomExpression()) {
    AppendAtomName(text);
    return text;
  }
  int column = 0;
  if (m_operator) m_operator->WriteLaTeX(text, column);
  return text;
}

TFmtNode* CLiveExpr::BuildRedName() {
  return ParseMathString(CString("{\\color{red}") + GetNameText() + "}", m_document);
}

TFmtNode* CLiveExpr::BuildTemplateDisplay(const char* table) {
  if (m_templateDepth > kMaxTemplateDepth || (m_templateDepth > 0 && m_budget->left <= 0)) return BuildRedName();
  if (m_templateDepth > 0) --m_budget->left;
  CurrentMarkupNode current(GetPrimaryNode());
  // The symbol's name is interned already: interning it again would hash
  // the whole name, which for an operator written out as LaTeX holds every
  // expression nested in it.
  const char* name = OperatorSymbolName();
  return LookupMarkupTemplate(table ? InternSymbol(table) : nullptr, name && *name ? name : nullptr, m_document);
}

TFmtNode* CLiveExpr::BuildDisplay() {
  TFmtNode* display = nullptr;
  if (m_nameNode)
    display = m_nameNode->Duplicate();
  else if (m_symbol)
    display = ParseMathString(m_symbol->GetName(), m_document);
  else if (m_operator && m_display)
    display = m_display->Duplicate();
  else if (m_operator)
    display = BuildTemplateDisplay(nullptr);
  else
    return new TFmtCompoundNode;
  if (m_parent) return display;
  auto* math = new TFmtMathNode;
  math->AppendItem(display);
  return math;
}

BOOL CLiveExpr::GetContextMenu(CContextMenuInfo* menu) {
  TLiveTerm* term = GetTerm();
  return term && menu ? FillLiveMathMenu(menu, term) : FALSE;
}

void CLiveExpr::GetDescription(CString& text) {
  text.Empty();
  if (IsAtomExpression()) {
    AppendAtomName(text);
  } else if (m_operator) {
    if (TLiveTerm* term = GetTerm()) term->Print(text);
  }
}

// The column grows by what this expression appends, its parts included.
void CLiveExpr::WriteLaTeX(CString& text, int& column) {
  const int before = text.GetLength();
  int inner = 0;
  if (IsAtomExpression()) {
    if (!m_parent) text += "$";
    AppendAtomName(text);
    if (!m_parent) text += "$";
  } else if (!m_operator) {
    text += "{}";
  } else {
    text += "\\Apply{";
    m_operator->WriteLaTeX(text, inner);
    text += "}";
    if (m_display) WriteDisplayOption(m_display, text);
    text += "{";
    for (const auto& argument : m_arguments) {
      if (m_arguments.size() != 1) text += "{";
      argument->WriteLaTeX(text, inner);
      if (m_arguments.size() != 1) text += "}";
    }
    text += "}";
  }
  column += text.GetLength() - before;
}

void CLiveExpr::WriteLinear(CString& auxiliary, CString& text) {
  if (IsAtomExpression()) {
    AppendAtomName(text);
  } else if (!m_operator) {
    text += "()";
  } else if (m_display && OperatorSymbolName() == InternSymbol("internal")) {
    // An opaque atom (a MathML presentation element in content) writes
    // what it shows.
    m_display->WriteLinear(auxiliary, text);
  } else {
    TFmtNodePtr<> display(BuildTemplateDisplay(auxiliary.IsEmpty() ? nullptr : static_cast<const char*>(auxiliary)));
    if (display) display->WriteLinear(auxiliary, text);
  }
}

long long CLiveExpr::CountNodes(long long limit) {
  long long nodes = 1;
  auto add = [&](long long more) {
    nodes += more;
    return nodes <= limit;
  };
  if (m_operator && !add(m_operator->CountNodes(limit - nodes))) return nodes;
  for (const auto& argument : m_arguments)
    if (!add(argument->CountNodes(limit - nodes))) return nodes;
  if (m_display && !add(m_display->CountSubtreeNodes(limit - nodes))) return nodes;
  // An atom shows its name parsed, a token for about every character, or
  // the node it was converted from; either is written again by a copy.
  if (m_nameNode)
    add(m_nameNode->CountSubtreeNodes(limit - nodes));
  else if (m_symbol)
    add(static_cast<long long>(std::strlen(m_symbol->GetName())));
  return nodes;
}

// ----- Making expressions -----

CLiveExpr* MakeLiveAtom(const char* text, IFmtDocument* document) {
  if (!text || !*text) return new CLiveExpr(document);
  return new CLiveExpr(GetLiveSymbol(InternSymbol(text), nullptr, document), document);
}

CLiveExpr* ConvertNodeToLiveExpr(TFmtNode* node, IFmtDocument* document) {
  TFmtNodePtr<> held(node);
  if (!held) return new CLiveExpr(document);
  if (IsExactFmtClass(held.get(), "TFmtMathNode")) {
    auto* math = static_cast<TFmtCompoundNode*>(held.get());
    TFmtNode* first = math->DetachFirstItem();
    if (!first) return new CLiveExpr(document);
    held.reset(first);
  }
  if (IsExactFmtClass(held.get(), "TFmtGroupNode")) {
    auto* group = static_cast<TFmtCompoundNode*>(held.get());
    if (group->GetItemCount() == 0) return new CLiveExpr(document);
    if (group->HasSingleItem()) {
      held.reset(group->DetachFirstItem());
    } else {
      TFmtNodePtr<> list(new TFmtCompoundNode);
      while (TFmtNode* item = group->DetachFirstItem()) {
        if (item->IsDiscardableSpace())
          TFmtNode::DeleteNode(item);
        else
          static_cast<TFmtCompoundNode*>(list.get())->AppendItem(item);
      }
      held = std::move(list);
    }
  }
  if (auto* content = dynamic_cast<TFmtContentNode*>(held.get())) {
    if (CLiveExpr* expression = LiveExprOf(content)) {
      // The node lets go of the expression without deleting it; an
      // expression the node did not own is copied, since its owner keeps it.
      const bool owned = content->OwnsSource();
      content->SetOwnsSource(FALSE);
      content->SetSource(nullptr);
      if (!owned) return expression->Clone();
      expression->SetParent(nullptr);
      return expression;
    }
  }
  if (HoldsOnlyOwnedExpressions(held.get())) {
    auto* atom = new CLiveExpr(document);
    atom->SetNameNode(held.release());
    return atom;
  }
  CString latex;
  int column = 0;
  held->WriteLaTeX(latex, column);
  return new CLiveExpr(GetLiveSymbol(InternSymbol(latex), nullptr, document), document);
}

CString LiveExprOutline(CLiveExpr* expression) {
  CString text;
  if (!expression) return text;
  if (expression->IsAtom()) return expression->GetNameText();
  if (!expression->GetOperator()) return CString("()");
  if (TFmtNode* display = expression->GetDisplayNode()) {
    display->GetText(text);
    return text;
  }
  text = LiveExprOutline(expression->GetOperator());
  text += "(";
  bool first = true;
  for (const auto& argument : expression->GetArguments()) {
    if (!first) text += ", ";
    first = false;
    text += LiveExprOutline(argument.get());
  }
  text += ")";
  return text;
}

// ----- \Apply{operator}[display]{arguments} -----

namespace {

// A display read in braces of its own stands without them, as an argument
// read in braces does: the braces keep a "]" of the display from ending
// the option, and the display is written in them (WriteDisplayOption).
TFmtNode* WithoutBraces(TFmtNode* display) {
  if (!IsExactFmtClass(display, "TFmtGroupNode")) return display;
  TFmtNodePtr<> group(display);
  auto* items = static_cast<TFmtCompoundNode*>(display);
  TFmtNode* result = items->HasSingleItem() ? items->DetachFirstItem() : new TFmtCompoundNode;
  while (TFmtNode* item = items->DetachFirstItem()) static_cast<TFmtCompoundNode*>(result)->AppendItem(item);
  result->SetFlag(TFmtNode::kFlagOptionalArgument, TRUE);
  return result;
}

TFmtNode* ParseApply(TFmtControlSequenceNode*, TTexTokenSource* source) {
  IFmtDocument* document = source->GetDocument();
  auto* expression = new CLiveExpr(document);
  TFmtNodePtr<> result(expression->CreateContentNode(TRUE));
  struct MathFlag {
    explicit MathFlag(TTexTokenSource* s) : source(s), was(s->IsMath()) { s->SetMath(TRUE); }
    ~MathFlag() { source->SetMath(was); }
    TTexTokenSource* source;
    BOOL was;
  } math(source);
  expression->SetOperator(ConvertNodeToLiveExpr(ReadArgument(source, TRUE), document));
  {
    CurrentMarkupNode current(expression->GetPrimaryNode());
    if (TFmtNode* display = ReadOptionalArgument(source, TRUE)) expression->SetDisplayNode(WithoutBraces(display));
  }
  TFmtNodePtr<> arguments(ReadArgument(source, TRUE));
  if (IsExactFmtClass(arguments.get(), "TFmtCompoundNode")) {
    auto* list = static_cast<TFmtCompoundNode*>(arguments.get());
    while (TFmtNode* item = list->DetachFirstItem()) {
      if (item->IsDiscardableSpace())
        TFmtNode::DeleteNode(item);
      else
        expression->AddArgument(ConvertNodeToLiveExpr(item, document));
    }
  } else if (arguments && !arguments->IsDiscardableSpace()) {
    expression->AddArgument(ConvertNodeToLiveExpr(arguments.release(), document));
  }
  return result.release();
}

}  // namespace

void RegisterApplyPrimitive() { RegisterPrimitive("Apply", ParseApply); }
