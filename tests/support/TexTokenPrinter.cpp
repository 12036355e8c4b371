#include "tests/support/TexTokenPrinter.h"

#include <cstdio>
#include <memory>

#include "core/ParseErrors.h"
#include "tex/TTexTokenSource.h"

namespace qvtest {

namespace {

std::string Escape(const char* text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 32 || c == 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += char(c);
    }
  }
  return out;
}

std::string EscapeChar(char c) {
  if (c == 0) return "\\x00";
  const char text[2] = {c, 0};
  return Escape(text);
}

std::string ErrorLine(const TParseError& error) {
  std::string message = error.m_message.str();
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  return "error " + error.m_line.str() + ": " + message;
}

}  // namespace

std::string DescribeTexToken(const TTexToken& token) {
  if (token.IsControlSequence(nullptr)) {
    const std::string name = token.GetControlSequenceName() ? token.GetControlSequenceName() : "";
    return name == "par" ? "par" : "cs " + name;
  }
  if (token.IsCharacter(' ')) return "space";
  if (token.IsCharacterToken()) return "char " + EscapeChar(token.GetCharacter());
  const std::string className = token.GetRuntimeClass()->m_lpszClassName;
  if (className == "TTexSequenceToken") return "seq \"" + Escape(token.GetSequenceText()) + "\"";
  if (token.IsControlCharacter()) return className + " " + EscapeChar(token.GetControlCharacter());
  if (const TTexMacroArgToken* parameter = const_cast<TTexToken&>(token).GetMacroArgToken()) {
    const char* binding = parameter->GetBinding();
    return className + " " + Escape(parameter->GetSequenceText()) + " " + (binding ? binding : "(unbound)");
  }
  return className;
}

std::vector<std::string> ReadTexTokenLines(TTexTokenSource& source, TexReadStage stage) {
  const int savedMode = GetParseErrorMode();
  ClearCollectedParseErrors();
  SetParseErrorMode(kParseErrorsCollect);
  std::vector<std::string> lines;
  int errorsShown = 0;
  TTexTokenStream& stream = source.GetTokenStream();
  for (;;) {
    TTexTokenPtr owned;
    if (stage == TexReadStage::kStream)
      source.NextStreamToken();
    else if (stage == TexReadStage::kConditionals)
      owned = source.GetUnexpandedToken();
    else
      owned = source.GetToken(FALSE, TRUE);
    const TObList& errors = GetCollectedParseErrors();
    for (; errorsShown < errors.GetCount(); ++errorsShown)
      lines.push_back(ErrorLine(*static_cast<const TParseError*>(errors.GetAt(errorsShown))));
    const TTexToken* token = stage == TexReadStage::kStream ? stream.GetCurrent() : owned.get();
    if (!token) break;
    lines.push_back(DescribeTexToken(*token));
    if (stage == TexReadStage::kStream) stream.DiscardCurrent();
  }
  ClearCollectedParseErrors();
  SetParseErrorMode(savedMode);
  return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

}  // namespace qvtest
