#include "math/MathMLWriting.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/XType.h"
#include "format/ControlSequenceTable.h"
#include "format/MathMLOutput.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtGenericArgumentedNode.h"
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
  if (auto* generic = CheckedCast<TFmtGenericArgumentedNode>(node)) {
    if (CastToType(&TFmtBigDelimiterNode::classType, node)) return true;
    const TMathMLForm* form = FindMathMLForm(generic->GetCommandName());
    if (form && form->oneElement) return true;
  }
  for (const XType* type : {&TFmtArrayNode::classType, &TFmtCharacterNode::classType, &TFmtControlSequenceNode::classType,
                            &TFmtLeftRightNode::classType, &TFmtOverNode::classType, &TFmtRootNode::classType,
                            &TFmtSequenceNode::classType})
    if (CastToType(type, node)) return true;
  return false;
}

}  // namespace

namespace {

// The part without the plain lists of one item around it; null for none.
TFmtNode* UnwrappedPart(TFmtNode* node) {
  while (TFmtCompoundNode* list = AsPartList(node)) {
    if (!list->HasSingleItem()) break;
    node = list->GetFirstItem();
  }
  return node;
}

}  // namespace

void WriteMathMLInferredRow(TFmtNode* node, CString& text, int indent) {
  MathMLVariantScope part(CurrentMathMLVariant());
  node = UnwrappedPart(node);
  if (!node) return;
  if (TFmtCompoundNode* list = AsPartList(node))
    list->TFmtCompoundNode::WriteMathML(text, indent + 2);
  else
    node->WriteMathML(text, indent + 2);
}

void WriteMathMLArgument(TFmtNode* node, CString& text, int indent) {
  // A switch inside the part ends with it.
  MathMLVariantScope part(CurrentMathMLVariant());
  node = UnwrappedPart(node);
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

namespace {

// A part written at the indent itself (WriteMathMLArgument writes at
// indent + 2).
void WritePart(TFmtNode* node, CString& text, int indent) { WriteMathMLArgument(node, text, indent - 2); }

// A mark over or under its base: an accent (accent="true" or
// accentunder="true") or a stretching character that is none.
void WriteMark(TFmtNode* node, const TMathMLForm& form, bool accent, CString& text, int indent) {
  const bool over = std::strcmp(form.name, "mover") == 0;
  WriteMathMLNewLine(text, indent);
  text += '<';
  text += form.name;
  if (accent) AppendMathMLAttribute(text, over ? "accent" : "accentunder", "true");
  text += '>';
  WritePart(MathMLSourceArgument(node, 0), text, indent + 2);
  {
    MathMLVariantScope plain(nullptr);
    WriteMathMLNewLine(text, indent + 2);
    WriteMathMLCodeLeaf(text, "mo", form.code);
  }
  WriteMathMLEndTag(text, form.name, indent);
}

// The plain text of the first argument, the characters control sequences
// stand for marked by their codes (MathMLTokenTextScope).
CString FirstArgumentText(TFmtNode* node) {
  MathMLTokenTextScope scope;
  CString plain;
  if (TFmtNode* content = MathMLSourceArgument(node, 0)) content->GetText(plain);
  return plain;
}

}  // namespace

void WriteMathMLAccentForm(TFmtNode* node, const TMathMLForm& form, CString& text, int indent) {
  WriteMark(node, form, true, text, indent);
}

void WriteMathMLStretchedForm(TFmtNode* node, const TMathMLForm& form, CString& text, int indent) {
  WriteMark(node, form, false, text, indent);
}

void WriteMathMLTextForm(TFmtNode* node, const TMathMLForm& form, CString& text, int indent) {
  const CString plain = FirstArgumentText(node);
  MathMLVariantScope scope(form.name);
  WriteMathMLNewLine(text, indent);
  WriteMathMLTextLeaf(text, "mtext", plain);
}

void WriteMathMLOperatorNameForm(TFmtNode* node, const TMathMLForm&, CString& text, int indent) {
  WriteMathMLNewLine(text, indent);
  WriteMathMLTextLeaf(text, "mi", FirstArgumentText(node));
}

// The base is the second argument, the part over or under it the first.
void WriteMathMLSetForm(TFmtNode* node, const TMathMLForm& form, CString& text, int indent) {
  WriteMathMLStartTag(text, form.name, indent);
  WritePart(MathMLSourceArgument(node, 1), text, indent + 2);
  WritePart(MathMLSourceArgument(node, 0), text, indent + 2);
  WriteMathMLEndTag(text, form.name, indent);
}

void WriteMathMLBoxedForm(TFmtNode* node, const TMathMLForm&, CString& text, int indent) {
  WriteMathMLEnclosure("menclose", "box", MathMLSourceArgument(node, 0), text, indent);
}

// \not over a relation: the relation's character with the long solidus
// laid over it (U+0338), which MathML readers compose (= gives U+2260);
// anything else struck through.
void WriteMathMLNegatedForm(TFmtNode* node, const TMathMLForm&, CString& text, int indent) {
  TFmtNode* part = MathMLSourceArgument(node, 0);
  while (TFmtCompoundNode* list = AsPartList(part)) {
    if (!list->HasSingleItem()) break;
    part = list->GetFirstItem();
  }
  int code = 0;
  if (auto* character = CheckedCast<TFmtCharacterNode>(part)) code = static_cast<unsigned char>(character->GetCharacter());
  if (auto* symbol = CheckedCast<TFmtControlSequenceNode>(part)) {
    const char* name = symbol->GetName();
    code = name == g_symEQUALS ? '=' : name == g_symPLUS ? '+' : name == g_symMINUS ? '-' : LookUpMathMLEntityCode(name);
  }
  if (code > 0x20 && code != '<' && code != '>' && code != '&' && code < 0x80) {
    WriteMathMLNewLine(text, indent);
    char content[16];
    std::snprintf(content, sizeof content, "%c&#x338;", char(code));
    WriteMathMLLeaf(text, "mo", content);
  } else if (code > 0x80) {
    WriteMathMLNewLine(text, indent);
    char content[32];
    std::snprintf(content, sizeof content, "&#x%X;&#x338;", unsigned(code));
    WriteMathMLLeaf(text, "mo", content);
  } else {
    WriteMathMLEnclosure("menclose", "updiagonalstrike", part, text, indent);
  }
}

void InstallMathMLPartWriter() { SetMathMLPartWriter(&WritePart); }
