#include "tests/hostile/HostileCorpus.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "core/ParseErrors.h"
#include "core/TUrl.h"
#include "core/TXmlParser.h"
#include "format/ContextMenuInfo.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtDocumentScope.h"
#include "interactive/CLiveSymbol.h"
#include "interactive/LiveMathMenu.h"
#include "interactive/TLiveTerm.h"
#include "mathml/TFmtMmlNode.h"
#include "platform/CWnd.h"
#include "platform/ResetRegistry.h"
#include "platform/WindowLayer.h"
#include "plugin/AppStartUp.h"
#include "format/TFontFamily.h"
#include "tests/support/FormatPass.h"
#include "tests/support/PrintPass.h"
#include "tests/support/TestDocument.h"
#include "tests/support/TexDefinitions.h"
#include "tex/TTexTokenSource.h"
#include "tex/doc/TFmtDocumentNode.h"

namespace qvhostile {

namespace {

// ---------------------------------------------------------------------------
// Readers: each reads the document file at PATH to its end, as the system
// would read it for a document, with its parse errors going to the reporter.

// The TeX reader below the document tree: every token through conditionals
// and expansion, with the definitions the document makes. \input documents
// resolve beside the file.
void ReadTex(const std::string& path, const Options& options) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return;
  qvtest::TestDocument document(PathToFileUrl(path.c_str()));
  TTexTokenSource source(path.c_str(), file);
  source.SetDocument(&document);
  if (options.expansionBudget > 0) source.GetLoadState().SetExpansionBudget(options.expansionBudget);
  try {
    while (qvtest::GetTokenDefining(source)) {
    }
  } catch (CInputFileException* e) {
    e->Delete();
  }
}

// The write-back as a fixed point: the LaTeX a reader wrote is read again
// by WRITE_AGAIN as the reader read the file (the same budget, the same
// steps) and must write the same text; where it does not, the run shows
// where the two part and aborts. The check waits until the case's
// messages are counted (RunCase runs it): the manifest counts the
// document's own, and a load inside the second reading would take them.
std::function<void()> g_pendingWriteBackCheck;

void CompareWriteBack(const std::string& path, const CString& first,
                      const std::function<CString(const CString&)>& writeAgain) {
  // The line ends after the last line are not read back, as a file saved
  // from the written text may lose them: the line end would read as a
  // blank at the end of the last paragraph.
  const auto withoutFinalLineEnds = [](const CString& text) {
    std::string kept = text.str();
    while (!kept.empty() && (kept.back() == '\n' || kept.back() == '\r')) kept.pop_back();
    return kept;
  };
  const std::string a = withoutFinalLineEnds(first);
  const std::string b = withoutFinalLineEnds(writeAgain(CString(a.c_str())));
  if (a == b) return;
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  const size_t from = at > 80 ? at - 80 : 0;
  // The stretch where they part on one line each, line ends as \n.
  const auto excerpt = [from](const std::string& text) {
    std::string out;
    for (char c : text.substr(from, 200)) out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
  };
  std::fprintf(stderr, "%s: the LaTeX written back reads back to another text (sizes %zu and %zu)\n"
               "first:  [%s]\nsecond: [%s]\n",
               path.c_str(), a.size(), b.size(), excerpt(a).c_str(), excerpt(b).c_str());
  std::abort();
}

void CheckWriteBack(const std::string& path, const CString& first, const Options& options,
                    std::function<CString(const CString&)> writeAgain) {
  if (!options.checkWriteBack) return;
  g_pendingWriteBackCheck = [path, first, writeAgain = std::move(writeAgain)] {
    CompareWriteBack(path, first, writeAgain);
  };
}

// Reads SOURCE into the formatted tree, as a document's load reads: the
// document's own scope for its definitions, every node parsed; then the
// tree is written back as LaTeX (answered) and as plain text, and freed.
CString ReadAndWriteTexTree(TTexTokenSource& source, const std::string& path, const Options& options) {
  TFmtDocumentScope scope;
  scope.SetBaseUrl(PathToFileUrl(path.c_str()));
  source.SetDocument(&scope);
  if (options.expansionBudget > 0) source.GetLoadState().SetExpansionBudget(options.expansionBudget);
  auto* list = new TFmtCompoundNode;
  list->Parse(&source);
  CString latex, plain;
  int column = 0;
  list->WriteLaTeX(latex, column);
  list->GetText(plain);
  TFmtNode::DeleteNode(list);
  return latex;
}

// The file read into the formatted tree and written back, whose LaTeX
// reads back the same way to the same text.
void ReadTexTree(const std::string& path, const Options& options) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return;
  CString latex;
  {
    TTexTokenSource source(path.c_str(), file);
    latex = ReadAndWriteTexTree(source, path, options);
  }
  CheckWriteBack(path, latex, options, [path, options](const CString& text) {
    TTexTokenSource source(path.c_str(), text);
    return ReadAndWriteTexTree(source, path, options);
  });
}

