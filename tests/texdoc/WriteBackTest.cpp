// The LaTeX write-back ("Copy as LaTeX") read again: it gives the same
// write-back and the same plain text, keeps the text's blanks where they
// were, writes environments and the built-in macros by name, and is what
// LaTeX itself reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/DomInterface.h"
#include "core/XDocument.h"
#include "core/XType.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtDocumentScope.h"
#include "format/TFmtParagraphNode.h"
#include "format/TFmtVerticalListNode.h"
#include "tests/support/DomTestSupport.h"
#include "tests/support/TexTreeReader.h"
#include "tests/support/TreePrinter.h"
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
      // An empty formula: its two fences would read as a display's "$$".
      {"a $ $ b", "a $ $ b"},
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

// The write-back of hostile material read again writes the same text: a
// second round changes nothing. Each row reads as a tree of its own scope,
// or as a document laid out (lists of floats, directory lists' columns).
struct Written {
  std::string latex, plain;
};

Written WrittenOnce(const std::string& text, bool document) {
  if (document) {
    LoadedDocument loaded(text);
    return {LaTeXOf(loaded.Node()), PlainTextOf(loaded.Node())};
  }
  TFmtDocumentScope scope;
  TexTree tree = ReadTexTree(text, &scope);
  return {LaTeXOf(tree.root.get()), PlainTextOf(tree.root.get())};
}

