#include "mathml/MathMLTextDisplay.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Encodings.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "format/ArgumentReaders.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtControlCharacterNode.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtGenericArgumentedNode.h"
#include "format/TFmtSequenceNode.h"
#include "math/TFmtGroupNode.h"
#include "mathml/MathMLEntities.h"
#include "platform/CodePage.h"
#include "platform/ResetRegistry.h"

namespace {

constexpr int kMaxCode = 0x10FFFF;

// The characters TeX reads otherwise than as text: each stands alone. So
// does a control character (a line feed or a tab of the text), which a
// word would write as it stands and TeX read back as a blank; alone it is
// a literal character, written by its code.
bool IsTexSpecial(BYTE c) { return c && (std::strchr("{}$%&#_\\^~", c) || c < 0x20 || c == 0x7F); }

// One ASCII character as the TeX reader holds it: a brace and $ % & # _
// are the control characters that show them (\{, \$ ...), which LaTeX
// reads in text and in formulas alike; anything else a literal character
// node (which writes a backslash or a caret as \char and its code).
TFmtNode* AsciiCharacter(char c) {
  if (c && std::strchr("{}$%&#_", c)) return new TFmtControlCharacterNode(c);
  auto* node = new TFmtCharacterNode(c);
  node->SetCharacterFlag(TFmtCharacterNode::kLiteral);
  return node;
}

// A run of ASCII characters: one character alone, or one word.
TFmtNode* AsciiRun(const char* text, size_t length) {
  if (length == 1) return AsciiCharacter(text[0]);
  return new TFmtSequenceNode(InternSymbol(std::string(text, length).c_str()));
}

// A code as it shows in red: "0x" and at least four upper-case digits.
std::string CodeText(int code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", unsigned(code));
  return text;
}

// The Windows-1252 byte that draws the code, or -1. The C1 controls have
// no glyph, even where the code page keeps their byte.
int CodePageByte(int code) {
  if (code >= 0x80 && code < 0xA0) return -1;
  return qv::UnicodeToCp1252(uint32_t(code));
}

// The code of a character reference's name ("#945", "#x3B1"); -1 when the
// name is none or names no character.
int CharacterReferenceCode(const char* name) {
  if (name[0] != '#') return -1;
  const char* digits = name + 1;
  int base = 10;
  if (*digits == 'x' || *digits == 'X') {
    base = 16;
    ++digits;
  }
  const char* end = digits + std::strlen(digits);
  int code = -1;
  // Digits only: from_chars alone would take a sign.
  if (digits == end || !std::isxdigit(static_cast<unsigned char>(*digits))) return -1;
  const auto [stop, error] = std::from_chars(digits, end, code, base);
  if (error != std::errc() || stop != end || code <= 0 || code > kMaxCode) return -1;
  return code;
}

// The character of one of the five names XML itself defines, or 0.
char XmlNameCharacter(const char* name) {
  static const struct {
    const char* name;
    char character;
  } kNames[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
  for (const auto& entry : kNames)
    if (std::strcmp(name, entry.name) == 0) return entry.character;
  return 0;
}

bool IsBlank(int code) { return code == ' ' || code == '\t' || code == '\n' || code == '\r' || code == '\f'; }

TFmtNode* ReadEntityValue(const char* value);

// What a code shows as when anything shows it: the table's TeX text, its
// control sequence, a blank for white space, an ASCII character, the code
// page's character. Null when only its code can show.
TFmtNode* CharacterOfCode(int code) {
  if (const char* value = FindTexValueOfCode(code)) return ReadEntityValue(value);
  if (const char* name = FindTexEntityOfCode(code)) return new TFmtControlSequenceNode(InternSymbol(name));
  if (IsBlank(code)) return new TFmtCharacterNode(' ');
  if (code > 0x20 && code < 0x7F) return AsciiCharacter(char(code));
  const int byte = code >= 0x80 ? CodePageByte(code) : -1;
  if (byte >= 0) return new TFmtCharacterNode(char(byte));
  return nullptr;
}

// The frame of red text, {\color{red}}, as the TeX reader makes it; each
// red text gets a copy.
TParsedTeXText g_redFrame("{\\color{red}}");

TFmtCompoundNode* NewRedFrame() {
  TFmtNode* frame = g_redFrame.NewCopy();
  if (auto* list = dynamic_cast<TFmtCompoundNode*>(frame)) return list;
  // Not the group it should be (the reader refused to nest further).
  auto* list = new TFmtCompoundNode;
  if (frame) list->AppendItem(frame);
  return list;
}

// The texts whose read nodes are kept; they go with the symbol table.
std::vector<TParsedTeXText*>& KeptTexts() {
  static std::vector<TParsedTeXText*> texts;
  return texts;
}

void ForgetKeptTexts() {
  std::vector<TParsedTeXText*> texts;
  texts.swap(KeptTexts());
  for (TParsedTeXText* text : texts) text->Forget();
}

// The entity table's TeX texts are read once each (a formula shows the
// same few characters many times), kept by where the table holds the text;
// a table read again may hold another text there.
struct KeptReading {
  std::string text;
  std::unique_ptr<TParsedTeXText> reading;
};
using KeptReadings = std::unordered_map<const char*, KeptReading>;

KeptReadings*& EntityReadings() {
  static KeptReadings* kept = nullptr;
  return kept;
}

// The readings go with the library's other state when it exits, before
// it is unloaded: nothing of them is left that no one can reach.
void ForgetEntityReadings() {
  std::unique_ptr<KeptReadings> gone(EntityReadings());
  EntityReadings() = nullptr;
  if (!gone) return;
  for (auto& [place, kept] : *gone)
    if (kept.reading) kept.reading->Forget();
}

TFmtNode* ReadEntityValue(const char* value) {
  KeptReadings*& kept = EntityReadings();
  if (!kept) {
    kept = new KeptReadings;
    qv::RegisterReset("MathML entity readings", ForgetEntityReadings);
  }
  KeptReading& entry = (*kept)[value];
  if (!entry.reading || entry.text != value) {
    if (entry.reading) entry.reading->Forget();
    entry.text = value;
    entry.reading = std::make_unique<TParsedTeXText>(entry.text.c_str());
  }
  return entry.reading->NewCopy();
}

}  // namespace

TFmtNode* TParsedTeXText::NewCopy() {
  if (StringParsesNestedTooDeep()) return ParseTeXString(m_text, nullptr);
  // A kept reading older than a change of the definitions or of the names:
  // every reading kept as long goes too.
  if (m_node && (m_generation != GlobalSymbolTableGeneration() ||
                 m_propertyChanges != GlobalSymbolPropertyChanges() || !GetGlobalSymbolTable()))
    ForgetKeptTexts();
  if (!m_node) {
    // The reset first: registered after a mark, it keeps the names the
    // read enters, which the kept nodes hold.
    RegisterSymbolTableReset("MathML read TeX texts", ForgetKeptTexts, true);
    TFmtNode* node = ParseTeXString(m_text, nullptr);
    if (!node) return nullptr;
    m_node = node;
    m_generation = GlobalSymbolTableGeneration();
    m_propertyChanges = GlobalSymbolPropertyChanges();
    KeptTexts().push_back(this);
  }
  return m_node->Duplicate();
}

void TParsedTeXText::Forget() {
  if (!m_node) return;
  auto& kept = KeptTexts();
  kept.erase(std::remove(kept.begin(), kept.end(), this), kept.end());
  TFmtNode::DeleteNode(m_node);
  m_node = nullptr;
}

TFmtNode* EntityCodeToFmtNode(int code) {
  if (TFmtNode* shown = CharacterOfCode(code)) return shown;
  return MakeRedVerbatim(CodeText(code).c_str(), true);
}

int EntityNameCode(const char* name) {
  if (!name) return -1;
  int code = 0;
  if (FindMathMLEntityCode(name, &code) && code > 0) return code;
  if (const char c = XmlNameCharacter(name)) return c;
  return CharacterReferenceCode(name);
}

TFmtNode* EntityToFmtNode(const char* name) {
  if (!name) name = "";
  const int code = EntityNameCode(name);
  if (code > 0) return EntityCodeToFmtNode(code);
  return MakeRedVerbatim((std::string("&") + name + ";").c_str());
}

int EntityReferenceCode(const char* text) {
  if (!IsEntityReference(text)) return -1;
  const std::string name(text + 1, std::strlen(text) - 2);
  return EntityNameCode(name.c_str());
}

bool IsEntityReference(const char* text) {
  if (!text || text[0] != '&') return false;
  const size_t length = std::strlen(text);
  if (length < 3 || text[length - 1] != ';') return false;
  for (size_t i = 1; i + 1 < length; ++i) {
    const char c = text[i];
    if (c == '&' || c == ';' || IsBlank(static_cast<unsigned char>(c)) || c == '\v') return false;
  }
  return true;
}

TFmtNode* MakeEntityFmt(const char* text) {
  if (!IsEntityReference(text)) return MakeTextFmt(text, " ");
  const std::string name(text + 1, std::strlen(text) - 2);
  return EntityToFmtNode(name.c_str());
}

TFmtNode* MakeTextFmt(const char* text, const char* fallback) {
  if (!text || !*text) text = fallback && *fallback ? fallback : " ";
  const int length = int(std::strlen(text));
  const auto* bytes = reinterpret_cast<const BYTE*>(text);
  TFmtCompoundNode* list = nullptr;
  TFmtNode* single = nullptr;
  // Each piece joins the list; the first stays single until a second comes.
  auto add = [&](TFmtNode* piece) {
    if (!single && !list) {
      single = piece;
      return;
    }
    if (!list) {
      list = new TFmtCompoundNode;
      list->AppendItem(single);
    }
    list->AppendItem(piece);
  };
  int pos = 0;
  while (pos < length) {
    if (IsTexSpecial(bytes[pos])) {
      add(AsciiCharacter(text[pos]));
      ++pos;
      continue;
    }
    int end = pos;
    while (end < length && bytes[end] < 0x80 && !IsTexSpecial(bytes[end])) ++end;
    if (end > pos) {
      add(AsciiRun(text + pos, size_t(end - pos)));
      pos = end;
      continue;
    }
    int code = 0;
    DecodeUtf8(bytes, length, &pos, &code, true);
    if (TFmtNode* shown = CharacterOfCode(code)) {
      add(shown);
      continue;
    }
    // Characters that only their codes show (broken UTF-8 among them) show
    // as one red text, "0x2211 0x220F".
    std::string codes = CodeText(code);
    TFmtNode* after = nullptr;
    while (pos < length && bytes[pos] >= 0x80 && !after) {
      DecodeUtf8(bytes, length, &pos, &code, true);
      after = CharacterOfCode(code);
      if (!after) codes += ' ' + CodeText(code);
    }
    add(MakeRedVerbatim(codes.c_str(), true));
    if (after) add(after);
  }
  return list ? list : single;
}

TFmtNode* MakeRedVerbatim(const char* text, bool codes) {
  // The shown text goes straight into the \verb node, so no character of
  // it can end the \verb or run as TeX.
  TFmtCompoundNode* group = NewRedFrame();
  auto* verb = new TFmtGenericArgumentedNode(g_sym_verb);
  TFmtSequenceNode* word = text && *text ? new TFmtSequenceNode(InternSymbol(text)) : nullptr;
  if (word) word->SetFlag(TFmtSequenceNode::kCharacterCodes, codes);
  verb->AddArgument(word);
  group->AppendItem(verb);
  return group;
}