// Reads SOURCE into a new document node for the file at PATH. As one load
// of parse errors when ONE_LOAD, as the plug-in loads a document: the
// errors of MathML islands join the document's.
TFmtDocumentNode* ReadIntoDocument(TTexTokenSource& source, const std::string& path, const Options& options,
                                   bool oneLoad) {
  auto* document = new TFmtDocumentNode;
  document->SetBaseUrl(PathToFileUrl(path.c_str()));
  std::optional<CParseErrorLoad> load;
  if (oneLoad) load.emplace();
  source.SetDocument(document);
  if (options.expansionBudget > 0) source.GetLoadState().SetExpansionBudget(options.expansionBudget);
  auto* list = new TFmtCompoundNode;
  list->Parse(&source);
  document->SetContent(list);
  return document;
}

// The file at PATH read into a new document node (null when it cannot be
// opened).
TFmtDocumentNode* ReadIntoDocument(const std::string& path, const Options& options, bool oneLoad) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return nullptr;
  TTexTokenSource source(path.c_str(), file);
  return ReadIntoDocument(source, path, options, oneLoad);
}

// Lays the document out and draws it as a view shows it, at a page's width
// and at a narrow one.
void LayOutAtTwoWidths(TFmtDocumentNode* document) {
  for (int width : {800, 120}) {
    qvtest::FormatPass pass(width, 600);
    pass.Begin(document);
    pass.LayOutAndDraw(document, 0, 0, false);
  }
}

// Writes the document back as LaTeX and as plain text, then frees it; the
// LaTeX, read again as a document (laid out first when LAID_OUT, as what
// a layout builds may be written), writes the same text.
void WriteBackAndFree(TFmtDocumentNode* document, const std::string& path, const Options& options,
                      bool laidOut) {
  CString latex, plain;
  int column = 0;
  document->WriteLaTeX(latex, column);
  document->GetText(plain);
  TFmtNode::DeleteNode(document);
  CheckWriteBack(path, latex, options, [path, options, laidOut](const CString& text) {
    if (laidOut) qvtest::LayoutStartUp();
    TTexTokenSource source(path.c_str(), text);
    TFmtDocumentNode* again = ReadIntoDocument(source, path, options, !laidOut);
    if (laidOut) LayOutAtTwoWidths(again);
    CString written;
    int at = 0;
    again->WriteLaTeX(written, at);
    TFmtNode::DeleteNode(again);
    if (laidOut) {
      if (TFontFamily* table = GetFontTable()) table->ReleaseFontTable();
      DeleteFontObjects();
    }
    return written;
  });
}

// Reading into a document node, as the plug-in loads a document (one load
// of parse errors, shown when it ends): the counters, colours, title fields
// and labels of the document commands take effect; the content is set,
// written back and freed with the node.
void ReadTexDocument(const std::string& path, const Options& options) {
  if (TFmtDocumentNode* document = ReadIntoDocument(path, options, true))
    WriteBackAndFree(document, path, options, false);
}

