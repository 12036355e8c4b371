#include "interactive/MaplePrimitives.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "format/ArgumentReaders.h"
#include "format/Primitives.h"
#include "format/TFmtBreakNodes.h"
#include "format/TFmtCharacterNode.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtImageNode.h"
#include "format/TFmtSequenceNode.h"
#include "format/TFmtVerticalListNode.h"
#include "interactive/TFmtEvalLinkNode.h"
#include "math/TFmtSpreadSheetNode.h"
#include "tex/TMacroProperty.h"
#include "tex/TTexToken.h"
#include "tex/TTexTokenSource.h"
#include "tex/TexNumbers.h"
#include "tex/doc/TFmtEnvironmentNode.h"
#include "tex/doc/TFmtLineNode.h"
#include "tex/doc/TFmtMacroNode.h"

namespace {

// The text of a raw argument, blanks at both ends trimmed.
CString RawText(TTexTokenSource* source) {
  TFmtNodePtr<TFmtSequenceNode> raw(ReadRawArgument(source));
  CString text(raw->GetSequenceText() ? raw->GetSequenceText() : "");
  text.Trim();
  return text;
}

bool HasMacro(TTexTokenSource* source, const char* name) {
  return source->GetSymbolProperty(name, g_symMACRO) != nullptr;
}

// A style name that LaTeX reads back as a control word: letters only.
bool IsControlWord(const CString& name) {
  for (const char c : name.str())
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  return true;
}

// A style name that LaTeX reads back as an environment's name: letters,
// digits, blanks and punctuation that is no TeX special character.
bool IsPlainEnvironmentName(const CString& name) {
  for (const char c : name.str()) {
    const auto u = static_cast<unsigned char>(c);
    if (u < ' ' || u >= 0x7f || std::strchr("\\{}%#$&^_~", c)) return false;
  }
  return true;
}

// \DefineCharStyle{name}: \name becomes a one-argument macro of the
// document that shows its argument unchanged («\relax{#1}»), unless it is
// defined already. The macro is defined under exactly that name; the name
// is never spliced into TeX text that is read again, so a name holding
// braces or commands defines nothing else. A name of letters writes back as
// «\providecommand{\name}[1]{\relax{#1}}», which LaTeX and this reader
// both take as the same definition, and LaTeX leaves a command it has
// already; any other name can be reached only through \csname or \QTR,
// whose uses are written back expanded, so it writes nothing.
TFmtNode* ParseDefineCharStyle(TFmtControlSequenceNode*, TTexTokenSource* source) {
  const CString name = RawText(source);
  if (name.IsEmpty() || HasMacro(source, InternSymbol(name))) return new TFmtCompoundNode;
  const char* macro = InternSymbol(name);
  TTexTokenList body;
  body.push_back(std::make_unique<TTexControlSequenceToken>(InternSymbol("relax")));
  body.push_back(std::make_unique<TTexCharacterToken>('{'));
  body.push_back(std::make_unique<TTexMacroArgToken>(1, macro));
  body.push_back(std::make_unique<TTexCharacterToken>('}'));
  std::unique_ptr<TMacroProperty> property = DefineMacro(macro, 1, std::move(body), *source, FALSE);
  if (!IsControlWord(name)) return new TFmtCompoundNode;
  return TFmtMacroNode::OfDefinition(TFmtMacroNode::kProvideCommand, macro, std::move(property));
}

// \DefineParaStyle{name}: the environment «name» that changes nothing,
// unless \beginname is defined already; made under exactly that name. A
// plain name writes back as «\newenvironment{name}{}{}», which both
// readers take as the same environment; any other writes nothing.
TFmtNode* ParseDefineParaStyle(TFmtControlSequenceNode*, TTexTokenSource* source) {
  const CString name = RawText(source);
  if (name.IsEmpty() || HasMacro(source, InternSymbol("begin" + name))) return new TFmtCompoundNode;
  TFmtNodePtr<> environment(TFmtEnvironmentNode::DefineEmpty(InternSymbol(name), source));
  if (!IsPlainEnvironmentName(name)) return new TFmtCompoundNode;
  return environment.release();
}

// \QTR{name}: \name is read next, with what follows as its arguments.
TFmtNode* ParseQTR(TFmtControlSequenceNode*, TTexTokenSource* source) {
  const CString name = RawText(source);
  if (!name.IsEmpty()) source->PushBackToken(std::make_unique<TTexControlSequenceToken>(InternSymbol(name)));
  return new TFmtCompoundNode;
}

// \mapleIndent{n}: a horizontal space of 3n ex; 3n is computed in 64 bits
// and saturates at the int range.
TFmtNode* ParseMapleIndent(TFmtControlSequenceNode*, TTexTokenSource* source) {
  const int64_t n = ParseTeXNumber(RawText(source));
  const int64_t width = std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, 3 * n));
  const std::string text = "\\hbox{\\hskip " + std::to_string(width) + "ex}";
  return ParseTeXString(text.c_str(), source->GetDocument());
}

// \begin{maplettyout}: the raw lines up to \end{maplettyout} as a verbatim
// list.
TFmtNode* ParseMapleTtyOut(TFmtControlSequenceNode*, TTexTokenSource* source) {
  source->BeginRawMapleOutput();
  return ReadRawLinesAsVerbatim(source, InternSymbol("\\end{maplettyout}"), InternSymbol("endmaplettyout"));
}

