// Reading the boxes and accents into generic argumented nodes whose
// routines (BoxRoutines.cpp, MathClassRoutines.cpp) lay them out.
#include <cctype>
#include <cstring>
#include <memory>
#include <string>

#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "format/ArgumentReaders.h"
#include "format/Primitives.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFmtSequenceNode.h"
#include "format/TFmtUnitNode.h"
#include "math/BoxRoutines.h"
#include "math/TFmtPointNode.h"
#include "tex/TTexToken.h"
#include "tex/TTexTokenSource.h"

namespace {

TFmtNodePtr<TFmtGenericArgumentedNode> NewGeneric(TFmtControlSequenceNode* node) {
  return TFmtNodePtr<TFmtGenericArgumentedNode>(new TFmtGenericArgumentedNode(node->GetName()));
}

// One argument read with the math flag set as asked, then restored.
TFmtNode* ReadArgumentAs(TTexTokenSource* source, BOOL math) {
  // The mode comes back also when an \input that has not arrived unwinds
  // the reading.
  struct Restore {
    TTexTokenSource* source;
    BOOL previous;
    ~Restore() { source->SetMath(previous); }
  } restore{source, source->IsMath()};
  source->SetMath(math);
  return ReadArgument(source, TRUE);
}

// The keyword a run of letters begins with ("to", "spread"), followed by
// no further letter; null for none.
const char* LeadingKeyword(const char* text) {
  if (!text) return nullptr;
  for (const char* keyword : {"to", "spread"}) {
    const size_t n = std::strlen(keyword);
    if (std::strncmp(text, keyword, n) == 0 && !std::isalpha(static_cast<unsigned char>(text[n]))) return keyword;
  }
  return nullptr;
}

// \hbox{x}, \hbox to d{x}, \hbox spread d{x}: the keyword and the
// dimension come before the content.
TFmtNode* ParseHbox(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  auto made = NewGeneric(node);
  TTexTokenPtr token = source->GetToken(TRUE, TRUE);
  const char* text = token ? token->GetSequenceText() : nullptr;
  if (const char* keyword = LeadingKeyword(text)) {
    // The run goes on past the keyword («to 100pt»): the rest is read again.
    const std::string rest(text + std::strlen(keyword) - 1);
    token.reset();
    source->PushBackRest(rest.c_str());
    made->AddArgument(new TFmtSequenceNode(keyword));
    made->AddArgument(ReadDimension(source));
  } else {
    source->PushBackToken(std::move(token));
  }
  made->AddArgument(ReadArgumentAs(source, FALSE));
  return made.release();
}

// \makebox and \framebox: [width][position]{x}, or in a picture
// (x,y)[position]{x}.
TFmtNode* ParseMakebox(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  auto made = NewGeneric(node);
  TFmtNode* size = nullptr;
  TTexTokenPtr token = source->GetToken(TRUE, TRUE);
  const bool picture = token && token->IsCharacter('(');
  source->PushBackToken(std::move(token));
  if (picture) {
    TFmtNodePtr<TFmtPointNode> point(new TFmtPointNode);
    point->Parse(source);
    size = point.release();
  } else {
    // The size was given in brackets and is written back so.
    size = ReadOptionalDimension(source);
    if (size) size->SetFlag(TFmtNode::kFlagOptionalArgument, TRUE);
  }
  if (size) {
    made->AddArgument(size);
    if (TFmtNode* position = ReadOptionalArgument(source, TRUE)) made->AddArgument(position);
  }
  made->AddArgument(ReadArgumentAs(source, FALSE));
  return made.release();
}

// \mbox{x}, \text{x}: x read as text.
TFmtNode* ParseTextBox(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  auto made = NewGeneric(node);
  made->AddArgument(ReadArgumentAs(source, FALSE));
  return made.release();
}

// \boxed{x}: x read as mathematics.
TFmtNode* ParseBoxed(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  auto made = NewGeneric(node);
  made->AddArgument(ReadArgumentAs(source, TRUE));
  return made.release();
}

// \raisebox{lift}[height][depth]{x}: the depth only after a height.
TFmtNode* ParseRaisebox(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  auto made = NewGeneric(node);
  made->AddArgument(ReadDimension(source));
  if (TFmtUnitNode* height = ReadOptionalDimension(source)) {
    height->SetFlag(TFmtNode::kFlagOptionalArgument, TRUE);
    made->AddArgument(height);
    if (TFmtUnitNode* depth = ReadOptionalDimension(source)) {
      depth->SetFlag(TFmtNode::kFlagOptionalArgument, TRUE);
      made->AddArgument(depth);
    }
  }
  made->AddArgument(ReadArgument(source, TRUE));
  return made.release();
}

// \overset{over}{base}, \underset{under}{base}, as LaTeX reads them: the
// part, then the base. (Gathering arguments up to a \to would swallow the
// rest of the document after an ordinary \overset{*}{=}.)
TFmtNode* ParseSet(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  auto made = NewGeneric(node);
  made->AddArgument(ReadArgument(source, TRUE));
  made->AddArgument(ReadArgument(source, TRUE));
  return made.release();
}

struct AccentSymbol {
  const char* command;
  const char* symbol;
};

constexpr AccentSymbol kAccentSymbols[] = {
    {"_ACUTE", "_acute"}, {"acute", "_acute"}, {"_GRAVE", "_grave"}, {"grave", "_grave"},
    {"dot", "_dot"},      {"ddot", "_ddot"},   {"H", "_H"},          {"hat", "_hat"},
    {"widehat", "_hat"},  {"tilde", "_tilde"}, {"widetilde", "_tilde"}, {"breve", "_breve"},
    {"check", "_check"},  {"v", "_check"},     {"vec", "_vec"},
};

// Without its glyph in the symbol index a háček is made at the first
// layout, as a small v, and a vector arrow is drawn with the pen.
bool MakesItsOwnMark(const char* command) {
  return command && (std::strcmp(command, "check") == 0 || std::strcmp(command, "v") == 0 ||
                     std::strcmp(command, "vec") == 0);
}

TFmtNode* ParseAccent(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  const BOOL text = !source->IsMath();
  TFmtNode* made = NewAccentNode(node->GetName(), ReadArgument(source, TRUE));
  static_cast<TFmtGenericArgumentedNode*>(made)->SetReadInText(text);
  return made;
}

}  // namespace

