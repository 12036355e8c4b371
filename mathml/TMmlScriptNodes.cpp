/*
 * Turns the MathML script elements into display nodes in two steps. Normalize settles the child
 * list, so that the base stands at index 0 and the scripts at known indices after it, and
 * MakeFmtNode then picks the children by those positions. The six fixed forms differ just in their
 * arity, in which index is the lower or upper script, and in whether limits placement is asked
 * for. The mmultiscripts form walks its children instead, and pairs leftover scripts itself, since
 * the tree may have changed after normalising.
 */
#include "mathml/TMmlScriptNodes.h"

#include "format/TFmtCompoundNode.h"
#include "math/TFmtScriptedNode.h"
#include "mathml/MathMLDisplay.h"
#include "mathml/MathMLNames.h"
#include "mathml/TMmlLayoutNodes.h"

IMPLEMENT_XTYPE(TMmlSubNode)
IMPLEMENT_XTYPE(TMmlSupNode)
IMPLEMENT_XTYPE(TMmlSubSupNode)
IMPLEMENT_XTYPE(TMmlUnderNode)
IMPLEMENT_XTYPE(TMmlOverNode)
IMPLEMENT_XTYPE(TMmlUnderOverNode)
IMPLEMENT_XTYPE(TMmlMultiScriptsNode)

void TMmlSubNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlSubNode>(t, "TMmlSubNode", "msub", &TMmlElementNode::classType);
}
void TMmlSupNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlSupNode>(t, "TMmlSupNode", "msup", &TMmlElementNode::classType);
}
void TMmlSubSupNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlSubSupNode>(t, "TMmlSubSupNode", "msubsup", &TMmlElementNode::classType);
}
void TMmlUnderNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlUnderNode>(t, "TMmlUnderNode", "munder", &TMmlElementNode::classType);
}
void TMmlOverNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlOverNode>(t, "TMmlOverNode", "mover", &TMmlElementNode::classType);
}
void TMmlUnderOverNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlUnderOverNode>(t, "TMmlUnderOverNode", "munderover", &TMmlElementNode::classType);
}
void TMmlMultiScriptsNode::RegisterType(XType& t) {
  DescribeMathMLElement<TMmlMultiScriptsNode>(t, "TMmlMultiScriptsNode", "mmultiscripts",
                                              &TMmlElementNode::classType);
}

void TMmlSubNode::Normalize() {
  NormalizeChildren();
  ForceArity(2);
}

void TMmlSupNode::Normalize() {
  NormalizeChildren();
  ForceArity(2);
}

void TMmlUnderNode::Normalize() {
  NormalizeChildren();
  ForceArity(2);
}

void TMmlOverNode::Normalize() {
  NormalizeChildren();
  ForceArity(2);
}

void TMmlSubSupNode::Normalize() {
  NormalizeChildren();
  ForceArity(3);
}

void TMmlUnderOverNode::Normalize() {
  NormalizeChildren();
  ForceArity(3);
}

void TMmlMultiScriptsNode::Normalize() {
  NormalizeChildren();
  // The display takes child 0 as the base, so an empty element gets an error element to stand
  // there.
  if (ChildCount() == 0) AddChild(MakeMissingChildErrorElement("<null/>"));
  if (ChildCount() < 2) return;
  bool prescripts = false;
  int postScripts = 0;
  int preScripts = 0;
  for (int i = 1; i < ChildCount(); ++i) {
    // The separator itself is not counted, and neither is a repeated one, so the two counts hold
    // scripts only.
    if (ChildAt(i)->NodeNameImpl() == g_mmlMprescripts)
      prescripts = true;
    else if (prescripts)
      ++preScripts;
    else
      ++postScripts;
  }
  // An added child lands at the end, so it can complete just the last group. With base, a,
  // mprescripts, b, c the counts are 1 post and 2 pre: adding here would make a third pre-script
  // and leave a unpaired, so nothing is added.
  if (preScripts % 2 == 1 || (postScripts % 2 == 1 && !prescripts)) AddChild(MakeMissingChildErrorElement("<null/>"));
}

