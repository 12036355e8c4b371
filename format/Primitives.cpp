/*
 * Keeps the way a command is read as properties of its name: a parse routine under one symbol, a
 * string of argument letters under another. The Register functions write the global table and
 * record the place of the call; the Find functions ask the source, or the global table when there
 * is none. BuildSignatureNode turns the letters into a node, reading the arguments in letter
 * order. \newQuorvexPrimitive stores its letters through the source, where FindSignature finds
 * them for text read later.
 */
#include "format/Primitives.h"

#include <memory>
#include <string_view>

#include "core/Property.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "format/ArgumentReaders.h"
#include "format/CommandTable.h"
#include "format/ControlSequenceTable.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFmtSequenceNode.h"
#include "format/TFmtUnitNode.h"
#include "tex/TTexTokenSource.h"

namespace {

TFmtNode* ParseNewQuorvexPrimitive(TFmtControlSequenceNode* node, TTexTokenSource* source) {
  TFmtNodePtr<> generic(new TFmtGenericArgumentedNode(node->GetName()));
  auto* made = static_cast<TFmtGenericArgumentedNode*>(generic.get());
  TFmtSequenceNode* name = ReadRawArgument(source);
  made->AddArgument(name);
  TFmtSequenceNode* letters = ReadRawArgument(source);
  made->AddArgument(letters);
  // The command belongs to the document that defines it.
  const char* text = name->GetSequenceText();
  // An empty name or a single blank defines nothing, but the node with both arguments is still
  // returned. After {foo}{ai}, FindSignature gives "ai" for foo in this source.
  if (text && *text && std::string_view(text) != " ")
    source->SetSymbolProperty(text, g_symPARSER_TEX_PRIMITIVE, new TStringProperty(letters->GetSequenceText()));
  return generic.release();
}

}  // namespace

void RegisterPrimitive(const char* name, TParseFunction parse, const std::source_location& where) {
  ::SetSymbolProperty(name, g_symPARSER_TEX, new TFunctionProperty(reinterpret_cast<TPropertyFunction>(parse)));
  RecordCommandRegistration(name, TCommandPart::kReader, where);
}

// The letters are interned, so the caller's buffer need not outlive the call.
void RegisterPrimitiveSignature(const char* name, const char* letters, const std::source_location& where) {
  ::SetSymbolProperty(name, g_symPARSER_TEX_PRIMITIVE, new TStringProperty(InternSymbol(letters)));
  RecordCommandRegistration(name, TCommandPart::kSignature, where);
}

TParseFunction FindParseFunction(const char* name, TTexTokenSource* source) {
  if (!name) return nullptr;
  TProperty* found = source ? source->GetSymbolProperty(name, g_symPARSER_TEX) : ::GetSymbolProperty(name, g_symPARSER_TEX);
  // The cast gives null for a missing property and for one of another type alike, so both count as
  // no routine.
  auto* function = dynamic_cast<TFunctionProperty*>(found);
  // Casts back to the very type RegisterPrimitive cast from; the pointer may be called only
  // through that type.
  return function ? reinterpret_cast<TParseFunction>(function->m_function) : nullptr;
}

const char* FindSignature(const char* name, TTexTokenSource* source) {
  if (!name) return nullptr;
  TProperty* found = source ? source->GetSymbolProperty(name, g_symPARSER_TEX_PRIMITIVE)
                            : ::GetSymbolProperty(name, g_symPARSER_TEX_PRIMITIVE);
  auto* letters = dynamic_cast<TStringProperty*>(found);
  return letters ? letters->m_text : nullptr;
}

TFmtNode* BuildSignatureNode(TFmtControlSequenceNode* node, const char* letters, TTexTokenSource* source) {
  TFmtNodePtr<> generic(new TFmtGenericArgumentedNode(node->GetName()));
  auto* made = static_cast<TFmtGenericArgumentedNode*>(generic.get());
  // Null letters give a node without arguments. With "oi", the input [x]12 makes two arguments and
  // 12 alone makes one.
  for (const char* letter = letters; letter && *letter; ++letter) {
    switch (*letter) {
      case 'a':
        made->AddArgument(ReadArgument(source, TRUE));
        break;
      case 'i':
        made->AddArgument(ReadNumberStringArgument(source));
        // Acts on the last argument, so it must directly follow the AddArgument it belongs to.
        made->MarkLastArgumentBare();
        break;
      case 'm':
        made->AddArgument(ReadDimension(source));
        break;
      case 'o':
        // An absent optional argument adds nothing: the number of arguments
        // tells whether it was given.
        if (TFmtNode* optional = ReadOptionalArgument(source, TRUE)) made->AddArgument(optional);
        break;
      case 'p':
        if (TFmtNode* point = CreateFmtNodeByClass("TFmtPointNode")) {
          // Owns the point while it is parsed. If the parse answers with another node, that one
          // becomes the argument and the point is deleted at the end of this block.
          TFmtNodePtr<> held(point);
          TFmtNode* parsed = ParseNested(point, source);
          if (parsed == point) held.release();
          made->AddArgument(parsed);
        }
        break;
      case 'r':
        made->AddArgument(ReadRawArgument(source));
        break;
      default:
        break;
    }
  }
  return generic.release();
}

void RegisterNewQuorvexPrimitive() {
  // The node holds both texts, laid out to nothing.
  const TCommandRow row = CommandRow("newQuorvexPrimitive", ReadBy(&ParseNewQuorvexPrimitive, "aa"), EmptyRoutine,
                                     EmptyRoutine);
  RegisterCommandRows({&row, 1});
}
