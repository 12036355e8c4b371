// Reads a TeX text through the real reader into the formatted tree, lays it
// out on a 96-dpi memory device context and prints it; or reads MathML into
// a MathML tree and prints that.
//
//   qv_tree [--math | --mathml] [--width PX] [--write FORM] [--png OUT [--page N]] [--pages]
//           [--no-symbol-fonts] [--maple] (FILE | --string TEXT)
//   qv_tree --commands
//
// A TeX text is read into a document node (TFmtDocumentNode), whose body,
// a vertical list of the paragraphs its material makes, is laid out with
// the lines broken at the width; a text read with --math is one formula's
// material. The forms write the body (or the formula). A FILE named *.mml is
// read as MathML as the plug-in reads a MathML document, into one island,
// and so is --mathml --string TEXT (so that its tree can be printed; the
// plug-in shows a page's "mmldata" as a displayed formula). FORM is one of
//   latex    the LaTeX write-back (the default for TeX);
//   dom      an outline of the DOM: one node a line, two blanks of indent
//            per level, the node name, then for text nodes the value in
//            quotes;
//   boxes    one formatted node a line in tree order, two blanks of indent
//            per level: class name, x, y, width, height, depth (logical
//            units), then the text of character and sequence nodes in
//            quotes, and the command of control-sequence, control-character
//            and generic argumented nodes (backslash escaped);
//   text     the plain text;
//   mathml   for every formula not inside another (inline or displayed
//            mathematics, MathML islands), in document order: "<math>",
//            its MathML written at indent 0, "\n</math>" and a line end;
//            with --math the formula read is written so;
//   mmltree  the MathML tree of every island (the default for MathML):
//            one node a line, two blanks of indent per level, an element's
//            node name, then ` name="value"` for each attribute after the
//            two defaults; character data in double quotes (\\ \" \n \t
//            escaped);
//   markup   one line per outermost live expression in document order: an
//            atom as its name, an application as its operator then its
//            arguments in parentheses joined by ", ", one with a display
//            node as that display's plain text, an empty one as "()".
// The TeX tree is laid out at the width (default 800 pixels) and drawn
// once, so nodes that place their children while drawing have placed them.
// Parse errors go to standard error as "error LINE: MESSAGE". Exit status:
// 0 when the text was read, 1 when the file cannot be opened, 2 for a usage
// error.
// With --maple the commands of Maple worksheets are registered first, as
// they are when an extension announces the worksheet feature.
// With --png OUT the laid-out tree is drawn once more, 15 pixels
// in from the page's top left corner, and the page, as tall as the layout
// and at least 600 pixels, is written to OUT as a PNG picture. The pages
// of a TeX document are the printed pages, as the plug-in prints them
// (qvview --pdf): the document is laid out for printing on the printer's
// letter page, whatever the width, paragraphs break between their lines
// at the page ends and the footnotes follow in their own section. --pages
// prints their number after the written form; with --page N the picture
// is printed page N, header included, on the whole sheet at 96 dpi
// (816 x 1056 pixels). A formula apart (--math, MathML) is one page.
// With --no-symbol-fonts no symbol-font set is selected, so symbols show
// only what the text fonts and the symbol pictures have.
// --commands prints every name registered at start-up, one a line in byte
// order: the name, then the file and line where each of its parts was
// registered (reader, signature, arguments, extent, draw, MathML form; "-"
// for none), separated by tabs.
//
// Output forms are rows of one table; options are parsed in one place.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/ParseErrors.h"
#include "core/SymbolTable.h"
#include "core/TUrl.h"
#include "core/XDocument.h"
#include "format/CommandTable.h"
#include "format/SymbolFontSets.h"
#include "format/TFmtVerticalListNode.h"
#include "format/TFontFamily.h"
#include "format/TFontPreferences.h"
#include "interactive/MaplePrimitives.h"
#include "interactive/CLiveExpr.h"
#include "mathml/TFmtMmlNode.h"
#include "platform/CDC.h"
#include "platform/ResetRegistry.h"
#include "platform/wingdi.h"
#include "plugin/AppStartUp.h"
#include "tests/support/FormatPass.h"
#include "tests/support/MathMLTreePrinter.h"
#include "tests/support/PrintPass.h"
#include "tests/support/TexTokenPrinter.h"
#include "tests/support/TexTreeReader.h"
#include "tests/support/TreePrinter.h"
#include "tex/TTexTokenSource.h"
#include "tex/doc/TFmtDocumentNode.h"

