// Live expressions: a mathematical expression held as a tree of operator
// and arguments, shown in the document through content nodes that ask it
// for a display. An expression is an atom (a symbol of a markup table), an
// application (an operator expression and argument expressions, all owned)
// or empty. An application is displayed through the markup template of its
// operator's symbol in the current markup table, or through an explicit
// display node; \Apply{operator}[display]{arguments} builds one from TeX.
//
// An expression may nest as deep as a count of siblings (a derivative in
// thousands of bound variables, each a level): copies, deletion and the
// walks that write it or count it keep their own lists of the parts still
// to visit, and the walks through templates stop at the content nesting
// bound.
//
// An expression belongs to a document: its symbols are looked up, and its
// templates read, in that document's tables (null: the process's).
//
// Templates may apply operators in turn (f's template \Apply{f}{\Arg[1]}),
// so each display may build the next. An expression made while a template
// is read is one level deeper than the expression shown; past
// kMaxTemplateDepth levels, or once kTemplateDisplayBudget template
// displays of such expressions were built for the document's present
// content (its load state's count; without one, the outermost
// expression's), an application shows its operator's name in red instead
// of its template. The budget spent is reported once per load, and every
// formula whose template is built after that shows its LaTeX as a word.
#pragma once

#include <memory>
#include <vector>

#include "format/CLiveContent.h"
#include "tex/TTexLoadState.h"

class CLiveSymbol;
class IFmtDocument;
class TFmtNode;
class TLiveTerm;

constexpr int kMaxTemplateDepth = 64;
constexpr long long kTemplateDisplayBudget = TTexLoadState::kTemplateDisplayBudget;
// Reported once per load when the template displays are spent.
constexpr UINT kMsgTemplateDisplaysSpent = 25102;

class CLiveExpr : public CLiveContent {
  DECLARE_DYNCREATE(CLiveExpr)
 public:
  // An empty expression (its primary content node is made when first
  // asked for).
  explicit CLiveExpr(IFmtDocument* document = nullptr);
  // An atom of the symbol.
  CLiveExpr(CLiveSymbol* symbol, IFmtDocument* document);
  // A copy: the symbol shared, operator and arguments cloned, the display
  // node duplicated with the copy as current markup node; no cached term.
  // A copied atom shows its name parsed: the node it was converted from
  // stays with the atom that owns the expressions in it.
  CLiveExpr(const CLiveExpr& source);
  ~CLiveExpr() override;

  IFmtDocument* GetDocument() const { return m_document; }
  // An atom read from a node that holds expressions makes its symbol when
  // first asked (see ConvertNodeToLiveExpr).
  CLiveSymbol* GetSymbol() const;
  CLiveExpr* GetOperator() const { return m_operator.get(); }
  CLiveExpr* GetParent() const { return m_parent; }
  const std::vector<std::unique_ptr<CLiveExpr>>& GetArguments() const { return m_arguments; }
  // Nested template displays above this expression (0 outside templates).
  int GetTemplateDepth() const { return m_templateDepth; }

  // Each change raises the revision (SetParent and SetCachedTerm do not).
  void SetSymbol(CLiveSymbol* symbol);
  // Takes the expression over (deleting the old operator); this becomes
  // its parent.
  void SetOperator(CLiveExpr* expression);
  // Appends and takes over; this becomes its parent.
  void AddArgument(CLiveExpr* expression);
  void SetParent(CLiveExpr* expression) { m_parent = expression; }
  // An atom read from a group of several items: written as an \Apply's
  // only argument, it goes in braces of its own, or it would read back as
  // as many arguments as items.
  void SetReadFromList(bool list) { m_readFromList = list; }
  // Takes the node over (null: none), deleting the old one.
  void SetDisplayNode(TFmtNode* node);
  void SetCachedTerm(TLiveTerm* term);
  // Takes over the node an atom was converted from, shown in place of its
  // name parsed again; the atom is named by the node's LaTeX in the current
  // markup table from then on.
  void SetNameNode(TFmtNode* node);

  // 0 the operator, 1..count the arguments, negative from the end (-1 the
  // last); anything else, or any index of an atom or empty expression, the
  // expression's own red [NULL] atom (made once, owned by it). Never null.
  CLiveExpr* GetArgument(int index);
  // The argument's position from 1; 0 when it is none of them.
  int IndexOfArgument(const CLiveExpr* expression) const;
  // The expression's type: the range of its operator's signature, or what
  // its parent's domain expects at its place; owned by the expression,
  // null when none can be derived.
  TLiveTerm* GetTerm();
  // The range of the operator symbol's signature, the domain's component
  // at POSITION; null when there is none.
  std::unique_ptr<TLiveTerm> RangeTerm();
  std::unique_ptr<TLiveTerm> DomainTerm(int position);
  // The template display of the application in TABLE (null: the current
  // markup table), built with this expression as current markup node.
  TFmtNode* BuildTemplateDisplay(const char* table);
  // What shows in place of a display that would contain itself: the
  // operator (an atom's name) in red.
  TFmtNode* BuildRedName();
  // The operator's LaTeX, or an atom's name.
  CString GetNameText();