// Reading into a document node, then laying it out and drawing it as a view
// shows it, at a page's width and at a narrow one, so that what a layout
// builds (lists of floats, the columns of directory lists) runs on the
// document as well; with menus set every node of the document is then
// asked for its context menu (which builds the popups of document menus);
// then written back (its MathML too) and freed.
void LayOutTexDocument(const std::string& path, const Options& options, bool menus) {
  qvtest::LayoutStartUp();
  TFmtDocumentNode* document = ReadIntoDocument(path, options, false);
  if (!document) return;
  LayOutAtTwoWidths(document);
  // Every node's context menu, as a right-click on it would ask for it.
  if (menus)
    document->WalkSubtree([document](TFmtNode* node, int) {
      CContextMenuInfo menu;
      menu.SetNode(document);
      node->GetContextMenu(&menu);
    });
  CString mathml;
  document->WriteMathML(mathml, 0);
  WriteBackAndFree(document, path, options, true);
  if (TFontFamily* table = GetFontTable()) table->ReleaseFontTable();
  DeleteFontObjects();
}

void LayOutTexDocument(const std::string& path, const Options& options) { LayOutTexDocument(path, options, false); }

void LayOutTexDocumentMenus(const std::string& path, const Options& options) {
  LayOutTexDocument(path, options, true);
}

// Reading into a document node, then printing it as the plug-in prints a
// document: laid out on the printer's pages (paragraphs broken between
// their lines at the page ends, the footnote section appended) and every
// page drawn; the printed layout is taken back, and the document written
// back and freed.
void PrintTexDocument(const std::string& path, const Options& options) {
  qvtest::LayoutStartUp();
  TFmtDocumentNode* document = ReadIntoDocument(path, options, false);
  if (!document) return;
  {
    // At 96 dpi: the document's cost, not a large picture's.
    qvtest::PrintPass print(document, 1);
    for (int page = 1; page <= print.PageCount(); ++page) print.DrawPage(page);
  }
  WriteBackAndFree(document, path, options, true);
  if (TFontFamily* table = GetFontTable()) table->ReleaseFontTable();
  DeleteFontObjects();
}

// Reading into a document node, then printing it into a PDF file as a
// print job does (at the printer's 600 dpi, every page drawn on the printer
// itself); the file is removed and the document written back and freed.
void PrintTexDocumentToPdf(const std::string& path, const Options& options) {
  qvtest::LayoutStartUp();
  TFmtDocumentNode* document = ReadIntoDocument(path, options, false);
  if (!document) return;
  const std::string pdf = path + ".pdf";
  {
    qvtest::PrintPass print(document);
    print.PrintToFile(pdf.c_str());
  }
  std::remove(pdf.c_str());
  WriteBackAndFree(document, path, options, true);
  if (TFontFamily* table = GetFontTable()) table->ReleaseFontTable();
  DeleteFontObjects();
}

// Reading into a document node, then showing it in a view window of 400 by
// 200 pixels, as the plug-in does: its sounds and clips open and the clips'
// player windows are drawn over their boxes; then laid out and drawn again
// (as a repaint would) and freed.
void ShowTexDocumentInView(const std::string& path, const Options& options) {
  qvtest::LayoutStartUp();
  TFmtDocumentNode* document = ReadIntoDocument(path, options, false);
  if (!document) return;
  CWnd view;
  view.CreateEx(0, nullptr, "view", WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 200}, nullptr, 0);
  for (int pass = 0; pass < 2; ++pass) {
    qvtest::FormatPass format(400, 200);
    format.Context().m_view = &view;
    format.Begin(document);
    format.LayOutAndDraw(document, 0, 0, false);
    qv::PumpMessages();
    format.Context().m_view = nullptr;
  }
  WriteBackAndFree(document, path, options, true);
  view.DestroyWindow();
  if (TFontFamily* table = GetFontTable()) table->ReleaseFontTable();
  DeleteFontObjects();
}

// The XML reader, into a kept tree.
void ReadXml(const std::string& path, const Options&) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return;
  TXmlParser parser;
  std::unique_ptr<TXmlDocumentNode> tree = parser.ParseXmlDocument(CreateXmlFileInput(path.c_str(), file).get());
}

// An island that holds content MathML writes its tree as a \beginMathML
// block, which reads back as TeX into the same tree: written again, it is
// the text written the first time, but for text that XML cannot hold in
// one piece (the reader splits it where it was escaped), which is the same
// from the second time on.
CString WriteReadBack(const CString& latex) {
  TFmtDocumentScope scope;
  TTexTokenSource source("written island", latex);
  source.SetDocument(&scope);
  auto* list = new TFmtCompoundNode;
  list->Parse(&source);
  CString again;
  int column = 0;
  list->WriteLaTeX(again, column);
  TFmtNode::DeleteNode(list);
  return again;
}