// A worksheet's escapes undone: "\newline" is one backslash; "\%", "\{"
// and "\}" the character alone; any other backslash stays with what
// follows it.
CString UnescapeCommand(CString text) {
  text.Trim();
  const std::string s = text.str();
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    if (s.compare(i, 8, "\\newline") == 0) {
      out += '\\';
      i += 7;
    } else if (s[i + 1] == '%' || s[i + 1] == '{' || s[i + 1] == '}') {
      out += s[++i];
    } else {
      out += s[i];
      out += s[++i];
    }
  }
  return CString(out.c_str());
}

// The command in typewriter type, broken into words so that lines break
// between them: brackets, signs and blanks stand alone, ",", ";" and "="
// end a word, a line end is a forced break. TeX's special characters
// (braces, "%", "\", ...) stand alone as literal characters, which write
// back as \char codes: a brace the worksheet escaped can then not unbalance
// the LaTeX of the display.
TFmtNode* TypewriterCommand(const CString& command, IFmtDocument* document) {
  TFmtNodePtr<> box(ParseTeXString("\\parbox[t]{\\hsize}{\\tt}", document));
  auto* list = dynamic_cast<TFmtCompoundNode*>(box.get());
  if (!list) {
    list = new TFmtCompoundNode;
    list->AppendItem(box.release());
    box.reset(list);
  }
  std::string word;
  auto flush = [&] {
    if (word.empty()) return;
    list->AppendItem(new TFmtSequenceNode(InternSymbol(word.c_str())));
    word.clear();
  };
  for (const char c : command.str()) {
    switch (c) {
      case '\n':
        flush();
        list->AppendItem(new TFmtLineBreakNode);
        break;
      case ' ': case '(': case ')': case '+': case '-': case '[': case ']':
        flush();
        list->AppendItem(new TFmtCharacterNode(c));
        break;
      case ',': case ';': case '=':
        word += c;
        flush();
        break;
      case '\\': case '{': case '}': case '%': case '$': case '#': case '&': case '^': case '_': case '~': {
        flush();
        auto* literal = new TFmtCharacterNode(c);
        literal->SetCharacterFlag(TFmtCharacterNode::kLiteral);
        list->AppendItem(literal);
        break;
      }
      default:
        word += c;
    }
  }
  flush();
  return box.release();
}

TFmtNode* MapleLink(const char* name, const char* type, const char* command, TFmtNode* display) {
  return new TFmtEvalLinkNode(name, new TFmtSequenceNode(InternSymbol(type)), command, display);
}

// \mapleinline{a}{b}{command}{display}: an input command, typeset (b
// begins with "2") or in typewriter type, that evaluates the command.
TFmtNode* ParseMapleInline(TFmtControlSequenceNode*, TTexTokenSource* source) {
  RawText(source);
  const bool typeset = RawText(source).Left(1) == "2";
  CString command;
  {
    TFmtNodePtr<TFmtSequenceNode> raw(ReadRawArgumentKeepingLines(source));
    command = raw->GetSequenceText() ? raw->GetSequenceText() : "";
  }
  TFmtNodePtr<> display(ReadArgument(source, TRUE));
  command = UnescapeCommand(command);
  if (!typeset) display.reset(TypewriterCommand(command, source->GetDocument()));
  return MapleLink("a Maple input command", "application/maple", command, display.release());
}

// Bitmap resource of the picture that stands for a spreadsheet's engine.
constexpr int kSpreadsheetPicture = 158;

// \begin{maplespreadsheet}: read as \begin{spreadsheet} and written back as
// read; a named one gets an evaluation link of its name in its header's
// corner.
TFmtNode* ParseMapleSpreadSheet(TFmtControlSequenceNode*, TTexTokenSource* source) {
  TFmtNodePtr<TFmtSpreadSheetNode> sheet(new TFmtSpreadSheetNode);
  TFmtNode* parsed = sheet->Parse(source);
  if (parsed != sheet.get()) return parsed;
  sheet->SetEnvironmentName("maplespreadsheet");
  if (!sheet->GetName().IsEmpty())
    sheet->SetCorner(MapleLink("a Maple spreadsheet", "application/maple-spreadsheet", sheet->GetName(),
                               new TFmtImageNode(kSpreadsheetPicture)));
  return sheet.release();
}

// \maplesmartplot{image}{command}: the image, evaluating the command.
TFmtNode* ParseMapleSmartPlot(TFmtControlSequenceNode*, TTexTokenSource* source) {
  const CString image = RawText(source);
  const CString command = RawText(source);
  return MapleLink("a Maple SmartPlot", "application/maple-smartplot", command, new TFmtImageNode(image.c_str()));
}

}  // namespace

void RegisterMaplePrimitives(int flag) {
  if (!flag) return;
  RegisterPrimitive("DefineCharStyle", ParseDefineCharStyle);
  RegisterPrimitive("DefineParaStyle", ParseDefineParaStyle);
  RegisterPrimitive("QTR", ParseQTR);
  RegisterPrimitive("beginmaplespreadsheet", ParseMapleSpreadSheet);
  RegisterPrimitive("beginmaplettyout", ParseMapleTtyOut);
  RegisterPrimitive("mapleIndent", ParseMapleIndent);
  RegisterPrimitive("mapleinline", ParseMapleInline);
  RegisterPrimitive("maplesmartplot", ParseMapleSmartPlot);
  TFmtNode::DeleteNode(ParseTeXString("\\def\\endmaplespreadsheet{\\endspreadsheet}", nullptr));
}
