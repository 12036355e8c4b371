/*
 * Turns the tokens of a source into text lines that tests can compare. ReadTexTokenLines pulls
 * tokens at the chosen stage and, for each, first appends the errors that reading it raised and
 * then its description. It uses the global error collection and mode: both are set up before the
 * loop, and afterwards the collection is emptied and the mode put back. DefineTexMacro stands
 * apart and installs a macro for later reads to expand.
 */
#include "tests/support/TexTokenPrinter.h"

#include <cstdio>
#include <memory>
#include <string>

#include "core/ParseErrors.h"
#include "core/SymbolTable.h"
#include "tex/TMacroProperty.h"
#include "tex/TTexTokenSource.h"

namespace qvtest {

namespace {

std::string Escape(const char* text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p) {
    // Without the unsigned cast a byte such as 0xE9 could be negative, pass the test for c < 32
    // and be printed as a control character.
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
  // Escape stops at the terminator, so a zero character would come out as an empty string.
  if (c == 0) return "\\x00";
  const char text[2] = {c, 0};
  return Escape(text);
}

}  // namespace

std::string ErrorLine(const TParseError& error) {
  std::string message = error.m_message.str();
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  return "error " + error.m_line.str() + ": " + message;
}

std::string DescribeTexToken(const TTexToken& token) {
  if (token.IsControlSequence(nullptr)) {
    const std::string name = token.GetControlSequenceName() ? token.GetControlSequenceName() : "";
    return name == "par" ? "par" : "cs " + name;
  }
  // Tested before the general character case, which would print a blank as an invisible last
  // letter.
  if (token.IsCharacter(' ')) return "space";
  if (token.IsCharacterToken()) return "char " + EscapeChar(token.GetCharacter());
  const std::string className = token.GetRuntimeClass()->m_lpszClassName;
  if (className == "TTexSequenceToken") return "seq \"" + Escape(token.GetSequenceText()) + "\"";
  if (token.IsControlCharacter()) return className + " " + EscapeChar(token.GetControlCharacter());
  // The cast is needed to call GetMacroArgToken through a const reference; the token is only read.
  // A null result means another kind of token, which prints its class name alone.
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
  // Index of the first collected error not yet printed. The collection is not emptied inside the
  // loop, so with two errors printed and a third just raised, only index 2 is added.
  int errorsShown = 0;
  TTexTokenStream& stream = source.GetTokenStream();
  for (;;) {
    TTexTokenPtr owned;
    bool unavailable = false;
    try {
      if (stage == TexReadStage::kStream)
        source.NextStreamToken();
      else if (stage == TexReadStage::kConditionals)
        owned = source.GetUnexpandedToken();
      else
        owned = source.GetToken(FALSE, TRUE);
    } catch (CInputFileException* e) {
      // The text of an \input document is not there (yet): a parse stops
      // here and is read again when it arrives.
      e->Delete();
      unavailable = true;
    }
    const TObList& errors = GetCollectedParseErrors();
    // Runs before the end-of-input test, so errors raised while finding the end are not lost.
    for (; errorsShown < errors.GetCount(); ++errorsShown)
      lines.push_back(ErrorLine(*static_cast<const TParseError*>(errors.GetAt(errorsShown))));
    if (unavailable) {
      lines.push_back("error " + std::to_string(source.GetInputStack().GetLine()) +
                      ": an input document is not available; reading stops");
      break;
    }
    // At the stream stage the token still belongs to the stream and is only borrowed; at the other
    // stages this loop owns it.
    const TTexToken* token = stage == TexReadStage::kStream ? stream.GetCurrent() : owned.get();
    if (!token) break;
    lines.push_back(DescribeTexToken(*token));
    // Discarded only after it is described, since the pointer above refers to the stream's own
    // token.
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

void DefineTexMacro(const char* name, int count, const char* body) {
  // The reader takes its argument as a group, so a body «a#1» is read as «{a#1}».
  const std::string braced = std::string("{") + body + "}";
  TTexTokenSource reader("definition", braced.c_str());
  const char* interned = InternSymbol(name);
  reader.PushDefinitionName(interned);
  TTexTokenList list;
  reader.ReadArgumentTokenList(list);
  reader.PopDefinitionName();
  DefineMacro(interned, count, std::move(list), reader, TRUE);
}

}  // namespace qvtest