TEST(WriteBack, HostileMaterialWritesBackToAFixedPoint) {
  const struct {
    const char* text;
    bool document;
  } rows[] = {
      // Parameters of definitions nested in definitions: "##1" is the
      // inner definition's own, written as it was read.
      {"\\def\\three#1{\\def\\two##1{\\def\\one####1{#1##1####1}}}\\three{x}\\two{y}\\one{z}", false},
      {"\\def\\h#1{\\def\\k##1{[#1|##1]}}\\h{a}\\k{b}", false},
      {"\\newenvironment{e}{\\def\\k##1{(##1)}}{}\\begin{e}\\k{a}\\end{e}", false},
      {"\\def\\d#1.#2{\\def\\k##1{##1}}", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    const Written first = WrittenOnce(row.text, row.document);
    const Written second = WrittenOnce(first.latex, row.document);
    EXPECT_EQ(second.latex, first.latex);
    EXPECT_EQ(second.plain, first.plain) << first.latex;
    EXPECT_EQ(WrittenOnce(second.latex, row.document).latex, second.latex);
  }
}

// ---- DOM edits and the write-back ----

// A read document's DOM nodes, in document order.
std::vector<QVDomNode*> DomNodesOf(TFmtNode* root) {
  std::vector<QVDomNode*> out, pending{root->GetInterface()};
  while (!pending.empty()) {
    QVDomNode* node = pending.back();
    pending.pop_back();
    out.push_back(node);
    std::vector<QVDomNode*> children;
    for (QVDomNode* c = node->table->getFirstChild(node); c; c = c->table->getNextSibling(c)) children.push_back(c);
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  return out;
}

const QVDomElementTable* ElementTable(QVDomNode* node) {
  return reinterpret_cast<const QVDomElementTable*>(node->table);
}

// The n-th element named `name` (and, for a control sequence, whose name
// is `sequence`).
QVDomNode* NthElement(TFmtNode* root, const char* name, int n = 0, const char* sequence = nullptr) {
  for (QVDomNode* node : DomNodesOf(root)) {
    if (node->table->getNodeType(node) != QV_DOM_ELEMENT_NODE) continue;
    if (std::string(node->table->getNodeName(node)) != name) continue;
    if (sequence) {
      const char* own = ElementTable(node)->getAttribute(node, "control-sequence");
      if (!own || std::string(own) != sequence) continue;
    }
    if (n-- == 0) return node;
  }
  return nullptr;
}

// A group's markers hold its braces: an edit that would remove, replace,
// move or rename one, or make another node one, is refused as no
// modification allowed, and a free copy of one goes into no tree; the tree
// and the write-back stay as they were. The edits beside them that the
// DOM allows (a switch inside the group, a formula's whole content, a
// script's slot) leave a write-back that reads back as the tree it came
// from.
TEST(WriteBack, DomEditsKeepGroupsBalancedAndFormulasReadable) {
  const char kText[] = "Text {\\it group} here $x_k^2$ and $y$.\n\nNext.\n";
  struct Row {
    const char* name;
    int code;  // 0: allowed
    std::function<void(TFmtNode* root, XDocument* dom)> edit;
  };
  auto begin = [](TFmtNode* r) { return NthElement(r, "control-sequence", 0, "_BEGINGROUP"); };
  auto end = [](TFmtNode* r) { return NthElement(r, "control-sequence", 0, "_ENDGROUP"); };
  auto paragraph = [](TFmtNode* r, int n = 0) { return NthElement(r, "paragraph", n); };
  auto parent = [](QVDomNode* n) { return n->table->getParentNode(n); };
  const Row rows[] = {
      {"remove the opening marker", -7, [&](TFmtNode* r, XDocument*) { paragraph(r)->table->removeChild(paragraph(r), begin(r)); }},
      {"remove the closing marker", -7, [&](TFmtNode* r, XDocument*) { parent(end(r))->table->removeChild(parent(end(r)), end(r)); }},
      {"replace the opening marker with a text", -7,
       [&](TFmtNode* r, XDocument* dom) { paragraph(r)->table->replaceChild(paragraph(r), dom->createTextNode("t"), begin(r)); }},
      {"replace the closing marker with a fragment", -7,
       [&](TFmtNode* r, XDocument* dom) {
         QVDomNode* fragment = dom->createDocumentFragment();
         fragment->table->appendChild(fragment, dom->createTextNode("t"));
         int code = DomErrorOf([&] { paragraph(r)->table->replaceChild(paragraph(r), fragment, end(r)); });
         EXPECT_NE(fragment->table->getFirstChild(fragment), nullptr);  // nothing moved
         if (code) ThrowDOMException(code);
       }},
      {"move the closing marker to the front", -7,
       [&](TFmtNode* r, XDocument*) {
         QVDomNode* p = paragraph(r);
         p->table->insertBefore(p, end(r), p->table->getFirstChild(p));
       }},
      {"move the opening marker to the next paragraph", -7,
       [&](TFmtNode* r, XDocument*) { paragraph(r, 1)->table->appendChild(paragraph(r, 1), begin(r)); }},
      {"rename the opening marker", -7,
       [&](TFmtNode* r, XDocument*) { ElementTable(begin(r))->setAttribute(begin(r), "control-sequence", "it"); }},
      {"make a switch a closing marker", -7,
       [&](TFmtNode* r, XDocument*) {
         QVDomNode* it = NthElement(r, "control-sequence", 0, "it");
         ElementTable(it)->setAttribute(it, "control-sequence", "_ENDGROUP");
       }},
      {"append a copy of the opening marker", -3,
       [&](TFmtNode* r, XDocument*) { paragraph(r, 1)->table->appendChild(paragraph(r, 1), begin(r)->table->cloneNode(begin(r), 1)); }},
      {"remove the switch inside the group", 0,
       [&](TFmtNode* r, XDocument*) {
         QVDomNode* it = NthElement(r, "control-sequence", 0, "it");
         parent(it)->table->removeChild(parent(it), it);
       }},
      {"remove a formula's script", 0,
       [&](TFmtNode* r, XDocument*) {
         QVDomNode* script = NthElement(r, "script");
         parent(script)->table->removeChild(parent(script), script);
       }},
      {"remove a formula's only text", 0,
       [&](TFmtNode* r, XDocument*) {
         QVDomNode* math = NthElement(r, "inline-math", 1);
         math->table->removeChild(math, math->table->getFirstChild(math));
       }},
      {"empty a script's subscript", 0,
       [&](TFmtNode* r, XDocument*) {
         QVDomNode* slot = NthElement(r, "subscript");
         parent(slot)->table->removeChild(parent(slot), slot);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LoadedDocument doc(kText);
    TFmtNode* root = doc.Node();
    ASSERT_NE(begin(root), nullptr);
    ASSERT_NE(end(root), nullptr);
    const std::string outline = DomOutline(root), latex = LaTeXOf(root);
    EXPECT_EQ(DomErrorOf([&] { row.edit(root, root->OwnerDocumentImpl()); }), row.code);
    const std::string written = LaTeXOf(root);
    if (row.code) {
      EXPECT_EQ(DomOutline(root), outline);
      EXPECT_EQ(written, latex);
      continue;
    }
    EXPECT_NE(written, latex);
    LoadedDocument again(written);
    EXPECT_EQ(again.Errors(), "") << written;
    EXPECT_EQ(DomOutline(again.Node()), DomOutline(root)) << written;
    EXPECT_EQ(PlainTextOf(again.Node()), PlainTextOf(root)) << written;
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
