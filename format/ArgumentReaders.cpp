#include "format/ArgumentReaders.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ParseErrors.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/XType.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtControlCharacterNode.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtSequenceNode.h"
#include "format/TFmtUnitNode.h"
#include "tex/TTexToken.h"
#include "tex/TTexTokenSource.h"
#include "tex/TexMessages.h"

namespace {

// A token as a node without parsing: a run gives a character node of its
// first character and gives the rest back.
TFmtNode* NodeOfToken(TTexTokenSource* source, const TTexToken* token) {
  if (token->IsCharacterToken()) return new TFmtCharacterNode(token->GetCharacter());
  if (token->IsControlCharacter()) return new TFmtControlCharacterNode(token->GetControlCharacter());
  if (token->IsControlSequence(nullptr))
    return new TFmtControlSequenceNode(token->GetControlSequenceName(), token->IsUnexpanded());
  if (const char* run = token->GetSequenceText(); run && *run) {
    source->PushBackRest(run);
    return new TFmtCharacterNode(run[0]);
  }
  return nullptr;
}

// The next token, or an end of input. A "{" that follows stays for the
// caller when it is not what the reader wants.
TTexTokenPtr NextToken(TTexTokenSource* source, int expand) { return source->GetToken(TRUE, expand ? TRUE : FALSE); }

// Each ParseTeXString nests a new source inside the parse that called it;
// past this many the text is not parsed, so no chain of routines that parse
// texts can recurse without bound.
constexpr int kMaxStringNesting = 64;
int g_stringNesting = 0;

}  // namespace

namespace {

// A braced argument past the nesting bound: its material as a plain list,
// read without parsing it (braces inside are plain characters), up to the
// brace that closes it.
TFmtNode* ReadFlatArgument(TTexTokenSource* source) {
  source->EnterNesting();  // fails, and reports the bound once
  TFmtNodePtr<> list(new TFmtCompoundNode);
  TTokenHandlers handlers;
  handlers.character = [](TTexToken* t, TTexTokenSource*) { return t->IsCharacter('}') ? 0 : 2; };
  int stop = 0;
  auto* compound = static_cast<TFmtCompoundNode*>(list.get());
  compound->ParseTokens(source, &stop, &handlers);
  compound->TrimLeadingSpace();
  return compound->HasSingleItem() ? compound->DetachFirstItem() : list.release();
}

}  // namespace

namespace {

// A token that ends what the argument stands in, which an argument never
// takes: the "}" of a group around the command (given back, it still
// closes that group, as TeX's own recovery from an extra "}" keeps it), or
// the end of the formula being read, "$", "$$" or "\)", so that the text
// after the formula stays text.
bool ClosesEnclosing(TTexTokenSource* source, const TTexToken* token) {
  if (token->IsCharacter('}') && source->GetNesting() > 0) return true;
  if (!source->IsMath()) return false;
  return token->IsCharacter('$') || token->IsSequence(g_symTwoDollars) ||
         (token->IsControlCharacter() && token->GetControlCharacter() == ')');
}

}  // namespace

TFmtNode* ReadArgument(TTexTokenSource* source, int expand) {
  TTexTokenPtr token = NextToken(source, expand);
  if (!token) return new TFmtCompoundNode;
  if (ClosesEnclosing(source, token.get())) {
    source->PushBackToken(std::move(token));
    source->ReportErrorId(kMsgMissingArgument);
    return new TFmtCompoundNode;
  }
  if (token->IsCharacter('{') && source->GetNesting() >= TTexTokenSource::kMaxParseNesting)
    return ReadFlatArgument(source);
  TFmtNodePtr<> node(NodeOfToken(source, token.get()));
  token.reset();
  if (!node) return new TFmtCompoundNode;
  TFmtNode* result = ParseNested(node.get(), source);
  if (result == node.get()) node.release();
  if (!result) return new TFmtCompoundNode;
  // Braces around an argument leave no group behind.
  if (result->IsPlainGroup()) {
    TFmtNodePtr<> group(result);
    auto* list = static_cast<TFmtCompoundNode*>(result);
    list->TrimLeadingSpace();
    if (list->HasSingleItem()) return list->DetachFirstItem();
    auto* plain = new TFmtCompoundNode;
    while (TFmtNode* item = list->DetachFirstItem()) plain->AppendItem(item);
    return plain;
  }
  if (auto* list = CheckedCast<TFmtCompoundNode>(result)) list->TrimLeadingSpace();
  return result;
}

