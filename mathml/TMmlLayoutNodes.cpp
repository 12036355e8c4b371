#include "mathml/TMmlLayoutNodes.h"

#include <cstring>

#include "core/SymbolTable.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "math/TFmtGroupNode.h"
#include "math/TFmtLeftRightNode.h"
#include "math/TFmtOverNode.h"
#include "math/TFmtRootNode.h"
#include "mathml/MathMLDisplay.h"
#include "mathml/MathMLNames.h"
#include "mathml/MathMLTextDisplay.h"
#include "mathml/TMmlCharacterData.h"
#include "mathml/TMmlTokenNodes.h"

IMPLEMENT_XTYPE(TMmlRowNode)
IMPLEMENT_XTYPE(TMmlFencedNode)
IMPLEMENT_XTYPE(TMmlFractionNode)
IMPLEMENT_XTYPE(TMmlRootNode)
IMPLEMENT_XTYPE(TMmlSqrtNode)
IMPLEMENT_XTYPE(TMmlStyleNode)
IMPLEMENT_XTYPE(TMmlErrorNode)
IMPLEMENT_XTYPE(TMmlPaddedNode)
IMPLEMENT_XTYPE(TMmlPhantomNode)
IMPLEMENT_XTYPE(TMmlTextNode)

void TMmlRowNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlRowNode>(t, "TMmlRowNode", "mrow", &TMmlElementNode::classType);
}
void TMmlFencedNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlFencedNode>(t, "TMmlFencedNode", "mfenced", &TMmlElementNode::classType);
}
void TMmlFractionNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlFractionNode>(t, "TMmlFractionNode", "mfrac", &TMmlElementNode::classType);
}
void TMmlRootNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlRootNode>(t, "TMmlRootNode", "mroot", &TMmlElementNode::classType);
}
void TMmlSqrtNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlSqrtNode>(t, "TMmlSqrtNode", "msqrt", &TMmlElementNode::classType);
}
void TMmlStyleNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlStyleNode>(t, "TMmlStyleNode", "mstyle", &TMmlElementNode::classType);
}
void TMmlErrorNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlErrorNode>(t, "TMmlErrorNode", "merror", &TMmlElementNode::classType);
}
void TMmlPaddedNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlPaddedNode>(t, "TMmlPaddedNode", "mpadded", &TMmlElementNode::classType);
}
void TMmlPhantomNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlPhantomNode>(t, "TMmlPhantomNode", "mphantom", &TMmlElementNode::classType);
}
void TMmlTextNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlTextNode>(t, "TMmlTextNode", "mtext", &TMmlTokenNode::classType);
}

void TMmlFractionNode::Normalize() {
  NormalizeChildren();
  ForceArity(2);
}

void TMmlRootNode::Normalize() {
  NormalizeChildren();
  ForceArity(2);
}

void TMmlSqrtNode::Normalize() {
  NormalizeChildren();
  InferRow();
}

void TMmlStyleNode::Normalize() {
  NormalizeChildren();
  InferRow();
}

TMmlErrorNode::TMmlErrorNode(const TMmlErrorNode& source)
    : TMmlElementNode(source),
      m_replaced(source.m_replaced ? source.m_replaced->Duplicate() : nullptr),
      m_missingChild(source.m_missingChild),
      m_strayText(source.m_strayText) {}

// Through the deferred deletion: a chain of repairs, each holding the
// next, goes with constant stack.
TMmlErrorNode::~TMmlErrorNode() { DeleteNode(m_replaced); }

void TMmlErrorNode::SetReplaced(TMmlNode* replaced) {
  if (replaced == m_replaced) return;
  DeleteNode(m_replaced);
  m_replaced = replaced;
}

void TMmlErrorNode::Normalize() {
  NormalizeChildren();
  InferRow();
}

void TMmlPaddedNode::Normalize() {
  NormalizeChildren();
  InferRow();
}

void TMmlPhantomNode::Normalize() {
  NormalizeChildren();
  InferRow();
}

// ----- Displays -----

namespace {

TFmtGroupNode* ChildrenInGroup(TMmlElementNode* element) {
  auto* group = new TFmtGroupNode;
  AppendChildrenFmt(element, group);
  return group;
}

// The displays of every child in a box: how merror, mtext and ms show.
TFmtNode* MakeBox(TFmtGroupNode* content) {
  auto* box = new TFmtGenericArgumentedNode(InternSymbol("mbox"));
  box->AddArgument(content);
  return box;
}

// A fence: the attribute's text, the default when the attribute is
// missing, and no delimiter (TeX's ".") when it is given empty, as MathML
// means it and as the writer writes the empty delimiter. An entity
// reference (&rang;, &#x27E9;) is the character it stands for.
TFmtNode* MakeFenceFmt(const char* value, const char* missing) {
  if (value && !*value) return new TFmtCharacterNode('.');
  const int code = EntityReferenceCode(value);
  if (code > 0) return EntityCodeToFmtNode(code);
  return MakeTextFmt(value, missing);
}

// The text of a fence operator (an mo whose fence attribute is "true"):
// its character data (characters, or one entity reference to a known
// character), empty for an empty mo; null for anything else.
const char* FenceOperatorText(TMmlNode* node) {
  auto* op = CheckedCast<TMmlOpNode>(node);
  const char* fence = op ? op->GetAttributeValue(InternSymbol("fence")) : nullptr;
  if (!fence || std::strcmp(fence, "true") != 0) return nullptr;
  if (op->ChildCount() == 0) return "";
  auto* data = op->ChildCount() == 1 ? CheckedCast<TMmlPCDataNode>(op->ChildAt(0)) : nullptr;
  const char* text = data ? data->getData() : nullptr;
  return text && (text[0] != '&' || EntityReferenceCode(text) > 0) ? text : nullptr;
}

}  // namespace

