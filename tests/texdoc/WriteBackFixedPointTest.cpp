// The LaTeX write-back reads back as what was read: a text is read, laid
// out and drawn, written; what was written is read, shown and written
// again, and the two texts are equal (the first within the growth bound of
// the fuzz targets). Each row is read both ways a text is
// read: as the fuzz target reads it (one list in a document scope,
// TexWriteBack.h) and as a document's file (its body's paragraphs, with
// the DOM outline of both readings compared too).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/ParseErrors.h"
#include "format/TFmtVerticalListNode.h"
#include "tex/TTexTokenSource.h"
#include "tests/fuzz/TexWriteBack.h"
#include "tests/support/FormatPass.h"
#include "tests/support/ReadDocument.h"
#include "tests/support/TexTreeReader.h"
#include "tests/support/TreePrinter.h"

namespace qvtest {
namespace {

struct WrittenDocument {
  std::string latex;
  std::string dom;
};

// The body of TEXT read as a document's, laid out and drawn: its LaTeX and
// its DOM outline.
WrittenDocument ReadDocumentShowAndWrite(const std::string& text) {
  ReadDocument document(text);
  {
    FormatPass pass(400, 300);
    pass.Begin(document.node);
    pass.LayOutAndDraw(document.node, 0, 0, false);
  }
  return {LaTeXOf(document.node->GetBody()), DomOutline(document.node->GetBody())};
}

TEST(WriteBackFixedPoint, WhatIsWrittenReadsBackAndWritesTheSame) {
  const char* const rows[] = {
      // A script outside mathematics is shown in red; the red is the
      // reader's mark, not the document's, and is not written.
      "{r_",
      "a^b c",
      "x_{yz} and x^{} w",
      // also when the script joins a node that \limits made.
      "{a}\\limits_{{x}} and \\sum\\limits^y",
      // The line ends written around a float and after a heading and its
      // label are no blanks.
      "a\\begin{figure}[h]x\\end{figure}",
      "a\\begin{figure}x\\end{figure}b",
      "\\section{A}\\label{s} b",
      "\\section{A} b",
      "a\\section*{B}\\label{t}c",
      // A user primitive's number argument (and \\looseness's) is written
      // bare, as its reader reads it; the others in braces.
      "\\newQuorvexPrimitive{pp}{oamir}\\pp[x]{y}{2pt}{-3}{r}",
      "\\newQuorvexPrimitive{qq}{ia}\\qq 12{z} and \\qq-7 w",
      "\\looseness=-2 a \\looseness 3",
      // The reader of an eqnarray in text starts a new line after its
      // end, where a line end would read as an empty line.
      "a\\begin{eqnarray*} x \\end{eqnarray*}b",
      "\\begin{eqnarray} a \\end{eqnarray}\n\\begin{eqnarray*} x \\end{eqnarray*}",
      // Outside a formula the blanks around a \\left's content are read as
      // its own, and are not added when written.
      "x\\left\\langle a\\right\\rangle y",
      "x\\left( a \\right) y {\\left\\{ b\\right.}",
      // The empty cells that layout adds for the columns of a template are
      // not written (layout adds them again): a wide template with few
      // cells writes a text of the input's order.
      "$\\begin{array}{*{1000}{c}} a \\\\ b & c \\end{array}$",
      "$\\begin{tabular}{*{900}{p{1pt}}c} a & \\\\ \\\\ & b \\end{tabular}$",
      "$\\begin{array}{|c|l|*{500}{r}|} \\hline d & \\multicolumn{2}{c|}{e} \\\\ \\hline \\end{array}$",
      // A glue's end is looked past for "plus" and "minus": the control
      // word found there is given back, and the blank after it is skipped
      // when it is read again, as it was when it was read first.
      "\\hspace{\\x} \\a b",
      "\\kern\\x \\a b \\hskip 1pt\\a c",
      // The second script of a nucleus is the same slot as the first.
      "$x^2_i$",
      "$x_{ab}^{c} \\sum_a^b y\\sp 1\\sb 2$",
      // A script of characters from a macro and from the text, written as
      // one run.
      "\\def\\q{1}$x^{\\q0}_{\\q.5} y^{\\q+}$ \\def\\r{a}$x^{\\r b}$",
      // A control character \\char made is written by its code: as itself
      // it would read back as a blank, or as nothing (a carriage return of
      // a verbatim line's text, in a link's label).
      "a{\\char10}b{\\char13}c\\char9 d\\char127 e",
      "\\docLink{u}[\\verbatimlines{\\verb|a|\\\\\\verb|b|}]{z}",
      // A MathML text is one run with its blanks when shown, and words when
      // its LaTeX is read: the line ends where the words would end it.
      "a \\beginMathML <math><mtext>one two three four five six seven eight nine ten eleven "
      "twelve (thirteen) fourteen</mtext></math>\\endMathML b",
      // White space inside a MathML token's text, which TeX drops in a
      // formula, is written as control spaces; \\verb keeps its blanks.
      "a \\beginMathML <math><mo>a b</mo><mi>c  d</mi><mi>g\th</mi><mtext>e f</mtext></math>\\endMathML b",
      "$x\\verb|a b|$ \\beginMathML <math><mi mathvariant=\"bold\">p</mi><mrow><mo>q r</mo></mrow></math>\\endMathML",
      // A word that starts with a character other than a letter, a digit
      // or a point (a repair's "<null/>") starts no new line past the line
      // length: read again, that character breaks none.
      "a bcdefgh ijklmnop qrstuvw xyz abcdefg hijklmnop qrstuv wxyz abcdefgh \\beginMathML "
      "<math><mfrac><mi>a</mi></mfrac></math>\\endMathML",
      // \\symbol's number is written as its argument.
      "\\symbol{94}\\symbol{99999999999999999999999}\\symbol{-1} x\\symbol{\"7E}",
      // A name that no backslash spells, made of an environment's name
      // that holds commands, is written through \\csname with each
      // command after \\string: read back, no conditional in it takes the
      // text after it, no \\begin{...} or \\newif in it is resolved and no
      // \\verb or \\endcsname in it ends it.
      "\\begin{a\\iffalse}x y z",
      "\\begin{a\\ifcase 1 b\\or c\\fi}x y",
      "\\begin{a\\newif\\ifb\\btrue}x",
      "\\begin{a\\begin{verbatim}y}x",
      "\\begin{a\\end{quote}}x",
      "\\begin{a\\csname b\\endcsname}x",
      "\\begin{a\\endcsname}x",
      "\\begin{a\\verb}x",
      "\\begin{a\\verb|%|}x",
      // A length's name made by \\csname is that name, written as such a
      // name is written; \\csname with no \\endcsname in the argument is
      // the length's raw name.
      "\\addtolength{\\csname _\\endcsname }{1pt}x",
      "\\newlength{\\csname a b\\endcsname}\\setlength{\\csname a b\\endcsname}{2pt}x",
      "\\setlength{\\csname j\\j\\endcsname }{1pt}x",
      "\\setlength{\\csname a{\\iffalse}\\fi\\endcsname}{1pt}x \\setlength{\\csname \\iffalse{\\fi}b\\endcsname}{2pt}y",
      "\\setlength{\\csname a\\endcsname b}{1pt}x\\setlength{\\csname a}{1pt}y\\setlength{\\csname}{1pt}z",
      // \\let's operands, one token each, read unexpanded, are written in
      // braces as each argument is, and read back from them.
      "\\let\\a(x\\let\\b\\c y\\let\\d=\\e z",
      "\\let\\a{b}c",
      "\\let\\bgroup={ \\let\\egroup=}",
      "\\let\\a\\frac{1}{2}\\let\\b{\\frac}{3}{4}",
      // The line ends written around a minipage or a directory list, and
      // after a line break's skip, are no blanks; an empty last item of a
      // directory list stays.
      "a\\begin{minipage}{1cm}x\\end{minipage}b",
      "x\\begin{dirlist}[rv] a\\end{dirlist}y",
      "\\begin{dirlist}[lv] & & & \\end{dirlist}",
      "\\parbox[t]{1cm}{\\vbox{x\\\\[2pt]y\\par z}}",
      // Nor after a display; a blank after a hidden line end, or an empty
      // display's number, is no empty line.
      "a$$x$$y",
      "a\\[x\\]y",
      "a$$x$$ y",
      "\\centerline{A}x",
      "\\begin{displaymath}\\leqno (1)\\end{displaymath}",
      "\\begin{tabular}{c}a\\end{tabular}\n\\begin{dirlist}[lh] a \\end{dirlist}",
      // A definition's name is read as a name, \\verb too; a "}" after the
      // name is no body and closes what encloses the definition.
      "\\gdef\\verb{a b}\n{x}",
      "\\operatorname{lim\\gdef\\begin{displaymath}}y \\def\\jQ}{T}",
      // \\let reads the token after the name, or an argument after "=":
      // its value is written so that it reads back the same way.
      "\\let\\a(x \\let\\b{y} \\let\\c=\\d z {\\let\\e}w \\let{f}{g}",
      "\\def\\p#1#2{(#1,#2)}\\let\\q=\\p \\let\\r\\relax",
      // Nor around a tabbing or a picture, closed or left open.
      "x\\begin{tabbing}a\\=b\\\\c\\end{tabbing}y",
      "\\begin{tabbing}a{\\begin{e}",
      "x\\begin{picture}(1,1)\\put(0,0){a}\\end{picture}y \\begin{picture}(2,2)",
      // A length whose word names no unit is of internal units: it is
      // written as such, in points, not as a bare number.
      "\\includegraphics[16383pt,16383ptsi{]{m}\\hspace{3zz} b",
      // A stray "}" kept in an option that is written in braces (a live
      // expression's display, a root's index) closes no group read back.
      "\\Apply{}[\\Arg[]}",
      "$\\sqrt[a}b]{c}$",
      // A live expression's only argument read from a group of several
      // items stays one argument.
      "$\\Apply{f}{{a+b}}$",
      "\\Apply{}{{\\foo{a}}}",
      "$\\Apply{f}{{\\Apply{g}{x}y}}$",
      // A formula in braces as an operator or argument stands for what it
      // holds, as a formula alone does.
      "\\Apply{{$x$}}{y}",
      "\\Apply{f}{{$a+b$}}",
      // A video's alternative inside a formula is text, the default one
      // and one of the document's alike.
      "$\\includevideo{f}{}{x.avi}$",
      "$\\includevideo{f}{two words}{x.avi}$",
      // A raw argument (a file name, a citation's keys) never takes the
      // "}" of a group around its command, nor the end of a formula: the
      // braces it is written in could not hold it.
      "{\\includevideo{t}{a}}b",
      "\\caption{\\caption\\includevideo{loose}}",
      "\\includevideo{t}{\\includevideo{t}{A}{r}}]{{x}{y}}",
      "$\\includevideo{t}{a}$ b",
      "{\\cite}x \\cite}y",
      "{\\includegraphics}z",
      // The name an empty file argument gives is written as an empty
      // argument, with the blank after it.
      "\\includeaudio{ } x \\includevideo{t}{a}{ } y \\includegraphics{ } z",
      // A "#" kept as a character is written as one: two of them, or one
      // and a digit, written as they stand would read back as one "#" or
      // as a parameter.
      "a##b ####c x##1 {y##2}",
      "\\newmenu{m}{\\newmenu{n}{e####f}}",
      "$a##b##1$",
      // \\verb in a definition's text or a theorem's caption is written
      // with a delimiter, as it was read, not as the group it is handed on as.
      "\\def\\x{\\verb|a}|\\verb!!}\\x",
      "\\newtheorem{t}{A\\verb|}}}\\gdef\\e{E}|}\\begin{t}y\\end{t}",
      // A blank after a character written by its code is not taken as
      // the end of the number.
      "a} b",
      // A link without a variable whose first argument is one control
      // word: read back, that word is no variable.
      "\\inputboxLink\\Lin{a}{b}{c}",
      "\\yesNoLink\\Lin{a}{b}",
      // A short stack's position that is no column letter is neither laid
      // out nor read back from a tabular's template.
      "$\\shortstack[q]{a\\\\b}$",
      // Nor around a verbatim block, in text or in a box's argument, from
      // the environment, \\verbatimlines or \\includeverbatim.
      "x\\begin{verbatim}a\\end{verbatim}",
      "\\mbox{x\\begin{verbatim}a\\end{verbatim}}y",
      "\\mbox{x\\verbatimlines{\\verb|a|\\\\\\verb|b|}}y",
      "{\\A\\includeverbatim{}\\includeverbatim{}} y",
      // Nor around an array, a tabbing or a picture in text, at the text's
      // end or before a brace.
      "\\begin{array}{c}a\\end{array}",
      "{x\\begin{tabular}{c}a\\end{tabular}}y",
      "\\left(\\begin{array}{cc}1 & 2\\end{array}\\right) x",
      "\\begin{tabbing}a\\end{tabbing}",
      "\\mbox{\\begin{picture}(1,1)\\end{picture}}",
      // A tabular's cells are text even inside a formula, and the cells of
      // an array in text are read as text: a \\left there keeps the blanks
      // around its content as the content's own, and the line ends around
      // an array in it are no blanks.
      "$\\begin{tabular}{c} \\left( \\begin{array}{c}a\\end{array}\\right) \\end{tabular}$",
      "$\\begin{array}{c}\\begin{tabular}{c} \\cases{} \\end{tabular}\\end{array}$",
      "\\begin{array}{c}\\left( \\begin{array}{c}a\\end{array}\\right)\\end{array}",
      "x\\matrix{\\left( \\begin{array}{c}a\\end{array}\\right)} y",
      // A matrix or a short stack read in text drops the blanks at its
      // cells' edges, as an array's body does: it is written as one.
      "x\\matrix{ z & a \\cr w} y",
      "\\begin{tabular}{c}\\matrix{z \\cr w}\\end{tabular}",
      "x\\shortstack{a \\\\ b} y",
      // A live expression's part made of a node that writes nothing (a
      // definition without its name) is the empty expression that the
      // "{}" written for it reads back as.
      "$\\Apply{f}{a \\def}$",
      "$\\Apply{f}{\\def}$ $\\Apply{\\def}{x}$",
      // A length of internal units past what a decimal of points in 32
      // bits holds reads back as the same length.
      "\\parindent={2147483647} x \\parindent={-2147483645} y",
      // A multiple of a length whose name is no control word (\\end{a3pt}
      // is the sequence "enda3pt") is written with the name in the
      // \\csname form: as a control word it would end at the digit.
      "$\\begin{array}{c}\\left\\|\\rule{1pt}{1638\\end{a3pt}}\\right\\|\\end{array}$",
      "\\hspace{-\\end{b2}} x",
      // A length named by a control sequence that stood unexpanded (after
      // \\noexpand, or a macro the reader could no longer expand) names it
      // after \\noexpand again: written bare, the macro of that name would
      // be expanded where the text is read again, its text spilling out
      // after the length (a macro whose use does not match its parameter
      // text gives another length).
      "\\def\\b{x}\\hspace{\\noexpand\\b}y \\rule[-\\noexpand\\b]{2\\noexpand\\b}{\\noexpand\\c}",
      "\\def\\g\\rule[{x}\\rule{\\noexpand\\g}{1pt} \\kern\\noexpand\\csname a b\\endcsname z",
      "\\def\\hsize{3pt}\\vspace{.5\\noexpand\\hsize} \\makebox[\\noexpand\\b]{x}",
      // A length named \\verb is named through \\csname: after its name the
      // tokenizer would read a verbatim text.
      "\\rule{1pt}{\\noexpand\\verb|y|}z \\hspace{2\\verb|w|}|x| \\kern\\csname verb\\endcsname|v|",
      // An environment's end that the document has made a macro still ends
      // the array being read, as the end written back does; elsewhere the
      // macro stands.
      "\\gdef\\endarray{$}$\\begin{array}{c}a\\end{array}$ x \\endarray y",
      "\\def\\endtabular{z}\\begin{tabular}{c}a\\end{tabular} b",
      // The blank word of \\roman below 1 beside blanks.
      "\\newcounter{c}\\setcounter{c}{0}\n\\roman{c} x \\Roman{c}\\alph{c} y",
      // A \\verb read into a definition's text, a theorem's caption, an
      // environment's texts or an operator's name is written as a \\verb
      // again, not as its name and a braced text (which reads back as a
      // \\verb delimited by the blank): empty, with braces, with a "#",
      // after \\noexpand, holding every usual delimiter.
      "\\gdef\\foo{a \\verb|c| b}\\foo",
      "\\gdef\\verb{a}\\def\\g{\\verb|{c}|\\verb||}",
      "\\def\\f#1{\\verb|#1#|#1}\\f x",
      "\\def\\f{\\noexpand\\verb|x|}",
      "\\def\\f{\\verb/|!~#&^-+=_<>?.,;:\\[](){}\"/}\\f",
      "\\newtheorem{t}{A\\verb|}|}\\begin{t}x\\end{t}",
      "\\newenvironment{e}{\\verb|{|}{\\verb|}|}\\begin{e}x\\end{e}",
      "\\DeclareMathOperator{\\x}{\\verb|a{|}$\\x$",
      "\\def\\i{\\inputbox{\\verb|\\inputbox}|}}\\i",
      // A \verb that stands unexpanded is named through \csname: after
      // its name the tokenizer would read a verbatim text.
      "\\noexpand\\verb|x| y",
      "\\gdef\\g{\\noexpand\\verb+x+}\\g",
      // A \\verb's text is written as it stands, on one line however long
      // and of however many words: the red text that shows the codes of
      // characters a MathML text cannot show, and a \\verb read.
      "\\beginMathML <math><mi>a\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"
      "</mi></math>\\endMathML",
      "x \\verb|one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen| y",
      // A line feed or a tab in a MathML text is written by its code, which
      // reads back as the same character (as a blank, it would join the
      // blanks beside it); a blank after it behind an empty group.
      "\\beginMathML <math><mtext>x\nyz\tw</mtext></math>\\endMathML",
      "\\beginMathML <math><mtext>x\n\n ab\n\\c</mtext></math>\\endMathML",
      "\\beginMathML <math><mtext>x\xcdyz\nw</mtext></math>\\endMathML",
      // Past the line length the line breaks after such a blank, not before.
      "0123456789 0123456789 0123456789 0123456789 0123456789 0123456789 "
      "\\beginMathML <math><mtext>one\n\n two</mtext></math>\\endMathML",
      // A broken MathML island's stray text keeps its line ends; written
      // with its backslashes as references, a line end (or a run of
      // white space) beside one reads back as one blank.
      "\\beginMathML<math><apply>a\n\\end b \n \\c</apply></math>\\end{MathML}",
      // Shown as TeX, such a text's words keep their line ends, tabs and
      // runs of blanks, and the blank after a line end.
      "\\beginMathML<math><mrow>\\c x\n y\tz  w\n\\d</mrow></math>\\end{MathML}",
      // A verbatim text keeps its runs of blanks and its tabs, in a
      // formula too.
      "x \\verb|a  b\tc| y $\\verb|d  e|$",
      // A raw argument's text is written as it stands, in a formula too:
      // a control space there would read back as a backslash of its own.
      "$x\\UseMarkup{m a.txt} y$ $\\cite{a  b}$",
      // A \verb's text where the \verb stands unexpanded is a word of
      // plain characters: its markup characters are written by their codes,
      // a blank after a code as a control space.
      "a\\noexpand\\verb|\\hspace{1pt} {|z and \\noexpand\\verb|a%b&c#d~e  f| g",
      // A script whose only item is an empty nucleus whose own scripts were
      // dropped shows nothing: it is not written, as a script of an empty
      // group reads as none.
      "$^{{}^{{}}}$ ${}^{{}^{{}^{{}}}}$ $a_{{}^{}}^{{}_{}}$ $x^{{}^{{}}}y$",
      // The line end written after a spreadsheet's end is no blank.
      "x\\begin{spreadsheet}{c}[A][1]\na\n\\end{spreadsheet}}y",
      // Two blanks in a row, from a macro's text around an argument that
      // gives nothing or from a parameter outside every definition: the
      // second is written as a control space, which the first does not
      // take in when read.
      "\\def\\f#1{a #1 b}\\f{} \\f{ } \\mbox{\\f{}}",
      "a #1 b #2\n#3 c",
      "$\\def\\g#1{\\mbox{x #1 y}}\\g{}$",
      // A blank of a MathML text that stands alone, after the red text of
      // a character only its code shows: in the formula it is written as a
      // control space, as TeX would drop a blank there.
      "\\beginMathML<math><mi>a\xb4 <m\\endMathML",
      "\\beginMathML<math><mi>a\xb4 &amp;</math>\\endMathML x\\beginMathML<math><mi>\xb4 \\&</mi></math>\\endMathML",
      // A stray environment end, \\cr or \\newline kept in a cell (of an
      // \\eqalign, a \\matrix, whose argument is no body, or of
      // \\begin{matrix}, unexpanded, from a macro) is written in braces:
      // as it stands it would end the array or the row it is written in.
      "$\\eqalign{a \\end{array} b}$ $\\matrix{a \\end{array}}$ $\\begin{matrix} a \\end{array} b \\end{matrix}$",
      "$\\eqalign{a \\noexpand\\endarray b \\noexpand\\cr c} \\eqalign{a \\def\\x{\\end{array}}\\x b}$",
      "\\eqalign{{}{w} \\end{array}$",
      "\\begin{tabular}{c}\\shortstack{a \\end{tabular} b}\\end{tabular}",
      // A label's or a reference's name is read as text in a formula too:
      // its blanks (and the text of a formula in it) stay in the name.
      "$x\\label{a b$\\tfrac12$}$ \\begin{eqnarray}x\\label{c d}\\end{eqnarray}",
      "$\\ref{a b}\\eqref{c d}\\pageref{e f}\\linkTarget{g h}$",
      // A heading's own label (\\head's third argument) is read back as a
      // \\label of its own: what follows the heading follows it at once.
      "\\head{subsection}{Head}{sec:h}\\\\x \\head{section}{A}{s} b",
      "\\head{section}{A}{s}$x$\\head{section}{B}{t}{y}\\head{section}{C}{u}\\par z",
      // Its name is written as a \\label's own, by codes where its
      // characters would read as TeX, and without the blanks at its ends,
      // which no \\label keeps.
      "\\head{subsection}{Head}{\\char2 }x \\head{section}{A}{ a~b^c\\char1 } y",
      // The names a link gives (a \\labelLink's label, a \\docLink's frame
      // and label) are read as text in a formula too: a blank a \\verb put
      // there stays in the name when it is read again.
      "$\\labelLink{\\verb|a b|}{x} \\docLink[\\verb|f g|]{u}[\\verb|c d|]{y}$ $\\labelLink{e {\\char92}f}{z}$",
      // The blank after the arguments of a macro with parameters is no
      // argument of a command in the macro's text that reads past it.
      "\\def\\a#1{\\yesNoLink #1}\\a{u} {x}{y} \\def\\b#1{\\frac{u}}\\b{v} w",
      "\\def\\c#1{\\inputboxLink{u}}\\c{u} {p} q r s \\def\\d#1#2{\\popupLink{#2}}\\d ab t d",
      // An input box whose text was read from a repeat writes the repeat,
      // not the thousand copies of its plain text; a text set anew is
      // written as it stands.
      "\\inputbox{\\x}{a \\Repeat{99000000000}{bcd} e} \\x",
      "\\inputbox[2in]{}{\\Apply{f}{x} \\Repeat{900}{\\Repeat{900}{y\\\\z}}}",
      // A MathML text's blank before a markup character, shown as TeX in a
      // formula, is written as a control space, as its words' blanks are.
      "$\\beginMathML<math><mo>{c} \\left \\b</mo></math>\\endMathML$",
      "\\fbox{\\beginMathML<math><mo>&amp;a% } \\l</mo></math>\\endMathML}",
      // The two apostrophes of a definition's text, read there as a quote,
      // are primes in a formula, as they are where the formula is read.
      "\\def\\h{$x'' + y''' z'$}\\h \\def\\g#1{$#1''$ ''#1''}\\g{f}",
      // An expression's arguments are read as formulas: a formula in the
      // node an atom is named by (a MathML island there) is written as a
      // subformula, whose own "$" would end the argument's formula.
      "$\\Apply{f}{\\beginMathML <ma<}$ \\Apply{g}{a\\beginMathML <math><mi>x</mi></math>\\endMathML}",
      "$\\Apply{h}{\\mbox{$y$} \\beginMathML <math><mi>z</mi></math>\\endMathML}$",
      // So is an expression's display: an island in an array there (an
      // unknown element's red box, a letter) is a subformula too.
      "$\\Apply{f}[{\\begin{array}{c}\\beginMathML <math><foo/></math>\\endMathML\\end{array}}]{x}$",
      "\\Apply{f}[{\\begin{array}{c}\\beginMathML <math><mi>q</mi></math>\\endMathML\\end{array}}]{x}",
      "$\\Apply{g}[{\\beginMathML <math><foo/></math>\\endMathML \\mbox{$y$}}]{x}$",
      // An empty verbatim line keeps its place in a link's target, from
      // \verbatimlines and from the environment, and in a block of its own.
      "\\docLink{\\verb|\\end{verbatim}|{\\char10}{\\char10}b}{z}",
      "\\docLink{a{\\char10}{\\char10}b}{z}",
      "\\verbatimlines{\\verb|a|\\\\\\verb||\\\\\\verb|b|}",
      // A \verb that ended the input, in a definition's text, does not take
      // what is written after it as its text.
      "\\def\\f{\\item[\\verb",
      // A raw argument's text keeps its blanks: a word past the line
      // length after a control space (a backslash and a blank, or a line
      // end, which reads as one) starts no new line, whose end would read
      // back as a blank beside it.
      "\\UseMarkup{abcdefghijklmnopqrstuvwxyz abcdefghijklmnopqrstuvwxyz abcdefghijk\\ i}",
      "\\UseMarkup{abcdefghijklmnopqrstuvwxyz abcdefghijklmnopqrstuvwxyz abcdefg\\\ni}",
      "\\UseMarkup{abcdefghijklmnopqrstuvwxyz abcdefghijklmnopqrstuvwxyz ab\\\\\\ i}",
      // A \\verb in a raw argument (a bibliography key, an environment's
      // name) keeps a delimiter its text does not hold, also when the input
      // ended its text or came before its delimiter: as its name and a
      // braced text it would read back delimited by "{", running on past
      // the argument's end.
      "\\bibitem[]{\\verb|v",
      "\\bibitem[]{a\\verb|{|b} \\bibitem{\\verb||\\verb+}+} \\begin{\\verb|x|}y \\bibitem[]{\\verb",
      // A name written through \\csname in a macro's body is read back as
      // its tokens: the blanks after its control words and the conditional
      // that holds its unmatched braces are written as the tokens write them.
      "\\def\\l\\end\\x \\def\\m\\end\\ \\def\\n\\end~~\\def\\o\\end\\verb|x|",
      "\\def\\l\\end} \\def\\m\\end{{} \\def\\n\\end\\a\\. \\def\\o\\end  a%\n b",
      // A link's names in a formula (its own, or an expression's display,
      // which is read as one) keep their blanks: the reader drops white
      // space there, so each is written by its code.
      "$\\docLink[\\ColVector{{x+y}{z}}]{a}{b}$ $\\docLink{u}[a\\ \\ b]{b}$ $\\labelLink{a\\ b}{c}$",
      "$\\evalLink{a\\ b}{x}{y}{}$ \\docLink[a b]{x}{y} $\\mbox{\\docLink[a b]{x}{y}}$",
      "\\Apply{}[\\docLink[\\ColVector{{x+y}z",
      "$\\Apply{f}[\\docLink[a\\ b]{u}{x}]{{y}}$ \\Apply{f}[a\\mbox{\\docLink[a\\ b]{u}{x} c}]{{y}}",
      // A dash ligature in a raw argument is the dashes it was read from.
      "\\includegraphics{a---b} \\includegraphics{a\\---b} \\cite{``a'' b--c}",
      // An alignment group's name has no blanks at its ends: a name of a
      // control space reads back from its braces as the empty name.
      "\\Align\\", "\\Align{\\ a\\ }{x}\\Align{a}{y} \\Align[Right]{\\ }{z}",
      // A definition of a ligature or an accent the tokenizer names (``,
      // \\') writes a name that reads back as the same name, never the
      // tokenizer's own name for it,
      "\\def``{x}``\\def\\'{y}\\' \\gdef--{z}-- \\newcommand{!`}{w}!` \\renewcommand''{v}'' \\def\\`#1{#1}\\`u",
      // and of a name made by \\csname by \\csname again.
      "\\def\\csname a b\\endcsname{x}\\csname a b\\endcsname \\newcommand{\\csname q\\string}r1\\endcsname}{z}\\csname q\\string}r1\\endcsname",
      // A fence that \left and \right cannot take (several characters, a
      // letter) stands beside the content, after no delimiter.
      "\\beginMathML <math><mrow><mo fence=\"true\">.lang;</mo><mi>x</mi><mo fence=\"true\">&rang;</mo></mrow>"
      "<mrow><mo fence=\"true\">a</mo><mi>y</mi><mo fence=\"true\">bc</mo></mrow></math>\\endMathML",
      // A definition of a name that a backslash does not spell is written
      // by \csname after one \expandafter, whether the document had one,
      // two or none, and in a definition's text.
      "\\expandafter\\def\\csname\\endcsname{q}\\csname\\endcsname \\{ \\expandafter\\def\\csname x1\\endcsname{r}",
      "\\expandafter\\expandafter\\def\\csname a b\\endcsname{q} \\def\\csname a{}\\endcsname{r}",
      "\\def\\g{\\expandafter\\def\\csname x1\\endcsname{q}}\\g\\csname x1\\endcsname \\expandafter\\def{x}y",
  };
  const int mode = GetParseErrorMode();
  SetParseErrorMode(kParseErrorsCollect);
  for (const char* row : rows) {
    SCOPED_TRACE(row);
    const std::string input = row;
    const std::string first = qvfuzz::ReadTexShowAndWrite(input);
    ClearCollectedParseErrors();
    EXPECT_LE(first.size(), qvfuzz::kGrowthFactor * input.size() + qvfuzz::kGrowthSlack) << first;
    EXPECT_EQ(qvfuzz::ReadTexShowAndWrite(first), first);
    ClearCollectedParseErrors();
  }
  ClearCollectedParseErrors();
  SetParseErrorMode(mode);
}

// A script of one item is written in the slot's braces alone: a chain of
// scripts reads back no deeper than it was read, so one that reads whole
// inside the nesting bound (each level is two: the script and its braced
// argument) writes a text that reads back whole too, its innermost letter
// still a letter.
TEST(WriteBackFixedPoint, AChainOfScriptsNestsNoDeeperThanItWasRead) {
  const int mode = GetParseErrorMode();
  SetParseErrorMode(kParseErrorsCollect);
  const int depth = TTexTokenSource::kMaxParseNesting * 2 / 5;
  for (const char* opening : {"x^{", "x_{", "x_a^{"}) {
    SCOPED_TRACE(opening);
    std::string input = "$";
    for (int i = 0; i < depth; ++i) input += opening;
    input += "y";
    input += std::string(size_t(depth), '}') + "$";
    const std::string first = qvfuzz::ReadTexShowAndWrite(input);
    ClearCollectedParseErrors();
    EXPECT_EQ(qvfuzz::ReadTexShowAndWrite(first), first);
    ClearCollectedParseErrors();
    EXPECT_EQ(first.find("\\char"), std::string::npos);
    EXPECT_NE(first.find("{y}"), std::string::npos);
  }
  SetParseErrorMode(mode);
}

// A heading whose level has no name in the level table writes only its
// title, which reads back into the paragraph after it: the fuzz round
// names it, with a level group of an unknown name or with none at all
// (a \head at a group's end), and requires the next round to be fixed.
TEST(WriteBackFixedPoint, AHeadingOfNoNamedLevelIsNamedByItsRule) {
  const int mode = GetParseErrorMode();
  SetParseErrorMode(kParseErrorsCollect);
  for (const char* row : {"\\head{foo}{Title}{} x", "{x\\head} y", "a\\head b"}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(qvfuzz::TexTreeRoundFinding(row), "");
    ClearCollectedParseErrors();
  }
  // A named level is no exception.
  EXPECT_FALSE(qvfuzz::HeadingOfUnnamedLevel("\\head{section}{T}{}", "", ""));
  ClearCollectedParseErrors();
  SetParseErrorMode(mode);
}

// A carriage return inside a verbatim line (a file shown verbatim whose
// lines end in CR LF, with lone CRs between) is written by its code, which
// reads back as the same character of the line, written the same way.
TEST(WriteBackFixedPoint, ACarriageReturnInAVerbatimLineStaysInIt) {
  const int mode = GetParseErrorMode();
  SetParseErrorMode(kParseErrorsCollect);
  const std::string first = qvfuzz::ReadTexShowAndWrite("\\verbatimlines{%\n\\verb|a|{\\char13}\\verb|b|}");
  const std::string second = qvfuzz::ReadTexShowAndWrite(first);
  ClearCollectedParseErrors();
  SetParseErrorMode(mode);
  for (const std::string& written : {first, second}) {
    EXPECT_NE(written.find("\\verb|a|{\\char13}\\verb|b|"), std::string::npos) << written;
  }
}
// A \verb text is written as it stands, blanks, tabs and all, in text and
// in a formula: the LaTeX form of a word would be read back as its text.
TEST(WriteBackFixedPoint, AVerbatimTextIsWrittenAsItStands) {
  const int mode = GetParseErrorMode();
  SetParseErrorMode(kParseErrorsCollect);
  const std::string written = qvfuzz::ReadTexShowAndWrite("x \\verb|a  b\tc| y $\\verb|d  e|$");
  ClearCollectedParseErrors();
  SetParseErrorMode(mode);
  EXPECT_NE(written.find("\\verb|a  b\tc|"), std::string::npos) << written;
  EXPECT_NE(written.find("\\verb|d  e|"), std::string::npos) << written;
}

// Past the nesting bound a \verb stands unexpanded and its text is a word
// of plain characters: written, each markup character of it is written by
// its code ("%" would end the line, "&" would be a tab), and the empty
// group written to keep a blank after a code reads back as nothing, not as
// two brace characters.
TEST(WriteBackFixedPoint, PastTheNestingBoundAVerbatimTextKeepsItsCharacters) {
  const int mode = GetParseErrorMode();
  SetParseErrorMode(kParseErrorsCollect);
  std::string input;
  for (int i = 0; i < 1100; ++i) input += "\\mbox{";
  input += "\\verb|a%b&c#d$e^f_g~h\\i{j}k| \\verb|&| x";
  input += std::string(1100, '}');
  const std::string first = qvfuzz::ReadTexShowAndWrite(input);
  const std::string second = qvfuzz::ReadTexShowAndWrite(first);
  ClearCollectedParseErrors();
  SetParseErrorMode(mode);
  EXPECT_EQ(second, first);
  std::string joined = first;  // the lines the writer broke, joined
  joined.erase(std::remove(joined.begin(), joined.end(), '\n'), joined.end());
  EXPECT_NE(joined.find("a\\char37 b\\char38 c\\char35 d\\char36 e\\char94 f\\char95 g\\char126 h\\char92 i\\char123 "
                         "j\\char125 k"),
            std::string::npos)
      << joined.substr(joined.find("verb"), 200);
  EXPECT_EQ(joined.find("\\char123 \\char125"), std::string::npos) << joined.substr(joined.find("verb"), 200);
}

// A document's body: a command kept between two paragraphs (read after a
// blank line) stays there when the written text is read.
TEST(WriteBackFixedPoint, ADocumentReadsBackWithItsParagraphs) {
  const char* const rows[] = {
      "a\n\n\\begin{quote}b\\end{quote}",
      "a\n\n\\begin{quote}b\\end{quote}\n\nc ",
      "a\n\n\\begingroup b\\endgroup",
      "a \\begin{quote}b\\end{quote} c ",
      // The line end written before \par or a \bibitem that starts the
      // next paragraph is read as a blank, which the paragraph's end drops.
      "a\\par b",
      "\\begin{thebibliography}{9}\\bibitem{a}A.\\bibitem{b}B.\\end{thebibliography}",
      "\\begin{tabular}{c}a\\end{tabular}\n\\begin{dirlist}[lh] a \\end{dirlist}",
      // A stray "}" kept in an option that is written in braces (a live
      // expression's display, a root's index) closes no group read back.
      "\\Apply{}[\\Arg[]}",
      "$\\sqrt[a}b]{c}$",
      // Nor around a verbatim block, in text or in a box's argument, from
      // the environment, \\verbatimlines or \\includeverbatim.
      "x\\begin{verbatim}a\\end{verbatim}",
      "\\mbox{x\\begin{verbatim}a\\end{verbatim}}y",
      "\\mbox{x\\verbatimlines{\\verb|a|\\\\\\verb|b|}}y",
      "{\\A\\includeverbatim{}\\includeverbatim{}} y",
      // A formula in a tabular's cell or in an array's cell in text is a
      // formula read back, not a group of text.
      "$\\begin{tabular}{c}$x^2$\\end{tabular}$",
      "\\begin{array}{c}$x^2$ \\end{array}",
      // A length named by a macro that stood unexpanded names it again.
      "\\def\\b{x}\\hspace{\\noexpand\\b}y\n\n\\rule{1pt}{\\noexpand\\b}",
  };
  for (const char* row : rows) {
    SCOPED_TRACE(row);
    const WrittenDocument read = ReadDocumentShowAndWrite(row);
    const WrittenDocument again = ReadDocumentShowAndWrite(read.latex);
    EXPECT_EQ(again.dom, read.dom) << read.latex;
    EXPECT_EQ(again.latex, read.latex);
  }
}

}  // namespace
}  // namespace qvtest
