#include "format/FormatRegistration.h"

#include "core/XType.h"
#include "format/TFmtCharacterDataNode.h"
#include "format/TFmtElementNode.h"
#include "format/TFmtEltNode.h"
#include "format/TFmtNode.h"
#include "format/TFmtUnitNode.h"

void RegisterFormatClasses() {
  RegisterTypes({
      &TFmtNode::classType,
      &TFmtCharacterDataNode::classType,
      &TFmtTextDataNode::classType,
      &TFmtTextNode::classType,
      &TFmtCommentNode::classType,
      &TFmtCDataSectionNode::classType,
      &TFmtEltNode::classType,
      &TFmtElementNode::classType,
      &TFmtUnitNode::classType,
  });
}

void RegisterFormatPrimitives() {}