namespace {

struct Options {
  bool math = false;
  bool noSymbolFonts = false;
  bool mathml = false;
  int width = 800;
  const char* form = nullptr;  // the input's default
  const char* path = nullptr;
  const char* text = nullptr;
  const char* png = nullptr;
  int page = 0;  // 0: the whole layout
  bool pages = false;
  bool commands = false;
  bool maple = false;
};

// What the output forms see: the TeX tree read and laid out, or the
// MathML tree read.
struct TreeRun {
  TFmtNode* root;
  // The root is one formula's material (--math).
  bool formula = false;
};

std::string WriteLatex(const TreeRun& run) {
  std::string text = qvtest::LaTeXOf(run.root);
  // The line end that ends the output is hidden after material (a MathML
  // island's end), where it would read back as a blank.
  if (!text.empty() && text.back() != '\n') text += text.back() == ' ' ? "\n" : "%\n";
  if (text.empty()) text = "\n";
  return text;
}

std::string WriteDom(const TreeRun& run) { return qvtest::DomOutline(run.root); }

std::string WriteBoxes(const TreeRun& run) { return qvtest::BoxOutline(run.root); }

std::string WriteText(const TreeRun& run) { return qvtest::PlainTextOf(run.root) + "\n"; }

std::string WriteMathML(const TreeRun& run) {
  return run.formula ? qvtest::WriteFormulaAsMathML(run.root) : qvtest::WriteFormulasAsMathML(run.root);
}

std::string WriteMathMLTree(const TreeRun& run) { return qvtest::WriteIslandTrees(run.root); }

std::string WriteMarkup(const TreeRun& run) {
  std::string out;
  run.root->WalkSubtree([&](TFmtNode* node, int) {
    CLiveExpr* expression = LiveExprOf(node);
    if (!expression) return TFmtWalk::kEnter;
    out += static_cast<const char*>(LiveExprOutline(expression));
    out += '\n';
    return TFmtWalk::kSkipChildren;
  });
  return out;
}

struct OutputForm {
  const char* name;
  std::string (*write)(const TreeRun& run);
};

constexpr OutputForm kForms[] = {
    {"latex", &WriteLatex}, {"dom", &WriteDom},         {"boxes", &WriteBoxes},
    {"text", &WriteText},   {"mathml", &WriteMathML}, {"mmltree", &WriteMathMLTree},
    {"markup", &WriteMarkup},
};

const OutputForm* FindForm(const char* name) {
  for (const OutputForm& form : kForms)
    if (std::strcmp(form.name, name) == 0) return &form;
  return nullptr;
}

int Usage() {
  std::fprintf(stderr,
               "usage: qv_tree [--math | --mathml] [--width PX] [--write latex|dom|boxes|text|mathml|mmltree|markup] "
               "[--png OUT [--page N]] [--pages] [--no-symbol-fonts] [--maple] (FILE | --string TEXT)\n"
               "       qv_tree --commands\n");
  return 2;
}

// Parses the command line; false for a usage error.
bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(arg, "--math") == 0) {
      options.math = true;
    } else if (std::strcmp(arg, "--no-symbol-fonts") == 0) {
      options.noSymbolFonts = true;
    } else if (std::strcmp(arg, "--mathml") == 0) {
      options.mathml = true;
    } else if (std::strcmp(arg, "--width") == 0 && hasValue) {
      char* end = nullptr;
      const long width = std::strtol(argv[++i], &end, 10);
      if (!end || *end || width < 1 || width > 100000) return false;
      options.width = int(width);
    } else if (std::strcmp(arg, "--write") == 0 && hasValue) {
      options.form = argv[++i];
      if (!FindForm(options.form)) return false;
    } else if (std::strcmp(arg, "--png") == 0 && hasValue) {
      options.png = argv[++i];
    } else if (std::strcmp(arg, "--page") == 0 && hasValue) {
      char* end = nullptr;
      const long page = std::strtol(argv[++i], &end, 10);
      if (!end || *end || page < 1 || page > 100000) return false;
      options.page = int(page);
    } else if (std::strcmp(arg, "--pages") == 0) {
      options.pages = true;
    } else if (std::strcmp(arg, "--commands") == 0 && argc == 2) {
      options.commands = true;
      return true;
    } else if (std::strcmp(arg, "--maple") == 0) {
      options.maple = true;
    } else if (std::strcmp(arg, "--string") == 0 && hasValue) {
      options.text = argv[++i];
    } else if (arg[0] != '-' && !options.path) {
      options.path = arg;
    } else {
      return false;
    }
  }
  if (!options.text == !options.path) return false;
  const size_t length = options.path ? std::strlen(options.path) : 0;
  if (length > 4 && std::strcmp(options.path + length - 4, ".mml") == 0) options.mathml = true;
  if (options.mathml && options.math) return false;
  if (options.page && !options.png) return false;
  if (!options.form) options.form = options.mathml ? "mmltree" : "latex";
  return true;
}

