// Reads a TeX text through the real reader into the formatted tree, lays it
// out on a 96-dpi memory device context and prints it.
//
//   qv_tree [--math] [--width PX] [--write FORM] [--png OUT] (FILE | --string TEXT)
//
// A text is laid out as a document's body is: a vertical list of the
// paragraphs the material makes, their lines broken at the width; a text
// read with --math is one formula's material.
//
// FORM is one of
//   latex  the LaTeX write-back (the default);
//   dom    an outline of the DOM: one node a line, two blanks of indent per
//          level, the node name, then for text nodes the value in quotes;
//   boxes  one formatted node a line in tree order, two blanks of indent
//          per level: class name, x, y, width, height, depth (logical
//          units), then the text of character and sequence nodes in quotes;
//   text   the plain text.
// The tree is laid out at the width (default 800 pixels) and drawn once, so
// nodes that place their children while drawing have placed them. --png
// also writes the drawing, as tall as what was laid out, as a PNG file. Parse
// errors go to standard error as "error LINE: MESSAGE". Exit status: 0 when
// the text was read, 1 when the file cannot be opened, 2 for a usage error.
//
// Output forms are rows of one table; options are parsed in one place.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/TUrl.h"
#include "core/XDocument.h"
#include "format/TFmtDocumentScope.h"
#include "format/TFmtVerticalListNode.h"
#include "platform/CDC.h"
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
               "usage: qv_tree [--math] [--width PX] [--write latex|dom|boxes|text] [--png OUT] (FILE | --string "
               "TEXT)\n");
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

  if (!options.math) {
    // The material becomes the paragraphs of a body.
    auto* body = new TFmtVerticalListNode;
    body->BuildParagraphs(static_cast<TFmtCompoundNode*>(tree.root.release()));
    tree.root.reset(body);
  }
  TFmtNode* root = tree.root.get();
  // The tree is a document's, as the host makes it.
  auto document = std::make_unique<XDocument>(root->GetInterface());
  root->SetParent(document.get());
  int heightPixels = 600;
  {
    qvtest::FormatPass pass(options.width, heightPixels);
    pass.Begin(&scope);
    pass.LayOutAndDraw(root, 0, 0, options.math);
    heightPixels = pass.PixelsOf(root->GetExtent().height + root->GetExtent().depth) + 1;
  }
  if (options.png) {
    qvtest::FormatPass pass(options.width, std::max(heightPixels, 1));
    pass.Begin(&scope);
    pass.LayOutAndDraw(root, 0, root->GetExtent().height, options.math);
    if (!qv::SaveDCAsPng(pass.DC().GetSafeHdc(), options.png)) {
      std::fprintf(stderr, "qv_tree: cannot write %s\n", options.png);
      return 1;
    }
  }
  const std::string out = FindForm(options.form)->write(TreeRun{root});
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
  tree.root.reset();
  document.reset();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return Usage();
  qvtest::LayoutStartUp();
  const int status = Run(options);
  qvtest::LayoutShutDown();
  return status;
}
