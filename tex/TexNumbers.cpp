#include "tex/TexNumbers.h"

#include <climits>
#include <cstdint>
#include <string>

#include "tex/TTexTokenSource.h"

namespace {

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexLetter(char c) { return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

int HexDigitValue(char c) {
  if (IsDecimalDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

int ParseTeXNumber(const char* text) {
  if (!text) return 0;
  const bool negative = *text == '-';
  if (negative) ++text;
  int base = 10;
  if (*text == '\'') {
    base = 8;
    ++text;
  } else if (*text == '"') {
    base = 16;
    ++text;
  }
  // The magnitude is held below the first value past the int range, so
  // the next multiplication cannot overflow 64 bits.
  const int64_t limit = negative ? -int64_t(INT_MIN) : int64_t(INT_MAX);
  int64_t value = 0;
  for (; *text; ++text) {
    value = value * base + HexDigitValue(*text);
    if (value > limit) value = limit;
  }
  return int(negative ? -value : value);
}

int ReadCharCode(TTexTokenSource& source) {
  constexpr int kUnknown = '?';
  TTexTokenPtr token = source.GetToken(TRUE, TRUE);
  if (!token) return kUnknown;
  int base = 10;
  int digitsLeft = 3;
  if (token->IsCharacter('\'') || token->IsCharacter('"')) {
    base = token->IsCharacter('"') ? 16 : 8;
    digitsLeft = base == 16 ? 2 : 3;
    token = source.GetToken(FALSE, TRUE);
  }
  // Octal accepts 8 and 9 as digits too, as the reader always has.
  auto counts = [base](char c) { return IsDecimalDigit(c) || (base == 16 && IsHexLetter(c)); };
  int value = 0;
  while (token && digitsLeft > 0) {
    if (token->IsCharacterToken() && counts(token->GetCharacter())) {
      value = value * base + HexDigitValue(token->GetCharacter());
      --digitsLeft;
    } else if (const char* run = token->GetSequenceText(); run && !token->GetMacroArgToken()) {
      size_t i = 0;
      for (; run[i] && digitsLeft > 0 && counts(run[i]); ++i, --digitsLeft)
        value = value * base + HexDigitValue(run[i]);
      // The characters from the first one that is no digit go back; when
      // the digits ran out inside the run, the rest of it is dropped.
      if (run[i] && digitsLeft > 0) {
        const std::string rest = std::string("?") + (run + i);
        source.PushBackRest(rest.c_str());
        token.reset();
        break;
      }
    } else {
      break;
    }
    token = digitsLeft > 0 ? source.GetToken(FALSE, TRUE) : nullptr;
  }
  // One blank after a number that used all its digits ends it, as after
  // a shorter one: «\char126 d» is the tilde and "d".
  if (!token && digitsLeft == 0) {
    token = source.GetToken(FALSE, TRUE);
    if (token && token->IsCharacter(' ')) token.reset();
  }
  source.PushBackToken(std::move(token));
  return value >= 1 && value <= 255 ? value : kUnknown;
}

// ----- The number readers of the token source -----

CString TTexTokenSource::ReadDigitsText(BOOL expand) {
  TTexTokenPtr token;
  if (expand) {
    token = GetToken(TRUE, TRUE);
  } else {
    SetScanState(kScanSkipBlanks);
    NextStreamToken();
    token = m_stream->TakeCurrent();
  }
  if (token && token->IsCharacterToken() && IsDecimalDigit(token->GetCharacter()))
    return CString(token->GetCharacter());
  if (token && !token->GetMacroArgToken())
    if (const char* run = token->GetSequenceText(); run && IsDecimalDigit(run[0])) return CString(run);
  PushBackToken(std::move(token));
  return CString("0");
}

CString TTexTokenSource::ReadNumberText() {
  TTexTokenPtr token = GetToken(TRUE, TRUE);
  CString text;
  if (token && token->IsCharacter('-')) {
    text = "-";
    token = GetToken(TRUE, TRUE);
  }
  if (token && token->IsCharacterToken() && IsDecimalDigit(token->GetCharacter())) return text + token->GetCharacter();
  const char* run = token && !token->GetMacroArgToken() ? token->GetSequenceText() : nullptr;
  if (run && (IsDecimalDigit(run[0]) || run[0] == '.')) {
    size_t i = 0;
    bool point = false;
    for (; run[i]; ++i) {
      if (run[i] == '.' && !point) {
        point = true;
        continue;
      }
      if (!IsDecimalDigit(run[i])) break;
    }
    text += CString(run, int(i));
    if (run[i]) {
      const std::string rest = std::string("?") + (run + i);
      PushBackRest(rest.c_str());
    }
    return text;
  }
  PushBackToken(std::move(token));
  return CString("0");
}
