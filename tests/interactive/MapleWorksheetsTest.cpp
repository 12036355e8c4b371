// The commands of Maple worksheets: registered only on request; styles
// defined under exactly their names; indentation; text output; input
// commands, plots and spreadsheets as evaluation links.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "format/TFmtCharacterNode.h"
#include "format/TFmtImageNode.h"
#include "format/TFmtSequenceNode.h"
#include "interactive/MaplePrimitives.h"
#include "interactive/TFmtEvalLinkNode.h"
#include "math/TFmtSpreadSheetNode.h"
#include "plugin/AppStartUp.h"
#include "tests/interactive/InteractiveTestSupport.h"
#include "tests/support/FormatPass.h"
#include "tex/doc/TFmtLineNode.h"

namespace qvtest {
namespace {

// The commands stay registered until the primitive table goes: each test
// ends with the system's exit, so the next one starts without them.
class MapleWorksheets : public DocumentTest {
 protected:
  ~MapleWorksheets() override {
    DeleteDocument();
    node_ = nullptr;
    qv::AppExit();
  }
  TFmtEvalLinkNode* Link(size_t i = 0) {
    std::vector<TFmtEvalLinkNode*> links = All<TFmtEvalLinkNode>(node_);
    return i < links.size() ? links[i] : nullptr;
  }
};

TEST_F(MapleWorksheets, CommandsExistOnlyOnceRegistered) {
  Load("a\\mapleIndent{2}b");
  EXPECT_EQ(LaTeX().find("hskip"), std::string::npos) << LaTeX();
  RegisterMaplePrimitives(0);
  Load("a\\mapleIndent{2}b");
  EXPECT_EQ(LaTeX().find("hskip"), std::string::npos) << LaTeX();
  RegisterMaplePrimitives(1);
  Load("a\\mapleIndent{2}b");
  EXPECT_NE(LaTeX().find("a\\hbox{\\hskip 6ex }b"), std::string::npos) << LaTeX();
}

// 3n is computed in 64 bits and saturates at the int range.
TEST_F(MapleWorksheets, IndentationIsThreeExPerStepAndSaturates) {
  RegisterMaplePrimitives(1);
  const struct {
    const char* n;
    const char* skip;
  } rows[] = {{"2", "\\hskip 6ex "},
              {"-1", "\\hskip -3ex "},
              {"1000000000", "\\hskip 2147483647ex "},
              {"-1000000000", "\\hskip -2147483647ex "},  // as far as the glue reads
              {"99999999999999", "\\hskip 2147483647ex "}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.n);
    Load(std::string("\\mapleIndent{") + row.n + "}x");
    EXPECT_NE(LaTeX().find(row.skip), std::string::npos) << LaTeX();
  }
}

// Styles: a character style shows its argument unchanged, a paragraph
// style is an environment that changes nothing; a name already defined is
// left as it is. The name is a name only: braces or commands in it define
// nothing else and leave the rest of the document as it is.
TEST_F(MapleWorksheets, StylesAreDefinedUnderExactlyTheirNames) {
  RegisterMaplePrimitives(1);
  const struct {
    const char* text;
    const char* plain;
  } rows[] = {
      {"\\DefineCharStyle{Bold}\\QTR{Bold}{text}", "text"},
      {"\\DefineCharStyle{Bold}\\DefineCharStyle{Bold}\\QTR{Bold}{text}!", "text!"},
      {"\\newcommand{\\Bold}[1]{[#1]}\\DefineCharStyle{Bold}\\QTR{Bold}{t}", "[t]"},
      {"\\DefineParaStyle{Normal}\\begin{Normal}in\\end{Normal}, out", "in, out"},
      {"\\def\\beginNormal{B}\\DefineParaStyle{Normal}\\begin{Normal}in\\end{Normal}", "Bin"},
      {"\\DefineCharStyle{{x}\\gdef\\evil{E}}\\evil.", "."},
      {"\\DefineParaStyle{{x}{}{}\\gdef\\evil{E}\\newenvironment{y}}\\evil.", "."},
      {"\\DefineCharStyle{x\\endcsname\\gdef\\evil{E}\\csname y}\\evil.", "."},
      {"\\DefineCharStyle{x\\endcsname\\input{Evil}\\csname y}.", "."},
      {"\\DefineParaStyle{x\\gdef\\evil{E}}\\evil.", "."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    Load(row.text);
    std::string text = Text();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    EXPECT_EQ(text.find(row.plain), 0u) << text;
    EXPECT_EQ(text.find('E'), std::string::npos) << text;
  }
}

// A style writes back as the definition that LaTeX and this reader both
// take as the same one: a character style of letters as a command LaTeX
// keeps when it has one, a paragraph style as an environment. A name that
// TeX could not read back as that name writes nothing.
TEST_F(MapleWorksheets, StylesWriteBackTheirDefinitions) {
  RegisterMaplePrimitives(1);
  const struct {
    const char* text;
    const char* written;  // once in the LaTeX, or "" for no definition
  } rows[] = {
      {"\\DefineCharStyle{Bold}\\DefineCharStyle{Bold}\\QTR{Bold}{t}", "\\providecommand{\\Bold}[1]{\\relax {#1}}"},
      {"\\DefineParaStyle{Maple Output}\\DefineParaStyle{Maple Output}\\begin{Maple Output}t\\end{Maple Output}",
       "\\newenvironment{Maple Output}{}{}"},
      {"\\DefineParaStyle{Heading 1}", "\\newenvironment{Heading 1}{}{}"},
      {"\\newcommand{\\Bold}[1]{[#1]}\\DefineCharStyle{Bold}t", ""},
      {"\\DefineCharStyle{2D Math}t", ""},
      {"\\DefineCharStyle{x\\endcsname\\gdef\\evil{E}\\csname y}t", ""},
      {"\\DefineParaStyle{x\\gdef\\evil{E}}t", ""},
      {"\\DefineParaStyle{{x}{}{}\\gdef\\evil{E}\\newenvironment{y}}t", ""},
  };
  auto trimmed = [](std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    Load(row.text);
    const std::string text = trimmed(Text());
    // Read back, the LaTeX gives the same text and writes the definition
    // again.
    for (int generation = 0; generation < 2; ++generation) {
      const std::string latex = LaTeX();
      for (const char* made : {"providecommand", "newenvironment"}) {
        const size_t at = latex.find(made);
        if (!*row.written) EXPECT_EQ(at, std::string::npos) << latex;
        else if (at != std::string::npos) EXPECT_EQ(latex.find(made, at + 1), std::string::npos) << latex;
      }
      if (*row.written) EXPECT_NE(latex.find(row.written), std::string::npos) << latex;
      EXPECT_EQ(latex.find("evil"), std::string::npos) << latex;
      EXPECT_EQ(trimmed(Text()), text) << latex;
      Load(latex);
    }
  }
}

// LaTeX itself typesets the write-back of a worksheet whose kept macro
// body uses its styles.
TEST_F(MapleWorksheets, LaTeXTypesetsAWorksheetsStylesFromTheWriteBack) {
  if (std::system("command -v latex >/dev/null 2>&1") != 0) GTEST_SKIP() << "latex is not installed";
  RegisterMaplePrimitives(1);
  Load("\\documentclass{article}\n\\DefineParaStyle{Maple Output}\\DefineCharStyle{Bold}\n"
       "\\newcommand{\\both}[1]{\\begin{Maple Output}\\Bold{#1}\\end{Maple Output}}\n"
       "\\begin{document}\n\\both{x}\n\\end{document}\n");
  const std::string latex = LaTeX();
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("qv-maple-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "sheet.tex", std::ios::binary) << latex;
  const std::string command = "cd '" + folder.string() +
                              "' && latex -interaction=nonstopmode -halt-on-error -jobname=texput "
                              "'\\AtBeginDocument{\\both{y}}\\input{sheet.tex}' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream logFile(folder / "texput.log", std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
  std::filesystem::remove_all(folder);
  EXPECT_EQ(status, 0) << latex << "\n" << log;
  EXPECT_EQ(log.find("\n! "), std::string::npos) << log;
}

// An input command in typewriter type, in the pieces that let lines break
// between words; typeset with {2d}; either way a link that evaluates the
// unescaped command and writes back as one.
TEST_F(MapleWorksheets, InputCommandsAreEvaluationLinks) {
  RegisterMaplePrimitives(1);
  Load("\\mapleinline{active}{1d}{plot(sin(x), x=0..Pi);}{..} after");
  TFmtEvalLinkNode* link = Link();
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->GetName().str(), "a Maple input command");
  EXPECT_EQ(link->GetMimeType().str(), "application/maple");
  EXPECT_EQ(link->GetCommand().str(), "plot(sin(x), x=0..Pi);");
  std::vector<std::string> pieces;
  for (TFmtNode* node : All<TFmtNode>(link->GetDisplay())) {
    if (dynamic_cast<TFmtCharacterNode*>(node)) pieces.push_back("char " + PlainTextOf(node));
    else if (dynamic_cast<TFmtSequenceNode*>(node)) pieces.push_back(PlainTextOf(node));
  }
  const std::vector<std::string> expected{"plot", "char (", "sin",   "char (", "x",      "char )", ",",
                                          "char  ", "x=",   "0..Pi", "char )", ";"};
  EXPECT_EQ(pieces, expected);
  EXPECT_NE(LaTeX().find("\\evalLink{a Maple input command}{application/maple}{plot(sin(x), x=0..Pi);}"),
            std::string::npos)
      << LaTeX();
  EXPECT_NE(Text().find("after"), std::string::npos);

  Load("\\mapleinline{active}{2d}{x^2;}{$y_1$}");
  ASSERT_NE(Link(), nullptr);
  EXPECT_EQ(PlainTextOf(Link()->GetDisplay()).find("plot"), std::string::npos);
  EXPECT_NE(PlainTextOf(Link()->GetDisplay()).find("y"), std::string::npos) << PlainTextOf(Link()->GetDisplay());

  // Escapes undone in the command; a brace left unpaired by them is
  // escaped again when written, so the document reads back as it was.
  Load("\\mapleinline{a}{1d}{ s := \\{1, 2\\}; t := \\{; \\newline 5\\%2 }{} rest");
  ASSERT_NE(Link(), nullptr);
  EXPECT_EQ(Link()->GetCommand().str(), "s := {1, 2}; t := {; \\ 5%2");
  const std::string latex = LaTeX();
  Load(latex);
  ASSERT_NE(Link(), nullptr);
  EXPECT_EQ(Link(1), nullptr);
  EXPECT_NE(Text().find("rest"), std::string::npos) << latex;
}

TEST_F(MapleWorksheets, PlotsTextOutputAndSpreadsheets) {
  RegisterMaplePrimitives(1);
  Load("\\maplesmartplot{plot1.bmp}{plot(x^2, x=-1..1);}");
  ASSERT_NE(Link(), nullptr);
  EXPECT_EQ(Link()->GetName().str(), "a Maple SmartPlot");
  EXPECT_EQ(Link()->GetMimeType().str(), "application/maple-smartplot");
  EXPECT_EQ(Link()->GetCommand().str(), "plot(x^2, x=-1..1);");
  EXPECT_NE(dynamic_cast<TFmtImageNode*>(Link()->GetDisplay()), nullptr);

  Load("\\begin{maplettyout}\n  x := 1\n\n$y {\n\\end{maplettyout}\nafter", true);
  std::vector<TFmtLineNode*> lines = All<TFmtLineNode>(node_);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(PlainTextOf(lines[0]).find("  x := 1\r"), 0u);
  EXPECT_EQ(PlainTextOf(lines[1]), " \r\n");  // an empty line holds one blank
  EXPECT_EQ(PlainTextOf(lines[2]).find("$y {\r"), 0u);
  EXPECT_NE(Text().find("after"), std::string::npos);

  // A named spreadsheet: a link of its name in its header's corner, shown
  // in the corner cell; an unnamed one has none.
  Load("\\begin{maplespreadsheet}[S1]{cc}1&2\\\\3&4\\end{maplespreadsheet} after");
  std::vector<TFmtSpreadSheetNode*> sheets = All<TFmtSpreadSheetNode>(node_);
  ASSERT_EQ(sheets.size(), 1u);
  auto* corner = dynamic_cast<TFmtEvalLinkNode*>(sheets[0]->GetCorner());
  ASSERT_NE(corner, nullptr);
  EXPECT_EQ(corner->GetName().str(), "a Maple spreadsheet");
  EXPECT_EQ(corner->GetMimeType().str(), "application/maple-spreadsheet");
  EXPECT_EQ(corner->GetCommand().str(), "S1");
  // Its picture is the plug-in's own 16 by 16 one.
  auto* picture = dynamic_cast<TFmtImageNode*>(corner->GetDisplay());
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetResource(), 158);
  FormatPass pass;
  pass.Begin(nullptr);
  EXPECT_EQ(picture->ComputeExtent(&pass.Context())->width, pass.UnitsOf(16));
  EXPECT_EQ(picture->GetExtent().height, pass.UnitsOf(16));
  std::vector<TFmtEvalLinkNode*> shown = All<TFmtEvalLinkNode>(sheets[0]->CellAt(0, 0));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->GetCommand().str(), "S1");
  EXPECT_NE(Text().find("after"), std::string::npos) << Text();
  // Written back as the environment it was read from, it reads back with
  // its link.
  const std::string latex = LaTeX();
  EXPECT_NE(latex.find("\\begin{maplespreadsheet}[S1]"), std::string::npos) << latex;
  EXPECT_NE(latex.find("\\end{maplespreadsheet}"), std::string::npos) << latex;
  Load(latex);
  sheets = All<TFmtSpreadSheetNode>(node_);
  ASSERT_EQ(sheets.size(), 1u) << latex;
  corner = dynamic_cast<TFmtEvalLinkNode*>(sheets[0]->GetCorner());
  ASSERT_NE(corner, nullptr) << latex;
  EXPECT_EQ(corner->GetCommand().str(), "S1");
  Load("\\begin{maplespreadsheet}{cc}1&2\\end{maplespreadsheet}");
  ASSERT_EQ(All<TFmtSpreadSheetNode>(node_).size(), 1u);
  EXPECT_EQ(All<TFmtEvalLinkNode>(node_).size(), 0u);
}

}  // namespace
}  // namespace qvtest