// The start-up a reader needs; one that lays out also needs the font
// objects and the symbol fonts. No user settings are read or written.
void StartUp(bool layout, bool noSymbolFonts) {
  qv::ReaderStartUp();
  if (!layout) return;
  CreateFontObjects();
  CDC display;
  display.CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  DetectInstalledSymbolFonts(&display);
  if (noSymbolFonts) SetSelectedSymbolSet(kSymbolSetNone);
  RefreshSymbolFontIndex();
}

void ShutDown() {
  if (TFontFamily* table = GetFontTable()) table->ReleaseFontTable();
  DestroyGlobalSymbolTable();
  DeleteFontObjects();
  qv::RunAllResets();
}

// Prints the errors of a MathML parse, which the reader shows as one list
// when the parse ends.
class ErrorLinesUi : public IParseErrorUi {
 public:
  ErrorLinesUi() { previous_ = SetParseErrorUi(this); }
  ~ErrorLinesUi() override { SetParseErrorUi(previous_); }
  void ShowParseError(const TParseError& error, int&) override { Print(error); }
  void ShowParseErrorList(const CString&, const CString&) override {
    const TObList& errors = GetCollectedParseErrors();
    for (int i = 0; i < errors.GetCount(); ++i) Print(*static_cast<const TParseError*>(errors.GetAt(i)));
  }
  void ShowMessageBox(const CString& text) override { std::fprintf(stderr, "%s\n", text.str().c_str()); }

 private:
  static void Print(const TParseError& error) { std::fprintf(stderr, "%s\n", qvtest::ErrorLine(error).c_str()); }
  IParseErrorUi* previous_;
};

// The island a MathML input reads into (null when the file cannot be
// opened).
TFmtNode* ReadMathMLIsland(const Options& options) {
  ErrorLinesUi errors;
  if (!options.path) return CreateInlineMathMLNode(nullptr, options.text);
  FILE* file = std::fopen(options.path, "rb");
  if (!file) return nullptr;
  return CreateMathMLNode(nullptr, options.path, file);
}

