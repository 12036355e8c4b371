#include "mathml/MathMLRegistration.h"

#include "core/XType.h"
#include "format/MathMLOutput.h"
#include "mathml/MathMLCommands.h"
#include "mathml/MathMLEntities.h"
#include "mathml/TFmtMmlNode.h"
#include "mathml/TMmlCharacterData.h"
#include "mathml/TMmlElementNode.h"
#include "mathml/TMmlLayoutNodes.h"
#include "mathml/TMmlScriptNodes.h"
#include "mathml/TMmlTableNodes.h"
#include "mathml/TMmlTokenNodes.h"

void RegisterMathMLClasses() {
  // The base classes, then the presentation elements family by family,
  // then the island that shows a MathML tree in the formatted tree.
  RegisterTypes({&TMmlNode::classType, &TMmlPCDataNode::classType, &TMmlTextDataNode::classType,
                 &TMmlElementNode::classType, &TMmlTokenNode::classType});
  RegisterMathMLLayoutClasses();
  RegisterMathMLScriptClasses();
  RegisterMathMLTableClasses();
  RegisterMathMLTokenClasses();
  RegisterTypes({&TFmtMmlNode::classType});
}

void RegisterMathMLPrimitives() {
  RegisterMathMLCommands();
  InstallMathMLIslandRefresh();
  // The formatted nodes write control sequences as entity references.
  SetMathMLEntityNameLookup(&FindMathMLEntityName);
  SetMathMLEntityCodeLookup(&FindMathMLEntityCodeOfControlSequence);
}
