// Reads a TeX text through the real reader into the formatted tree, lays it
// out on a 96-dpi memory device context and prints it.
//
//   qv_tree [--math] [--width PX] [--write FORM] (FILE | --string TEXT)
//
// FORM is one of
//   latex  the LaTeX write-back (the default);
//   dom    an outline of the DOM: one node a line, two blanks of indent per
//          level, the node name, then for text nodes the value in quotes;
//   boxes  one formatted node a line in tree order, two blanks of indent
//          per level: class name, x, y, width, height, depth (logical
//          units), then the text of character and sequence nodes in quotes,
//          and the command of control-sequence, control-character and
//          generic argumented nodes (backslash escaped);
//   text   the plain text.
// With --png OUT the laid-out tree is drawn once more, 15 units in from the
// page's top left corner, and the page is written to OUT as a PNG picture.
// The tree is laid out at the width (default 800 pixels) and drawn once, so
// nodes that place their children while drawing have placed them. Parse
// errors go to standard error as "error LINE: MESSAGE". Exit status: 0 when
// the text was read, 1 when the file cannot be opened, 2 for a usage error.
//
// Output forms are rows of one table; options are parsed in one place.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/SymbolTable.h"
#include "core/TUrl.h"
#include "core/XDocument.h"
#include "format/SymbolFontSets.h"
#include "format/TFmtDocumentScope.h"
#include "format/TFontFamily.h"
#include "platform/CDC.h"
#include "platform/ResetRegistry.h"
#include "plugin/AppStartUp.h"
#include "tests/support/FormatPass.h"
#include "tests/support/TexTreeReader.h"
#include "tests/support/TreePrinter.h"
#include "tex/TTexTokenSource.h"

namespace {

struct Options {
  bool math = false;
  int width = 800;
  const char* form = "latex";
  const char* path = nullptr;
  const char* text = nullptr;
  const char* png = nullptr;
};

// What the output forms see: the tree read and laid out.
struct TreeRun {
  TFmtNode* root;
};

std::string WriteLatex(const TreeRun& run) {
  std::string text = qvtest::LaTeXOf(run.root);
  if (text.empty() || text.back() != '\n') text += '\n';
  return text;
}

std::string WriteDom(const TreeRun& run) { return qvtest::DomOutline(run.root); }

std::string WriteBoxes(const TreeRun& run) { return qvtest::BoxOutline(run.root); }

std::string WriteText(const TreeRun& run) { return qvtest::PlainTextOf(run.root) + "\n"; }

struct OutputForm {
  const char* name;
  std::string (*write)(const TreeRun& run);
};

constexpr OutputForm kForms[] = {
    {"latex", &WriteLatex},
    {"dom", &WriteDom},
    {"boxes", &WriteBoxes},
    {"text", &WriteText},
};

const OutputForm* FindForm(const char* name) {
  for (const OutputForm& form : kForms)
    if (std::strcmp(form.name, name) == 0) return &form;
  return nullptr;
}

int Usage() {
  std::fprintf(stderr,
               "usage: qv_tree [--math] [--width PX] [--write latex|dom|boxes|text] [--png OUT] "
               "(FILE | --string TEXT)\n");
  return 2;
}

// Parses the command line; false for a usage error.
bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(arg, "--math") == 0) {
      options.math = true;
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
    } else if (std::strcmp(arg, "--string") == 0 && hasValue) {
      options.text = argv[++i];
    } else if (arg[0] != '-' && !options.path) {
      options.path = arg;
    } else {
      return false;
    }
  }
  return !options.text != !options.path;
}

// The start-up a reader that lays out needs: the readers' start-up, the
// font objects and the symbol fonts; no user settings are read or written.
void StartUp() {
  qv::ReaderStartUp();
  CreateFontObjects();
  CDC display;
  display.CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  DetectInstalledSymbolFonts(&display);
  RefreshSymbolFontIndex();
}

void ShutDown() {
  if (TFontFamily* table = GetFontTable()) table->ReleaseFontTable();
  DestroyGlobalSymbolTable();
  DeleteFontObjects();
  qv::RunAllResets();
}

int Run(const Options& options) {
  TFmtDocumentScope scope;
  std::unique_ptr<TTexTokenSource> source;
  if (options.path) {
    FILE* file = std::fopen(options.path, "rb");
    if (!file) {
      std::fprintf(stderr, "qv_tree: cannot open %s\n", options.path);
      return 1;
    }
    // Names in the document resolve against its own address.
    char* absolute = realpath(options.path, nullptr);
    scope.SetBaseUrl(PathToFileUrl(absolute ? absolute : options.path));
    std::free(absolute);
    source = std::make_unique<TTexTokenSource>(options.path, file);
    source->SetDocumentInputFlag();
  } else {
    source = std::make_unique<TTexTokenSource>("STRING", options.text);
  }
  source->SetDocument(&scope);
  source->SetMath(options.math);
  qvtest::TexTree tree = qvtest::ReadTexTree(*source);
  source.reset();
  for (const std::string& error : tree.errors) std::fprintf(stderr, "%s\n", error.c_str());

  // The tree is a document's, as the host makes it.
  auto document = std::make_unique<XDocument>(tree.root->GetInterface());
  tree.root->SetParent(document.get());
  {
    qvtest::FormatPass pass(options.width, 600);
    pass.Begin(&scope);
    pass.LayOutAndDraw(tree.root.get(), 0, 0, options.math);
  }
  const std::string out = FindForm(options.form)->write(TreeRun{tree.root.get()});
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
  int status = 0;
  if (options.png) {
    // The tree drawn again with its top 10 pixels below the page's.
    qvtest::FormatPass pass(options.width, 600);
    pass.Begin(&scope);
    const int top = tree.root->GetExtent().height + 15;
    pass.LayOutAndDraw(tree.root.get(), 15, -top, options.math);
    if (!qv::SaveDCAsPng(pass.DC().GetSafeHdc(), options.png)) {
      std::fprintf(stderr, "qv_tree: cannot write %s\n", options.png);
      status = 1;
    }
  }
  tree.root.reset();
  document.reset();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return Usage();
  StartUp();
  const int status = Run(options);
  ShutDown();
  return status;
}
