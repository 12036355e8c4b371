#include "math/MathMLWriting.h"

#include <cstring>

#include "core/XType.h"
#include "format/MathMLOutput.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtSequenceNode.h"
#include "math/TFmtArrayNode.h"
#include "math/TFmtGroupNode.h"
#include "math/TFmtLeftRightNode.h"
#include "math/TFmtOverNode.h"
#include "math/TFmtRootNode.h"

namespace {

// A plain list, or a group that is a construct's slot (a group named by its
// role, "nucleus", "subscript", ...): a container of the part, not braces
// of the source.
TFmtCompoundNode* AsPartList(TFmtNode* node) {
  if (auto* list = static_cast<TFmtCompoundNode*>(CastToExactType(&TFmtCompoundNode::classType, node))) return list;
  auto* group = static_cast<TFmtCompoundNode*>(CastToExactType(&TFmtGroupNode::classType, node));
  const char* name = group ? group->NodeNameImpl() : nullptr;
  if (name && std::strcmp(name, TFmtGroupNode::classType.GetNodeName()) != 0) return group;
  return nullptr;
}

bool WritesOneElement(TFmtNode* node) {
  if (CastToExactType(&TFmtGroupNode::classType, node) && !AsPartList(node)) return true;
  for (const XType* type : {&TFmtArrayNode::classType, &TFmtCharacterNode::classType, &TFmtControlSequenceNode::classType,
                            &TFmtLeftRightNode::classType, &TFmtOverNode::classType, &TFmtRootNode::classType,
                            &TFmtSequenceNode::classType})
    if (CastToType(type, node)) return true;
  return false;
}

}  // namespace

void WriteMathMLArgument(TFmtNode* node, CString& text, int indent) {
  while (TFmtCompoundNode* list = AsPartList(node)) {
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
  if (TFmtCompoundNode* list = AsPartList(node))
    list->TFmtCompoundNode::WriteMathML(text, indent + 4);
  else
    node->WriteMathML(text, indent + 4);
  WriteMathMLEndTag(text, "mrow", indent + 2);
}
