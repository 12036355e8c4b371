// The LaTeX write-back ("Copy as LaTeX") read again: it gives the same
// write-back and the same plain text, keeps the text's blanks where they
// were, writes environments and the built-in macros by name, and is what
// LaTeX itself reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/XDocument.h"
#include "core/XType.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtDocumentScope.h"
#include "format/TFmtParagraphNode.h"
#include "format/TFmtVerticalListNode.h"
#include "tests/support/TexTreeReader.h"
#include "tests/texdoc/LoadedDocument.h"
#include "tex/doc/TFmtDocumentNode.h"
#include "tex/doc/TFmtIndexlistNode.h"

namespace qvtest {
namespace {

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(WriteBack, ConstructsReadBackAsTheyWereRead) {
  const struct {
    const char* text;
    const char* latex;
  } rows[] = {
      // No blank is added after a closing brace or around a formula.
      {"\\fbox{a}b", "\\fbox{a}b"},
      {"see \\cite{k}.", "see \\cite{k}."},
      {"a$x$b", "a$x$b"},
      {"a $x$ b", "a $x$ b"},
      {"$a$$b$", "$a$$b$"},
      // A control word keeps the blank that ends it.
      {"\\item x", "\\item x"},
      // Environments and the document as LaTeX writes them.
      {"\\begin{itemize}\\item x\\end{itemize}", "\\begin{itemize}\\item x\\end{itemize}"},
      {"\\begin{list}{L}{}\\item x\\end{list}", "\\begin{list}{L}{}\\item x\\end{list}"},
      {"\\begin{document}x\\end{document}", "\\begin{document}x\\end{document}"},
      {"\\begingroup x\\endgroup", "\\begingroup x\\endgroup "},
      // The built-in logos by their names.
      {"\\LaTeX\\ and \\TeX", "\\LaTeX \\ and \\TeX "},
      // A definition that is not made keeps its parameters and body; one
      // without a name writes nothing of its own.
      {"\\def\\d#1.#2{abc}", "\\def\\d#1.#2{abc}%\n"},
      {"\\def{x}", "{x}"},
      // An environment's group is LaTeX's \\begingroup: braces stay
      // balanced when it is left open, closed in another paragraph or
      // opened inside an argument.
      {"\\newenvironment{foo}{[}{]}\\begin{foo}x", "\\newenvironment{foo}{[}{]}%\n\\begingroup [x"},
      {"\\newenvironment{foo}{[}{]}\\begin{foo}x\n\ny\\end{foo}z",
       "\\newenvironment{foo}{[}{]}%\n\\begingroup [x \\par y]\\endgroup z"},
      {"\\newenvironment{foo}{[}{]}\\fbox{\\begin{foo}x}y", "\\newenvironment{foo}{[}{]}%\n\\fbox{\\begingroup [x}y"},
      // A formula inside a formula is a subformula: its own "$" would end
      // the enclosing one.
      {"$x \\(z\\) y$", "$x{z}y$"},
      {"$x\\hbox{$z$}y$", "$x\\hbox{$z$}y$"},
      // A character \char made, which TeX reads otherwise than as text, is
      // written by its code: a backslash, a caret, a dollar, a percent, an
      // underscore, a tilde, an ampersand, a brace. (A blank after a code
      // of three digits ends it too.)
      {"a\\char92 b\\char94 c\\char36 d\\char37 e\\char95 f", "a\\char92 b\\char94 c\\char36 d\\char37 e\\char95 f"},
      {"a\\char126 b\\char38 c\\char123 d", "a\\char126 b\\char38 c\\char123 d"},
      {"$x\\char92 y$", "$x\\char92 y$"},
      // Accents the reader names internally are written as the control
      // symbols they were read from; an umlaut joined with its letter too.
      {"\\=a \\`e \\'e", "\\={a} \\`{e} \\'{e}"},
      {"\\\"{o}\\\"a \\\"U", "\\\"{o}\\\"{a} \\\"{U}"},
      // In text the circumflex, tilde and dot accents are the control
      // symbols (LaTeX refuses \hat, \tilde and \dot outside a formula); in
      // a formula the formula names; a circumflex of nothing stays one.
      {"a \\^{a} \\^a \\~n \\^{} \\.{o}", "a \\^{a} \\^{a} \\~{n} \\^{} \\.{o}"},
      {"$\\hat x \\tilde y \\^z \\.w$", "$\\hat{x}\\tilde{y}\\hat{z}\\dot{w}$"},
      {"\\mbox{$\\^a$ \\~b}", "\\mbox{$\\hat{a}$ \\~{b}}"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    TFmtDocumentScope scope;
    TexTree tree = ReadTexTree(row.text, &scope);
    const std::string latex = LaTeXOf(tree.root.get());
    EXPECT_EQ(latex, row.latex);
    TFmtDocumentScope again;
    TexTree reread = ReadTexTree(latex, &again);
    EXPECT_EQ(LaTeXOf(reread.root.get()), latex);
    EXPECT_EQ(PlainTextOf(reread.root.get()), PlainTextOf(tree.root.get()));
    if (tree.errors.empty()) {
      EXPECT_EQ(JoinLines(reread.errors), "");
    }
  }
}

TEST(WriteBack, ASampleArticleReadsBackToTheSamePlainText) {
  const std::string source = ReadFileText(std::string(QV_SOURCE_DIR) + "/tests/data/article-sample.tex");
  ASSERT_FALSE(source.empty());
  LoadedDocument first(source);
  EXPECT_EQ(first.Errors(), "");
  const std::string latex = LaTeXOf(first.Node());
  LoadedDocument second(latex);
  EXPECT_EQ(second.Errors(), "");
  EXPECT_EQ(PlainTextOf(second.Node()), PlainTextOf(first.Node())) << latex;
  EXPECT_EQ(LaTeXOf(second.Node()), latex);
  for (const char* kept : {"\\begin{itemize}", "\\end{enumerate}", "\\begin{thebibliography}{9}", "\\LaTeX \\ ",
                           "word}s", "wo$r$d", "\\cite{book}."})
    EXPECT_NE(latex.find(kept), std::string::npos) << kept << "\n" << latex;
  // No paragraph begins with a blank: the logo begins its paragraph.
  TFmtVerticalListNode* body = first.Node()->GetBody();
  for (int i = 0; i < body->GetItemCount(); ++i) {
    auto* paragraph = CheckedCast<TFmtParagraphNode>(body->ItemAt(i));
    if (!paragraph || paragraph->IsEmpty()) continue;
    CString text;
    paragraph->GetText(text);
    const std::string shown = text.str();
    const size_t first_shown = shown.find_first_not_of("\r\n");
    if (first_shown == std::string::npos) continue;
    EXPECT_NE(shown[first_shown], ' ') << shown;
  }
}

// LaTeX itself typesets the write-back of the document in the file. The
// commands only this viewer knows are given empty definitions first.
void TypesetWriteBack(const std::string& path) {
  const std::string source = ReadFileText(path);
  ASSERT_FALSE(source.empty());
  LoadedDocument document(source);
  const std::string latex = LaTeXOf(document.Node());
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("qv-writeback-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  {
    std::ofstream out(folder / "sample.tex", std::ios::binary);
    out << latex;
  }
  const std::string command = "cd '" + folder.string() +
                              "' && latex -interaction=nonstopmode -halt-on-error "
                              "'\\providecommand\\bibfile[1]{}\\input{sample.tex}' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  const std::string log = ReadFileText((folder / "texput.log").string());
  std::filesystem::remove_all(folder);
  EXPECT_EQ(status, 0) << latex << "\n" << log;
  EXPECT_EQ(log.find("\n! "), std::string::npos) << log;
}

// LaTeX itself typesets the write-back of the project's samples.
TEST(WriteBack, LaTeXTypesetsTheWriteBackOfTheSample) {
  if (std::system("command -v latex >/dev/null 2>&1") != 0) GTEST_SKIP() << "latex is not installed";
  for (const char* sample : {"/examples/welcome.tex", "/tests/data/article-sample.tex"}) {
    SCOPED_TRACE(sample);
    TypesetWriteBack(std::string(QV_SOURCE_DIR) + sample);
  }
}

}  // namespace
}  // namespace qvtest