// The mark is the accent's symbol when the symbol index has it, else a
// space; the writer leaves it out.
TFmtNode* NewAccentNode(const char* command, TFmtNode* material) {
  TFmtNodePtr<TFmtGenericArgumentedNode> made(new TFmtGenericArgumentedNode(InternSymbol(command)));
  made->AddArgument(material);
  const char* symbol = nullptr;
  for (const AccentSymbol& row : kAccentSymbols)
    if (command && std::strcmp(command, row.command) == 0) symbol = InternSymbol(row.symbol);
  TFmtNode* mark = nullptr;
  if (symbol && GetSymbolProperty(symbol, g_symTEXFONTINDEX))
    mark = new TFmtControlSequenceNode(symbol);
  else if (MakesItsOwnMark(command))
    return made.release();
  else
    mark = new TFmtCharacterNode(' ');
  made->AddGeneratedArgument(mark);
  return made.release();
}

void RegisterBoxPrimitives() {
  for (const AccentSymbol& row : kAccentSymbols) RegisterPrimitive(row.command, ParseAccent);
  RegisterPrimitive("boxed", ParseBoxed);
  for (const char* name : {"framebox", "makebox"}) RegisterPrimitive(name, ParseMakebox);
  RegisterPrimitive("hbox", ParseHbox);
  for (const char* name : {"mbox", "text"}) RegisterPrimitive(name, ParseTextBox);
  RegisterPrimitive("raisebox", ParseRaisebox);
  for (const char* name : {"overset", "underset"}) RegisterPrimitive(name, ParseSet);
}