void ReadWrittenIslandBack(const CString& latex) {
  if (latex.Find("\\beginMathML") != 0) return;
  const CString second = WriteReadBack(latex);
  if (second.Find("\\beginMathML") != 0 || WriteReadBack(second) != second) std::abort();
}

// A MathML document as the plug-in reads one: into an island, whose
// display is laid out and drawn, written back as LaTeX (and read back when
// that is its tree), as MathML and as plain text, copied and freed.
void ReadMathML(const std::string& path, const Options&) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return;
  TFmtMmlNode* island = CreateMathMLNode(nullptr, path.c_str(), file);
  // The fonts are made once; the readers are started already.
  qvtest::LayoutStartUp();
  {
    qvtest::FormatPass pass(800, 600);
    pass.LayOutAndDraw(island, 0, 0, false);
  }
  CString latex, mathml, plain;
  int column = 0;
  island->WriteLaTeX(latex, column);
  ReadWrittenIslandBack(latex);
  island->WriteMathML(mathml, 0);
  island->GetText(plain);
  TFmtNode::DeleteNode(island->Duplicate());
  TFmtNode::DeleteNode(island);
}

// A live-symbol table file, loaded into a document's own tables as a
// document loads one: every symbol of its tables is looked up again by
// name, its signature's domain and range are read as terms, printed and
// matched, and the live-math menu is built.
void ReadLiveTable(const std::string& path, const Options&) {
  TFmtDocumentScope document;
  SetCurrentMarkupTable("Hostile", &document);
  LoadLiveSymbolTable(path.c_str(), &document);
  for (const char* table : {"Hostile", "String", "UseProtocol"}) {
    for (CLiveSymbol* symbol : GetLiveSymbolsOfTable(table, &document)) {
      if (GetLiveSymbol(symbol->GetName(), table, &document) != symbol) std::abort();
      CString domain = symbol->GetDomain();
      CString range = symbol->GetRange();
      symbol->GetArity();
      symbol->GetDomainComponent(2);
      std::unique_ptr<TLiveTerm> pattern = ParseLiveTerm(domain, &document);
      std::unique_ptr<TLiveTerm> value = ParseLiveTerm(range, &document);
      if (!pattern || !value) continue;
      CString printed;
      pattern->Print(printed);
      TLiveBindings bindings(&document);
      bindings.Match(*pattern, *value);
      bindings.Substitute(*value);
    }
  }
  CreateLiveMathMenu(nullptr, nullptr, &document);
}

struct Reader {
  const char* name;
  void (*read)(const std::string& path, const Options& options);
};

const Reader kReaders[] = {
    {"tex", ReadTex},
    {"textree", ReadTexTree},
    {"document", ReadTexDocument},
    {"layout", LayOutTexDocument},
    {"menus", LayOutTexDocumentMenus},
    {"print", PrintTexDocument},
    {"pdf", PrintTexDocumentToPdf},
    {"view", ShowTexDocumentInView},
    {"xml", ReadXml},
    {"mathml", ReadMathML},
    {"livetable", ReadLiveTable},
};

const Reader* FindReader(const std::string& name) {
  for (const Reader& reader : kReaders)
    if (name == reader.name) return &reader;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Generated documents.

bool EndsWith(const std::string& text, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A C-escaped string in double quotes at the start of TEXT.
bool Unquote(const std::string& text, std::string& out) {
  out.clear();
  if (text.size() < 2 || text.front() != '"') return false;
  for (size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') return i + 1 == text.size();
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i >= text.size()) return false;
    switch (text[i]) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      case 'x': {
        const int high = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
        if (high < 0 || low < 0) return false;
        out += char(high * 16 + low);
        i += 2;
        break;
      }
      default: return false;
    }
  }
  return false;
}

// The piece COUNT times, its i-th copy (from 1) with "%d" replaced by i and
// "%p" by i - 1: names that differ from one copy to the next.
void AppendNumbered(const std::string& piece, long long count, std::string& bytes) {
  for (long long i = 1; i <= count; ++i)
    for (size_t at = 0; at < piece.size(); ++at) {
      if (piece[at] == '%' && at + 1 < piece.size() && (piece[at + 1] == 'd' || piece[at + 1] == 'p')) {
        bytes += std::to_string(piece[at + 1] == 'd' ? i : i - 1);
        ++at;
      } else {
        bytes += piece[at];
      }
    }
}

