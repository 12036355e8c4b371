#include "math/TFmtGroupNode.h"

#include <cstring>

#include "core/ReservedNames.h"
#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/FmtColors.h"
#include "format/MathMLOutput.h"
#include "format/LayoutMode.h"
#include "format/TFmtContext.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtParagraphNode.h"
#include "format/FormulaWords.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFmtSequenceNode.h"
#include "format/TFmtVerticalListNode.h"
#include "format/TFontFamily.h"
#include "format/TFontPreferences.h"
#include "math/ArrayCommands.h"
#include "math/TFmtArrayNode.h"
#include "math/TFmtSpreadSheetNode.h"
#include "math/TFmtTabularNode.h"
#include "platform/CDC.h"
#include "tex/TTexToken.h"
#include "tex/TTexTokenSource.h"
#include "tex/TexMessages.h"

IMPLEMENT_XTYPE(TFmtGroupNode)
IMPLEMENT_XTYPE(TFmtMathNode)

namespace {

XObject* CreateGroup(const void* name) { return new TFmtGroupNode(static_cast<const char*>(name)); }

bool IsWhiteCharacter(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The commands whose argument is text even inside a formula.
bool IsTextBoxCommand(const char* name) {
  static constexpr const char* kNames[] = {"colorbox", "emph",     "fbox",    "fcolorbox", "framebox", "hbox",
                                           "makebox",  "mbox",     "parbox",  "raisebox",  "text",     "textbf",
                                           "textit",   "textnormal", "textrm", "textsf",   "textsl",   "texttt",
                                           "textup",   "vbox",     "vtop"};
  if (!name) return false;
  for (const char* known : kNames)
    if (std::strcmp(name, known) == 0) return true;
  return false;
}

}  // namespace

namespace {

// The nearest enclosing formula or text material decides (past the
// top, the material the top node stands in); a word also
// stands outside the formula in \verb, which writes it as it stands. A
// tabular's and a spreadsheet's cells are read as text wherever the table
// stands; an eqnarray's as mathematics. The cells of the other arrays are
// formulas, but their material is read in the mode the array stands in:
// there the array's own place decides.
bool InsideFormula(TFmtNode* node, bool word) {
  TFmtNode* root = node;
  for (TFmtNode* parent = node->GetParent(); parent; root = parent, parent = parent->GetParent()) {
    if (CheckedCast<TFmtMathNode>(parent)) {
      if (!CheckedCast<TFmtArrayRowNode>(parent->GetParent())) return true;
      continue;
    }
    if (CheckedCast<TFmtEqnArrayNode>(parent)) return true;
    if (CheckedCast<TFmtTabularNode>(parent) || CheckedCast<TFmtSpreadSheetNode>(parent)) return false;
    const char* command = parent->GetCommandName();
    if (CheckedCast<TFmtParagraphNode>(parent) || CheckedCast<TFmtVerticalListNode>(parent) ||
        IsTextBoxCommand(command) || (word && command && std::strcmp(command, "verb") == 0))
      return false;
  }
  // Material with no parent: the name of an expression's atom, written as
  // a formula's, decides so.
  return IsFormulaMaterialRoot(root);
}

bool IsWordInsideFormula(TFmtNode* node) { return InsideFormula(node, true); }

}  // namespace

// Whether a formula stands inside another formula with no text box between
// them (a MathML island or a formula placed there through the DOM): the
// nearest enclosing formula or text material decides. Paragraphs and
// vertical lists are text; groups written in text are flattened into their
// paragraph, so the walk ends at once for a formula in running text.
bool IsInsideFormula(TFmtNode* node) { return InsideFormula(node, false); }

void InstallFormulaWordTest() { SetFormulaWordTest(&IsWordInsideFormula); }

// ----- TFmtGroupNode -----

void TFmtGroupNode::RegisterType(XType& t) {
  t.Describe({"TFmtGroupNode", "group", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtCompoundNode::classType,
              &CreateGroup, &xdom::ToOwnInterface<TFmtGroupNode>, &xdom::FromOwnInterface, XType::kTakesName});
  for (const char* name : {"nucleus", "exponent", "subscript", "superscript"}) t.RegisterName(name);
}

XObject* TFmtGroupNode::Clone() const { return new TFmtGroupNode(*this); }

TFmtGroupNode* TFmtGroupNode::Duplicate() { return static_cast<TFmtGroupNode*>(Clone()); }

TFmtNode* TFmtGroupNode::Parse(TTexTokenSource* source) {
  TTokenHandlers handlers;
  handlers.character = [](TTexToken* token, TTexTokenSource*) { return token->IsCharacter('}') ? 0 : 2; };
  int stop = 0;
  ParseTokens(source, &stop, &handlers);
  if (stop == kListEndedWithInput) source->ReportErrorId(kMsgUnexpectedEndLookingForBrace);
  return this;
}

TFmtExtent* TFmtGroupNode::ComputeExtent(TFmtContext* context) {
  TFmtGroupScope group(context);
  TFmtCompoundNode::ComputeExtent(context);
  return &GetExtent();
}

BOOL TFmtGroupNode::IsPlainGroup() { return IsExactly(&classType) != nullptr; }

void TFmtGroupNode::Draw(TFmtContext* context) {
  if (!NeedsDrawing(context)) return;
  TFmtGroupScope group(context);
  TFmtCompoundNode::Draw(context);
}

void TFmtGroupNode::WriteLaTeX(CString& text, int& column) {
  text += '{';
  ++column;
  TFmtCompoundNode::WriteLaTeX(text, column);
  text += '}';
  ++column;
}

// ----- TFmtMathNode -----

void TFmtMathNode::RegisterType(XType& t) {
  t.Describe({"TFmtMathNode", "inline-math", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtGroupNode::classType,
              &XType::CreateObject<TFmtMathNode>, &xdom::ToOwnInterface<TFmtMathNode>, &xdom::FromOwnInterface});
}

XObject* TFmtMathNode::Clone() const { return new TFmtMathNode(*this); }

TFmtMathNode* TFmtMathNode::Duplicate() { return static_cast<TFmtMathNode*>(Clone()); }

TFmtNode* TFmtMathNode::Parse(TTexTokenSource* source) {
  struct Restore {
    TTexTokenSource* source;
    BOOL previous;
    ~Restore() {
      source->SetMath(previous);
      // After a formula in text a blank is a space again.
      if (!previous) source->SetScanState(kScanMidLine);
    }
  } restore{source, source->IsMath()};
  source->SetMath(TRUE);
  TTokenHandlers handlers;
  handlers.character = [](TTexToken* token, TTexTokenSource* s) {
    const char c = token->GetCharacter();
    if (c == '$') return 1;
    if (c == '}') {
      s->ReportErrorId(kMsgUnmatchedBraceInMath);
      return 3;
    }
    return IsWhiteCharacter(c) ? 3 : 2;
  };
  handlers.controlCharacter = [](TTexToken* token, TTexTokenSource*) {
    return token->GetControlCharacter() == ')' ? 1 : 2;
  };
  handlers.sequence = [](TTexToken* token, TTexTokenSource*) { return token->IsSequence(g_symTwoDollars) ? 1 : 2; };
  int stop = 0;
  ParseTokens(source, &stop, &handlers);
  if (stop == kListEndedByHandler) {
    // The closer was given back; "$$" closes this formula and opens the
    // next, so $a$$b$ is two formulas.
    TTexTokenPtr closer = source->GetToken(FALSE, FALSE);
    if (closer && closer->IsSequence(g_symTwoDollars)) source->PushBackToken(std::make_unique<TTexCharacterToken>('$'));
  }
  return this;
}

void TFmtMathNode::EnterFormula(TFmtContext* context) {
  context->SetCaseMode(kCaseNone);
  context->SetMathStyle(kStyleText);
  TFontFamily* table = GetFontTable();
  if (TFontFamily* mathItalic = table ? table->FontForSlot(kSlotMathItalic) : nullptr) mathItalic->MakeCurrent(context);
}

TFmtExtent* TFmtMathNode::ComputeExtent(TFmtContext* context) {
  TLayoutModeScope mode(kLayoutInlineMath);
  TFmtGroupScope group(context);
  EnterFormula(context);
  TFmtCompoundNode::ComputeExtent(context);
  return &GetExtent();
}

void TFmtMathNode::Draw(TFmtContext* context) {
  if (!NeedsDrawing(context)) return;
  TLayoutModeScope mode(kLayoutInlineMath);
  TFmtGroupScope group(context);
  EnterFormula(context);
  if (GetColorSwitch() && !context->GetBackgroundSet() &&
      GetStyleBackground(kColorStandardMath) != GetStyleBackground(kColorStandard)) {
    // The formula's background, one point larger than its box.
    const int p = UnitsPerPoint();
    const TFmtExtent& e = GetExtent();
    RECT rect{GetX() - p, GetY() + e.height + p, GetX() + e.width + p, GetY() - e.depth - p};
    CBrush brush(GetStyleBackground(kColorStandardMath));
    context->FillRect(rect, &brush);
  }
  if (!context->GetColorLocked()) SetCurrentTextColor(context, GetStyleForeground(kColorStandardMath));
  TFmtCompoundNode::Draw(context);
}

// No blanks around the dollars: a blank there is read back as a space of
// its own ("a$x$b" stays one word with a formula inside).
void TFmtMathNode::WriteLaTeX(CString& text, int& column) {
  // A formula that is itself formula material (an expression's argument)
  // stands for what it holds, as such material is read.
  if (!GetParent() && IsFormulaMaterialRoot(this)) {
    TFmtCompoundNode::WriteLaTeX(text, column);
    return;
  }
  // Inside a formula its own "$" would end the enclosing one: a formula
  // there is a subformula, written as a group.
  const char* fence = IsInsideFormula(this) ? nullptr : "$";
  text += fence ? fence : "{";
  ++column;
  const int length = text.GetLength();
  TFmtCompoundNode::WriteLaTeX(text, column);
  // An empty formula's two fences would read as one "$$", the start of a
  // display: a blank between them reads back as the empty formula.
  if (fence && text.GetLength() == length) {
    text += " ";
    ++column;
  }
  text += fence ? fence : "}";
  ++column;
}

void TFmtMathNode::PrependItem(TFmtNode* item) {
  if (item && item->IsAlwaysDraw()) SetFlag(kFlagAlwaysDraw, TRUE);
  TFmtCompoundNode::PrependItem(item);
}

void TFmtMathNode::AppendItem(TFmtNode* item) {
  if (item && item->IsAlwaysDraw()) SetFlag(kFlagAlwaysDraw, TRUE);
  TFmtCompoundNode::AppendItem(item);
}

void TFmtMathNode::AddItem(TFmtNode* item) {
  if (item && item->IsAlwaysDraw()) SetFlag(kFlagAlwaysDraw, TRUE);
  TFmtCompoundNode::AddItem(item);
}

TFmtNode* MakeGroupArgument(TFmtNode* node) {
  if (CheckedCast<TFmtGroupNode>(node)) return node;
  if (node && node->GetType() == &TFmtCompoundNode::classType) {
    auto* list = static_cast<TFmtCompoundNode*>(node);
    list->InsertFirstItem(new TFmtControlSequenceNode(g_symBEGINGROUP));
    list->InsertLastItem(new TFmtControlSequenceNode(g_symENDGROUP));
    return list;
  }
  auto* group = new TFmtGroupNode;
  group->PrependItem(node);
  return group;
}

TFmtCompoundNode* MakeSlotList(TFmtNode* node) {
  if (!node) return new TFmtGroupNode;
  if (auto* list = CheckedCast<TFmtCompoundNode>(node)) return list;
  auto* group = new TFmtGroupNode;
  group->PrependItem(node);
  return group;
}

void ReplaceSlot(TFmtNode* owner, TFmtCompoundNode*& slot, TFmtNode* node, const char* role) {
  TFmtCompoundNode* list = MakeSlotList(node);
  if (slot) {
    owner->DetachChildNode(slot);
    TFmtNode::DeleteNode(slot);
  }
  slot = list;
  list->SetNodeName(role);
  owner->AdoptChildNode(list);
}

void AppendParenthesized(CString& text, TFmtNode* part) {
  CString inner;
  if (part) part->GetText(inner);
  if (inner.GetLength() == 1) {
    text += inner;
    return;
  }
  text += '(';
  text += inner;
  text += ')';
}

void TFmtGroupNode::WriteMathML(CString& text, int indent) {
  // A text shown in red as it stands is that text (characters shown by
  // their codes are the characters): the frame is how it shows, not a row
  // of the formula.
  if (TFmtSequenceNode* shown = RedFrameVerbatim(this)) {
    if (shown->GetFlags() & TFmtSequenceNode::kCharacterCodes) {
      ItemAt(1)->WriteMathML(text, indent);
    } else {
      WriteMathMLNewLine(text, indent);
      WriteMathMLTextLeaf(text, "mtext", shown->GetSequenceText());
    }
    return;
  }
  MathMLVariantScope group(CurrentMathMLVariant());
  WriteMathMLStartTag(text, "mrow", indent);
  TFmtCompoundNode::WriteMathML(text, indent + 2);
  WriteMathMLEndTag(text, "mrow", indent);
}

void TFmtMathNode::WriteMathML(CString& text, int indent) {
  MathMLVariantScope formula(CurrentMathMLVariant());
  MathMLFormulaScope tokens;
  TFmtCompoundNode::WriteMathML(text, indent + 2);
}
