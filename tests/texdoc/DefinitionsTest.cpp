// Definitions a document makes: the six definition commands, environments,
// \DeclareMathOperator, the built-in macro source, and the scope every
// definition lives in (the document's, never the process's).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ParseErrors.h"
#include "core/Property.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/XDocument.h"
#include "core/XType.h"
#include "format/Primitives.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtDocumentScope.h"
#include "tests/support/TexTokenPrinter.h"
#include "tests/support/TexTreeReader.h"
#include "tex/TMacroProperty.h"
#include "tex/TTexTokenSource.h"
#include "tex/doc/BuiltinMacros.h"
#include "tex/doc/TFmtEnvironmentNode.h"
#include "tex/doc/TFmtMacroNode.h"

namespace qvtest {
namespace {

// The definition of a name in a scope: the document's, else the global.
TMacroProperty* MacroOf(const char* name, IFmtDocument* document) {
  TProperty* found = document ? document->GetSymbolProperty(name, g_symMACRO) : GetSymbolProperty(name, g_symMACRO);
  return dynamic_cast<TMacroProperty*>(found);
}

// TEXT read in FIRST writes LATEX; LATEX read in AGAIN writes itself. Both
// read without errors. Answers the tree of TEXT.
TexTree ExpectWritesBack(const char* text, const char* latex, TFmtDocumentScope& first, TFmtDocumentScope& again) {
  TexTree tree = ReadTexTree(text, &first);
  EXPECT_EQ(JoinLines(tree.errors), "");
  EXPECT_EQ(LaTeXOf(tree.root.get()), latex);
  TexTree reread = ReadTexTree(latex, &again);
  EXPECT_EQ(JoinLines(reread.errors), "");
  EXPECT_EQ(LaTeXOf(reread.root.get()), latex);
  return tree;
}

class Definitions : public ::testing::Test {
 protected:
  TFmtDocumentScope document_;
};

TEST_F(Definitions, DefinitionCommandsDefineAndWriteBack) {
  const struct {
    const char* text;
    const char* latex;
    const char* plain;
  } rows[] = {
      {"\\def\\a#1#2{#2#1}\\a xy", "\\def\\a#1#2{#2#1}%\nyx", "yx"},
      {"\\newcommand{\\b}[2]{#1-#2}\\b{p}{q}", "\\newcommand{\\b}[2]{#1-#2}%\np-q", "p-q"},
      {"\\newcommand\\b[2]{#1-#2}\\b{p}{q}", "\\newcommand{\\b}[2]{#1-#2}%\np-q", "p-q"},
      {"\\gdef\\g#1{(#1)}\\g z", "\\gdef\\g#1{(#1)}%\n(z)", "(z)"},
      {"\\def\\!{y}\\!", "\\def\\!{y}%\ny", "y"},
      {"\\def\\c{\\foo x}", "\\def\\c{\\foo x}%\n", ""},
      {"\\providecommand{\\p}{P}\\renewcommand{\\p}{Q}\\p", "\\providecommand{\\p}{P}%\n\\renewcommand{\\p}{Q}%\nQ",
       "Q"},
      {"\\globalnewcommand{\\h}[1]{<#1>}\\h 7", "\\globalnewcommand{\\h}[1]{<#1>}%\n<7>", "<7>"},
      {"x\\def\\a{a--b}", "x%\n\\def\\a{a--b}%\n", "x"},
      // The blank after a ligature is kept, as after any character.
      {"\\def\\g{''a'' b--- c}\\g", "\\def\\g{''a'' b--- c}%\n''a'' b--- c", "\"a\" b--- c"},
      // The name is read as a name: \\verb starts no verbatim text there.
      {"\\gdef\\verb{a b}\\verb|c|", "\\gdef\\verb{a b}%\na b{c}", "a bc"},
      {"\\newcommand{\\verb}{d}\\verb", "\\newcommand{\\verb}{d}%\nd", "d"},
      // A "}" where the body should be is no body: the body is empty, and
      // the "}" closes the group around the definition.
      {"{\\def\\f}x\\f", "{%\n\\def\\f{}%\n}x", "x"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    // What is written defines the same macros again.
    TFmtDocumentScope scope, again;
    TexTree tree = ExpectWritesBack(row.text, row.latex, scope, again);
    EXPECT_EQ(PlainTextOf(tree.root.get()), row.plain);
  }
}

// A name that a backslash does not spell (made by \csname: empty, with
// digits, blanks or markup characters, a ligature's) is written in the
// \csname form after \expandafter, which TeX needs to make the name before
// the command reads it; the reader takes an \expandafter before a
// definition command as part of the definition, so that it is written once
// at every round. The name defined is the same at every reading, and no
// other name (\{ for the empty one) is defined on the way.
TEST_F(Definitions, ANameMadeByCsnameIsDefinedAgainByWhatIsWritten) {
  const struct {
    const char* text;
    const char* latex;
    const char* name;
  } rows[] = {
      {"\\expandafter\\def\\csname\\endcsname{q}[\\csname\\endcsname]",
       "\\expandafter\\def\\csname \\endcsname {q}%\n[q]", ""},
      {"\\expandafter\\def\\csname x1\\endcsname{q}[\\csname x1\\endcsname]",
       "\\expandafter\\def\\csname x1\\endcsname {q}%\n[q]", "x1"},
      {"\\expandafter\\gdef\\csname a b\\endcsname#1{(#1)}\\csname a b\\endcsname z",
       "\\expandafter\\gdef\\csname a b\\endcsname #1{(#1)}%\n(z)", "a b"},
      {"\\expandafter\\def\\csname a{b\\endcsname{q}", "\\expandafter\\def\\csname a{b\\iffalse}\\fi\\endcsname {q}%\n",
       "a{b"},
      {"\\expandafter\\def\\csname a~b\\endcsname{q}", "\\expandafter\\def\\csname a\\string ~b\\endcsname {q}%\n", "a~b"},
      // The LaTeX commands take the name without braces, which would hold
      // the \csname unmade.
      {"\\newcommand{\\csname y1\\endcsname}[1]{q#1}\\csname y1\\endcsname r",
       "\\expandafter\\newcommand\\csname y1\\endcsname [1]{q#1}%\nqr", "y1"},
      {"\\expandafter\\renewcommand\\csname 22\\endcsname{q}", "\\expandafter\\renewcommand\\csname 22\\endcsname {q}%\n",
       "22"},
      {"\\expandafter\\renewcommand\\csname 2\\endcsname{q}", "\\expandafter\\renewcommand{\\2}{q}%\n", "2"},
      // Made without \expandafter (the reader makes the name all the same).
      {"\\def\\csname x1\\endcsname{q}", "\\expandafter\\def\\csname x1\\endcsname {q}%\n", "x1"},
      // The dashes and quotes the tokenizer joins into one name.
      {"\\def--{q}", "\\expandafter\\def\\csname -\\string -\\endcsname {q}%\n", "--"},
      {"\\expandafter\\def\\csname '\\endcsname{q}", "\\expandafter\\def\\csname '\\endcsname {q}%\n", "'"},
      // A name a backslash spells is written so, after the document's own
      // \expandafter, if it had one.
      {"\\expandafter\\def\\csname x\\endcsname{q}", "\\expandafter\\def\\x{q}%\n", "x"},
      {"\\expandafter\\def\\csname !\\endcsname{q}", "\\expandafter\\def\\!{q}%\n", "!"},
      {"\\def\\{{q}", "\\def\\{{q}%\n", "{"},
      {"\\def\\ {q}", "\\def\\ {q}%\n", " "},
      {"\\def\\'{q}", "\\def\\'{q}%\n", "_ACUTE"},
      {"\\newcommand{\\\"}{q}", "\\newcommand{\\\"}{q}%\n", "\""},
      // \expandafter before anything else stays as it was.
      {"\\expandafter\\foo\\def\\x{q}", "\\expandafter \\foo %\n\\def\\x{q}%\n", "x"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    TFmtDocumentScope scope, again;
    ExpectWritesBack(row.text, row.latex, scope, again);
    EXPECT_NE(MacroOf(InternSymbol(row.name), &scope), nullptr);
    EXPECT_NE(MacroOf(InternSymbol(row.name), &again), nullptr);
    for (const char* other : {"{", "x", "_BADMACRO"})
      if (std::string(other) != row.name) EXPECT_EQ(MacroOf(InternSymbol(other), &again), nullptr) << other;
  }
}

// A definition made by an expansion reads the expansion's parameters as
// the text of its arguments and "##1" as its own parameter, as TeX does.
TEST_F(Definitions, NestedDefinitionsTakeTheirParametersAsTeXDoes) {
  const struct {
    const char* text;
    const char* plain;
  } rows[] = {
      {"\\def\\g#1{\\def\\g##1{#1#1##1##1}\\g{#1#1}}\\g{z}", "zzzzzz"},
      {"\\def\\h#1{\\def\\k##1{[#1|##1]}}\\h{a}\\k{b}", "[a|b]"},
      {"\\newcommand{\\setx}[1]{\\def\\x##1{#1 ##1}}\\setx{A}\\x{B}", "A B"},
      {"\\def\\three#1{\\def\\two##1{\\def\\one####1{#1##1####1}}}\\three{x}\\two{y}\\one{z}", "xyz"},
      {"\\def\\p#1{\\def\\q##1##2{##2#1##1}}\\p{-}\\q{a}{b}", "b-a"},
  };
  for (const auto& row : rows) {
    TFmtDocumentScope scope;
    TexTree tree = ReadTexTree(row.text, &scope);
    EXPECT_EQ(JoinLines(tree.errors), "") << row.text;
    EXPECT_EQ(PlainTextOf(tree.root.get()), row.plain) << row.text;
  }
}

TEST_F(Definitions, BadDefinitionsAreReportedAndReadOn) {
  const struct {
    const char* text;
    const char* errors;
    const char* defined;  // the name defined, or null
    int parameters;
  } rows[] = {
      {"\\def{x}", "error 1: Missing control sequence for macro name in definition.\n", nullptr, 0},
      // After "{" the token that is no name goes back: x is text, "}" stray.
      {"\\newcommand{x}{y}",
       "error 1: Missing control sequence for macro name in definition.\n"
       "error 1: Out of context or unmatched '}' found (and kept as it is).\n",
       nullptr, 0},
      {"\\newcommand{\\x", "", nullptr, 0},
      {"\\newcommand{\\x}[a]{}",
       "error 1: Missing single digit when when parsing optional argument, possibly in a macro or environment "
       "definition.\n",
       "x", 0},
      {"\\newcommand{\\x}[2{}",
       "error 1: Missing close brace when parsing optional argument for a single digit, possibly in a macro or "
       "environment definition.\n",
       "x", 2},
      {"\\newcommand{\\x}[1][d]{#1}",
       "error 1: The optional first argument is not yet support for \\newcommand or \\newenvironment.\n", "x", 1},
      {"\\def\\x#2{}", "error 1: Invalid macro argument token\n", "x", 0},
      {"\\def\\x{ab", "error 1: Unexpected end of document reached while looking for a '}'.\n", "x", 0},
      {"\\def\\d#1.#2{}\\d", "error 1: Macro argument delimiters currently unsupported.\n", nullptr, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    TFmtDocumentScope scope;
    TexTree tree = ReadTexTree(row.text, &scope);
    EXPECT_EQ(JoinLines(tree.errors), row.errors);
    for (const char* name : {"x", "d", "_BADMACRO"}) {
      TMacroProperty* macro = MacroOf(name, &scope);
      if (row.defined && std::string(row.defined) == name) {
        ASSERT_NE(macro, nullptr);
        EXPECT_EQ(macro->GetParameterCount(), row.parameters);
      } else {
        EXPECT_EQ(macro, nullptr) << name;
      }
    }
  }
  // The body of an unsupported delimited definition is read with it and
  // does not show as text of the document.
  TFmtDocumentScope scope;
  TexTree delimited = ReadTexTree("\\def\\d#1.#2{body #1}after", &scope);
  EXPECT_EQ(PlainTextOf(delimited.root.get()), "after");
  auto* node = CheckedCast<TFmtMacroNode>(delimited.List()->GetFirstItem());
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->GetProperty(), nullptr);
}

TEST_F(Definitions, DefinitionNodesInTheDom) {
  TexTree tree = ReadTexTree("\\gdef\\g{x}", &document_);
  auto dom = std::make_unique<XDocument>(tree.root->GetInterface());
  tree.root->SetParent(dom.get());
  auto* node = CheckedCast<TFmtMacroNode>(tree.List()->GetFirstItem());
  ASSERT_NE(node, nullptr);
  EXPECT_STREQ(node->getAttribute("macro"), "g");
  EXPECT_STREQ(node->getAttribute("macro-type"), "gdef");
  node->setAttribute("macro-type", "renew-command");
  EXPECT_EQ(node->GetKind(), TFmtMacroNode::kRenewCommand);
  EXPECT_EQ(LaTeXOf(node), "\\renewcommand{\\g}{x}%\n");
  node->setAttribute("macro-type", "nonsense");
  EXPECT_EQ(node->getAttribute("macro-type"), nullptr);
  EXPECT_EQ(LaTeXOf(node), "{x}%\n");
  // A copy shares the definition's body; deleting it leaves the installed
  // definition.
  FmtNodePtr copy(node->Duplicate());
  EXPECT_EQ(static_cast<TFmtMacroNode*>(copy.get())->GetProperty()->GetBody(), node->GetProperty()->GetBody());
  tree.root.reset();
  copy.reset();
  ASSERT_NE(MacroOf("g", &document_), nullptr);
  TexTree use = ReadTexTree("\\g", &document_);
  EXPECT_EQ(PlainTextOf(use.root.get()), "x");
}

TEST_F(Definitions, EnvironmentsAreMacroPairs) {
  const struct {
    const char* text;
    const char* latex;
    const char* plain;
  } rows[] = {
      {"\\newenvironment{note}{\\begin{quote}}{\\end{quote}}",
       "\\newenvironment{note}{\\begin {quote}}{\\end {quote}}%\n", ""},
      // The begin macro starts a group, the end macro closes it (as LaTeX's
      // \\begingroup and \\endgroup).
      {"\\newenvironment{note}{[}{]}\\begin{note}x\\end{note}", "\\newenvironment{note}{[}{]}%\n\\begingroup [x]\\endgroup ", "[x]"},
      {"\\newenvironment{pair}[2]{(#1,#2}{)}\\begin{pair}ab\\end{pair}", "\\newenvironment{pair}[2]{(#1,#2}{)}%\n\\begingroup (a,b)\\endgroup ",
       "(a,b)"},
      {"\\newenvironment{e}{}{}", "\\newenvironment{e}{}{}%\n", ""},
      {"\\renewenvironment{e}{A}{B}\\begin{e}\\end{e}", "\\renewenvironment{e}{A}{B}%\n\\begingroup AB\\endgroup ", "AB"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    TFmtDocumentScope scope;
    TexTree tree = ReadTexTree(row.text, &scope);
    EXPECT_EQ(JoinLines(tree.errors), "");
    EXPECT_EQ(LaTeXOf(tree.root.get()), row.latex);
    EXPECT_EQ(PlainTextOf(tree.root.get()), row.plain);
  }
  TexTree tree = ReadTexTree("\\newenvironment{note}[1][x]{<#1}{>}", &document_);
  EXPECT_EQ(JoinLines(tree.errors),
            "error 1: The optional first argument is not yet support for \\newcommand or \\newenvironment.\n");
  auto* environment = CheckedCast<TFmtEnvironmentNode>(tree.List()->GetFirstItem());
  ASSERT_NE(environment, nullptr);
  EXPECT_EQ(environment->GetBeginMacro()->GetParameterCount(), 1);
  auto dom = std::make_unique<XDocument>(tree.root->GetInterface());
  tree.root->SetParent(dom.get());
  EXPECT_STREQ(environment->getAttribute("environment-type"), "new-environment");
  environment->setAttribute("environment-type", "renew-environment");
  EXPECT_EQ(LaTeXOf(environment), "\\renewenvironment{note}[1]{<#1}{>}%\n");
  environment->setAttribute("environment-type", "other");
  EXPECT_EQ(environment->GetKind(), 3);
  EXPECT_EQ(LaTeXOf(environment), "note}[1]{<#1}{>}%\n");
  tree.root.reset();
}

// TeX keeps the blank after the "}" of \end{x}, also where macros make
// the environment; the write-back keeps it too, also behind the control
// word an environment's end leaves.
TEST_F(Definitions, TheBlankAfterAnEnvironmentsEndIsKept) {
  const struct {
    const char* text;
    const char* plain;
  } rows[] = {
      {"one \\begin{small}two\\end{small} word", "one two word"},
      {"one \\begin{large}two\\end{large} word", "one two word"},
      {"\\newenvironment{e}{}{}a \\begin{e}b\\end{e} word", "a b word"},
      {"\\newenvironment{e}{[}{]}a \\begin{e}b\\end{e} word", "a [b] word"},
      {"\\newenvironment{e}{}{\\relax}a \\begin{e}b\\end{e} word", "a b word"},
      {"one \\begin{zzz}two\\end{zzz} word", "one two word"},
      {"one \\begin{small}two\\end{small}%\nword", "one twoword"},
      {"$\\begin{small}x\\end{small} y$", "xy"},
      {"one \\begin{small}two\\end{small}\n\nword", "one two word"},
      {"\\begin{center}two\\end{center} word", "two word"},
      {"\\begin{center}two\\end{center}\n\n\\section{S} word", "two S word"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    TFmtDocumentScope scope;
    TexTree tree = ReadTexTree(row.text, &scope);
    EXPECT_EQ(PlainTextOf(tree.root.get()), row.plain);
    const std::string latex = LaTeXOf(tree.root.get());
    TFmtDocumentScope again;
    TexTree reread = ReadTexTree(latex, &again);
    EXPECT_EQ(PlainTextOf(reread.root.get()), row.plain) << latex;
    EXPECT_EQ(LaTeXOf(reread.root.get()), latex);
  }
}

TEST_F(Definitions, DeclaredMathOperatorsAreDocumentMacros) {
  TexTree tree = ReadTexTree("\\DeclareMathOperator{\\sgn}{sgn}$\\sgn x$", &document_);
  EXPECT_EQ(JoinLines(tree.errors), "");
  EXPECT_EQ(LaTeXOf(tree.root.get()), "\\DeclareMathOperator{\\sgn}{sgn}${\\mathop{\\mbox{\\rm sgn}}}x$");
  EXPECT_NE(MacroOf("sgn", &document_), nullptr);
  EXPECT_EQ(MacroOf("sgn", nullptr), nullptr);
  // The text is kept as tokens: nothing in it closes the operator's braces
  // and reads on as definitions of the document.
  const char* hostile[] = {
      "\\DeclareMathOperator{\\x}{\\verb|}}}\\gdef\\evil{E}\\def\\y{|}\\x",
      "\\DeclareMathOperator{\\x{}\\gdef\\evil{E}}{t}\\x",
  };
  for (const char* text : hostile) {
    SCOPED_TRACE(text);
    TFmtDocumentScope scope;
    TexTree attack = ReadTexTree(text, &scope);
    EXPECT_EQ(MacroOf("evil", &scope), nullptr);
    EXPECT_EQ(MacroOf("evil", nullptr), nullptr);
  }
}

TEST(DefinitionScope, ADocumentsDefinitionsStayInThatDocument) {
  const char* definitions[] = {
      "\\def\\mine{A}",
      "\\gdef\\mine{A}",
      "\\global\\def\\mine{A}",
      "\\newcommand{\\mine}{A}",
      "\\globalnewcommand{\\mine}{A}",
      "\\DeclareMathOperator{\\mine}{A}",
      "\\newenvironment{mine}{A}{}\\def\\mine{\\begin{mine}\\end{mine}}",
      "\\globalnewenvironment{mine}{A}{}\\def\\mine{\\begin{mine}\\end{mine}}",
  };
  for (const char* text : definitions) {
    SCOPED_TRACE(text);
    {
      TFmtDocumentScope first;
      ReadTexTree(text, &first);
      EXPECT_NE(MacroOf("mine", &first), nullptr);
      TexTree use = ReadTexTree("\\mine", &first);
      EXPECT_NE(PlainTextOf(use.root.get()).find('A'), std::string::npos);
      // A second document read in the same process does not know it.
      TFmtDocumentScope second;
      TexTree other = ReadTexTree("\\mine", &second);
      EXPECT_EQ(LaTeXOf(other.root.get()), "\\mine ");
      EXPECT_EQ(MacroOf("mine", nullptr), nullptr);
      EXPECT_EQ(MacroOf("beginmine", nullptr), nullptr);
    }
  }
  // Conditions of \newif belong to the document too.
  TFmtDocumentScope first;
  TexTree set = ReadTexTree("\\newif\\ifmine\\minetrue\\ifmine Y\\else N\\fi", &first);
  EXPECT_EQ(PlainTextOf(set.root.get()), "Y");
  TFmtDocumentScope second;
  TexTree other = ReadTexTree("\\ifmine Y\\else N\\fi", &second);
  EXPECT_EQ(LaTeXOf(other.root.get()), "\\ifmine Y\\else N\\fi ");
  EXPECT_EQ(GetSymbolProperty("ifmine", InternSymbol("ifval")), nullptr);
}

TEST(DefinitionScope, DocumentsSeeAndShadowTheBuiltInSource) {
  TFmtDocumentScope first;
  TexTree bold = ReadTexTree("\\textbf{x}", &first);
  EXPECT_EQ(LaTeXOf(bold.root.get()), "{\\bf x}");
  TexTree redefined = ReadTexTree("\\renewcommand{\\textbf}[1]{[#1]}\\textbf{x}", &first);
  EXPECT_EQ(PlainTextOf(redefined.root.get()), "[x]");
  TFmtDocumentScope second;
  EXPECT_EQ(LaTeXOf(ReadTexTree("\\textbf{x}", &second).root.get()), "{\\bf x}");
  EXPECT_NE(MacroOf("textbf", nullptr), nullptr);
}

TEST(BuiltinMacros, TheSourceParsesWithoutErrors) {
  ASSERT_EQ(GetBuiltinMacroCount(), 89);
  for (int i = 0; i < GetBuiltinMacroCount(); ++i) {
    SCOPED_TRACE(GetBuiltinMacroText(i));
    TFmtDocumentScope scope;
    TexTree tree = ReadTexTree(GetBuiltinMacroText(i), &scope);
    EXPECT_EQ(JoinLines(tree.errors), "");
  }
  for (const char* name : {"eject", "textbf", "beginequation*", "begintiny", "endHuge", "FRAME",
                           "beginproclaim", "proclaim", "endproof", "begingather*", "iiiint", "notag"})
    EXPECT_NE(MacroOf(name, nullptr), nullptr) << name;
  EXPECT_EQ(MacroOf("FRAME", nullptr)->GetParameterCount(), 8);
  // \begin{align} is displayed mathematics around an array of "rl".
  TTexTokenSource source("test", "\\begin{align}x\\end{align}");
  EXPECT_EQ(JoinLines(ReadTexTokenLines(source, TexReadStage::kExpanded)),
            "cs begingroup\nseq \"$$\"\ncs beginarray\nchar {\nseq \"rl\"\nchar }\nchar x\ncs endarray\nseq "
            "\"$$\"\ncs endgroup\n");
}

TEST(BuiltinMacros, InstalledOncePerGlobalTable) {
  TMacroProperty* before = MacroOf("eject", nullptr);
  ASSERT_NE(before, nullptr);
  InstallBuiltinMacros();
  EXPECT_EQ(MacroOf("eject", nullptr), before) << "a second call defines nothing";
}

}  // namespace
}  // namespace qvtest