// What a .gen file makes: the document, and the files beside it.
struct SideFile {
  std::string name;
  std::string bytes;
  long long size = -1;  // -1: as written; else extended to it by a hole
};
struct Generated {
  std::string document;
  std::vector<SideFile> files;
};

void PutLe16(std::string& out, unsigned v) {
  out += char(v & 0xFF);
  out += char(v >> 8 & 0xFF);
}

// A GIF of one colour (index 0 of a two-colour table), width by height,
// whose LZW data codes `rows` rows. A run of one value codes as the runs of
// length 1, 2, 3, ... that the growing table holds, a clear code starting
// the table again when it is full: some 8 million pixels in 6 KB.
std::string OneColourGif(int width, int height, int rows) {
  std::string out = "GIF89a";
  PutLe16(out, unsigned(width));
  PutLe16(out, unsigned(height));
  out += std::string("\x80\x00\x00", 3);  // a global table of two colours
  out += std::string("\x00\x00\x00\xFF\xFF\xFF", 6);
  out += ',';
  PutLe16(out, 0);
  PutLe16(out, 0);
  PutLe16(out, unsigned(width));
  PutLe16(out, unsigned(height));
  out += '\0';
  constexpr int kMinCodeSize = 2, kClear = 4, kEnd = 5, kFirst = 6;
  out += char(kMinCodeSize);
  std::string data;
  uint32_t bits = 0;
  int bitCount = 0;
  int codeWidth = kMinCodeSize + 1;
  int next = kFirst;  // the code the table gives next
  // As the format's encoders do: a code is written at the width of the
  // moment, which grows once the next code no longer fits in it.
  auto output = [&](int code) {
    bits |= uint32_t(code) << bitCount;
    bitCount += codeWidth;
    while (bitCount >= 8) {
      data += char(bits & 0xFF);
      bits >>= 8;
      bitCount -= 8;
    }
    if (next >= (1 << codeWidth) && codeWidth < 12) ++codeWidth;
  };
  output(kClear);
  for (long long left = (long long)width * rows; left > 0;) {
    // The longest run the table holds: codes kFirst.. hold runs of 2...
    const long long run = std::min<long long>(left, next - kFirst + 1);
    output(run == 1 ? 0 : kFirst + int(run) - 2);
    left -= run;
    if (left == 0) break;
    if (next >= 4095) {
      output(kClear);
      next = kFirst;
      codeWidth = kMinCodeSize + 1;
    } else {
      ++next;
    }
  }
  output(kEnd);
  if (bitCount > 0) data += char(bits & 0xFF);
  for (size_t at = 0; at < data.size(); at += 255) {
    const size_t n = std::min<size_t>(255, data.size() - at);
    out += char(n);
    out.append(data, at, n);
  }
  out += '\0';
  out += ';';
  return out;
}

bool Generate(const std::string& recipe, Generated& made, std::string& error) {
  std::istringstream lines(recipe);
  std::string line;
  std::string* bytes = &made.document;
  for (int number = 1; std::getline(lines, line); ++number) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    std::istringstream words(line.substr(start));
    std::string verb;
    words >> verb;
    const std::string where = "line " + std::to_string(number) + ": ";
    if (verb == "gif") {
      int w = 0, h = 0, rows = -1;
      if (!(words >> w >> h >> rows) || w <= 0 || h <= 0 || w > 65535 || h > 65535 || rows < 0 || rows > h) {
        error = where + "expected «gif WIDTH HEIGHT ROWS»";
        return false;
      }
      *bytes += OneColourGif(w, h, rows);
      continue;
    }
    if (verb == "size") {
      long long size = -1;
      if (made.files.empty() || bytes == &made.document || !(words >> size) || size < 0) {
        error = where + "expected «size N» after «file»";
        return false;
      }
      made.files.back().size = size;
      continue;
    }
    long long count = 1;
    if ((verb == "repeat" || verb == "numbered") && !(words >> count)) count = -1;
    std::string rest;
    std::getline(words >> std::ws, rest);
    std::string piece;
    if (verb == "file") {
      if (!Unquote(rest, piece) || piece.empty() || piece == "." || piece == ".." ||
          piece.find('/') != std::string::npos) {
        error = where + "expected «file \"NAME\"» of a plain name";
        return false;
      }
      made.files.push_back(SideFile{piece, {}});
      bytes = &made.files.back().bytes;
      continue;
    }
    if ((verb != "text" && verb != "repeat" && verb != "numbered") || count < 0 || !Unquote(rest, piece)) {
      error = where + "expected «text \"...\"», «repeat N \"...\"» or «numbered N \"...\"»";
      return false;
    }
    if (verb == "numbered") {
      AppendNumbered(piece, count, *bytes);
      continue;
    }
    for (long long i = 0; i < count; ++i) *bytes += piece;
  }
  return true;
}

