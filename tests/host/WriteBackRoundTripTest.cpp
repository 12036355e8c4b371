// Live mathematics read, written back and read again through the programs
// a reader uses: qv_tree's LaTeX write-back, and Select All and Copy in
// qvview. What is read again has the tree (DOM outline, MathML tree of its
// islands) and the plain text of the first reading.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class WriteBackRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = (fs::temp_directory_path() / ("qvhost-writeback-" + std::to_string(::getpid()))).string();
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Standard output of the command (run without a display); the status in
  // STATUS.
  static std::string Output(const std::string& command, int* status) {
    FILE* out = ::popen(("env -u DISPLAY " + command + " 2>/dev/null").c_str(), "r");
    std::string text;
    if (!out) return text;
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0) text.append(buffer, n);
    *status = WEXITSTATUS(::pclose(out));
    return text;
  }
  std::string Tree(const std::string& form, const std::string& file) {
    int status = -1;
    std::string out = Output("'" + std::string(QV_QV_TREE) + "' --write " + form + " '" + file + "'", &status);
    EXPECT_EQ(status, 0) << form << " " << file;
    return out;
  }
  std::string View(const std::string& arguments) {
    int status = -1;
    std::string out = Output("'" + std::string(QV_QVVIEW) + "' " + arguments, &status);
    EXPECT_EQ(status, 0) << arguments;
    return out;
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
    return text;
  }
  // Reads the document NAME of TEXT, writes it, reads what was written and
  // what qvview copies of it: the same tree and the same plain text each
  // time. Answers the plain text of the first reading.
  std::string ExpectReadsBack(const std::string& name, const std::string& text) {
    const std::string file = Write(name, text);
    const bool mathml = fs::path(file).extension() == ".mml";
    const std::string plain = Trimmed(Tree("text", file));
    // qv_tree: read, write, read again.
    const std::string written = Write("written-" + name + ".tex", Tree("latex", file));
    EXPECT_EQ(Tree("mmltree", written), Tree("mmltree", file));
    EXPECT_EQ(Trimmed(Tree("text", written)), plain);
    const std::string again = Tree("latex", written);
    EXPECT_EQ(again.find("\\Apply{internal}"), std::string::npos) << again;
    // A MathML document is one island; a TeX document is its paragraphs.
    if (!mathml) {
      EXPECT_EQ(Tree("dom", written), Tree("dom", file));
      EXPECT_EQ(again, Tree("latex", file));
    }
    // qvview: Select All, Copy, and the clipboard read as a document.
    const std::string copied = Write("copied-" + name + ".tex",
                                     View("--script 'menu 200,150 42112; menu 200,150 42109' --clipboard - '" + file + "'"));
    EXPECT_EQ(Tree("dom", copied), Tree("dom", written));
    EXPECT_EQ(Trimmed(View("--dump text '" + copied + "'")), Trimmed(View("--dump text '" + file + "'")));
    return plain;
  }

  std::string dir_;
};

TEST_F(WriteBackRoundTrip, LiveMathematicsReadsBackAsItWasRead) {
  const char kContent[] =
      "<math><apply><eq/><apply><plus/><ci>a</ci><cn>2</cn></apply><apply><sin/><ci>x</ci></apply></apply></math>";
  const struct {
    const char* name;
    std::string text;
  } documents[] = {
      {"content.mml", kContent},
      {"island.tex", std::string("An island \\beginMathML") + kContent + "\\end{MathML} and text after it.\n"},
      {"markup.tex",
       "Operators $\\Infix{+}{{a}{b}}$, $\\Prefix{-}{x}$, $\\Infix{=}{{a}{b}}$, lists $\\Infix{,}{{a+1}{b}}$ "
       "and $\\ColVector{{x+y}{z}}$.\n"},
      {"display.tex", "A quotient $\\Apply{f}[\\Fraction{\\Arg[1]}{\\Arg[2]}]{{x}{y}}$ of its own.\n"},
  };
  for (const auto& document : documents) {
    SCOPED_TRACE(document.name);
    ExpectReadsBack(document.name, document.text);
  }
}

// What content MathML shows in its plain text, read, written and read
// again: a word operator apart from its operands, a number in e-notation as
// mantissa, "e", exponent.
TEST_F(WriteBackRoundTrip, ContentMathMLPlainTextReadsBackAsShown) {
  const struct {
    const char* name;
    std::string text;
    const char* plain;
  } documents[] = {
      {"content.mml",
       "<math><list><apply><and/><ci>a</ci><ci>b</ci></apply><apply><in/><ci>x</ci><ci>S</ci></apply>"
       "<apply><rem/><ci>a</ci><ci>b</ci></apply><apply><setdiff/><ci>A</ci><ci>B</ci></apply>"
       "<cn type=\"e-notation\">1<sep/>2</cn></list></math>",
       "[a and b,x in S,a mod b,A minus B,1e2]"},
      {"island.tex",
       "Then \\beginMathML<math><apply><implies/><apply><in/><ci>x</ci><ci>S</ci></apply>"
       "<apply><eq/><ci>y</ci><cn type=\"e-notation\">-1.5<sep/>-3</cn></apply></apply></math>\\end{MathML} "
       "holds.\n",
       "Then x in S implies y=-1.5e-3 holds."},
  };
  for (const auto& document : documents) {
    SCOPED_TRACE(document.name);
    EXPECT_EQ(ExpectReadsBack(document.name, document.text), document.plain);
  }
}

// A document's markup table shows its content MathML as it shows its own
// \Apply, read, written and read again: here plus as a word.
TEST_F(WriteBackRoundTrip, ADocumentsMarkupTableReadsBackWithItsContentMathML) {
  Write("plus.xml",
        "<SymbolTable name=\"MathML\"><SymbolTable name=\"String\"><symbol name=\"op:plus\">"
        "<signature>Tuple _ -&gt; _</signature><markup prec=\"28\">\\Infix{\\ plus\\ }{\\Arg[*]}</markup>"
        "</symbol></SymbolTable></SymbolTable>");
  const std::string plain = ExpectReadsBack(
      "usemarkup.tex",
      "\\UseMarkup[MathML]{plus.xml}Sum \\beginMathML<math><apply><plus/><ci>a</ci><ci>b</ci></apply></math>"
      "\\end{MathML} and $\\Apply{op:plus}{{a}{b}}$.\n");
  EXPECT_EQ(plain, "Sum a plus b and a plus b.");
}

}  // namespace
