#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "core/HostServices.h"
#include "core/ParseErrors.h"
#include "core/ReservedNames.h"
#include "core/SymbolTable.h"
#include "core/TUrl.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestHost.h"
#include "tests/support/TexTokenPrinter.h"
#include "tex/TMacroProperty.h"
#include "tex/TTexTokenSource.h"

namespace {

using qvtest::JoinLines;
using qvtest::ReadTexTokenLines;
using qvtest::TexReadStage;

// Defines NAME globally with COUNT parameters and the body BODY, read as a
// definition reader reads it (parameter tokens bound to NAME).
void Define(const char* name, int count, const char* body) { qvtest::DefineTexMacro(name, count, body); }

std::string Expanded(const std::string& text) {
  TTexTokenSource source("test", text.c_str());
  return JoinLines(ReadTexTokenLines(source, TexReadStage::kExpanded));
}

TEST(TTexExpansion, MacrosAndArguments) {
  Define("a", 1, "(#1)");
  Define("b", 1, "\\a{#1#1}");
  Define("sw", 2, "#2#1");
  Define("e", 0, "E");
  Define("n", 1, "<#1>");
  Define("w", 1, "\\n{\\n{#1}}");
  const struct {
    const char* text;
    const char* tokens;
  } cases[] = {
      {"\\a x", "char (\nchar x\nchar )\n"},
      {"\\a{xy}", "char (\nseq \"xy\"\nchar )\n"},
      {"\\a xy", "char (\nchar x\nchar )\nchar y\n"},
      {"\\b z", "char (\nchar z\nchar z\nchar )\n"},
      {"\\sw xy", "char y\nchar x\n"},
      // The inner \n's argument holds w's parameter: it finds w's frame
      // past the two frames of \n.
      {"\\w z", "char <\nchar <\nchar z\nchar >\nchar >\n"},
      {"\\a{}", "char (\nchar )\n"},
      {"\\e x", "char E\nchar x\n"},
      // Arguments are raw: a conditional inside takes effect when read.
      {"\\a{\\iffalse p\\else q\\fi}", "char (\nspace\nchar q\nchar )\n"},
      {"\\a{\\e}", "char (\nchar E\nchar )\n"},
      {"\\csname fo o\\endcsname", "cs fo o\n"},
      {"\\csname a\\endcsname x", "char (\nchar x\nchar )\n"},
      {"\\global\\def", "cs gdef\n"},
      {"\\global\\let", "cs global\ncs let\n"},
      {"\\csname ab", "cs ab\n"},
      // Groups taken from an argument's text read as they were written:
      // empty, holding groups, at the argument's end, blanks kept, and
      // one that starts after the argument's text.
      {"\\a{\\n{}x}", "char (\nchar <\nchar >\nchar x\nchar )\n"},
      {"\\a{y\\n{b{c} d}}", "char (\nchar y\nchar <\nchar b\nchar {\nchar c\nchar }\nspace\nchar d\nchar >\nchar )\n"},
      {"\\a{\\n{\\n{z}}}", "char (\nchar <\nchar <\nchar z\nchar >\nchar >\nchar )\n"},
      {"\\a{\\n}{z}", "char (\nchar <\nchar )\nchar >\nchar {\nchar z\nchar }\n"},
      {"\\a{\\sw{p}{ q }}", "char (\nspace\nchar q\nspace\nchar p\nchar )\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Expanded(c.text), c.tokens) << c.text;
}

// What \csname reads between it and \endcsname: conditionals and
// \begin{...} are resolved and other tokens kept as their text, blanks
// too; \string, \space, \@percentchar and \@backslashchar are read as TeX
// expands them there.
TEST(TTexExpansion, CsnameReadsItsCommandsAsTeXExpandsThem) {
  const struct {
    const char* text;
    const char* name;
  } cases[] = {
      {"\\csname a\\foo b\\endcsname", "a\\foo b"},
      {"\\csname a\\iffalse b\\fi c\\endcsname", "a c"},
      {"\\csname a\\begin{x}\\endcsname", "a\\beginx"},
      {"\\csname a\\string\\foo b\\endcsname", "a\\foob"},
      {"\\csname a\\string \\iffalse\\string\\begin{x}\\endcsname", "a\\iffalse\\begin{x}"},
      {"\\csname \\string\\endcsname\\endcsname", "\\endcsname"},
      // The tokenizer has read the token \string makes a name of: the
      // accent's name, the ligature, are given as they were typed.
      {"\\csname \\string\\'\\string--\\string\\=\\endcsname", "\\'--\\="},
      {"\\csname \\string\\ \\space\\string#\\string{\\endcsname", "\\  #{"},
      {"\\csname a\\space  \\space b\\endcsname", "a  b"},
      {"\\csname \\@percentchar \\@backslashchar x\\@ y\\@\\endcsname", "%\\x\\@ y\\@"},
  };
  for (const auto& c : cases) {
    TTexTokenSource source("test", c.text);
    TTexTokenPtr token = source.GetToken(TRUE, FALSE);
    ASSERT_TRUE(token) << c.text;
    EXPECT_STREQ(token->GetControlSequenceName(), c.name) << c.text;
    EXPECT_FALSE(source.GetToken(TRUE, FALSE)) << c.text;
  }
}

// A name written through \csname (AppendCsnameForm) reads back as itself,
// whatever characters it holds: read from the text, from a macro's
// argument (whose tokens were read before \csname reads them) and from a
// macro's body. The bytes the tokenizer reads as blanks are written as
// blanks.
TEST(TTexExpansion, ACsnameFormReadsBackAsItsName) {
  Define("csnameargument", 1, "#1");
  const struct {
    const char* name;
    const char* read;  // when not the name
  } cases[] = {
      {"a\\iffalse", nullptr}, {"begina\\begin{verbatim}y", nullptr}, {"\\endcsname", nullptr},
      {"\\csname x", nullptr}, {"\\qtrue\\newif\\ifz\\global\\def\\input x", nullptr}, {"x\\fi\\or\\else", nullptr},
      {"a\\verb", nullptr}, {"\\verb|x|", nullptr}, {"\\verb*", nullptr}, {"a{", nullptr}, {"}a", nullptr},
      {"}{", nullptr}, {"a{b}c", nullptr}, {"}}a{{", nullptr}, {"a  b", nullptr}, {" a", nullptr}, {"a ", nullptr},
      {"\\foo b", nullptr}, {"\\foo  b", nullptr}, {"\\ b", nullptr}, {"\\  b", nullptr}, {"\\foo*b", nullptr},
      {"a%b", nullptr}, {"%", nullptr}, {"\\", nullptr}, {"a\\", nullptr}, {"\\.\\\\\\^\\~", nullptr},
      {"\\par x", nullptr}, {"--", nullptr}, {"a---b", nullptr}, {"``''", nullptr}, {"!`?`", nullptr},
      {"#1", nullptr}, {"##2", nullptr}, {"#", nullptr}, {"~^^41", nullptr}, {"\\'\\\"\\=\\`", nullptr},
      {"\\a'", nullptr}, {"\\a`x", nullptr}, {"\\space a", nullptr}, {"\\@percentchar", nullptr},
      {"\\string x", nullptr}, {"\\@", nullptr}, {"\\@ x1", nullptr}, {"\\@backslashchar1", nullptr},
      {"\xe9\x80\x01$$&_*", nullptr}, {"\\\xe9", nullptr}, {"\\{\\}\\%\\#", nullptr},
      {"a\tb\nc\fd\re\x7f", "a b c d e "},
  };
  for (const auto& c : cases) {
    const char* expected = c.read ? c.read : c.name;
    CString form;
    int column = 0;
    AppendCsnameForm(InternSymbol(c.name), nullptr, form, column);
    SCOPED_TRACE(std::string(c.name) + " written " + form.str());
    EXPECT_EQ(column, form.GetLength());
    const std::string texts[] = {"\\newif\\ifq " + form.str(), "\\csnameargument{" + form.str() + "}"};
    for (const std::string& text : texts) {
      TTexTokenSource source("test", text.c_str());
      TTexTokenPtr token = source.GetToken(TRUE, TRUE);
      ASSERT_TRUE(token) << text;
      EXPECT_STREQ(token->GetControlSequenceName(), expected) << text;
      EXPECT_FALSE(source.GetToken(TRUE, TRUE)) << text;
    }
    Define("csnamebody", 0, form);
    TTexTokenSource source("test", "\\csnamebody");
    TTexTokenPtr token = source.GetToken(TRUE, TRUE);
    ASSERT_TRUE(token);
    EXPECT_STREQ(token->GetControlSequenceName(), expected) << "from a body";
  }
}

TEST(TTexExpansion, BodiesAreReadRaw) {
  const struct {
    const char* text;
    const char* tokens;
  } cases[] = {
      {"{a  {b}\\foo  c}d", "char a\nspace\nspace\nchar {\nchar b\nchar }\ncs foo\nchar c\n"},
      {"{\\csname x\\endcsname\\global\\def\\iftrue#1\\fi}", "cs csname\nchar x\ncs endcsname\ncs global\ncs def\ncs iftrue\nTTexMacroArgToken #1 m\ncs fi\n"},
      {"xyz", "char x\n"},
      {"{}", ""},
      {"{a{b", "error 1: Unexpected end of document reached while looking for a '}'.\n"
               "error 1: Unexpected end of document reached while looking for a '}'.\nchar a\nchar {\nchar b\nchar }\n"},
  };
  for (const auto& c : cases) {
    TTexTokenSource source("test", c.text);
    source.PushDefinitionName(InternSymbol("m"));
    TTexTokenList list;
    const int savedMode = GetParseErrorMode();
    SetParseErrorMode(kParseErrorsCollect);
    source.ReadArgumentTokenList(list);
    std::string lines;
    const TObList& errors = GetCollectedParseErrors();
    for (int i = 0; i < errors.GetCount(); ++i)
      lines += "error 1: " + static_cast<const TParseError*>(errors.GetAt(i))->m_message.str() + "\n";
    ClearCollectedParseErrors();
    SetParseErrorMode(savedMode);
    for (const TTexTokenPtr& token : list) lines += qvtest::DescribeTexToken(*token) + "\n";
    EXPECT_EQ(lines, c.tokens) << c.text;
  }
}

TEST(TTexExpansion, ParameterCountOption) {
  const struct {
    const char* text;
    int count;
    const char* rest;
  } cases[] = {
      {"[2]{x}", 2, "char {\nchar x\nchar }\n"},
      {" [ 9 ]y", 9, "char y\n"},
      {"{x}", -1, "char {\nchar x\nchar }\n"},
      {"[0]", -1, "char 0\nchar ]\n"},
      {"[x]", -1, "char x\nchar ]\n"},
      {"[3{x}", 3, "char {\nchar x\nchar }\n"},
      {"", -1, ""},
  };
  for (const auto& c : cases) {
    TTexTokenSource source("test", c.text);
    const int savedMode = GetParseErrorMode();
    SetParseErrorMode(kParseErrorsCollect);
    EXPECT_EQ(source.ReadParameterCountOption(), c.count) << c.text;
    const int errors = GetCollectedParseErrors().GetCount();
    ClearCollectedParseErrors();
    SetParseErrorMode(savedMode);
    // A bracket without its digit (60004) or without its "]" (60003) is reported.
    const bool bracket = std::string(c.text).find('[') != std::string::npos;
    const bool complete = std::string(c.text).find(']') != std::string::npos && c.count > 0;
    EXPECT_EQ(errors, bracket && !complete ? 1 : 0) << c.text;
    EXPECT_EQ(JoinLines(ReadTexTokenLines(source)), c.rest) << c.text;
  }
}

TEST(TTexExpansion, RecursionIsStoppedAfterTwentyOneExpansions) {
  Define("r", 0, "R\\r");
  std::string expected;
  for (int i = 0; i < 21; ++i) expected += "char R\n";
  expected += "error 1: Recursive macro invocation discovered for r and terminated.\ncs r\n";
  EXPECT_EQ(Expanded("\\r"), expected);
  // The counts went back down: the macro expands as often again.
  EXPECT_EQ(Expanded("\\r"), expected);
  Define("once", 0, "O");
  EXPECT_EQ(Expanded("\\once\\once"), "char O\nchar O\n");
}

int CountOf(const std::string& text, const std::string& what) {
  int count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
  return count;
}

// A macro nested in the text of its own argument does not call itself: a
// hundred nested \textbf or \textcolor keep every level. A body that calls
// its macro again is still stopped after twenty-one levels, also when it
// reads its argument's text on the way (that text counts apart, and the
// body's count comes back after it).
TEST(TTexExpansion, NestingThroughArgumentsIsNoRecursion) {
  Define("tb", 1, "{\\bf #1}");
  Define("tc", 2, "{\\color{#1}#2}");
  Define("self", 1, "\\self{#1}");
  Define("walk", 1, "[#1]\\walk{x}");
  std::string tb, tc;
  for (int i = 0; i < 100; ++i) {
    tb += "\\tb{";
    tc += "\\tc{red}{";
  }
  tb += "z" + std::string(100, '}');
  tc += "z" + std::string(100, '}');
  const char* const refused = "error 1: Recursive macro invocation discovered for ";
  const struct {
    std::string text;
    int errors;
    const char* part;  // a token line ...
    int count;         // ... found this often
  } cases[] = {
      {tb, 0, "cs bf\n", 100},
      {tc, 0, "cs color\n", 100},
      {"\\self{y}", 1, "cs self\n", 1},
      {"\\walk{y}", 1, "char x\n", 21},
  };
  for (const auto& c : cases) {
    const std::string tokens = Expanded(c.text);
    EXPECT_EQ(CountOf(tokens, "error"), c.errors) << c.text.substr(0, 30) << ":\n" << tokens.substr(0, 400);
    if (c.errors) {
      EXPECT_EQ(CountOf(tokens, refused), 1) << c.text;
    }
    EXPECT_EQ(CountOf(tokens, c.part), c.count) << c.text.substr(0, 30);
    EXPECT_EQ(CountOf(tokens, "char z\n") + CountOf(tokens, "char y\n"), 1) << c.text.substr(0, 30);
  }
}

// AcceptCharacter reads through every stage: the character may come out of
// a macro or a conditional; anything else is given back whole.
TEST(TTexExpansion, AcceptCharacter) {
  Define("lb", 0, "[");
  Define("drop", 1, "");
  const struct {
    const char* text;
    char c;
    BOOL skipBlanks, expand, accepted;
    const char* rest;
  } cases[] = {
      {"[x", '[', FALSE, TRUE, TRUE, "char x\n"},
      {"  [x", '[', TRUE, TRUE, TRUE, "char x\n"},
      {"\\relax[", '[', TRUE, TRUE, FALSE, "cs relax\nchar [\n"},
      {"\\lb x", '[', TRUE, TRUE, TRUE, "char x\n"},
      // A control word given back is read again as the tokenizer read it:
      // the blank after it is skipped.
      {"\\lb x", '[', TRUE, FALSE, FALSE, "cs lb\nchar x\n"},
      {"\\lb\\relax x", '[', TRUE, FALSE, FALSE, "cs lb\ncs relax\nchar x\n"},
      {"\\lb{} x", '[', TRUE, FALSE, FALSE, "cs lb\nchar {\nchar }\nspace\nchar x\n"},
      {"\\iftrue[\\fi x", '[', TRUE, FALSE, TRUE, "space\nchar x\n"},
      // The blank after a macro's arguments is skipped as any other when
      // blanks are skipped: the end of the macro's text between them
      // leaves no state behind.
      {"\\drop{a} [x", '[', TRUE, TRUE, TRUE, "char x\n"},
      {"\\drop a [x", '[', TRUE, TRUE, TRUE, "char x\n"},
      {"xy", 'x', TRUE, TRUE, FALSE, "seq \"xy\"\n"},
      {"", 'x', TRUE, TRUE, FALSE, ""},
  };
  for (const auto& c : cases) {
    TTexTokenSource source("test", c.text);
    EXPECT_EQ(source.AcceptCharacter(c.c, c.skipBlanks, c.expand), c.accepted) << c.text;
    EXPECT_EQ(JoinLines(ReadTexTokenLines(source, TexReadStage::kConditionals)), c.rest) << c.text;
  }
}

// A macro redefined while its expansion is being read: the end marker of
// the old body stays valid until it has been read.
TEST(TTexExpansion, RedefinedWhileActive) {
  Define("x", 1, "[#1]");
  TTexTokenSource source("test", "\\x q");
  TTexTokenPtr first = source.GetToken(FALSE, TRUE);
  ASSERT_TRUE(first && first->IsCharacter('['));
  Define("x", 0, "new");
  std::string rest;
  while (TTexTokenPtr token = source.GetToken(FALSE, TRUE)) rest += qvtest::DescribeTexToken(*token) + "\n";
  EXPECT_EQ(rest, "char q\nchar ]\n");
}

// Distinct macros nesting without end are refused past 1000 active
// expansions; the reader does not grow without bound.
TEST(TTexExpansion, DeepChainsAreBounded) {
  // Control words are letters only: the i-th name is "m" and i in letters.
  const auto name = [](int i) {
    std::string text = "m";
    for (; i > 0; i /= 26) text += char('a' + i % 26);
    return text;
  };
  const int chain = TTexTokenSource::kMaxConditionalNesting + 5;
  for (int i = 0; i < chain; ++i) Define(name(i).c_str(), 0, ("\\" + name(i + 1) + " x").c_str());
  std::string expected = "error 1: Expansions are nested more than 1000 deep: the innermost is not expanded.\n";
  expected += "cs " + name(TTexTokenSource::kMaxConditionalNesting) + "\n";
  for (int i = 0; i < TTexTokenSource::kMaxConditionalNesting; ++i) expected += "char x\n";
  EXPECT_EQ(Expanded("\\" + name(0)), expected);
}

}  // namespace

namespace {

class TTexInput : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = qvtest::MakeTempDir("texinput");
    document_ = host_.AddDocument(PathToFileUrl((dir_ + "/main.tex").c_str()));
    Write("chap1.tex", "ONE");
    Write("chap1.txt", "TXT");
  }
  void Write(const char* name, const char* text) {
    FILE* file = std::fopen((dir_ + "/" + name).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs(text, file);
    std::fclose(file);
  }
  std::string Read(const char* text, IFmtDocument* document = nullptr) {
    TTexTokenSource source("main", text);
    source.SetDocument(document ? document : document_);
    return JoinLines(ReadTexTokenLines(source, TexReadStage::kExpanded));
  }

  qvtest::TestHost host_;
  std::string dir_;
  IFmtDocument* document_ = nullptr;
};

TEST_F(TTexInput, DocumentNames) {
  const struct {
    const char* text;
    const char* tokens;
  } cases[] = {
      {"\\input{chap1}", "seq \"ONE\"\n"},
      {"\\input{ chap1 }", "seq \"ONE\"\n"},
      {"\\include{chap1}", "seq \"ONE\"\n"},
      {"\\input chap1.txt more", "seq \"TXT\"\nspace\nseq \"more\"\n"},
      // The blank that ends the name is dropped, as in TeX.
      {"\\input chap1 more", "seq \"ONE\"\nseq \"more\"\n"},
      {"\\input{chap1}\\input{chap1}", "seq \"ONE\"\nseq \"ONE\"\n"},
      {"\\input chap1", "seq \"ONE\"\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.text), c.tokens) << c.text;
}

TEST_F(TTexInput, InputOnceReadsADocumentOnce) {
  Write("a.tex", "A");
  EXPECT_EQ(Read("\\inputonce{a}\\inputonce{a}x"), "char A\nchar x\n");
  // Once per load: the next load of a document (a reload) reads it again.
  EXPECT_EQ(Read("\\inputonce{a}"), "char A\n") << "remembered only within its load";
  EXPECT_EQ(Read("\\input{a}\\inputonce{a}\\input{a}"), "char A\nchar A\n");
  EXPECT_EQ(Read("\\input{a}"), "char A\n");
}

TEST_F(TTexInput, MissingAndUnavailableDocuments) {
  const std::string missing = Read("\\input{nothere}");
  EXPECT_NE(missing.find("cs centerline\n"), std::string::npos) << missing;
  EXPECT_NE(missing.find("nothere.tex"), std::string::npos) << missing;
  // A page from the network: its text is downloaded, and the reader stops
  // until it has arrived.
  IFmtDocument* web = host_.AddDocument("http://w.org/d/page.html");
  TTexTokenSource source("main", "\\input{c}");
  source.SetDocument(web);
  try {
    source.GetToken(FALSE, TRUE);
    ADD_FAILURE() << "no exception";
  } catch (CInputFileException* e) {
    delete e;
  }
  // A network page may not read local files.
  const std::string local = "\\input{" + PathToFileUrl((dir_ + "/chap1.tex").c_str()).str() + "}";
  EXPECT_EQ(Read(local.c_str(), web).find("ONE"), std::string::npos);
}

// A load whose \input document has not arrived ends inside the expansions
// it was reading; the reader is destroyed there and the load is read again
// later. Macros that outlive the load (the built-in ones live for the
// process) get their recursion counts back: after more such loads than the
// recursion bound, a self-calling macro still expands twenty-one times.
TEST_F(TTexInput, ALoadCutOffInsideExpansionsGivesTheirCountsBack) {
  Define("r", 0, "R\\step\\r");
  Define("u", 1, "[#1]");
  Define("v", 1, "#1#1");
  Define("ra", 1, "#1\\step\\ra{#1}");
  std::string refused;
  for (int i = 0; i < 21; ++i) refused += "char R\n";
  refused += "error 1: Recursive macro invocation discovered for r and terminated.\ncs r\n";
  std::string handedOn;
  for (int i = 0; i < 21; ++i) handedOn += "char a\n";
  // The refused macro stays, and so does its argument.
  handedOn += "error 1: Recursive macro invocation discovered for ra and terminated.\ncs ra\nchar {\nchar a\nchar }\n";
  const char* const cutOff[] = {
      "\\r",          // in the body
      "\\u{\\r}",     // in a body read inside an argument's text
      "\\v{x\\r}y",   // the same, the argument read twice
      "\\ra{a}",      // in the body, after the argument's text
      "\\u{\\ra{a}}",  // both
  };
  IFmtDocument* web = host_.AddDocument("http://w.org/d/page.html");
  for (const char* text : cutOff) {
    SCOPED_TRACE(text);
    Define("step", 0, "\\input{c}");
    for (int load = 0; load < 25; ++load) {
      TTexTokenSource source("main", text);
      source.SetDocument(web);
      bool waiting = false;
      try {
        while (source.GetToken(FALSE, TRUE)) {
        }
      } catch (CInputFileException* e) {
        waiting = true;
        delete e;
      }
      if (!waiting) {
        ADD_FAILURE() << "load " << load << " did not reach the \\input: a macro on the way was refused";
        break;
      }
    }
    Define("step", 0, "");
    EXPECT_EQ(Expanded("\\r"), refused);
    EXPECT_EQ(Expanded("\\ra{a}"), handedOn);
    EXPECT_EQ(Expanded("\\u{z}"), "char [\nchar z\nchar ]\n");
  }
}

}  // namespace