bool ReadWholeFile(const std::string& path, std::string& bytes);

bool GenerateFile(const std::string& corpusDir, const std::string& file, Generated& made, std::string& error) {
  std::string recipe;
  if (!ReadWholeFile(corpusDir + "/" + file, recipe)) {
    error = "cannot read " + file;
    return false;
  }
  if (Generate(recipe, made, error)) return true;
  error = file + ": " + error;
  return false;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  bytes = text.str();
  return true;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes, long long size = -1) {
  {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) return false;
  }
  std::error_code error;
  if (size >= 0) std::filesystem::resize_file(path, std::uintmax_t(size), error);
  return !error;
}

// The counts the collection holds now.
MessageCounts CollectedMessages() {
  MessageCounts counts;
  const TObList& errors = GetCollectedParseErrors();
  for (POSITION pos = errors.GetHeadPosition(); pos;)
    ++counts[static_cast<const TParseError*>(errors.GetNext(pos))->m_messageId];
  return counts;
}

// The lists of collected errors that a reader shows itself (the MathML
// reader shows one when its parse ends): counted, never put on screen.
class ShownListCounter : public IParseErrorUi {
 public:
  ShownListCounter() : previous_(SetParseErrorUi(this)) {}
  ~ShownListCounter() override { SetParseErrorUi(previous_); }
  ShownListCounter(const ShownListCounter&) = delete;
  ShownListCounter& operator=(const ShownListCounter&) = delete;

  void ShowParseError(const TParseError&, int&) override {}
  void ShowParseErrorList(const CString&, const CString&) override {
    for (const auto& [id, count] : CollectedMessages()) counts[id] += count;
  }
  void ShowMessageBox(const CString&) override {}

  MessageCounts counts;

 private:
  IParseErrorUi* previous_;
};

}  // namespace

void StartUp() { qv::ReaderStartUp(); }

bool IsKnownReader(const std::string& name) { return FindReader(name) != nullptr; }

std::string DescribeMessages(const MessageCounts& counts) {
  std::string text;
  for (const auto& [id, count] : counts) {
    if (!text.empty()) text += ' ';
    text += id ? std::to_string(id) : "text";
    if (count != 1) text.append("x").append(std::to_string(count));
  }
  return text.empty() ? "-" : text;
}

bool ParseMessages(const std::string& text, MessageCounts& counts) {
  counts.clear();
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    if (word == "-") continue;
    // "text" holds an x itself: its count starts after it.
    const size_t times = word.find('x', word.rfind("text", 0) == 0 ? 4 : 0);
    const std::string id = word.substr(0, times);
    const std::string count = times == std::string::npos ? "1" : word.substr(times + 1);
    char* end = nullptr;
    const unsigned long number = id == "text" ? 0 : std::strtoul(id.c_str(), &end, 10);
    if (id != "text" && (id.empty() || *end)) return false;
    const long times_ = std::strtol(count.c_str(), &end, 10);
    if (count.empty() || *end || times_ <= 0) return false;
    counts[UINT(number)] += int(times_);
  }
  return true;
}

