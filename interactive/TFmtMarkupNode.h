// Markup nodes: the commands markup templates are written in. A template is
// a short TeX math text stored with an operator's symbol in a markup table
// (\Fraction{\Arg[1]}{\Arg[2]} shows a quotient); it is parsed with the
// expression being shown as the current markup node, and each command
// makes a TFmtMarkupNode. \Arg[i,j] refers to an argument of that
// expression; the other commands arrange their arguments (fractions,
// scripts, delimiters, operators between operands, arrays). A node builds
// its display on first layout and then lays out, draws and writes itself
// through it; it writes the command back as LaTeX and, for the live-math
// code, as linear text.
//
// Ownership: the node owns its head, its arguments and its display. An
// element taken into the display moves there (its unique owner changes)
// and the node keeps a reference to it for the writers; the display lives
// as long as the node.
//
// \UseMarkup[table]{file} loads a table file beside the document (local
// files only for local documents) into the document's tables and makes the
// table current for the document; it shows nothing and writes itself back.
#pragma once

#include <climits>
#include <memory>
#include <vector>

#include "format/TFmtEltNode.h"

class CLiveExpr;
class IFmtDocument;
class TFmtCompoundNode;
class TTexTokenSource;

enum MarkupKind {
  kMarkupArg = 0,
  kMarkupAugMatrix = 1,
  kMarkupBrace = 2,
  kMarkupBracket = 3,
  kMarkupColVector = 4,
  kMarkupEqMatrix = 5,
  kMarkupFraction = 6,
  kMarkupInfix = 7,
  kMarkupMatrix = 8,
  kMarkupParen = 9,
  kMarkupPower = 10,
  kMarkupPrefix = 11,
  kMarkupRepeat = 12,
  kMarkupRowVector = 13,
  kMarkupSubscript = 14,
  kMarkupSuffix = 15,
  kMarkupSupscript = 16,
  kMarkupVector = 17,
  kMarkupTable = 18,
  kMarkupTableau = 19,
  kMarkupXTable = 20,
  kMarkupKindCount = 21,
};

// A display shows at most this many copies of \Repeat's argument (the
// written command keeps its number). A repeat inside the argument of others
// shows as many as keep the copies of all of them within this number:
// nested, their counts would multiply.
constexpr int kMaxMarkupRepeat = 1000;
// Reported once per load when the nodes the copies of repeats make have
// spent the document's budget (TTexLoadState::kRepeatNodeBudget): copies
// and displays inside copies past it are not shown.
constexpr UINT kMsgRepeatNodesSpent = 25105;

class TFmtMarkupNode : public TFmtEltNode {
  DECLARE_XTYPE(TFmtMarkupNode)
 public:
  // Prefix, an empty head, no arguments.
  TFmtMarkupNode();
  // The head is taken over (null: none).
  TFmtMarkupNode(int kind, TFmtNode* head, IFmtDocument* document);
  // Kind, head and arguments duplicated; an \Arg refers to the current
  // markup node when one is set, else to the source's expression.
  TFmtMarkupNode(const TFmtMarkupNode& source);
  ~TFmtMarkupNode() override;
  TFmtMarkupNode& operator=(const TFmtMarkupNode&) = delete;

  XObject* Clone() const override;
  TFmtMarkupNode* Duplicate() override;

  int GetKind() const { return m_kind; }
  TFmtNode* GetHead() const { return m_head; }
  TFmtNode* GetExpression() const { return m_expression; }
  TFmtNode* GetDisplay() const { return m_display; }
  int GetArgumentCount() const { return int(m_arguments.size()); }
  // Argument I (from 1) as read: a plain list, or its single item; null
  // beyond the end.
  TFmtNode* GetArgument(int i) const;
  // Made into a plain list and appended (null: an empty list).
  void AddArgument(TFmtNode* node);
  // A braced group of several items gives one argument per item.
  void AddSplitArguments(TFmtNode* node);

  // For \Arg: the node the index list designates in the expression (with
  // WITHOUT_LAST, the expression that holds it); null when none.
  TFmtNode* ResolveArgument(bool withoutLast);
  // The same as a holder and the index of the last step in it
  // (kWholeHolder when the holder itself is designated).
  static constexpr int kWholeHolder = INT_MIN;
  TFmtNode* ResolveHolder(int* last);
  bool IsAllArguments();
  // The expression an \Arg belongs to when RESOLVED is that expression
  // itself (which its display cannot show); null otherwise.
  CLiveExpr* ShowsItsOwnExpression(TFmtNode* resolved);
  void BuildMarkupDisplay();

  // The children are the template's: the DOM cannot insert, replace or
  // remove them (no-modification error).
  XDomNode* InsertBeforeImpl(XDomNode* newChild, XDomNode* refChild) override;
  XDomNode* ReplaceChildImpl(XDomNode* newChild, XDomNode* oldChild) override;
  XDomNode* RemoveChildImpl(XDomNode* oldChild) override;
  XDomNode* AppendChildImpl(XDomNode* newChild) override;

  BOOL GetLiveFlag() { return TRUE; }
  void Draw(TFmtContext* context) override;
  TFmtNode* NextChild(TFmtNode* child) override;
  TFmtNode* PreviousChild(TFmtNode* child) override;
  void WriteLinear(CString& auxiliary, CString& text) override;
  void WriteLaTeX(CString& text, int& column) override;
  // The linear text with the table "String".
  void GetText(CString& text) override;
  // The MathML of the display.
  void WriteMathML(CString& text, int indent) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;
  void ResetLayout() override;

 private:
  class Writer;
  class Builder;
  // One element: the node wherever it lives, and its owner while this
  // node still holds it.
  struct Element {
    TFmtNode* node = nullptr;
    TFmtNodePtr<> owned;
  };
  using Row = std::vector<Element>;

  TFmtNode* Take(Element& element);
  std::vector<TFmtNode*> Children();
  void WriteSplitArguments(CString& text, int& column);

  // The element lists of the kinds that make them (vectors, rows and
  // \Infix over an argument list), made with them: most markup nodes of a
  // display never do.
  struct ElementLists {
    std::vector<Element> flat;  // the vector kinds' and \Infix's list
    std::vector<Row> rows;      // the row kinds'
  };
  ElementLists& Lists();

  int m_kind = kMarkupPrefix;
  // The copies of its argument a repeat's display holds.
  int m_copiesShown = 0;
  bool m_listsMade = false;
  bool m_resolvedMade = false;
  IFmtDocument* m_document = nullptr;
  TFmtNode* m_head = nullptr;        // owned, adopted
  TFmtNode* m_expression = nullptr;  // a content node, not owned
  TFmtNode* m_display = nullptr;     // owned, adopted
  std::vector<Element> m_arguments;  // plain lists, adopted while owned
  std::unique_ptr<ElementLists> m_lists;
  Element m_resolved;                // \Arg's element
};

void RegisterMarkupPrimitives();
void RegisterMarkupExtentAndDraw();