  TFmtNode* BuildDisplay() override;
  BOOL IsExpression() override { return TRUE; }
  BOOL IsAtom() override { return IsAtomExpression(); }
  BOOL IsApplication() override { return !IsAtomExpression() && m_operator; }
  int GetArgumentCount() override { return int(m_arguments.size()); }
  TFmtNode* GetArgumentNode(int index) override;
  // Empty for no operator or one that is not an atom.
  CString GetOperatorName() override;
  // The operator's symbol name when the operator is an atom whose name is
  // interned (the name of every symbol is); null otherwise. An atom that
  // has not made its symbol yet is not made one.
  const char* OperatorSymbolName() const;
  TFmtNode* GetDisplayNode() override { return m_display; }
  BOOL GetContextMenu(CContextMenuInfo* menu) override;
  void GetDescription(CString& text) override;
  void WriteLaTeX(CString& text, int& column) override;
  // Through the templates of the table AUXILIARY names; an expression
  // inside as many others as a display may nest (kMaxContentNesting) writes
  // its LaTeX instead, as its display shows it.
  void WriteLinear(CString& auxiliary, CString& text) override;
  // One for the expression, with its operator, arguments and display node,
  // and an atom's name: the node it was converted from, or else the length
  // of its name, which its display parses.
  long long CountNodes(long long limit) override;

  virtual CLiveExpr* Clone() { return new CLiveExpr(*this); }
  virtual CLiveExpr* CloneForDisplay() { return new CLiveExpr(*this); }

 private:
  // The budget of an expression whose document keeps no load state.
  struct Budget {
    long long left = kTemplateDisplayBudget;
  };
  // Counts one template display of an expression a template made; false
  // once the budget is spent (reporting that once per load).
  bool ChargeTemplateDisplay();
  bool TemplateDisplaysSpent() const;
  // The expression's LaTeX as one word.
  TFmtNode* BuildLaTeXWord();
  // A copy of the expression's own fields (symbol, depth, display), without
  // its operator and arguments.
  struct TOwnFields {};
  CLiveExpr(const CLiveExpr& source, TOwnFields);
  // Moves the operator and the arguments onto PARTS, let go of as parts.
  void TakePartsOnto(std::vector<std::unique_ptr<CLiveExpr>>& parts);
  void Adopt(CLiveExpr* child, int position);
  bool IsAtomExpression() const { return m_symbol || NameNode(); }
  // An atom's name, appended: its symbol's, or the LaTeX of the node it
  // was read from, which the symbol would be named by.
  void AppendAtomName(CString& text) const;
  // The atom's symbol when its name is interned, without interning it.
  CLiveSymbol* InternedSymbol() const;
  // A length the expression's LaTeX has at least, while it is not changed:
  // an application writes "\Apply{" and its operator, an atom that keeps
  // the node it was read from that node's floor; others count nothing.
  long long WrittenFloor() const;

  // What few expressions hold, made when one of them is first set: most
  // expressions of a document (the atoms and applications of content
  // MathML, several per element) never hold any.
  struct Rare {
    // The type, once asked for.
    std::unique_ptr<TLiveTerm> term;
    // An atom converted from a node that holds expressions of its own:
    // that node (owned), which shows the atom's name without parsing it
    // again and writes it, and the markup table its symbol belongs to.
    TFmtNode* nameNode = nullptr;
    const char* nameTable = nullptr;
    // A length the node's LaTeX has at least, taken when it is set: a name
    // longer than every symbol's is no table's, and is not written to look
    // it up.
    long long nameFloor = 0;
    std::unique_ptr<CLiveExpr> nullAtom;
    // Shared by the expression shown and those its templates made; made
    // when one of them is first made or charged.
    std::shared_ptr<Budget> budget;
  };
  Rare& MakeRare();
  TFmtNode* NameNode() const { return m_rare ? m_rare->nameNode : nullptr; }

  IFmtDocument* m_document = nullptr;
  mutable CLiveSymbol* m_symbol = nullptr;  // not owned; made on first use, see GetSymbol
  std::unique_ptr<CLiveExpr> m_operator;
  std::vector<std::unique_ptr<CLiveExpr>> m_arguments;
  CLiveExpr* m_parent = nullptr;
  int m_position = 0;  // among the parent's arguments, from 1; 0 otherwise
  int m_templateDepth = 0;
  bool m_readFromList = false;
  TFmtNode* m_display = nullptr;  // owned
  std::unique_ptr<Rare> m_rare;
};

// A new atom of the symbol TEXT in the current markup table of DOCUMENT
// (made when missing); an empty expression for an empty text.
CLiveExpr* MakeLiveAtom(const char* text, IFmtDocument* document);
// The expression a formatted node stands for; the node is consumed. A
// content node that shows an expression gives that expression; any other
// node an atom named by its LaTeX. When that node holds expressions it owns
// (an operator such as a \Apply{...} after a letter), the atom keeps it to
// show and to write: parsing the name again would make those expressions
// again, and every expression nested in them, at each level of a nested
// operator. Such an atom makes its symbol only when asked for it: the name
// of each level holds the text of every level inside it, so naming every
// level would cost depth times size.
CLiveExpr* ConvertNodeToLiveExpr(TFmtNode* node, IFmtDocument* document);

// The node whose expression the \Arg nodes made now refer to; answers the
// one that was current before, so callers restore it.
TFmtNode* SetCurrentMarkupNode(TFmtNode* node);
TFmtNode* GetCurrentMarkupNode();
// The expression a content node shows; null for any other node.
CLiveExpr* LiveExprOf(TFmtNode* node);
// The template of NAME in TABLE (null: the current markup table of
// DOCUMENT) parsed as mathematics; for a "ci:" name without one the
// "ci:real" symbol's (an identifier of an unlisted type shows plain); the
// "default" symbol's when NAME is null or its template is empty. The
// caller owns the node.
TFmtNode* LookupMarkupTemplate(const char* table, const char* name, IFmtDocument* document);

// The outline of an expression: an atom its name, an application its
// operator's outline and then its arguments' in parentheses joined by
// ", ", one with a display node that display's plain text, an empty one
// "()".
CString LiveExprOutline(CLiveExpr* expression);

void RegisterApplyPrimitive();