int Run(const Options& options) {
  // The document node is the document the reader defines into; a TeX text
  // becomes its body, and a --math text is a formula's material apart.
  auto* documentNode = new TFmtDocumentNode;
  auto document = std::make_unique<XDocument>(documentNode->GetInterface());
  documentNode->SetParent(document.get());
  std::unique_ptr<TTexTokenSource> source;
  TFmtNode* island = nullptr;
  if (options.mathml) {
    island = ReadMathMLIsland(options);
    if (!island) {
      std::fprintf(stderr, "qv_tree: cannot open %s\n", options.path);
      TFmtNode::DeleteNode(documentNode);
      return 1;
    }
  } else if (options.path) {
    FILE* file = std::fopen(options.path, "rb");
    if (!file) {
      std::fprintf(stderr, "qv_tree: cannot open %s\n", options.path);
      TFmtNode::DeleteNode(documentNode);
      return 1;
    }
    // Names in the document resolve against its own address.
    char* absolute = realpath(options.path, nullptr);
    documentNode->SetBaseUrl(PathToFileUrl(absolute ? absolute : options.path));
    // A printed page's header names the file when the document has no title.
    const char* slash = std::strrchr(options.path, '/');
    documentNode->SetFileName(slash ? slash + 1 : options.path);
    std::free(absolute);
    source = std::make_unique<TTexTokenSource>(options.path, file);
    source->SetDocumentInputFlag();
  } else {
    source = std::make_unique<TTexTokenSource>("STRING", options.text);
  }
  qvtest::TexTree tree;
  if (source) {
    source->SetDocument(documentNode);
    source->SetMath(options.math);
    tree = qvtest::ReadTexTree(*source);
    source.reset();
  } else {
    tree.root.reset(island);
  }
  for (const std::string& error : tree.errors) std::fprintf(stderr, "%s\n", error.c_str());
  // A formula apart: the --math material or the MathML island.
  const bool apart = options.math || options.mathml;

  // The forms write the body (or the formula); the picture is the
  // document's.
  TFmtNode* root = documentNode;
  TFmtNode* written = nullptr;
  std::unique_ptr<XDocument> formulaDocument;
  if (apart) {
    root = tree.root.get();
    written = root;
    formulaDocument = std::make_unique<XDocument>(root->GetInterface());
    root->SetParent(formulaDocument.get());
  } else {
    documentNode->SetContent(static_cast<TFmtCompoundNode*>(tree.root.release()));
    written = documentNode->GetBody();
  }
  int pagePixels = 600;
  {
    qvtest::FormatPass pass(options.width, 600);
    pass.Begin(documentNode);
    pass.LayOutAndDraw(root, 0, 0, options.math);
    // Drawing places what layout left to it only where it shows: with the
    // baseline on the page's top edge everything above it would be off the
    // page, so the root's top goes there instead and the tree is laid out
    // and drawn again.
    if (const int height = root->GetExtent().height; height > 0) pass.LayOutAndDraw(root, 0, -height, options.math);
    // The picture is as tall as the layout, and a page at least.
    const TFmtExtent& extent = root->GetExtent();
    pagePixels = std::max(pagePixels, pass.PixelsOf(extent.height + extent.depth + 30));
  }
  const std::string out = FindForm(options.form)->write(TreeRun{written, options.math});
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
  int status = 0;
  if (options.pages || options.page) {
    // A formula apart does not paginate: its one page is the picture.
    std::unique_ptr<qvtest::PrintPass> print;
    if (!apart) print = std::make_unique<qvtest::PrintPass>(documentNode);
    const int pageCount = print ? print->PageCount() : 1;
    if (options.pages) std::printf("%d\n", pageCount);
    if (options.page > pageCount) {
      std::fprintf(stderr, "qv_tree: no page %d of %d\n", options.page, pageCount);
      status = 1;
    } else if (options.page && print && !print->SavePageAsPng(options.page, options.png)) {
      std::fprintf(stderr, "qv_tree: cannot write %s\n", options.png);
      status = 1;
    }
  }
  if (options.png && status == 0 && (apart || !options.page)) {
    // The whole layout, 15 pixels in from the picture's top left corner.
    qvtest::FormatPass pass(options.width, pagePixels);
    pass.Begin(documentNode);
    const int top = root->GetExtent().height + pass.UnitsOf(15);
    pass.LayOutAndDraw(root, pass.UnitsOf(15), -top, options.math);
    if (!qv::SaveDCAsPng(pass.DC().GetSafeHdc(), options.png)) {
      std::fprintf(stderr, "qv_tree: cannot write %s\n", options.png);
      status = 1;
    }
  }
  tree.root.reset();
  formulaDocument.reset();
  TFmtNode::DeleteNode(documentNode);
  document.reset();
  return status;
}

}  // namespace

void PrintCommands() {
  for (const TCommandOrigin& origin : CommandOrigins()) {
    std::string line = origin.name;
    for (const std::source_location& part : origin.parts) line += "\t" + SourceLocationText(part);
    std::printf("%s\n", line.c_str());
  }
}

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return Usage();
  if (options.commands) {
    qv::ReaderStartUp();
    PrintCommands();
    ShutDown();
    return 0;
  }
  StartUp(true, options.noSymbolFonts);
  // As an extension that announces the worksheet feature would.
  if (options.maple) RegisterMaplePrimitives(1);
  const int status = Run(options);
  ShutDown();
  return status;
}
