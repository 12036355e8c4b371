#include "format/SpacingCommands.h"

#include <cstring>
#include <string>

#include "core/Property.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/XType.h"
#include "format/ArgumentReaders.h"
#include "format/CommandTable.h"
#include "format/Primitives.h"
#include "format/TFmtContext.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFmtGlueNode.h"
#include "format/TFmtUnitNode.h"
#include "format/TFontPreferences.h"
#include "tex/TTexTokenSource.h"

namespace {

bool Is(const char* name, const char* text) { return name && std::strcmp(name, text) == 0; }

// ---------------------------------------------------------------------------
// Glue commands

// \hskip, \hspace, \hspace*, \hglue and their vertical forms: a glue
// size (natural width, stretch and shrink).
TFmtNode* ParseSkip(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  const char* name = node->GetName();
  TFmtNodePtr<TFmtGlueNode> glue(new TFmtGlueNode(TRUE, name && name[0] == 'h'));
  ParseGlueSpec(glue.get(), source);
  return glue.release();
}

// \hfil, \hfill, \hfilll, \hss and their vertical forms: infinite glue.
TFmtNode* ParseFill(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  const char* name = node->GetName();
  auto* glue = new TFmtGlueNode(TRUE, name && name[0] == 'h');
  if (Is(name, "hss") || Is(name, "vss")) {
    glue->SetStretch(new TFmtUnitNode(1, 1, TFmtUnitNode::kFilll));
    glue->SetShrink(new TFmtUnitNode(1, 1, TFmtUnitNode::kFilll));
  } else {
    const size_t ells = name ? std::strlen(name) - 3 : 1;  // "hfil" 1, "hfill" 2, "hfilll" 3
    const int type = ells >= 3 ? TFmtUnitNode::kFilll : ells == 2 ? TFmtUnitNode::kFill : TFmtUnitNode::kFil;
    glue->SetStretch(new TFmtUnitNode(1, 1, type));
  }
  source->SetScanState(kScanSkipBlanks);
  return glue;
}

TFmtNode* ParseKern(TFmtControlSequenceNode*, TTexTokenSource* source) {
  TFmtNodePtr<TFmtGlueNode> glue(new TFmtGlueNode);
  ParseGlueSpec(glue.get(), source);
  glue->SetKind(kGlueKern);
  return glue.release();
}

struct FixedGlueCommand {
  const char* name;
  int kind;
};

constexpr FixedGlueCommand kFixedGlueCommands[] = {
    {"enskip", kGlueEnSkip},
    {"enspace", kGlueEnSpace},
    {"qquad", kGlueQQuad},
    {"quad", kGlueQuad},
    {"space", kGlueSpace},
    {"negthickmuskip", kGlueNegThickMuskip},
    {"negmedmuskip", kGlueNegMedMuskip},
    {"negthinmuskip", kGlueNegThinMuskip},
    {"negverythinmuskip", kGlueNegVeryThinMuskip},
    {"zeromuskip", kGlueNegZeroMuskip},
    {"verythinmuskip", kGlueVeryThinMuskip},
    {"thinmuskip", kGlueThinMuskip},
    {"medmuskip", kGlueMedMuskip},
    {"thickmuskip", kGlueThickMuskip},
    {"negthickspace", kGlueNegThickSpace},
    {"negmedspace", kGlueNegMedSpace},
    {"negthinspace", kGlueNegThinSpace},
    {"negverythinspace", kGlueNegVeryThinSpace},
    {"zerospace", kGlueZeroSpace},
    {"verythinspace", kGlueVeryThinSpace},
    {"thinspace", kGlueThinSpace},
    {"medspace", kGlueMedSpace},
    {"thickspace", kGlueThickSpace},
};

// \quad, \thinspace and kin: glue of a fixed kind, whose width the layout
// takes from the current fonts.
TFmtNode* ParseFixedGlue(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  int kind = kGlueGeneral;
  for (const FixedGlueCommand& command : kFixedGlueCommands)
    if (Is(node->GetName(), command.name)) kind = command.kind;
  source->SetScanState(kScanSkipBlanks);
  return new TFmtGlueNode(kind);
}

// ---------------------------------------------------------------------------
// Fixed vertical skips

struct FixedSkip {
  const char* name;
  int points;
};

constexpr FixedSkip kFixedSkips[] = {
    {"bigbreak", 12}, {"bigskip", 12}, {"medbreak", 6}, {"medskip", 6}, {"smallbreak", 3}, {"smallskip", 3},
};

// A strut n points high and one logical unit wide.
void SkipExtent(TFmtNode* node, int, TFmtContext*) {
  const int points = FixedSkipPoints(node->GetCommandName());
  node->GetExtent().Set(points * UnitsPerPoint(), 0, 1);
}

void DrawNothing(TFmtNode*, int, TFmtContext*) {}

// ---------------------------------------------------------------------------
// User lengths


// The length's name: the one \csname ... \endcsname makes, as a name that
// is no control word is written; else the raw text of the argument without
// blanks around it and without its backslash, interned; null when nothing
// is left.
const char* ReadLengthName(TTexTokenSource* source) {
  bool madeByCsname = false;
  const char* raw = source->ReadArgumentName(madeByCsname);
  if (madeByCsname) return raw && *raw ? raw : nullptr;
  std::string text = raw ? raw : "";
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return nullptr;
  text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  if (text[0] == '\\') text.erase(0, 1);
  return text.empty() ? nullptr : InternSymbol(text.c_str());
}

TFmtUnitNode* ZeroLength() { return new TFmtUnitNode(0, 1, TFmtUnitNode::kInternal); }

// Reading defines the length in the reader's document. A reader without a
// document defines nothing: the process-wide table is no place for a
// document's lengths (the layout still applies the commands in the pass).
void DefineLengthWhileReading(TTexTokenSource* source, const char* command, const char* name,
                              const TFmtUnitNode* value) {
  if (!name || !source->GetDocument()) return;
  if (Is(command, "setlength")) {
    source->SetSymbolProperty(name, g_symLENGTH, new TNodeProperty(TFmtUnitNode::Copy(value), TRUE));
  } else if (Is(command, "newlength")) {
    source->SetSymbolProperty(name, g_symLENGTH, new TNodeProperty(ZeroLength(), TRUE));
  } else if (!source->GetSymbolProperty(name, g_symLENGTH)) {
    // \addtolength of a length not declared: it starts from zero, and the
    // layout adds the amount.
    source->SetSymbolProperty(name, g_symLENGTH, new TNodeProperty(ZeroLength(), TRUE));
  }
}

TFmtNode* ParseLengthCommand(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  const char* command = node->GetName();
  TFmtNodePtr<TFmtGenericArgumentedNode> result(new TFmtGenericArgumentedNode(command));
  const char* name = ReadLengthName(source);
  result->AddArgument(new TFmtControlSequenceNode(name));
  TFmtUnitNode* value = nullptr;
  if (!Is(command, "newlength")) value = static_cast<TFmtUnitNode*>(result->AddArgument(ReadDimension(source)));
  DefineLengthWhileReading(source, command, name, value);
  source->SetScanState(kScanSkipBlanks);
  return result.release();
}

const TFmtUnitNode* CurrentLength(TFmtContext* context, const char* name) {
  auto* property = dynamic_cast<TNodeProperty*>(context->GetProperty(name, g_symLENGTH));
  return property ? CheckedCast<TFmtUnitNode>(property->m_node) : nullptr;
}

// Runs at every layout and every drawing, in document order. The value is
// taken at this point of the pass, as TeX assigns it (so \setlength{\x}{2\x}
// doubles \x once, and 1em is the width of this place's font); the change
// lasts for the rest of the pass. \setlength ends with the group, the other
// two do not.
void ApplyLengthCommand(TFmtNode* node, int, TFmtContext* context) {
  auto* command = CheckedCast<TFmtGenericArgumentedNode>(node);
  if (!command || command->GetItemCount() < 1) return;
  auto* target = CheckedCast<TFmtControlSequenceNode>(command->ItemAt(0));
  const char* name = target ? target->GetName() : nullptr;
  if (!name) return;
  const char* which = command->GetCommandName();
  if (Is(which, "newlength")) {
    context->SetPassLength(name, ZeroLength());
    return;
  }
  const auto* amount = command->GetItemCount() >= 2 ? CheckedCast<TFmtUnitNode>(command->ItemAt(1)) : nullptr;
  if (!amount) return;
  const TFmtUnitNode* current = CurrentLength(context, name);
  if (Is(which, "setlength")) {
    TFmtUnitNode* value = TFmtUnitNode::AddScaled(nullptr, amount, 1, context);
    if (current) {
      context->SetLength(name, value);
      TFmtNode::DeleteNode(value);
    } else {
      context->SetPassLength(name, value);
    }
  } else if (Is(which, "addtolength")) {
    context->SetPassLength(name, TFmtUnitNode::AddScaled(current, amount, 1, context));
  }
}

const TCommandRow kLengthCommands[] = {
    CommandRow("addtolength", ReadBy(&ParseLengthCommand, "aa"), &ApplyLengthCommand, &ApplyLengthCommand),
    CommandRow("newlength", ReadBy(&ParseLengthCommand, "a"), &ApplyLengthCommand, &ApplyLengthCommand),
    CommandRow("setlength", ReadBy(&ParseLengthCommand, "aa"), &ApplyLengthCommand, &ApplyLengthCommand),
};

}  // namespace