// A row between two fence operators is a fenced expression: its fences
// stretch to the content, as \left and \right do (and as MathML stretches
// the fences of a row). Any other row is a group.
TFmtNode* TMmlRowNode::MakeFmtNode() {
  const int count = ChildCount();
  const char* open = count >= 2 ? FenceOperatorText(ChildAt(0)) : nullptr;
  const char* close = open ? FenceOperatorText(ChildAt(count - 1)) : nullptr;
  if (!close) return ChildrenInGroup(this);
  auto* content = new TFmtGroupNode;
  for (int i = 1; i < count - 1; ++i) content->AppendItem(MakeChildFmtAt(this, i));
  return new TFmtLeftRightNode(content, MakeFenceFmt(open, "("), MakeFenceFmt(close, ")"));
}
TFmtNode* TMmlStyleNode::MakeFmtNode() { return ChildrenInGroup(this); }
TFmtNode* TMmlPaddedNode::MakeFmtNode() { return ChildrenInGroup(this); }

TFmtNode* TMmlFractionNode::MakeFmtNode() {
  // \frac rather than the infix \over: an infix fraction written back takes
  // everything before it in its list into the numerator.
  auto* top = new TFmtCompoundNode;
  top->AppendItem(MakeChildFmtAt(this, 0));
  auto* bottom = new TFmtCompoundNode;
  bottom->AppendItem(MakeChildFmtAt(this, 1));
  return new TFmtOverNode(top, bottom, TFmtOverNode::kFrac, FALSE, nullptr);
}

TFmtNode* TMmlSqrtNode::MakeFmtNode() {
  // One child's display is the nucleus itself, as the one item of a list
  // would be once unwrapped.
  if (ChildCount() == 1) return new TFmtRootNode(MakeChildFmt(ChildAt(0)), nullptr);
  auto* nucleus = new TFmtCompoundNode;
  AppendChildrenFmt(this, nucleus);
  return new TFmtRootNode(UnwrapSingleItem(nucleus), nullptr);
}

TFmtNode* TMmlRootNode::MakeFmtNode() {
  TFmtNode* nucleus = MakeChildFmtAt(this, 0);
  TFmtNode* index = MakeChildFmtAt(this, 1);
  return new TFmtRootNode(nucleus, index);
}

namespace {

// The style of an error's text: red, bold.
TParsedTeXText g_errorStyle("\\color{red}\\bf");

}  // namespace

TFmtNode* TMmlErrorNode::MakeFmtNode() {
  auto* content = new TFmtGroupNode;
  if (TFmtNode* style = g_errorStyle.NewCopy()) content->AppendItem(style);
  AppendChildrenFmt(this, content);
  return MakeBox(content);
}

TFmtNode* TMmlTextNode::MakeFmtNode() { return MakeBox(ChildrenInGroup(this)); }

TFmtNode* TMmlPhantomNode::MakeFmtNode() { return new TFmtCompoundNode; }

TFmtNode* TMmlFencedNode::MakeFmtNode() {
  TFmtNode* open = MakeFenceFmt(GetAttributeValue(g_mmlOpen), "(");
  TFmtNode* close = MakeFenceFmt(GetAttributeValue(g_mmlClose), ")");
  TFmtNode* content = ChildrenInGroup(this);
  auto* group = static_cast<TFmtGroupNode*>(content);
  if (group->HasSingleItem() && CastToExactType(&TFmtGroupNode::classType, group->GetFirstItem()))
    content = UnwrapSingleItem(content);
  return new TFmtLeftRightNode(content, open, close);
}

TMmlErrorNode* MakeErrorElement(const char* text) {
  auto* error = new TMmlErrorNode;
  auto* mtext = new TMmlTextNode;
  mtext->AddChild(new TMmlPCDataNode(text));
  error->AddChild(mtext);
  return error;
}

TMmlErrorNode* MakeMissingChildErrorElement(const char* text) {
  TMmlErrorNode* error = MakeErrorElement(text);
  error->SetStandsForMissingChild();
  return error;
}

TMmlErrorNode* MakeStrayTextErrorElement(const char* text) {
  TMmlErrorNode* error = MakeErrorElement(text);
  error->SetStandsForStrayText();
  return error;
}

TMmlErrorNode* MakeReplacingErrorElement(const char* text, TMmlNode* replaced) {
  TMmlErrorNode* error = MakeErrorElement(text);
  error->SetReplaced(replaced);
  return error;
}

void RegisterMathMLLayoutClasses() {
  RegisterTypes({&TMmlRowNode::classType, &TMmlFractionNode::classType, &TMmlSqrtNode::classType,
                 &TMmlRootNode::classType, &TMmlStyleNode::classType, &TMmlErrorNode::classType,
                 &TMmlPaddedNode::classType, &TMmlPhantomNode::classType, &TMmlFencedNode::classType,
                 &TMmlTextNode::classType});
}
