/*
 * Checks how a TTexTokenSource turns characters into tokens, by comparing a text listing of the
 * tokens it delivers, one per line, with an expected listing. A typical test builds a source from
 * a string or temporary file, sets modes or pushes further input, reads to the end through
 * ReadTexTokenLines and compares the joined lines; parse errors show up in the same listing. Tests
 * that must act between two tokens call NextStreamToken themselves and look at the stream's
 * current token. The symbol, definition and error-mode tests touch process-wide tables and
 * settings, so they put back what they change there.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/IFmtDocument.h"
#include "core/ObLists.h"
#include "core/ParseErrors.h"
#include "core/Property.h"
#include "core/SymbolTable.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TexTokenPrinter.h"
#include "tex/TMacroProperty.h"
#include "tex/TTexTokenSource.h"

namespace {

using qvtest::JoinLines;
using qvtest::ReadTexTokenLines;

// Bit flags, so that setups can be combined with |. kText is the absence of the other three, not a
// bit of its own.
enum Setup { kText = 0, kMath = 1, kTabbing = 2, kObeyLines = 4 };

// Returns the token listing of one text, errors included. The text goes in as a C string and so
// ends at its first NUL; input with NUL bytes has to go through FileSource.
std::string Tokens(const std::string& text, int setup = kText) {
  TTexTokenSource source("test", text.c_str());
  source.SetMath(setup & kMath);
  source.SetTabbing(setup & kTabbing);
  source.SetObeyLines(setup & kObeyLines);
  return JoinLines(ReadTexTokenLines(source));
}

// A source over a temporary file holding exactly these bytes.
std::unique_ptr<TTexTokenSource> FileSource(const std::string& bytes) {
  // A temporary file is opened in binary mode, so CR and LF bytes reach the source unchanged. The
  // write takes an explicit size to keep NUL bytes, and the rewind is needed because the position
  // stands at the end after writing, where a reader would find nothing.
  FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  return std::make_unique<TTexTokenSource>("file.tex", file);
}

// Each row gives an input, the modes and the full listing. A run of two or more letters or digits
// is one "seq" and a lone one is a "char", so "x2y" is a single token in text but three in math
// mode. A line end reads as a space, and an empty line adds a "par": in "a\n\nb" the first line
// end gives the space and the second, on a line with nothing in it, the "par".
TEST(TTexTokenSource, CharactersToTokens) {
  const struct {
    const char* text;
    int setup;
    const char* tokens;
  } rows[] = {
      // Blanks, line ends and empty lines.
      {"a  b", kText, "char a\nspace\nchar b\n"},
      {"a\tb", kText, "char a\nspace\nchar b\n"},
      {"a\nb", kText, "char a\nspace\nchar b\n"},
      {"a \n  b", kText, "char a\nspace\nchar b\n"},
      {"a\n\nb", kText, "char a\nspace\npar\nchar b\n"},
      {"a\r\n\r\nb", kText, "char a\nspace\npar\nchar b\n"},
      {"a\r\rb", kText, "char a\nspace\npar\nchar b\n"},
      {"  \n\na", kText, "par\npar\nchar a\n"},  // every empty line is a "par"
      {"a\nb", kObeyLines, "char a\nchar \\n\nchar b\n"},
      // Runs of letters and digits.
      {"x2y", kText, "seq \"x2y\"\n"},
      {"x2y", kMath, "char x\nchar 2\nchar y\n"},
      {"3.14", kText, "seq \"3.14\"\n"},
      {".", kText, "char .\n"},
      {"ab,cd", kText, "seq \"ab\"\nchar ,\nseq \"cd\"\n"},
      {"\xE9t\xE9", kText, "char \xE9\nchar t\nchar \xE9\n"},
      // Ligatures.
      {"---", kText, "cs ---\n"},
      {"--", kText, "cs --\n"},
      {"--", kMath, "char -\nchar -\n"},
      {"-", kText, "char -\n"},
      {"$$", kText, "seq \"$$\"\n"},
      {"$", kText, "char $\n"},
      {"``a''", kText, "cs ``\nchar a\ncs ''\n"},
      {"''", kMath, "char '\nchar '\n"},
      {"!`?`!?", kText, "cs _INVERTED_EP\ncs _INVERTED_QM\nchar !\nchar ?\n"},
      // Comments.
      {"50% off\nnext", kText, "seq \"50\"\nseq \"next\"\n"},
      {"a% comment at the end", kText, "char a\n"},
      // Control sequences.
      {"\\section*{A}", kText, "cs section*\nchar {\nchar A\nchar }\n"},
      {"\\a1", kText, "cs a\nchar 1\n"},
      {"\\make@box x", kText, "cs make@box\nchar x\n"},
      {"\\foo  bar", kText, "cs foo\nseq \"bar\"\n"},
      {"\\foo\n\nbar", kText, "cs foo\npar\nseq \"bar\"\n"},
      {"\\'e", kText, "cs _ACUTE\nchar e\n"},
      {"\\'", kTabbing, "TTexControlCharacterToken '\n"},
      {"\\=\\`", kText, "cs _OVERBARACCENT\ncs _GRAVE\n"},
      {"\\=\\`", kTabbing, "TTexControlCharacterToken =\nTTexControlCharacterToken `\n"},
      {"\\a'\\a`\\a", kTabbing, "cs _ACUTE\ncs _GRAVE\ncs a\n"},
      {"\\\"\\.\\\\\\^\\~", kText, "cs \"\ncs dot\ncs newline\ncs hat\ncs tilde\n"},
      {"\\   x", kText, "TTexControlCharacterToken  \nchar x\n"},
      {"\\, x", kText, "TTexControlCharacterToken ,\nspace\nchar x\n"},
      {"\\{\\%\\1", kText, "TTexControlCharacterToken {\nTTexControlCharacterToken %\nTTexControlCharacterToken 1\n"},
      {"\\", kText, "TTexControlCharacterToken  \n"},
      // \verb reaches the reader as a group.
      {"\\verb|a b|c", kText, "cs verb\nchar {\nseq \"a b\"\nchar }\nchar c\n"},
      {"\\verb||c", kText, "cs verb\nchar {\nchar }\nchar c\n"},
      {"\\verb|a\r\nb", kText, "cs verb\nchar {\nseq \"a\"\nchar }\nspace\nchar b\n"},
      {"\\verb", kText, "cs verb\n"},
      // Parameters.
      {"##", kText, "char #\n"},
      {"#a", kText, "char #\nchar a\n"},
      {"#", kText, "char #\n"},
      {"#1", kText, "error 1: Macro token encountered outside macro definition.\nTTexMacroArgToken #1 (unbound)\n"},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the message names
  // the input and setup, since the line of the failure is the same for every row.
  for (const auto& r : rows) EXPECT_EQ(Tokens(r.text, r.setup), r.tokens) << "input «" << r.text << "» setup " << r.setup;
}

TEST(TTexTokenSource, ErrorsNameTheLineTheyOccurOn) {
  for (const char* text : {"a\r\nb\r\n#1", "a\rb\r#1", "a\nb\n#1"}) {
    const std::string tokens = Tokens(text);
    EXPECT_NE(tokens.find("error 3: Macro token encountered outside macro definition."), std::string::npos)
        << tokens;
  }
  TTexTokenSource source("doc.tex", "line one\nline two\n");
  ReadTexTokenLines(source);
  // The error mode is shared by the whole process. It is saved here and put back at the end, so
  // that tests that run later still get errors in the way they expect.
  const int mode = GetParseErrorMode();
  SetParseErrorMode(kParseErrorsCollect);
  source.ReportErrorId(25022);
  ASSERT_EQ(GetCollectedParseErrors().GetCount(), 1);
  const auto* error = static_cast<const TParseError*>(GetCollectedParseErrors().GetAt(0));
  EXPECT_EQ(error->m_line, "3");
  EXPECT_EQ(error->m_source, "doc.tex");
  EXPECT_EQ(error->m_message, "Unexpected end of document reached while looking for a '}'.");
  // The collected errors outlive the source, so they are cleared here; a later test that counts
  // them would otherwise find this one too.
  ClearCollectedParseErrors();
  SetParseErrorMode(mode);
}

// A parameter takes the name on top of the definition stack; with an empty stack the same "#1"
// gives an error and an unbound token, as the table above shows. Reading leaves the name on the
// stack, so the first pop returns it and the second, on an empty stack, returns null. EXPECT_EQ
// compares these names as pointers, which works because equal texts are interned to one address.
TEST(TTexTokenSource, ParameterIsBoundToTheDefinitionBeingRead) {
  TTexTokenSource source("test", "#1");
  source.PushDefinitionName(InternSymbol("foo"));
  EXPECT_EQ(JoinLines(ReadTexTokenLines(source)), "TTexMacroArgToken #1 foo\n");
  EXPECT_EQ(source.PopDefinitionName(), InternSymbol("foo"));
  EXPECT_EQ(source.PopDefinitionName(), nullptr);
}

TEST(TTexTokenSource, NulBytesAreIgnoredNotTheEndOfInput) {
  // The explicit lengths keep the NUL bytes, at which a string built from a bare literal would
  // stop. Between ordinary characters a NUL gives no token but does end the run, so "ab" and "cd"
  // stay apart; inside the \verb text it vanishes and leaves "xy" in one piece.
  auto source = FileSource(std::string("ab\0\0cd e\0", 9) + std::string("\n\\verb|x\0y|", 11) +
                           std::string("\0", 1) + "z");
  EXPECT_EQ(JoinLines(ReadTexTokenLines(*source)),
            "seq \"ab\"\nseq \"cd\"\nspace\nchar e\nspace\ncs verb\nchar {\nseq \"xy\"\nchar }\nchar z\n");
}

// A form feed ends the paragraph as a blank line does; backspace, vertical
// tab, SUB, escape and delete read as a blank, reported once per load.
TEST(TTexTokenSource, ControlCharactersAreBlanksAndAFormFeedEndsTheParagraph) {
  // The form feed alone gives the "par". In the second text the line end right after it adds
  // neither a space nor a second "par".
  EXPECT_EQ(Tokens("a\fb"), "char a\npar\nchar b\n");
  EXPECT_EQ(Tokens("a \f\nb"), "char a\nspace\npar\nchar b\n");
  const std::string reported =
      "error 1: The text holds control characters (backspace, escape, delete and the like): each is read as a blank.\n";
  for (const char c : {'\x08', '\x0b', '\x1a', '\x1b', '\x7f'})
    EXPECT_EQ(Tokens(std::string("ab") + c + "cd"), "seq \"ab\"\n" + reported + "space\nseq \"cd\"\n") << int(c);
  // Control characters merge with neighbouring blanks as spaces do: backspace and space give one
  // "space", and so do escape, delete and space. Four control characters are read here, yet the
  // report appears once, ahead of the first blank it concerns.
  EXPECT_EQ(Tokens("a\x08 b\x1b\x7f c\x08"), "char a\n" + reported + "space\nchar b\nspace\nchar c\nspace\n");
}

// A file that begins with a byte-order mark is read in the encoding the
// mark names, as the code page's bytes; a character the code page has no
// byte for reads as "?", reported once. Without a mark the bytes are read
// as they stand.
TEST(TTexTokenSource, AByteOrderMarkNamesTheFilesEncoding) {
  const std::string reported =
      "error 1: The file holds characters that Windows-1252 has no code for (it begins with a byte-order mark and "
      "is read in the encoding the mark names): each shows as '?'.\n";
  // Windows-1252 has e acute at E9 and the euro sign at 80, so the three encodings of the same
  // text must end in these same single bytes.
  const std::string decoded = "cs x\nchar \xE9\nchar \x80\n";
  // "\x é€" in UTF-16, little- and big-endian.
  const std::string le("\xFF\xFE\\\0x\0 \0\xE9\0\xAC\x20", 12);
  // The length is 2 bytes for the mark and 2 for each of the 5 characters, 12 in all. It has to be
  // given because every ASCII character brings a NUL byte with it.
  const std::string be("\xFE\xFF\0\\\0x\0 \0\xE9\x20\xAC", 12);
  // Some literals are split, as in "\xFE" "a", because a hex escape takes in every hex digit that
  // follows it and would swallow the letter. In the row of 5 bytes, the mark and "a" use 4, and
  // the single byte left over is half a character, which reads as "?".
  const struct {
    std::string bytes;
    std::string tokens;
  } rows[] = {
      {"\xEF\xBB\xBF\\x \xC3\xA9\xE2\x82\xAC", decoded},
      {le, decoded},
      {be, decoded},
      // Greek alpha and an unpaired surrogate have no byte: one report.
      {std::string("\xFF\xFE" "a\0\xB1\x03" "b\0\x00\xD8" "c\0", 12), reported + "char a\nchar ?\nchar b\nchar ?\nchar c\n"},
      {"\xEF\xBB\xBF" "a\xCE\xB1\n\xE2\x88\x80", reported + "char a\nchar ?\nspace\nchar ?\n"},
      // A file cut inside its last character.
      {std::string("\xFF\xFE" "a\0b", 5), reported + "char a\nchar ?\n"},
      // No mark: UTF-8 is read byte by byte, and so is a lone mark's start.
      {"\xC3\xA9", "char \xC3\nchar \xA9\n"},
      {"\xEF\xBB x", "char \xEF\nchar \xBB\nspace\nchar x\n"},
  };
  for (const auto& row : rows) {
    // Adds the row's bytes to a failure message, also for the checks made inside FileSource.
    SCOPED_TRACE(row.bytes);
    auto source = FileSource(row.bytes);
    EXPECT_EQ(JoinLines(ReadTexTokenLines(*source)), row.tokens);
  }
}

TEST(TTexTokenSource, StreamTokensSetTheScanState) {
  TTexTokenSource source("test", "");
  TTexTokenStream& stream = source.GetTokenStream();
  // The state is set as if a control word had just been read. The input itself is empty, so once
  // the space is dropped nothing is left and the current token is null.
  source.SetScanState(kScanSkipBlanks);
  source.PushBackToken(std::make_unique<TTexCharacterToken>(' '));
  source.NextStreamToken();
  EXPECT_EQ(stream.GetCurrent(), nullptr) << "a space given back after a control word is dropped";

  // These tokens are pushed back rather than scanned from characters, which shows that the state
  // follows each token delivered, wherever it came from: endgraf leaves the source at the start of
  // a line and a letter leaves it in the middle.
  source.PushBackToken(std::make_unique<TTexControlSequenceToken>(InternSymbol("endgraf")));
  source.NextStreamToken();
  EXPECT_EQ(source.GetScanState(), kScanNewLine);
  source.PushBackToken(std::make_unique<TTexCharacterToken>('x'));
  source.NextStreamToken();
  EXPECT_EQ(source.GetScanState(), kScanMidLine);
  // In this state a blank is delivered instead of dropped, and delivering it does not change the
  // state.
  source.SetScanStateDirectly(kScanKeepBlanks);
  source.PushBackToken(std::make_unique<TTexCharacterToken>(' '));
  source.NextStreamToken();
  ASSERT_NE(stream.GetCurrent(), nullptr);
  EXPECT_EQ(source.GetScanState(), kScanKeepBlanks) << "state 3 is left only directly";
}

TEST(TTexTokenSource, MacroBodiesAndTheirMarkers) {
  TTexTokenSource source("test", "Z");
  TTexTokenList body;
  body.push_back(std::make_unique<TTexCharacterToken>('p'));
  // The parameter is stored without a definition name. It gets "outer" when it is read from the
  // list, from the name pushed below, so the binding happens on delivery and not when the body is
  // built.
  body.push_back(std::make_unique<TTexMacroArgToken>(1, nullptr));
  TMacroProperty ended(0, nullptr);
  body.push_back(std::make_unique<TTexMacroPropertyToken>(&ended));
  source.PushDefinitionName(InternSymbol("outer"));
  // The list is read before the source's own text, so "Z" comes last.
  source.PushTokenList(&body);
  source.PushTokenList(nullptr);  // an empty or missing list pushes nothing
  EXPECT_EQ(JoinLines(ReadTexTokenLines(source)), "char p\nTTexMacroArgToken #1 outer\nchar Z\n")
      << "the end marker disappears";
}

TEST(TTexTokenSource, AnIncludedFileIsReadBeforeThePendingBody) {
  TTexTokenSource source("main", "Z");
  TTexTokenList body;
  body.push_back(std::make_unique<TTexCharacterToken>('p'));
  body.push_back(std::make_unique<TTexCharacterToken>('q'));
  source.PushTokenList(&body);
  // What is pushed last is read first: the included text, then the body pushed before it, then the
  // main text. The brace shows that a lone "}" in the included text comes through as a plain
  // character.
  source.PushText("x}");
  source.SetSourceName("included");
  EXPECT_EQ(JoinLines(ReadTexTokenLines(source)), "char x\nchar }\nchar p\nchar q\nchar Z\n");

  // The body is not lost when every source ends before its turn comes.
  TTexTokenSource empty("main", "");
  empty.PushTokenList(&body);
  empty.PushText("x");
  EXPECT_EQ(JoinLines(ReadTexTokenLines(empty)), "char x\nchar p\nchar q\n");

  // Blanks, line ends and a comment at the end of the included file end
  // with it: neither the including text nor the body is read out of turn,
  // and a comment does not run on into the including text.
  const struct {
    const char* main;
    const char* included;
    const char* tokens;
  } rows[] = {
      {"Z", "x\\relax\n", "char x\ncs relax\nchar p\nchar q\nchar Z\n"},
      {"Z", "x\\relax  ", "char x\ncs relax\nchar p\nchar q\nchar Z\n"},
      {"Z", "x%c", "char x\nchar p\nchar q\nchar Z\n"},
      {"Z\nW", "x%c\n", "char x\nchar p\nchar q\nchar Z\nspace\nchar W\n"},
      {"", "x%c", "char x\nchar p\nchar q\n"},
      {"", "x\\relax\n", "char x\ncs relax\nchar p\nchar q\n"},
  };
  // The same body is pushed into source after source, so reading it must leave the list unchanged.
  // In the row "Z\nW" with "x%c\n" the comment takes only its own line end; the one after "Z"
  // belongs to the main text and still gives a space.
  for (const auto& r : rows) {
    TTexTokenSource source("main", r.main);
    source.PushTokenList(&body);
    source.PushText(r.included);
    EXPECT_EQ(JoinLines(ReadTexTokenLines(source)), r.tokens) << "included: " << r.included;
  }

  // Without a pending body the comment ends with its file too.
  TTexTokenSource nested("main", "Y\nW");
  // If the comment ran on to the next line end, it would swallow "Y" from the main text.
  nested.PushText("x%c");
  EXPECT_EQ(JoinLines(ReadTexTokenLines(nested)), "char x\nchar Y\nspace\nchar W\n");
}

// A token never runs from an included file into the text that includes it:
// the end of the file ends a run, a name, a control symbol, a parameter and
// a \\verb text.
TEST(TTexTokenSource, TokensEndWithTheirInputLevel) {
  // Each row cuts a token at the end of the included text where the main text could continue it.
  // "ab" and "cd" do not join to "abcd", a final backslash does not become \foo, "#" and "1" do
  // not form a parameter, and the open \verb gets its closing brace at the end, leaving "c|d" as
  // ordinary characters.
  const struct {
    const char* main;
    const char* included;
    const char* tokens;
  } rows[] = {
      {"cd", "ab", "seq \"ab\"\nseq \"cd\"\n"},
      {"foo", "x\\", "char x\nTTexControlCharacterToken  \nseq \"foo\"\n"},
      {"1", "#", "char #\nchar 1\n"},
      {"c|d", "\\verb|ab", "cs verb\nchar {\nseq \"ab\"\nchar }\nchar c\nchar |\nchar d\n"},
  };
  for (const auto& r : rows) {
    TTexTokenSource source("main", r.main);
    source.PushText(r.included);
    EXPECT_EQ(JoinLines(ReadTexTokenLines(source)), r.tokens) << "included: " << r.included;
  }
}

// The character that ended a run is read again after a file pushed in
// the meantime, not as that file's first character.
TEST(TTexTokenSource, AFilePushedAfterARunComesBeforeTheCharacterThatEndedIt) {
  TTexTokenSource source("main", "abc.");
  TTexTokenStream& stream = source.GetTokenStream();
  // The end of the run "abc" is known only once "." has been looked at. That character must go
  // back to the main text's level; held anywhere else, it would come out before "xy".
  source.NextStreamToken();
  ASSERT_NE(stream.GetCurrent(), nullptr);
  EXPECT_TRUE(stream.GetCurrent()->IsSequence(InternSymbol("abc")));
  source.PushText("xy");
  EXPECT_EQ(JoinLines(ReadTexTokenLines(source)), "seq \"xy\"\nchar .\n");
}

// Reaching the end clears the current token even if the caller has not discarded the last one.
// Loops that read until the current token is null depend on this to stop.
TEST(TTexTokenSource, NoTokenIsCurrentAtTheEndOfInput) {
  TTexTokenSource source("test", "a");
  source.NextStreamToken();
  ASSERT_NE(source.GetTokenStream().GetCurrent(), nullptr);
  source.NextStreamToken();  // the caller left "a" current
  EXPECT_EQ(source.GetTokenStream().GetCurrent(), nullptr);
}

// PushBackRest takes the whole run and gives back everything after its first character. Two
// characters or more come back as a run and a single one as a "char"; with one character or none
// there is nothing to give back.
TEST(TTexTokenSource, GivingBackTheRestOfARun) {
  const struct {
    const char* text;
    const char* tokens;
  } rows[] = {{"abc", "seq \"bc\"\n"}, {"ab", "char b\n"}, {"a", ""}, {"", ""}};
  for (const auto& r : rows) {
    TTexTokenSource source("test", "");
    source.PushBackRest(r.text);
    EXPECT_EQ(JoinLines(ReadTexTokenLines(source)), r.tokens) << r.text;
  }
}

TEST(TTexTokenSource, VerbatimLines) {
  TTexTokenSource source("test", "   \n  x \\end{verbatim} y\r\n");
  source.BeginVerbatimMode();
  TTexTokenStream& stream = source.GetTokenStream();
  std::vector<std::string> read;
  // The tokens are fetched by hand because the mode has to be left right after the end marker;
  // reading on would take " y" as raw text too. The blank rest of the first line gives no token,
  // while the blanks around "x" are kept.
  for (int i = 0; i < 2; ++i) {
    source.NextStreamToken();
    ASSERT_NE(stream.GetCurrent(), nullptr);
    read.push_back(qvtest::DescribeTexToken(*stream.GetCurrent()));
  }
  EXPECT_EQ(read, (std::vector<std::string>{"seq \"  x \"", "seq \"\\end{verbatim}\""}));
  source.EndRawMode();
  EXPECT_EQ(JoinLines(ReadTexTokenLines(source)), "space\nchar y\nspace\n");

  // In raw text "%" and "\" are ordinary characters, and each line end is a token of its own,
  // whether written CR LF or CR. An empty line still yields a run holding one blank, so the second
  // line of the first row reads as seq " ".
  const struct {
    const char* text;
    const char* tokens;
  } rows[] = {
      {"ab\r\n\r\n%c \\x\r\\end{verbatim}",
       "seq \"ab\"\nchar \\n\nseq \" \"\nchar \\n\nseq \"%c \\x\"\nchar \\n\nseq \"\\end{verbatim}\"\n"},
      {"last line", "seq \"last line\"\n"},  // the end of input ends the mode's reading
      {"", ""},
  };
  for (const auto& r : rows) {
    TTexTokenSource raw("test", r.text);
    raw.BeginVerbatimMode();
    EXPECT_EQ(JoinLines(ReadTexTokenLines(raw)), r.tokens) << r.text;
  }
  // Each raw mode has its own end marker, which arrives as one run with its backslash and braces
  // instead of being split into a control sequence and characters.
  TTexTokenSource mathml("test", "<math/>\\end{MathML}");
  mathml.BeginRawMathML();
  EXPECT_EQ(JoinLines(ReadTexTokenLines(mathml)), "seq \"<math/>\"\nseq \"\\end{MathML}\"\n");
  TTexTokenSource maple("test", " x\n\\end{maplettyout}");
  maple.BeginRawMapleOutput();
  EXPECT_EQ(JoinLines(ReadTexTokenLines(maple)), "seq \"x\"\nchar \\n\nseq \"\\end{maplettyout}\"\n")
      << "entering the mode skips the blanks that begin the line";
}

TEST(TTexTokenSource, RecordingALongArgumentKeepsEveryToken) {
  const int count = 20000;
  std::string text;
  for (int i = 0; i < count; ++i) text += "a ";
  TTexTokenSource source("test", text.c_str());
  source.GetTokenStream().StartRecording(false);
  const std::vector<std::string> lines = ReadTexTokenLines(source);
  // rfind with position 0 tests only the start of the line, so this fails just for lines that
  // begin with "error".
  for (const std::string& line : lines) EXPECT_NE(line.rfind("error", 0), 0u) << line;
  std::unique_ptr<TTexTokenArrayIterator> recorded = source.GetTokenStream().StopRecording(true);
  ASSERT_NE(recorded, nullptr);
  // Each "a " gives a character and a space, the last blank included, so 20000 repetitions make
  // 40000 tokens.
  EXPECT_EQ(recorded->GetCount(), 2 * count);
}

// No run, name or comment is limited by a fixed buffer.
TEST(TTexTokenSource, TenMegabyteLineIsOneRun) {
  const size_t size = 10u << 20;
  const std::string line(size, 'w');
  TTexTokenSource source("test", line.c_str());
  source.NextStreamToken();
  const TTexToken* token = source.GetTokenStream().GetCurrent();
  ASSERT_NE(token, nullptr);
  ASSERT_NE(token->GetSequenceText(), nullptr);
  EXPECT_EQ(std::string(token->GetSequenceText()).size(), size);
}

TEST(TTexTokenSource, LongNamesAndCommentsAreWhole) {
  const std::string name(200000, 'n');
  // The blank after the name is skipped and the comment takes its line end along, so "x" follows
  // the name with no space between them.
  EXPECT_EQ(Tokens("\\" + name + " %" + std::string(200000, 'c') + "\nx"), "cs " + name + "\nchar x\n");
}

// The source does not match braces, so depth costs it nothing. The tokens are counted one by one
// rather than listed, and each is discarded before the next is fetched.
TEST(TTexTokenSource, DeepBracesAreJustCharacters) {
  const int depth = 200000;
  const std::string text = std::string(size_t(depth), '{') + std::string(size_t(depth), '}');
  TTexTokenSource source("test", text.c_str());
  TTexTokenStream& stream = source.GetTokenStream();
  int open = 0, close = 0;
  for (;;) {
    source.NextStreamToken();
    if (!stream.GetCurrent()) break;
    open += stream.GetCurrent()->IsCharacter('{');
    close += stream.GetCurrent()->IsCharacter('}');
    stream.DiscardCurrent();
  }
  EXPECT_EQ(open, depth);
  EXPECT_EQ(close, depth);
}

// A document with its own symbol table over the global one.
class FakeDocument : public IFmtDocument {
 public:
  // The global table is the parent: a lookup that finds nothing here goes on to it, while a value
  // set here stays in this table.
  FakeDocument() : table_(31, GetGlobalSymbolTable()) {}
  TProperty* GetSymbolProperty(const char* text, const char* key) override { return table_.GetProperty(text, key); }
  const char* SetSymbolProperty(const char* text, const char* key, TProperty* value) override {
    return table_.SetProperty(text, key, value);
  }
  // From here to GetBaseUrl the overrides take no part in the symbol test; they store nothing and
  // return fixed values.
  void DefineLabel(TFmtSequenceNode*, TFmtNode*, TFmtNode*) override {}
  TFmtNode* FindLabel(const char*) override { return nullptr; }
  void AddPageStart(TFmtNode*) override {}
  int GetPageCount() override { return 0; }
  TFmtNode* GetPageStartNode(int) override { return nullptr; }
  void SetPageSize(int, int) override {}
  // Reports that no page colour is set. The caller may pass null if it does not need to know.
  COLORREF GetPageColor(BOOL* isSet) override {
    if (isSet) *isSet = FALSE;
    return 0;
  }
  void SetPageColor(COLORREF) override {}
  int GetRecomposeMode() override { return 3; }
  int SetRecomposeMode(int) override { return 3; }
  CString GetBaseUrl() override { return ""; }

  // Public, so that the test can look into the table without going through the source.
  TSymbolTable table_;
};

TEST(TTexTokenSource, SymbolsGoThroughTheDocument) {
  const char* name = InternSymbol("tokensourcemacro");
  const char* key = InternSymbol("_TESTKEY");
  FakeDocument document;
  TTexTokenSource source("test", "");
  // From this call on the source keeps its symbols in the document; without it they go to the
  // global table, as "plain" shows below.
  source.SetDocument(&document);
  source.SetSymbolProperty(name, key, new TBooleanProperty(TRUE));
  EXPECT_NE(document.table_.GetProperty(name, key), nullptr);
  // The unqualified call is the free function, which looks only in the global table, unlike the
  // source's member of the same name.
  EXPECT_EQ(GetSymbolProperty(name, key), nullptr) << "the global table is untouched";
  EXPECT_EQ(source.GetSymbolProperty(name, key), document.table_.GetProperty(name, key));

  ::SetSymbolProperty(name, InternSymbol("_GLOBALKEY"), new TBooleanProperty(TRUE));
  EXPECT_NE(source.GetSymbolProperty(name, InternSymbol("_GLOBALKEY")), nullptr) << "falls back to the global table";

  TTexTokenSource plain("test", "");
  plain.SetSymbolProperty(name, InternSymbol("_PLAINKEY"), new TBooleanProperty(TRUE));
  EXPECT_NE(GetSymbolProperty(name, InternSymbol("_PLAINKEY")), nullptr) << "without a document: global";
  // The global table outlives the test, so both keys set there are removed. The one under _TESTKEY
  // goes with the document's own table.
  RemoveSymbolProperty(name, InternSymbol("_PLAINKEY"));
  RemoveSymbolProperty(name, InternSymbol("_GLOBALKEY"));
}

TEST(TTexTokenSource, ArrivedFileIsReadFirst) {
  const std::string dir = qvtest::MakeTempDir("qvtex-");
  const std::string path = dir + "/input.tex";
  FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fputs("in put", out);
  // Closing the file writes out the buffered text; before that the source could find the file
  // empty.
  std::fclose(out);
  TTexTokenSource source("main", "Z");
  EXPECT_TRUE(source.IsDocumentFile() == FALSE) << "a text source";
  source.OnFileArrived("", nullptr);  // no file: nothing changes
  EXPECT_FALSE(source.HasArrived());
  source.OnFileArrived(path.c_str(), nullptr);
  EXPECT_TRUE(source.HasArrived());
  // The arrived file is a second input level on top of the main text, which is why "Z" is read
  // last. The file has no final line end, so no space comes between "put" and "Z".
  EXPECT_EQ(source.GetInputStack().GetDepth(), 2);
  EXPECT_EQ(JoinLines(ReadTexTokenLines(source)), "seq \"in\"\nspace\nseq \"put\"\nchar Z\n");
  qvtest::RemoveTree(dir);
}

}  // namespace