// ----- Displays -----

namespace {

// Children are shown in child order: the nucleus, then the scripts.
TFmtNode* MakeScripted(TMmlElementNode* element, int subscript, int superscript, bool limits) {
  // Index 0 is the base, which leaves 0 free to mean "no such script" in the two index arguments.
  TFmtNode* nucleus = MakeChildFmtAt(element, 0);
  TFmtNode* sub = subscript > 0 ? MakeChildFmtAt(element, subscript) : nullptr;
  TFmtNode* sup = superscript > 0 ? MakeChildFmtAt(element, superscript) : nullptr;
  auto* scripted = new TFmtScriptedNode(nucleus, sub, sup);
  if (limits) scripted->SetLimitsPlacement(TFmtScriptedNode::kPlacementLimits);
  return scripted;
}

bool IsPrescripts(TMmlNode* node) { return node && node->NodeNameImpl() == g_mmlMprescripts; }

}  // namespace

// The arguments are the child indices of the lower and the upper script: a sole script is child 1
// in either role, and with two the lower one comes first.
TFmtNode* TMmlSubNode::MakeFmtNode() { return MakeScripted(this, 1, 0, false); }
TFmtNode* TMmlSupNode::MakeFmtNode() { return MakeScripted(this, 0, 1, false); }
TFmtNode* TMmlSubSupNode::MakeFmtNode() { return MakeScripted(this, 1, 2, false); }
TFmtNode* TMmlUnderNode::MakeFmtNode() { return MakeScripted(this, 1, 0, true); }
TFmtNode* TMmlOverNode::MakeFmtNode() { return MakeScripted(this, 0, 1, true); }
TFmtNode* TMmlUnderOverNode::MakeFmtNode() { return MakeScripted(this, 1, 2, true); }

TFmtNode* TMmlMultiScriptsNode::MakeFmtNode() {
  auto* current = new TFmtCompoundNode;
  current->AppendItem(MakeChildFmtAt(this, 0));
  TFmtCompoundNode* post = nullptr;
  TFmtNode* first = nullptr;
  TFmtNode* second = nullptr;
  // Works on whichever list is current at the time of the call, so a pair must be closed before
  // current is switched. Clearing both pointers makes the next script start a new pair.
  auto appendPair = [&] {
    current->AppendItem(new TFmtScriptedNode(new TFmtCompoundNode, first, second));
    first = second = nullptr;
  };
  for (int i = 1; i < ChildCount(); ++i) {
    TMmlNode* child = ChildAt(i);
    if (!IsPrescripts(child)) {
      (first ? second : first) = MakeChildFmt(child);
      if (second) appendPair();
      continue;
    }
    // Only the first mprescripts divides post- from pre-scripts; a later
    // one would put the base aside a second time and lose it.
    if (post) continue;
    // A post-script still waiting here would otherwise pair with the first pre-script, across the
    // base.
    if (first) {
      second = MakeNullFmt();
      appendPair();
    }
    // The base and its post-scripts are set aside as one list, and the pre-scripts are gathered in
    // a fresh one that will precede it.
    post = current;
    current = new TFmtCompoundNode;
  }
  // An unpaired script (left by a DOM edit) is paired with "<null/>".
  if (first) {
    second = MakeNullFmt();
    appendPair();
  }
  // The list set aside goes in as a single item: base, a, b, mprescripts, c, d gives the pair (c,
  // d) followed by a nested list of the base and the pair (a, b).
  if (post) current->AppendItem(post);
  return current;
}

void RegisterMathMLScriptClasses() {
  RegisterTypes({&TMmlSubNode::classType, &TMmlSupNode::classType, &TMmlSubSupNode::classType,
                 &TMmlUnderNode::classType, &TMmlOverNode::classType, &TMmlUnderOverNode::classType,
                 &TMmlMultiScriptsNode::classType});
}
