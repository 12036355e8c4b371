/*
 * Start-up lists of the formatter library. One function hands the class records to the type
 * registry and then installs the makers that turn plain text into nodes; the other runs the
 * registration routines of the separate command groups in a fixed sequence.
 */
#include "format/FormatRegistration.h"

#include "core/XType.h"
#include "format/ListRoutines.h"
#include "format/Primitives.h"
#include "format/TFmtBreakNodes.h"
#include "format/TFmtCharacterDataNode.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContentNode.h"
#include "format/TFmtControlCharacterNode.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtElementNode.h"
#include "format/TFmtEltNode.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFmtGlueNode.h"
#include "format/SpacingCommands.h"
#include "format/TFmtNode.h"
#include "format/TFmtImageNode.h"
#include "format/TFmtLinkNode.h"
#include "format/TFmtParagraphNode.h"
#include "format/TFmtRuleNode.h"
#include "format/TFmtSequenceNode.h"
#include "format/TFmtStyleParameterNode.h"
#include "format/TFmtUnitNode.h"
#include "format/TFmtVerticalListNode.h"

// Of the three makers installed at the end, the first answers glue for a blank, the second a
// character node and the third a sequence node for a word. Their casts give the lambdas one common
// return type. The character maker narrows its code to a char, so only the low eight bits count:
// 321 (0x141) would arrive as 65.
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
      &TFmtCompoundNode::classType,
      &TFmtGlueNode::classType,
      &TFmtCharacterNode::classType,
      &TFmtSequenceNode::classType,
      &TFmtControlSequenceNode::classType,
      &TFmtControlCharacterNode::classType,
      &TFmtGenericArgumentedNode::classType,
      &TFmtLineBreakNode::classType,
      &TFmtPageBreakNode::classType,
      &TFmtParagraphNode::classType,
      &TFmtVerticalListNode::classType,
      &TFmtMiniPageNode::classType,
      &TFmtContentNode::classType,
      &TFmtRuleNode::classType,
      &TFmtImageNode_PI::classType,
      &TFmtImageNode::classType,
      &TFmtLinkNode::classType,
      &TFmtSimpleLabelLinkNode::classType,
      &TFmtDocumentLinkNode::classType,
      &TFmtStyleParameterNode::classType,
      &TFmtMeasurementStyleParameterNode::classType,
      &TFmtNumberStyleParameterNode::classType,
      &TFmtFontStyleParameterNode::classType,
  });
  // A DOM text in the formatted namespace becomes glue, characters and
  // words of these classes.
  SetFmtMaterialMakers({
      [] { return static_cast<TFmtCharacterDataNode*>(GlueForSpaceChar(' ')); },
      [](int code) { return static_cast<TFmtCharacterDataNode*>(new TFmtCharacterNode(char(code))); },
      [](const char* word) { return static_cast<TFmtCharacterDataNode*>(new TFmtSequenceNode(word)); },
  });
}

// Expects InitFormatter to have run, which interns the reserved names. Unlike InitFormatter it has
// no once flag, so a second call runs each registration again. A new command group of this library
// needs its own call in this sequence.
void RegisterFormatPrimitives() {
  RegisterNewQuorvexPrimitive();
  RegisterParagraphNameTables();
  RegisterBreakPrimitives();
  RegisterParboxPrimitive();
  RegisterVboxPrimitives();
  RegisterMinipagePrimitive();
  // Extent and draw routines of names, registered with the primitives
  // until the control sequences' own table of them runs at start-up.
  RegisterAlignmentCommands();
  RegisterSpacingCommands();
  RegisterRulePrimitives();
  RegisterImagePrimitives();
  RegisterStyleParameterPrimitives();
  RegisterListReaders();
}
