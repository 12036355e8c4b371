#include "mathml/TMmlTokenNodes.h"

#include <cstring>

#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "format/StyleRoutines.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFmtLinkNode.h"
#include "math/TFmtGroupNode.h"
#include "mathml/MathMLDisplay.h"
#include "mathml/MathMLNames.h"
#include "mathml/MathMLTextDisplay.h"
#include "mathml/TMmlCharacterData.h"
#include "mathml/TMmlTableNodes.h"

IMPLEMENT_XTYPE(TMmlIdNode)
IMPLEMENT_XTYPE(TMmlNumberNode)
IMPLEMENT_XTYPE(TMmlOpNode)
IMPLEMENT_XTYPE(TMmlSpaceNode)
IMPLEMENT_XTYPE(TMmlStringNode)
IMPLEMENT_XTYPE(TMmlActionNode)
IMPLEMENT_XTYPE(TMmlMathNode)

void TMmlIdNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlIdNode>(t, "TMmlIdNode", "mi", &TMmlTokenNode::classType);
}
void TMmlNumberNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlNumberNode>(t, "TMmlNumberNode", "mn", &TMmlTokenNode::classType);
}
void TMmlOpNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlOpNode>(t, "TMmlOpNode", "mo", &TMmlTokenNode::classType);
}
void TMmlSpaceNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlSpaceNode>(t, "TMmlSpaceNode", "mspace", &TMmlTokenNode::classType);
}
void TMmlStringNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlStringNode>(t, "TMmlStringNode", "ms", &TMmlTokenNode::classType);
}
void TMmlActionNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlActionNode>(t, "TMmlActionNode", "maction", &TMmlElementNode::classType);
}
void TMmlMathNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlMathNode>(t, "TMmlMathNode", "math", &TMmlElementNode::classType);
}

// ----- Displays -----

namespace {

TFmtNode* ChildrenInList(TMmlElementNode* element) { return AppendChildrenFmt(element, new TFmtCompoundNode); }

// A token's display in the alphabet its mathvariant names: the argument of
// the alphabet command (\mathbf, \mathrm, ...) whose MathML carries the
// same mathvariant, so that it shows in that alphabet and writes back as
// it was read. A variant no alphabet here shows leaves the display as it
// is.
TFmtNode* InVariant(TMmlTokenNode* token, TFmtNode* shown) {
  const char* command = AlphabetCommandOfVariant(token->GetAttributeValue(InternSymbol("mathvariant")));
  if (!command) return shown;
  auto* alphabet = new TFmtGenericArgumentedNode(command);
  // A letter or word stands alone, as in \Bbb{R}: the alphabets draw
  // their own glyphs for a character or a word only.
  alphabet->AddArgument(UnwrapSingleItem(shown));
  return alphabet;
}

TFmtNode* OperatorFmt(TMmlOpNode* op) {
  auto* data = CheckedCast<TMmlPCDataNode>(op->ChildAt(0));
  const char* text = data ? data->getData() : nullptr;
  if (!text || std::strlen(text) != 1 || static_cast<unsigned char>(text[0]) >= 0x80) return ChildrenInList(op);
  switch (text[0]) {
    case '+': return new TFmtControlSequenceNode(g_symPLUS);
    case '-': return new TFmtControlSequenceNode(g_symMINUS);
    case '=': return new TFmtControlSequenceNode(g_symEQUALS);
    // Braces are the TeX reader's \{ and \}: a brace character would read
    // back as a group; the other characters TeX reads otherwise than as
    // text are shown as the text display shows them.
    case '{':
    case '}':
    case '$':
    case '%':
    case '&':
    case '#':
    case '_':
    case '\\':
    case '^':
    case '~': return MakeTextFmt(text, " ");
    default: return new TFmtCharacterNode(text[0]);
  }
}

}  // namespace

TFmtNode* TMmlIdNode::MakeFmtNode() { return InVariant(this, ChildrenInList(this)); }
TFmtNode* TMmlNumberNode::MakeFmtNode() { return InVariant(this, ChildrenInList(this)); }
TFmtNode* TMmlOpNode::MakeFmtNode() { return InVariant(this, OperatorFmt(this)); }

TFmtNode* TMmlSpaceNode::MakeFmtNode() { return new TFmtCharacterNode(' '); }

TFmtNode* TMmlStringNode::MakeFmtNode() {
  auto* content = new TFmtGroupNode;
  content->AppendItem(new TFmtControlSequenceNode(InternSymbol("tt")));
  content->AppendItem(MakeTextFmt(GetAttributeValue(g_mmlLquote), "\""));
  AppendChildrenFmt(this, content);
  content->AppendItem(MakeTextFmt(GetAttributeValue(g_mmlRquote), "\""));
  auto* box = new TFmtGenericArgumentedNode(InternSymbol("mbox"));
  box->AddArgument(content);
  return box;
}

TFmtNode* TMmlActionNode::MakeFmtNode() {
  if (ChildCount() == 0) return new TFmtCompoundNode;
  const char* action = GetAttributeValue(g_mmlActiontype);
  if (action && std::strcmp(action, "statusline") == 0 && ChildCount() >= 2) {
    TFmtNode* shown = MakeChildFmtAt(this, 0);
    TFmtNode* message = MakeChildFmtAt(this, 1);
    auto* node = new TFmtGenericArgumentedNode(InternSymbol("statusLineAction"));
    node->AddArgument(message);
    node->AddArgument(shown);
    return node;
  }
  if (action && std::strcmp(action, "toggle") == 0 && ChildCount() >= 2) {
    // The alternating link belongs to the interactive library above: made
    // by class name, child 0 shown first.
    TFmtNode* made = CreateFmtNodeByClass("TFmtAltLinkNode");
    if (auto* link = dynamic_cast<TFmtLinkNode*>(made)) {
      TFmtNode* shown = MakeChildFmtAt(this, 0);
      link->SetDisplayAndTarget(shown, MakeChildFmtAt(this, 1));
      return link;
    }
    if (made) TFmtNode::DeleteNode(made);
  }
  return MakeChildFmtAt(this, 0);
}

TFmtNode* TMmlMathNode::MakeFmtNode() {
  // A table that is the only child is the formula itself: its rows are its
  // lines, and the table the writer makes of it reads back as the same
  // table instead of one more level at each read.
  if (ChildCount() == 1 && CheckedCast<TMmlTableNode>(ChildAt(0))) return MakeChildFmtAt(this, 0);
  // The children of math are one inferred row, as those of msqrt or
  // mstyle are; a plain list, so that the writer gives back the children
  // and no row of its own.
  return ChildrenInList(this);
}

void RegisterMathMLTokenClasses() {
  RegisterTypes({&TMmlActionNode::classType, &TMmlMathNode::classType, &TMmlIdNode::classType,
                 &TMmlNumberNode::classType, &TMmlOpNode::classType, &TMmlSpaceNode::classType,
                 &TMmlStringNode::classType});
}
