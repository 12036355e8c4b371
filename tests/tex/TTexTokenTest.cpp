/*
 * Checks the token classes against one table of expected answers: what each says it is, its text
 * or name, and how it is written back as TeX source. A question that does not concern a class gets
 * a neutral answer (0, null, false or -1), so callers can ask any token without knowing its class.
 * Names are interned and compared by address, which several tests rely on. The rest covers
 * argument numbers, cloning and creation through the runtime class records.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/SymbolTable.h"
#include "tex/TTexToken.h"

namespace {

// One row's expected answers. 0, null and -1 stand for "not this kind of token"; columns is how
// far AppendText moves the column, not the column it ends at.
struct Answers {
  char character;
  char controlCharacter;
  const char* sequenceText;  // compared by content
  const char* name;          // compared by content
  bool isCharacterToken, isControlCharacter, isControlSequence, isSequence, isParameter;
  int argumentNumber;
  const char* written;
  int columns;
};

TEST(TTexToken, EveryClassAnswersItsOwnQuestionsOnly) {
  // A made-up address is enough because a marker only stores and returns the pointer; reading
  // through it would crash the test.
  TMacroProperty* macro = reinterpret_cast<TMacroProperty*>(0x1000);  // never dereferenced
  struct Row {
    std::unique_ptr<TTexToken> token;
    Answers answers;
  };
  // The last number is the length of the written text. A control word takes a space after it, so
  // \foo counts 1 + 3 + 1 = 5, and the \csname form of "1x" counts 8 + 2 + 11 = 21. Ligatures and
  // accents get no such space. A tab or newline given to a character or control character token
  // becomes a blank.
  Row rows[] = {
      {std::make_unique<TTexCharacterToken>('x'), {'x', 0, nullptr, nullptr, true, false, false, false, false, -1, "x", 1}},
      {std::make_unique<TTexCharacterToken>('\t'), {' ', 0, nullptr, nullptr, true, false, false, false, false, -1, " ", 1}},
      {std::make_unique<TTexControlCharacterToken>('%'), {0, '%', nullptr, "%", false, true, false, false, false, -1, "\\%", 2}},
      {std::make_unique<TTexControlCharacterToken>('\n'), {0, ' ', nullptr, " ", false, true, false, false, false, -1, "\\ ", 2}},
      {std::make_unique<TTexControlSequenceToken>(InternSymbol("foo")), {0, 0, nullptr, "foo", false, false, true, false, false, -1, "\\foo ", 5}},
      // A ligature is written as it was typed, so it reads back as itself.
      {std::make_unique<TTexControlSequenceToken>(InternSymbol("--")), {0, 0, nullptr, "--", false, false, true, false, false, -1, "--", 2}},
      {std::make_unique<TTexControlSequenceToken>(InternSymbol("_ACUTE")), {0, 0, nullptr, "_ACUTE", false, false, true, false, false, -1, "\\'", 2}},
      {std::make_unique<TTexControlSequenceToken>(InternSymbol("section*")), {0, 0, nullptr, "section*", false, false, true, false, false, -1, "\\section* ", 10}},
      // A name made by \csname that is no control word reads back in that form.
      {std::make_unique<TTexControlSequenceToken>(InternSymbol("1x")), {0, 0, nullptr, "1x", false, false, true, false, false, -1, "\\csname 1x\\endcsname ", 21}},
      {std::make_unique<TTexSequenceToken>(InternSymbol("bar")), {0, 0, "bar", nullptr, false, false, false, true, false, -1, "bar", 3}},
      {std::make_unique<TTexMacroArgToken>(3, InternSymbol("foo")), {0, 0, "#3", nullptr, false, false, false, true, true, 3, "#3", 2}},
      {std::make_unique<TTexMacroPropertyToken>(macro), {0, 0, nullptr, nullptr, false, false, false, false, false, -1, "", 0}},
  };
  for (const Row& row : rows) {
    const TTexToken& t = *row.token;
    const Answers& a = row.answers;
    // Names the class and its text in a failure message, since the checks below are shared by all
    // rows.
    SCOPED_TRACE(std::string(t.GetRuntimeClass()->m_lpszClassName) + " written " + a.written);
    EXPECT_EQ(t.GetCharacter(), a.character);
    EXPECT_EQ(t.GetControlCharacter(), a.controlCharacter);
    // EXPECT_STREQ takes null on either side: two nulls match, but null and "" do not, so "no
    // text" stays distinct from empty text.
    EXPECT_STREQ(t.GetSequenceText(), a.sequenceText);
    EXPECT_STREQ(t.GetControlSequenceName(), a.name);
    if (a.name) {
      // Here the pointers themselves are compared, which the check by content above would not
      // show.
      EXPECT_EQ(t.GetControlSequenceName(), InternSymbol(a.name)) << "names are interned";
    }
    EXPECT_EQ(t.IsCharacterToken(), a.isCharacterToken);
    // For tokens that are no characters this asks about the character 0 and expects false: a 0
    // from GetCharacter must not count as a match.
    EXPECT_EQ(t.IsCharacter(a.character), a.isCharacterToken);
    EXPECT_EQ(t.IsControlCharacter(), a.isControlCharacter);
    // Null asks for the kind alone, whatever the name; a name would have to match as well.
    EXPECT_EQ(t.IsControlSequence(nullptr), a.isControlSequence);
    EXPECT_EQ(t.IsSequence(nullptr), a.isSequence);
    EXPECT_EQ(const_cast<TTexToken&>(t).GetMacroArgToken() != nullptr, a.isParameter);
    EXPECT_EQ(t.GetArgumentNumber(), a.argumentNumber);
    EXPECT_EQ(t.GetEndedMacro(), dynamic_cast<const TTexMacroPropertyToken*>(&t) ? macro : nullptr);
    // Starting from "<" and column 7 shows that AppendText adds to both values instead of setting
    // them: \foo must end at column 12.
    CString text("<");
    int column = 7;
    t.AppendText(text, column);
    EXPECT_EQ(text, CString("<") + a.written);
    EXPECT_EQ(column, 7 + a.columns);
    // A clone answers the same.
    TTexTokenPtr clone = t.Clone();
    EXPECT_NE(clone.get(), &t);
    // The clone must have the same concrete class, not merely write the same text.
    EXPECT_EQ(clone->GetRuntimeClass(), t.GetRuntimeClass());
    CString cloneText;
    int cloneColumn = 0;
    clone->AppendText(cloneText, cloneColumn);
    EXPECT_EQ(cloneText, CString(a.written));
  }
}

TEST(TTexToken, NamesCompareByIdentity) {
  const char* name = InternSymbol("%");
  TTexControlCharacterToken percent('%');
  EXPECT_EQ(percent.GetControlSequenceName(), name);
  // The name matches by address here, so only the kind of the token makes the answer false.
  EXPECT_FALSE(percent.IsControlSequence(name)) << "a control symbol is no control word";
  TTexControlSequenceToken foo(InternSymbol("foo"));
  // Same letters at another address. Callers must intern a name before they ask, or the answer is
  // false.
  std::string copy = "foo";
  EXPECT_TRUE(foo.IsControlSequence(InternSymbol("foo")));
  EXPECT_FALSE(foo.IsControlSequence(copy.c_str())) << "an equal text that is not the interned one";
  TTexSequenceToken bar(InternSymbol("bar"));
  EXPECT_TRUE(bar.IsSequence(InternSymbol("bar")));
  EXPECT_FALSE(bar.IsSequence(InternSymbol("baz")));
  // No macro name is bound here; the text "#2" comes from the number alone.
  TTexMacroArgToken parameter(2, nullptr);
  EXPECT_TRUE(parameter.IsSequence(InternSymbol("#2"))) << "a parameter is a sequence too";
}

TEST(TTexToken, ArgumentNumberOnlyForHashAndOneDigit) {
  const struct {
    const char* text;
    int number;
  } rows[] = {{"#1", 1}, {"#5", 5}, {"#9", 9}, {"#0", -1}, {"#10", -1}, {"#a", -1}, {"1", -1}, {"#", -1}, {"", -1}};
  for (const auto& r : rows) EXPECT_EQ(TTexSequenceToken(InternSymbol(r.text)).GetArgumentNumber(), r.number) << r.text;
  // A sequence without text must be handled before its characters are looked at.
  EXPECT_EQ(TTexSequenceToken(nullptr).GetArgumentNumber(), -1);
  EXPECT_EQ(TTexCharacterToken('1').GetArgumentNumber(), -1);
}

TEST(TTexToken, WriteBackOfASequenceOfTokens) {
  TTexControlSequenceToken foo(InternSymbol("foo"));
  TTexSequenceToken bar(InternSymbol("bar"));
  TTexCharacterToken brace('{');
  CString text;
  int column = 0;
  // The casts give the list one element type; the three addresses have different types otherwise.
  for (const TTexToken* t : {static_cast<const TTexToken*>(&foo), static_cast<const TTexToken*>(&bar),
                             static_cast<const TTexToken*>(&brace)})
    t->AppendText(text, column);
  // The space after \foo keeps it apart from "bar", which would otherwise read back as \foobar.
  // The columns add up over the calls: 5 + 3 + 1 = 9.
  EXPECT_EQ(text, "\\foo bar{");
  EXPECT_EQ(column, 9);
}

TEST(TTexToken, ClonesKeepBindingAndShareTheMacro) {
  TTexMacroArgToken parameter(4, InternSymbol("foo"));
  TTexTokenPtr clone = parameter.Clone();
  ASSERT_NE(clone->GetMacroArgToken(), nullptr);
  EXPECT_EQ(clone->GetMacroArgToken()->GetBinding(), InternSymbol("foo"));
  EXPECT_EQ(clone->GetMacroArgToken()->GetNumber(), 4);
  // Compares addresses, so the clone must carry the interned text and not a copy of it.
  EXPECT_EQ(clone->GetSequenceText(), InternSymbol("#4"));

  TMacroProperty* macro = reinterpret_cast<TMacroProperty*>(0x2000);  // deleting a marker must not touch it
  auto marker = std::make_unique<TTexMacroPropertyToken>(macro);
  TTexTokenPtr markerClone = marker->Clone();
  // The original goes first, so the clone's answer cannot depend on it.
  marker.reset();
  EXPECT_EQ(markerClone->GetEndedMacro(), macro);
}

TEST(TTexToken, ClassRecordsCreateDefaultTokens) {
  const CRuntimeClass* classes[] = {RUNTIME_CLASS(TTexCharacterToken), RUNTIME_CLASS(TTexControlCharacterToken),
                                    RUNTIME_CLASS(TTexControlSequenceToken), RUNTIME_CLASS(TTexSequenceToken),
                                    RUNTIME_CLASS(TTexMacroArgToken), RUNTIME_CLASS(TTexMacroPropertyToken)};
  for (const CRuntimeClass* rc : classes) {
    // CreateObject builds the object without arguments, so these are the values a token has before
    // anything is set.
    std::unique_ptr<CObject> object(rc->CreateObject());
    ASSERT_NE(object, nullptr) << rc->m_lpszClassName;
    EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(TTexToken))) << rc->m_lpszClassName;
    auto* token = static_cast<TTexToken*>(object.get());
    EXPECT_EQ(token->GetCharacter(), 0);
    EXPECT_EQ(token->GetControlCharacter(), 0);
    EXPECT_EQ(token->GetSequenceText(), nullptr);
    EXPECT_EQ(token->GetEndedMacro(), nullptr);
    EXPECT_EQ(token->GetArgumentNumber(), -1);
    // Only the parameter class answers here. Its default number is -1, which also leaves it
    // without a sequence text above.
    if (token->GetMacroArgToken()) {
      EXPECT_EQ(token->GetMacroArgToken()->GetNumber(), -1);
    }
  }
}

}  // namespace
