/*
 * Holds a fixed table of TeX definitions as source text and runs them through the ordinary TeX
 * parser, so built-in macros are defined the same way as those a document writes itself. The parse
 * is done for its effect on the symbol table, and the nodes it returns are thrown away. A flag
 * keeps the work from being repeated, and a callback registered with the symbol table clears that
 * flag on a reset, after which the next install call parses everything again. The count and text
 * accessors read the same table and do not depend on the install having run.
 */
#include "tex/doc/BuiltinMacros.h"

#include "core/SymbolTable.h"
#include "format/ArgumentReaders.h"
#include "format/TFmtNode.h"

namespace {

// The 89 definitions, in the order they are parsed. \LaTeX and \TeX are
// primitives (GeneralPrimitives.cpp), so that they write back by name.
constexpr const char* kBuiltinMacros[] = {
    R"(\gdef\eject{\par})",
    R"(\gdef\footnotemark{})",
    R"(\gdef\footnotetext#1{\footnote{#1}})",
    R"(\gdef\hyphenation#1{})",
    R"(\gdef\keywordIndex#1{})",
    R"(\gdef\long{})",
    R"(\gdef\newpage{\par})",
    R"(\gdef\nobreak{})",
    R"(\gdef\nopagebreak{})",
    R"(\gdef\notin{\not{\in}})",
    R"(\gdef\outer{})",
    R"(\gdef\pagenumbering#1{})",
    R"(\gdef\pagestyle#1{})",
    R"(\gdef\singlespace{})",
    R"(\gdef\thispagestyle#1{})",
    R"(\gdef\underbar#1{\underline{#1}})",
    R"(\gdef\mod#1{\ {\mbox{\rm mod\ }{#1}}})",
    R"(\gdef\pmod#1{\ ({\mbox{\rm mod\ }{#1}})})",
    R"(\gdef\pod#1{\ ({#1})})",
    R"(\gdef\beginlongtable{\begintabular})",
    R"(\gdef\endlongtable{\endtabular})",
    R"(\gdef\beginslide{\par\hrule height 3pt\par\medskip})",
    R"(\gdef\endslide{\egroup\par\bigskip})",
    R"(\gdef\beginabstract{\centerline{\bf Abstract}\beginquotation\small})",
    R"(\gdef\endabstract{\endquotation})",
    R"(\gdef\textcolor#1#2{{\color{#1}#2}})",
    R"(\gdef\colon{:})",
    R"(\gdef\lbrace{\{})",
    R"(\gdef\rbrace{\}})",
    R"(\gdef\lbrack{\[})",
    R"(\gdef\rbrack{\]})",
    R"(\gdef\menubutton{\buttonbox{{\phantom{\normalsize\rm{x}}}}})",
    R"(\gdef\addcontentsline#1#2#3{})",
    R"(\gdef\addtocontents#1#2{})",
    R"(\gdef\settodepth#1#2{})",
    R"(\gdef\settoheight#1#2{})",
    R"(\gdef\settowidth#1#2{})",
    R"(\gdef\bold#1{{\bf #1}})",
    R"(\gdef\mathbb#1{\Bbb{#1}})",
    R"(\gdef\emph#1{{\em #1}})",
    R"(\gdef\textbf#1{{\bf #1}})",
    R"(\gdef\textit#1{{\it #1}})",
    R"(\gdef\textrm#1{{\rm #1}})",
    R"(\gdef\textsc#1{{\sc #1}})",
    R"(\gdef\textsf#1{{\sf #1}})",
    R"(\gdef\textsl#1{{\it #1}})",
    R"(\gdef\texttt#1{{\tt #1}})",
    R"(\gdef\textup#1{{\rm #1}})",
    R"(\gdef\itshape#1{{\it #1}})",
    R"(\gdef\slshape#1{{\sl #1}})",
    R"(\gdef\upshape#1{{\rm #1}})",
    R"(\newenvironment{equation*}{\begin{equation}}{\end{equation}})",
    R"(\newenvironment{tiny}{\tiny}{})",
    R"(\newenvironment{small}{\small}{})",
    R"(\newenvironment{normalsize}{\normalsize}{})",
    R"(\newenvironment{large}{\large}{})",
    R"(\newenvironment{Large}{\Large}{})",
    R"(\newenvironment{LARGE}{\LARGE}{})",
    R"(\newenvironment{huge}{\huge}{})",
    R"(\newenvironment{Huge}{\Huge}{})",
    R"(\globalnewcommand{\FRAME}[8]{\includegraphics{#7}})",
    R"(\gdef\Cal{\cal})",
    R"(\gdef\define{\def})",
    R"(\gdef\document{\begindocument})",
    R"(\gdef\DOTSB{})",
    R"(\gdef\DOTSI{})",
    R"(\gdef\epsfbox#1{{\color{red}\fbox{EPS is not yet supported.}}})",
    R"(\gdef\iff{\DOTSB\;\Longleftrightarrow\;})",
    R"(\gdef\implies{\DOTSB\;\Longrightarrow\;})",
    R"(\gdef\impliedby{\DOTSB\;\Longleftarrow\;})",
    R"(\gdef\joinrel{\!\!\!\!})",
    R"(\gdef\lvert{\vert})",
    R"(\gdef\rvert{\vert})",
    R"(\gdef\lVert{\Vert})",
    R"(\gdef\rVert{\Vert})",
    R"(\gdef\iint{\mathop{\int\!\int}})",
    R"(\gdef\iiint{\mathop{\int\!\int\!\int}})",
    R"(\gdef\iiiint{\mathop{\int\!\int\!\int\!\int}})",
    R"(\gdef\idotsint{\mathop{\int\cdots\int}})",
    R"(\gdef\qedsymbol{\fbox{\phantom{\small x}}})",
    R"(\gdef\qed{\hfill\qedsymbol})",
    R"(\gdef\notag{})",
    R"(\globalnewenvironment{proclaim}[1]{\par\noindent{\bf #1.\ }}{\par})",
    R"(\gdef\proclaim#1{\beginproclaim{#1}})",
    R"(\globalnewenvironment{proof}{\par\noindent{\it Proof.\ }}{\qed\par})",
    R"(\globalnewenvironment{align}{$$\begin{array}{rl}}{\end{array}$$})",
    R"(\globalnewenvironment{align*}{$$\begin{array}{rl}}{\end{array}$$})",
    R"(\globalnewenvironment{gather}{$$\begin{array}{c}}{\end{array}$$})",
    R"(\globalnewenvironment{gather*}{$$\begin{array}{c}}{\end{array}$$})",
};
// Adding or removing a row stops the build until this number is changed too. It also catches a
// lost comma: the compiler would join the two neighbouring literals into one element, and the
// count would drop to 88.
static_assert(sizeof kBuiltinMacros / sizeof kBuiltinMacros[0] == 89);

// Set only by InstallBuiltinMacros and cleared only by the callback registered there.
bool g_installed = false;

}  // namespace