int FixedSkipPoints(const char* name) {
  for (const FixedSkip& skip : kFixedSkips)
    if (Is(name, skip.name)) return skip.points;
  return 0;
}

void RegisterSpacingCommands() {
  // Vertical material: a paragraph ends before it.
  for (const char* name :
       {"bigbreak", "bigskip", "medbreak", "medskip", "smallbreak", "smallskip", "vskip", "vspace", "vspace*"})
    SetSymbolFlag(name, g_symVERTICALLIST);

  for (const char* name : {"hspace", "hspace*", "hskip", "hglue", "vspace", "vspace*", "vskip", "vglue"})
    RegisterPrimitive(name, &ParseSkip);
  for (const char* name : {"hfil", "hfill", "hfilll", "vfil", "vfill", "vfilll", "hss", "vss"})
    RegisterPrimitive(name, &ParseFill);
  RegisterPrimitive("kern", &ParseKern);
  for (const FixedGlueCommand& command : kFixedGlueCommands) RegisterPrimitive(command.name, &ParseFixedGlue);
  for (const TCommandRow& row : kLengthCommands) {
    // Drawn also where they are out of sight, so that what follows sees
    // the length they set.
    SetSymbolFlag(row.name, g_symALWAYSDRAW);
  }
  RegisterCommandRows(kLengthCommands);
  for (const FixedSkip& skip : kFixedSkips) {
    SetSymbolFlag(skip.name, g_symALWAYSDRAW);
    RegisterExtentAndDraw(skip.name, &SkipExtent, &DrawNothing);
  }
}