const char* ReadNameGroup(TTexTokenSource* source, bool emptyAllowed) {
  std::vector<TTexTokenPtr> read;
  auto giveBack = [&]() -> const char* {
    while (!read.empty()) {
      if (read.back()) source->PushBackToken(std::move(read.back()));
      read.pop_back();
    }
    return nullptr;
  };
  read.push_back(source->GetToken(TRUE, TRUE));
  if (!read.back() || !read.back()->IsCharacter('{')) return giveBack();
  read.push_back(source->GetToken(TRUE, FALSE));
  if (emptyAllowed && read.back() && read.back()->IsCharacter('}')) return nullptr;
  if (!read.back() || !read.back()->IsControlSequence(nullptr)) return giveBack();
  const char* name = read.back()->GetControlSequenceName();
  read.push_back(source->GetToken(TRUE, FALSE));
  if (!read.back() || !read.back()->IsCharacter('}') || !IsControlWordName(name)) return giveBack();
  return InternSymbol(name);
}

TFmtNode* ReadTokenAsNode(TTexTokenSource* source, int expand) {
  TTexTokenPtr token = NextToken(source, expand);
  TFmtNode* node = token ? NodeOfToken(source, token.get()) : nullptr;
  return node ? node : new TFmtCompoundNode;
}

TFmtNode* ReadOptionalArgument(TTexTokenSource* source, int expand) {
  TTexTokenPtr token = NextToken(source, expand);
  if (!token) return nullptr;
  if (!token->IsCharacter('[')) {
    source->PushBackToken(std::move(token));
    return nullptr;
  }
  token.reset();
  TFmtNodePtr<> list(new TFmtCompoundNode);
  TTokenHandlers handlers;
  handlers.character = [](TTexToken* t, TTexTokenSource*) { return t->IsCharacter(']') ? 0 : 2; };
  int stop = 0;
  static_cast<TFmtCompoundNode*>(list.get())->ParseTokens(source, &stop, &handlers);
  source->SetScanState(kScanSkipBlanks);
  auto* compound = static_cast<TFmtCompoundNode*>(list.get());
  TFmtNode* result = compound->HasSingleItem() ? compound->DetachFirstItem() : list.release();
  result->SetFlag(TFmtNode::kFlagOptionalArgument, TRUE);
  return result;
}

namespace {

// A token that a raw argument leaves for what follows: one that ends what
// the argument stands in, and any "}" besides, which the text of a braced
// argument could not hold (given back, a "}" outside every group is kept
// as a character, as it is anywhere else).
bool EndsRawArgument(TTexTokenSource* source, const TTexToken* token) {
  return token->IsCharacter('}') || ClosesEnclosing(source, token);
}

}  // namespace

TFmtSequenceNode* ReadRawArgument(TTexTokenSource* source) {
  const char* text = source->ReadRawTextUnless(&EndsRawArgument);
  if (!text) {
    source->ReportErrorId(kMsgMissingArgument);
    text = InternSymbol(" ");
  }
  auto* word = new TFmtSequenceNode(text);
  word->SetFlag(TFmtSequenceNode::kRawText, TRUE);
  return word;
}

TFmtSequenceNode* ReadRawArgumentKeepingLines(TTexTokenSource* source) {
  struct Restore {
    TTexTokenSource* source;
    BOOL previous;
    ~Restore() { source->SetObeyLines(previous); }
  } restore{source, source->SetObeyLines(TRUE)};
  return ReadRawArgument(source);
}

namespace {

constexpr const char* kEmptyFileName = "EmptyFileName.bmp";

}  // namespace

const char* ReadFileNameArgument(TTexTokenSource* source, unsigned message) {
  TFmtNodePtr<TFmtSequenceNode> file(ReadRawArgument(source));
  CString text(file->GetSequenceText() ? file->GetSequenceText() : "");
  text.Trim();
  if (!text.IsEmpty()) return InternSymbol(text);
  source->ReportErrorId(message);
  return InternSymbol(kEmptyFileName);
}

const char* FileNameArgumentText(const char* name) {
  return name && std::strcmp(name, kEmptyFileName) != 0 ? name : " ";
}

TFmtSequenceNode* ReadNumberStringArgument(TTexTokenSource* source) {
  TTexTokenPtr token = NextToken(source, TRUE);
  if (!token) return new TFmtSequenceNode(InternSymbol(""));
  CString text;
  if (token->IsCharacter('-')) {
    text = "-";
  } else {
    source->PushBackToken(std::move(token));
  }
  text += source->ReadDigitsText();
  return new TFmtSequenceNode(InternSymbol(text));
}