// Parsed without a document, the definitions go to the global table: they
// are the built-in vocabulary every document falls back to. Once per
// global table: the definitions die with it, and so does the flag.
void InstallBuiltinMacros() {
  // A repeated call leaves here, before it could register a second callback or define the macros
  // again.
  if (g_installed) return;
  // Set ahead of the parsing, so a call that arrived while the texts are being parsed would return
  // at once instead of starting over.
  g_installed = true;
  // Without this callback the flag would stay set after a reset, and the new table would never
  // receive the definitions. The lambda captures nothing, because the flag has static storage and
  // outlives every table.
  RegisterSymbolTableReset("built-in macros", [] { g_installed = false; });
  // The parser's result belongs to this loop, which deletes each node before the next text is
  // parsed. The order matches the indexes of GetBuiltinMacroText: index 0, the \eject definition,
  // goes first.
  for (const char* text : kBuiltinMacros) TFmtNode::DeleteNode(ParseTeXString(text, nullptr));
}

// Worked out from the array's type at compile time, so it cannot drift from the table.
int GetBuiltinMacroCount() { return int(sizeof kBuiltinMacros / sizeof kBuiltinMacros[0]); }

// Valid indexes run from 0 to 88; -1 and 89 both give null, as the range is tested before the
// array is read. The pointer refers to a string literal, so it stays valid for the whole run and
// the caller must not free it.
const char* GetBuiltinMacroText(int index) {
  return index >= 0 && index < GetBuiltinMacroCount() ? kBuiltinMacros[index] : nullptr;
}
