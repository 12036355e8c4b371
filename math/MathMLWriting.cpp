#include "math/MathMLWriting.h"

#include "core/XType.h"
#include "format/MathMLOutput.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtSequenceNode.h"
#include "math/TFmtGroupNode.h"
#include "math/TFmtLeftRightNode.h"
#include "math/TFmtOverNode.h"
#include "math/TFmtRootNode.h"

namespace {

bool WritesOneElement(TFmtNode* node) {
  if (CastToExactType(&TFmtGroupNode::classType, node)) return true;
  for (const XType* type : {&TFmtCharacterNode::classType, &TFmtControlSequenceNode::classType,
                            &TFmtLeftRightNode::classType, &TFmtOverNode::classType, &TFmtRootNode::classType,
                            &TFmtSequenceNode::classType})
    if (CastToType(type, node)) return true;
  return false;
}

}  // namespace

void WriteMathMLArgument(TFmtNode* node, CString& text, int indent) {
  while (auto* list = static_cast<TFmtCompoundNode*>(CastToExactType(&TFmtCompoundNode::classType, node))) {
    if (!list->HasSingleItem()) break;
    node = list->GetFirstItem();
  }
  if (!node) {
    WriteMathMLStartTag(text, "mrow", indent + 2);
    WriteMathMLEndTag(text, "mrow", indent + 2);
    return;
  }
  if (WritesOneElement(node)) {
    node->WriteMathML(text, indent + 2);
    return;
  }
  WriteMathMLStartTag(text, "mrow", indent + 2);
  node->WriteMathML(text, indent + 4);
  WriteMathMLEndTag(text, "mrow", indent + 2);
}