bool ReadManifest(const std::string& corpusDir, std::vector<Case>& cases, std::string& error) {
  std::string text;
  if (!ReadWholeFile(corpusDir + "/MANIFEST", text)) {
    error = "cannot read " + corpusDir + "/MANIFEST";
    return false;
  }
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    std::istringstream words(line);
    Case c;
    c.line = number;
    std::string messages;
    words >> c.file >> c.reader;
    std::getline(words, messages);
    static const std::string kBenchOnly = "bench-only";
    const size_t end = messages.find_last_not_of(" \t\r");
    if (end != std::string::npos && end + 1 >= kBenchOnly.size() &&
        messages.compare(end + 1 - kBenchOnly.size(), kBenchOnly.size(), kBenchOnly) == 0) {
      c.benchOnly = true;
      messages.erase(end + 1 - kBenchOnly.size());
    }
    if (c.reader.empty() || !IsKnownReader(c.reader) || !ParseMessages(messages, c.expected)) {
      error = "MANIFEST line " + std::to_string(number) + ": expected «FILE READER MESSAGES» with a known reader";
      return false;
    }
    cases.push_back(std::move(c));
  }
  return true;
}

bool LoadDocument(const std::string& corpusDir, const std::string& file, std::string& bytes, std::string& error) {
  bytes.clear();
  if (!EndsWith(file, ".gen")) {
    if (ReadWholeFile(corpusDir + "/" + file, bytes)) return true;
    error = "cannot read " + file;
    return false;
  }
  Generated made;
  if (!GenerateFile(corpusDir, file, made, error)) return false;
  bytes = std::move(made.document);
  return true;
}

namespace {

// Documents whose LaTeX write-back still reads back to another text, left
// out of the fixed-point check (each with what differs); a line goes when
// its mend lands.
const std::vector<const char*> kWriteBackDiffers = {};

bool WriteBackDiffers(const std::string& file) {
  for (const char* name : kWriteBackDiffers)
    if (file == name) return true;
  return false;
}

}  // namespace

// A generated document is written into the work folder under its name
// without ".gen"; a file is read where it stands, so the documents it
// inputs are found beside it.
bool RunCase(const std::string& corpusDir, const Case& c, const Options& options, MessageCounts& reported,
             std::string& error, double* seconds) {
  const Reader* reader = FindReader(c.reader);
  if (!reader) {
    error = "unknown reader " + c.reader;
    return false;
  }
  std::string path = std::filesystem::absolute(corpusDir + "/" + c.file).string();
  std::string madeDir;
  if (EndsWith(c.file, ".gen")) {
    Generated made;
    if (!GenerateFile(corpusDir, c.file, made, error)) return false;
    std::string dir = options.workDir;
    if (dir.empty()) {
      std::string pattern = (std::filesystem::temp_directory_path() / "qvhostile-XXXXXX").string();
      if (!::mkdtemp(pattern.data())) {
        error = std::string("mkdtemp: ") + std::strerror(errno);
        return false;
      }
      dir = madeDir = pattern;
    }
    path = std::filesystem::absolute(dir + "/" + std::filesystem::path(c.file).stem().string()).string();
    if (!WriteWholeFile(path, made.document)) {
      error = "cannot write " + path;
      return false;
    }
    for (const SideFile& side : made.files)
      if (!WriteWholeFile(dir + "/" + side.name, side.bytes, side.size)) {
        error = "cannot write " + side.name + " beside " + path;
        return false;
      }
  }
  // Each document starts from a fresh start-up: no macro, condition or
  // name of an earlier one is left.
  qv::RunAllResets();
  qv::ReaderStartUp();
  const int mode = GetParseErrorMode();
  ClearCollectedParseErrors();
  SetParseErrorMode(kParseErrorsCollect);
  ShownListCounter shownLists;
  const auto start = std::chrono::steady_clock::now();
  Options caseOptions = options;
  caseOptions.checkWriteBack = options.checkWriteBack && !WriteBackDiffers(c.file);
  reader->read(path, caseOptions);
  if (seconds) *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  reported = CollectedMessages();
  for (const auto& [id, count] : shownLists.counts) reported[id] += count;
  ClearCollectedParseErrors();
  if (g_pendingWriteBackCheck) {
    const std::function<void()> check = std::move(g_pendingWriteBackCheck);
    g_pendingWriteBackCheck = nullptr;
    check();
    ClearCollectedParseErrors();
  }
  SetParseErrorMode(mode);
  if (!madeDir.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(madeDir, ignored);
  }
  return true;
}

}  // namespace qvhostile
