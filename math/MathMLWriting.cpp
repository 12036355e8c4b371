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

bool CommandWritesOneElement(const char* command);

bool WritesOneElement(TFmtNode* node) {
  if (CastToExactType(&TFmtGroupNode::classType, node) && !AsPartList(node)) return true;
  if (auto* generic = CheckedCast<TFmtGenericArgumentedNode>(node))
    if (CastToType(&TFmtBigDelimiterNode::classType, node) || CommandWritesOneElement(generic->GetCommandName()))
      return true;
  for (const XType* type : {&TFmtArrayNode::classType, &TFmtCharacterNode::classType, &TFmtControlSequenceNode::classType,
                            &TFmtLeftRightNode::classType, &TFmtOverNode::classType, &TFmtRootNode::classType,
                            &TFmtSequenceNode::classType})
    if (CastToType(type, node)) return true;
  return false;
}

}  // namespace

void WriteMathMLArgument(TFmtNode* node, CString& text, int indent) {
  // A switch inside the part ends with it.
  MathMLVariantScope part(CurrentMathMLVariant());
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

namespace {

// A part written at the indent itself (WriteMathMLArgument writes at
// indent + 2).
void WritePart(TFmtNode* node, CString& text, int indent) { WriteMathMLArgument(node, text, indent - 2); }

// The arguments the source gave (not those layout made).
TFmtNode* SourceArgument(TFmtNode* node, int index) {
  auto* generic = CheckedCast<TFmtGenericArgumentedNode>(node);
  return generic && index < generic->GetGeneratedStart() ? ArgumentAt(node, index) : nullptr;
}

// Marks over and under their base: the accents as MathML's accents, the
// lines, arrows, braces and brackets as the stretching characters MathML
// readers draw over and under.
struct MarkForm {
  std::string_view command;
  int code;
  bool over;
  bool accent;
};

constexpr MarkForm kMarks[] = {
    {"hat", 0x5E, true, true},           {"widehat", 0x5E, true, true},
    {"tilde", 0x7E, true, true},         {"widetilde", 0x7E, true, true},
    {"acute", 0xB4, true, true},         {"_ACUTE", 0xB4, true, true},
    {"grave", 0x60, true, true},         {"_GRAVE", 0x60, true, true},
    {"dot", 0x2D9, true, true},          {"ddot", 0xA8, true, true},
    {"check", 0x2C7, true, true},        {"v", 0x2C7, true, true},
    {"breve", 0x2D8, true, true},        {"H", 0x2DD, true, true},
    {"bar", 0xAF, true, true},           {"overline", 0xAF, true, true},
    {"_OVERBARACCENT", 0xAF, true, true}, {"vec", 0x2192, true, true},
    {"overrightarrow", 0x2192, true, true}, {"overleftarrow", 0x2190, true, true},
    {"overleftrightarrow", 0x2194, true, true}, {"overbrace", 0x23DE, true, false},
    {"overbracket", 0x23B4, true, false}, {"underline", 0x5F, false, true},
    {"b", 0x5F, false, true},            {"underrightarrow", 0x2192, false, true},
    {"underleftarrow", 0x2190, false, true}, {"underleftrightarrow", 0x2194, false, true},
    {"underbrace", 0x23DF, false, false}, {"underbracket", 0x23B5, false, false},
};

struct VariantForm {
  std::string_view command;
  const char* variant;
};

// The alphabets of mathematics, and the text commands with their faces.
constexpr VariantForm kAlphabets[] = {
    {"mathbf", "bold"},          {"mathit", "italic"},   {"mathrm", "normal"},     {"mathsf", "sans-serif"},
    {"mathtt", "monospace"},     {"mathcal", "script"},  {"Bbb", "double-struck"}, {"mathbb", "double-struck"},
    {"mathfrak", "fraktur"},     {"boldsymbol", "bold-italic"},
};

constexpr VariantForm kTexts[] = {
    {"mbox", nullptr},      {"hbox", nullptr},       {"text", nullptr}, {"textrm", nullptr},
    {"textnormal", nullptr}, {"textbf", "bold"},     {"textit", "italic"}, {"textsf", "sans-serif"},
    {"texttt", "monospace"}, {"textup", nullptr},
};

}  // namespace

const char* AlphabetCommandOfVariant(const char* variant) {
  if (!variant) return nullptr;
  for (const VariantForm& form : kAlphabets) {
    if (std::strcmp(form.variant, variant) != 0) continue;
    // A command nothing draws here would show its name in red.
    const char* name = FindInternedSymbol(std::string(form.command).c_str());
    if (name && FindDrawRoutine(name)) return name;
  }
  return nullptr;
}

namespace {

template <class Form, size_t N>
const Form* FindForm(const Form (&forms)[N], std::string_view command) {
  for (const Form& form : forms)
    if (form.command == command) return &form;
  return nullptr;
}

void WriteMark(TFmtNode* node, const MarkForm& mark, CString& text, int indent) {
  const char* name = mark.over ? "mover" : "munder";
  WriteMathMLNewLine(text, indent);
  text += '<';
  text += name;
  if (mark.accent) AppendMathMLAttribute(text, mark.over ? "accent" : "accentunder", "true");
  text += '>';
  WritePart(SourceArgument(node, 0), text, indent + 2);
  {
    MathMLVariantScope plain(nullptr);
    WriteMathMLNewLine(text, indent + 2);
    WriteMathMLCodeLeaf(text, "mo", mark.code);
  }
  WriteMathMLEndTag(text, name, indent);
}

// An element of two parts: the base and the part over or under it.
void WriteTwoParts(const char* name, TFmtNode* base, TFmtNode* part, CString& text, int indent) {
  WriteMathMLStartTag(text, name, indent);
  WritePart(base, text, indent + 2);
  WritePart(part, text, indent + 2);
  WriteMathMLEndTag(text, name, indent);
}

// An element around one part: mphantom, menclose.
void WriteAround(const char* name, const char* notation, TFmtNode* part, CString& text, int indent) {
  WriteMathMLNewLine(text, indent);
  text += '<';
  text += name;
  if (notation) AppendMathMLAttribute(text, "notation", notation);
  text += '>';
  WritePart(part, text, indent + 2);
  WriteMathMLEndTag(text, name, indent);
}

// \not over a relation: the relation's character with the long solidus
// laid over it (U+0338), which MathML readers compose (= gives U+2260);
// anything else struck through.
void WriteNegated(TFmtNode* part, CString& text, int indent) {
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
    WriteAround("menclose", "updiagonalstrike", part, text, indent);
  }
}

bool WriteCommand(TFmtNode* node, const char* commandName, CString& text, int indent) {
  const std::string_view command = commandName;
  if (const MarkForm* mark = FindForm(kMarks, command)) {
    WriteMark(node, *mark, text, indent);
    return true;
  }
  if (const VariantForm* alphabet = FindForm(kAlphabets, command)) {
    MathMLVariantScope scope(alphabet->variant);
    WritePart(SourceArgument(node, 0), text, indent);
    return true;
  }
  if (const VariantForm* box = FindForm(kTexts, command)) {
    CString plain;
    if (TFmtNode* content = SourceArgument(node, 0)) content->GetText(plain);
    MathMLVariantScope scope(box->variant);
    WriteMathMLNewLine(text, indent);
    WriteMathMLTextLeaf(text, "mtext", plain);
    return true;
  }
  if (command == "operatorname") {
    CString plain;
    if (TFmtNode* content = SourceArgument(node, 0)) content->GetText(plain);
    WriteMathMLNewLine(text, indent);
    WriteMathMLTextLeaf(text, "mi", plain);
    return true;
  }
  if (command == "overset" || command == "stackrel") {
    WriteTwoParts("mover", SourceArgument(node, 1), SourceArgument(node, 0), text, indent);
    return true;
  }
  if (command == "underset") {
    WriteTwoParts("munder", SourceArgument(node, 1), SourceArgument(node, 0), text, indent);
    return true;
  }
  if (command == "phantom" || command == "hphantom" || command == "vphantom") {
    WriteAround("mphantom", nullptr, SourceArgument(node, 0), text, indent);
    return true;
  }
  if (command == "boxed" || command == "fbox") {
    WriteAround("menclose", "box", SourceArgument(node, 0), text, indent);
    return true;
  }
  // The class changers write their material.
  if (command == "mathop" || command == "mathbin" || command == "mathrel" || command == "mathord" ||
      command == "mathopen" || command == "mathclose") {
    WritePart(SourceArgument(node, 0), text, indent);
    return true;
  }
  if (command == "not") {
    WriteNegated(SourceArgument(node, 0), text, indent);
    return true;
  }
  // Colour switches and labels show nothing of their own.
  if (command == "color" || command == "label") return true;
  return false;
}

// The commands whose form is one element (mover, munder, mtext, mi,
// mphantom, menclose, mo).
bool CommandWritesOneElement(const char* commandName) {
  if (!commandName) return false;
  const std::string_view command = commandName;
  return FindForm(kMarks, command) || FindForm(kTexts, command) || command == "operatorname" ||
         command == "overset" || command == "stackrel" || command == "underset" || command == "phantom" ||
         command == "hphantom" || command == "vphantom" || command == "boxed" || command == "fbox" ||
         command == "not";
}

}  // namespace

void InstallMathMLCommandWriter() { SetMathMLCommandWriter(&WriteCommand); }