// A braced number reads as a list (the sign is a character of its own, the
// digits a run): a word or a list gives the value of the digits of its
// plain text, each "-" flipping the sign, other characters ignored.
int ReadIntegerArgument(TTexTokenSource* source) {
  TFmtNodePtr<> argument(ReadArgument(source, TRUE));
  if (auto* character = CheckedCast<TFmtCharacterNode>(argument.get())) {
    const char c = character->GetCharacter();
    return c >= '0' && c <= '9' ? c - '0' : 0;
  }
  if (!CheckedCast<TFmtSequenceNode>(argument.get()) && !CheckedCast<TFmtCompoundNode>(argument.get())) return 0;
  CString text;
  argument->GetText(text);
  int64_t value = 0;
  bool negative = false;
  for (int i = 0; i < text.GetLength(); ++i) {
    const char c = text[i];
    if (c == '-') negative = !negative;
    if (c >= '0' && c <= '9') value = std::min<int64_t>(value * 10 + (c - '0'), int64_t(INT_MAX) + 1);
  }
  if (negative) return int(-value);
  return int(std::min<int64_t>(value, INT_MAX));
}

TFmtUnitNode* ReadDimension(TTexTokenSource* source) {
  auto unit = std::make_unique<TFmtUnitNode>();
  TTexTokenPtr token = NextToken(source, TRUE);
  if (!token) return unit.release();
  if (token->IsCharacter('{')) {
    token.reset();
    unit->Parse(source);
    TTexTokenPtr close = NextToken(source, TRUE);
    if (close && !close->IsCharacter('}')) source->PushBackToken(std::move(close));
    return unit.release();
  }
  source->PushBackToken(std::move(token));
  unit->Parse(source);
  return unit.release();
}

TFmtUnitNode* ReadOptionalDimension(TTexTokenSource* source) {
  TTexTokenPtr token = NextToken(source, TRUE);
  if (!token || !token->IsCharacter('[')) {
    source->PushBackToken(std::move(token));
    return nullptr;
  }
  token.reset();
  auto unit = std::make_unique<TFmtUnitNode>();
  unit->Parse(source);
  TTexTokenPtr close = NextToken(source, TRUE);
  if (close && !close->IsCharacter(']')) source->PushBackToken(std::move(close));
  return unit.release();
}

TFmtCompoundNode* ReadOptionalDimensionList(TTexTokenSource* source) {
  TTexTokenPtr token = NextToken(source, TRUE);
  if (!token || !token->IsCharacter('[')) {
    source->PushBackToken(std::move(token));
    return nullptr;
  }
  token.reset();
  TFmtNodePtr<> list(new TFmtCompoundNode);
  auto* compound = static_cast<TFmtCompoundNode*>(list.get());
  for (;;) {
    auto unit = std::make_unique<TFmtUnitNode>();
    unit->Parse(source);
    compound->AppendItem(unit.release());
    TTexTokenPtr next = NextToken(source, TRUE);
    if (next && next->IsCharacter(',')) continue;
    // After the last dimension everything up to the "]" is dropped.
    while (next && !next->IsCharacter(']')) next = NextToken(source, TRUE);
    break;
  }
  return static_cast<TFmtCompoundNode*>(list.release());
}

namespace {

TFmtNode* ParseStringAs(const char* text, const char* sourceName, IFmtDocument* document, BOOL math) {
  if (StringParsesNestedTooDeep()) {
    ReportTeXParseErrorId(kMsgNestedTooDeep, kEndOfInputLine, sourceName);
    return new TFmtCompoundNode;
  }
  struct Nesting {
    Nesting() { ++g_stringNesting; }
    ~Nesting() { --g_stringNesting; }
  } nesting;
  TFmtNodePtr<> list(new TFmtCompoundNode);
  TTexTokenSource source(sourceName, text ? text : "");
  source.SetDocument(document);
  source.SetMath(math);
  list->Parse(&source);
  auto* compound = static_cast<TFmtCompoundNode*>(list.get());
  if (compound->HasSingleItem()) return compound->DetachFirstItem();
  return list.release();
}

}  // namespace

TFmtNode* ParseTeXString(const char* text, IFmtDocument* document) {
  return ParseStringAs(text, "INTERNAL STRING", document, FALSE);
}

TFmtNode* ParseMathString(const char* text, IFmtDocument* document) {
  return ParseStringAs(text, "MATH STRING", document, TRUE);
}

bool StringParsesNestedTooDeep() { return g_stringNesting >= kMaxStringNesting; }
