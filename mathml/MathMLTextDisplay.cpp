#include "mathml/MathMLTextDisplay.h"

#include <cstdio>
#include <cstring>
#include <string>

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
#include "mathml/MathMLEntities.h"
#include "platform/CodePage.h"

namespace {

constexpr int kMaxCode = 0x10FFFF;

// One ASCII character as the TeX reader holds it: a brace is the control
// character that shows it, anything else a character node.
TFmtNode* AsciiCharacter(char c) {
  if (c == '{' || c == '}') return new TFmtControlCharacterNode(c);
  return new TFmtCharacterNode(c);
}

// A run of ASCII characters: one character alone, or one word.
TFmtNode* AsciiRun(const char* text, size_t length) {
  if (length == 1) return AsciiCharacter(text[0]);
  return new TFmtSequenceNode(InternSymbol(std::string(text, length).c_str()));
}

TFmtNode* RedCode(int code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", unsigned(code));
  return MakeRedVerbatim(text);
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
  const char* p = name + 1;
  int base = 10;
  if (*p == 'x' || *p == 'X') {
    base = 16;
    ++p;
  }
  if (!*p) return -1;
  int code = 0;
  for (; *p; ++p) {
    int digit;
    if (*p >= '0' && *p <= '9')
      digit = *p - '0';
    else if (base == 16 && *p >= 'a' && *p <= 'f')
      digit = *p - 'a' + 10;
    else if (base == 16 && *p >= 'A' && *p <= 'F')
      digit = *p - 'A' + 10;
    else
      return -1;
    code = code * base + digit;
    if (code > kMaxCode) return -1;
  }
  return code > 0 ? code : -1;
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

}  // namespace

TFmtNode* EntityCodeToFmtNode(int code) {
  if (const char* value = FindTexValueOfCode(code)) return ParseTeXString(value, nullptr);
  if (const char* name = FindTexEntityOfCode(code)) return new TFmtControlSequenceNode(InternSymbol(name));
  if (IsBlank(code)) return new TFmtCharacterNode(' ');
  if (code > 0x20 && code < 0x7F) return AsciiCharacter(char(code));
  const int byte = code >= 0x80 ? CodePageByte(code) : -1;
  if (byte >= 0) return new TFmtCharacterNode(char(byte));
  return RedCode(code);
}

TFmtNode* EntityToFmtNode(const char* name) {
  if (!name) name = "";
  int code = 0;
  if (FindMathMLEntityCode(name, &code) && code > 0) return EntityCodeToFmtNode(code);
  if (const char c = XmlNameCharacter(name)) return EntityCodeToFmtNode(c);
  const int reference = CharacterReferenceCode(name);
  if (reference > 0) return EntityCodeToFmtNode(reference);
  return MakeRedVerbatim((std::string("&") + name + ";").c_str());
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
    int end = pos;
    while (end < length && bytes[end] < 0x80) ++end;
    if (end > pos) {
      add(AsciiRun(text + pos, size_t(end - pos)));
      pos = end;
      continue;
    }
    int code = 0;
    DecodeUtf8(bytes, length, &pos, &code, true);
    add(EntityCodeToFmtNode(code));
  }
  return list ? list : single;
}

TFmtNode* MakeRedVerbatim(const char* text) {
  // The frame is a fixed text; the shown text goes straight into the \verb
  // node, so no character of it can end the \verb or run as TeX.
  TFmtNode* frame = ParseTeXString("{\\color{red}}", nullptr);
  auto* verb = new TFmtGenericArgumentedNode(g_sym_verb);
  verb->AddArgument(text && *text ? new TFmtSequenceNode(InternSymbol(text)) : nullptr);
  auto* group = dynamic_cast<TFmtCompoundNode*>(frame);
  if (!group) {
    group = new TFmtCompoundNode;
    if (frame) group->AppendItem(frame);
  }
  group->AppendItem(verb);
  return group;
}
