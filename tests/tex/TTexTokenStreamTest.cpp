/*
 * Tests a token stream that reads from stacked token sequences and given-back tokens, with
 * ownership as the main concern. A token read by Next or stored by SetCurrent becomes the current
 * one, which TakeCurrent hands over and DiscardCurrent drops. Between StartRecording and
 * StopRecording the tokens that become current are also gathered into an iterator, which can be
 * pushed to replay them. Tokens may be lent by a macro body, owned by the stream or owned by a
 * recording, so the tests compare pointers as well as characters. The last stream test mixes the
 * operations at random.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/SymbolTable.h"
#include "tex/TMacroProperty.h"
#include "tex/TTexTokenStream.h"

namespace {

TTexTokenPtr Char(char c) { return std::make_unique<TTexCharacterToken>(c); }

// The text ends at its NUL, so "" gives an empty list and no token here carries the character 0.
TTexTokenList Chars(const char* chars) {
  TTexTokenList tokens;
  for (const char* p = chars; *p; ++p) tokens.push_back(Char(*p));
  return tokens;
}

// A macro body: a list that owns its tokens.
struct Body {
  explicit Body(const char* chars) : list(Chars(chars)) {}
  // The pointer is borrowed and the index unchecked. Tests compare it with what the stream returns
  // to tell the body's own token from a clone.
  TTexToken* At(int i) const { return list[size_t(i)].get(); }
  TTexTokenList list;
};

// Reads the stream to its end, taking nothing: the characters read.
std::string ReadAll(TTexTokenStream& stream) {
  // An end marker answers 0 to GetCharacter and would put a NUL in this string, so the test with a
  // marker uses its own loop.
  std::string read;
  while (TTexToken* t = stream.Next()) read += t->GetCharacter();
  return read;
}

TEST(TTexTokenStream, GivenBackTokensComeBackInReverseAfterNewSequences) {
  TTexTokenStream stream;
  Body body("xy");
  // The last thing pushed is read first: the body gives "xy", then 'b', which was given back after
  // 'a', and then 'a'.
  stream.PushBack(Char('a'));
  stream.PushBack(Char('b'));
  stream.PushTokenList(&body.list);
  EXPECT_EQ(ReadAll(stream), "xyba");
  // A sequence that has been read to its end leaves the stream by itself; nothing here pops it.
  EXPECT_EQ(stream.GetIteratorCount(), 0);
  EXPECT_EQ(body.list.size(), 2u) << "the body is lent, not consumed";
}

TEST(TTexTokenStream, FinalTokenFollowsItsIterator) {
  TTexTokenStream stream;
  auto iterator = std::make_unique<TTexTokenArrayIterator>(Chars("pq"));
  iterator->SetFinalToken(Char('f'));
  stream.PushIterator(std::move(iterator));
  ASSERT_EQ(stream.Next()->GetCharacter(), 'p');
  ASSERT_EQ(stream.Next()->GetCharacter(), 'q');
  // Reading 'q' already removes the iterator and moves its final token to the given-back tokens.
  // That is why HasPushedBack is true before 'f' has been read.
  EXPECT_EQ(stream.GetIteratorCount(), 0) << "the iterator is gone after its last token";
  EXPECT_TRUE(stream.HasPushedBack());
  EXPECT_EQ(ReadAll(stream), "f");

  // An iterator that has nothing left still gives its final token before
  // the sequences under it.
  Body body("xy");
  stream.PushTokenList(&body.list);
  auto empty = std::make_unique<TTexTokenArrayIterator>(TTexTokenList{});
  empty->SetFinalToken(Char('f'));
  // The empty iterator lies over the body, so its 'f' must come before "xy" although it has no
  // token of its own.
  stream.PushIterator(std::move(empty));
  EXPECT_EQ(ReadAll(stream), "fxy");
}

TEST(TTexTokenStream, OwnershipOfTheCurrentToken) {
  TTexTokenStream stream;
  Body body("b");
  stream.PushTokenList(&body.list);
  // 'o' was made for the stream and lies over the lent 'b', so one stream shows both kinds of
  // ownership in turn.
  stream.PushBack(Char('o'));
  TTexToken* owned = stream.Next();
  EXPECT_TRUE(stream.IsCurrentOwned());
  // Taking ends the token's time as the current one, so the stream keeps no pointer to something
  // the caller may delete.
  TTexTokenPtr taken = stream.TakeCurrent();
  EXPECT_EQ(taken.get(), owned) << "an owned token is handed over itself";
  EXPECT_EQ(stream.GetCurrent(), nullptr);

  TTexToken* borrowed = stream.Next();
  EXPECT_EQ(borrowed, body.At(0));
  EXPECT_FALSE(stream.IsCurrentOwned());
  // The body must keep its token for the next expansion, so the caller gets a copy to own and the
  // body's list is left as it was.
  TTexTokenPtr copy = stream.TakeCurrent();
  EXPECT_NE(copy.get(), borrowed) << "a lent token is handed over as a clone";
  EXPECT_EQ(copy->GetCharacter(), 'b');
  stream.DiscardCurrent();  // nothing current: harmless
}

// A recorded argument outlives the body it was read from (the body of a
// macro redefined while it is read goes when its marker is read).
TEST(TTexTokenStream, RecordingBodyTokensCopiesThem) {
  TTexTokenStream stream;
  // Held by pointer so that the body can be destroyed in the middle of the test, before the
  // recording is replayed.
  auto body = std::make_unique<Body>("abc");
  stream.PushTokenList(&body->list);
  // False leaves the token that is current at the start out of the recording; true would make it
  // the first entry.
  stream.StartRecording(false);
  ReadAll(stream);
  // True keeps the last recorded token in the result, so all of "abc" is there; false would take
  // it off and leave it current.
  std::unique_ptr<TTexTokenArrayIterator> recorded = stream.StopRecording(true);
  ASSERT_NE(recorded, nullptr);
  EXPECT_TRUE(recorded->OwnsTokens());
  ASSERT_EQ(recorded->GetCount(), 3);
  // This comparison reads the body's tokens, so it has to come before the body is destroyed.
  for (int i = 0; i < 3; ++i) EXPECT_NE(recorded->GetAt(i), body->At(i)) << "entry " << i << " is a clone";
  body.reset();
  stream.PushIterator(std::move(recorded));
  EXPECT_EQ(ReadAll(stream), "abc") << "the recording is whole after the body is gone";
}

// End markers pass through a recording without being recorded: an
// expansion ends when its marker is read, not again when the argument that
// ran past it is replayed.
TEST(TTexTokenStream, EndMarkersAreNotRecorded) {
  // Declared before the stream and therefore destroyed after it: the marker in the stream points
  // at this property.
  TMacroProperty property;
  TTexTokenStream stream;
  TTexTokenList list = Chars("ab");
  list.push_back(std::make_unique<TTexMacroPropertyToken>(&property));
  list.push_back(Char('c'));
  // The list is moved in, so this iterator owns its tokens, unlike a pushed body, which only lends
  // them.
  stream.PushIterator(std::make_unique<TTexTokenArrayIterator>(std::move(list)));
  stream.StartRecording(false);
  std::string read;
  while (TTexToken* token = stream.Next()) read += token->GetEndedMacro() == &property ? 'M' : token->GetCharacter();
  EXPECT_EQ(read, "abMc") << "the marker is read";
  std::unique_ptr<TTexTokenArrayIterator> recorded = stream.StopRecording(true);
  ASSERT_NE(recorded, nullptr);
  // Four tokens were read but three recorded: 'c' follows 'b' directly and the marker leaves no
  // gap.
  ASSERT_EQ(recorded->GetCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(recorded->GetAt(i)->GetCharacter(), "abc"[i]);
}

TEST(TTexTokenStream, AnOwnedTokenTurnsTheRecordingIntoCopies) {
  TTexTokenStream stream;
  Body body("abc");
  stream.PushTokenList(&body.list);
  stream.StartRecording(false);
  ReadAll(stream);
  TTexTokenPtr made = Char('d');
  // The address is kept because the move below empties the smart pointer; the later checks need it
  // to recognise the token.
  TTexToken* own = made.get();
  stream.SetCurrent(std::move(made));  // as the tokenizer stores a token
  EXPECT_FALSE(stream.IsCurrentOwned()) << "the recording owns it now";
  EXPECT_EQ(stream.GetCurrent(), own);
  std::unique_ptr<TTexTokenArrayIterator> recorded = stream.StopRecording(true);
  ASSERT_NE(recorded, nullptr);
  EXPECT_TRUE(recorded->OwnsTokens());
  ASSERT_EQ(recorded->GetCount(), 4);
  // The three lent tokens had to become clones because an iterator that owns its tokens cannot
  // hold the body's. The fourth entry was already owned, so it is the very token passed to
  // SetCurrent.
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(recorded->GetAt(i), body.At(i)) << "entry " << i << " is a clone";
    EXPECT_EQ(recorded->GetAt(i)->GetCharacter(), "abc"[i]);
  }
  EXPECT_EQ(recorded->GetAt(3), own);
  stream.DiscardCurrent();  // the recording's token: not deleted here
}

TEST(TTexTokenStream, StoppingWithoutTheLastGivesTheBraceBack) {
  TTexTokenStream stream;
  stream.StartRecording(false);
  // Each SetCurrent adds its token to the recording, so three are held when the loop ends.
  // Stopping with false removes the '}' and leaves "ab".
  for (char c : std::string("ab}")) stream.SetCurrent(Char(c));
  std::unique_ptr<TTexTokenArrayIterator> recorded = stream.StopRecording(false);
  ASSERT_NE(recorded, nullptr);
  ASSERT_EQ(recorded->GetCount(), 2);
  EXPECT_EQ(recorded->GetAt(1)->GetCharacter(), 'b');
  ASSERT_NE(stream.GetCurrent(), nullptr);
  EXPECT_TRUE(stream.GetCurrent()->IsCharacter('}'));
  // While recorded, the brace belonged to the recording. Once taken off, it is the stream's again
  // and can be taken without a clone.
  EXPECT_TRUE(stream.IsCurrentOwned());
  EXPECT_FALSE(stream.IsRecording());
}

TEST(TTexTokenStream, StoppingWithNothingRecordedIsHarmless) {
  TTexTokenStream stream;
  EXPECT_EQ(stream.StopRecording(false), nullptr) << "not recording";
  stream.SetCurrent(Char('x'));
  stream.StartRecording(false);  // the current token is not recorded
  // The recording was started but received no token. The result is null rather than an empty
  // iterator, so callers must test it before pushing it.
  EXPECT_EQ(stream.StopRecording(false), nullptr);
  ASSERT_NE(stream.GetCurrent(), nullptr);
  EXPECT_TRUE(stream.GetCurrent()->IsCharacter('x')) << "the current token is untouched";
  EXPECT_TRUE(stream.IsCurrentOwned());
  EXPECT_EQ(stream.GetRecordCount(), 0);
}

TEST(TTexTokenStream, IncludingTheCurrentTokenRecordsItAtOnce) {
  TTexTokenStream stream;
  stream.SetCurrent(Char('{'));
  stream.StartRecording(true);
  // The count is 1 before anything is read: the brace enters at the start, not when the next token
  // arrives.
  EXPECT_EQ(stream.GetRecordCount(), 1);
  std::unique_ptr<TTexTokenArrayIterator> recorded = stream.StopRecording(true);
  ASSERT_NE(recorded, nullptr);
  EXPECT_TRUE(recorded->GetAt(0)->IsCharacter('{'));
}

// Recordings do not nest: a second start drops the first, and the current
// token that the first recording owned stays alive and current.
TEST(TTexTokenStream, RestartingARecordingKeepsTheCurrentToken) {
  TTexTokenStream stream;
  stream.StartRecording(false);
  stream.SetCurrent(Char('a'));  // owned by the stream, so the recording takes it
  stream.SetCurrent(Char('b'));
  // The first recording owns both 'a' and 'b' here. Dropping it must let 'b' go back to the stream
  // first, or the current token would dangle; the new recording then begins with 'b' alone.
  stream.StartRecording(true);
  ASSERT_NE(stream.GetCurrent(), nullptr);
  EXPECT_TRUE(stream.GetCurrent()->IsCharacter('b'));
  std::unique_ptr<TTexTokenArrayIterator> recorded = stream.StopRecording(true);
  ASSERT_NE(recorded, nullptr);
  ASSERT_EQ(recorded->GetCount(), 1);
  EXPECT_TRUE(recorded->GetAt(0)->IsCharacter('b'));
}

// A recording grows with its argument: no token is refused or dropped.
TEST(TTexTokenStream, RecordingGrowsWithoutDroppingTokens) {
  TTexTokenStream stream;
  stream.StartRecording(false);
  const int count = 50000;
  // The character follows from the position, for example 'b' at 1 and again at 27, so a lost or
  // swapped token shows up in the comparison at the end.
  for (int i = 0; i < count; ++i) stream.SetCurrent(Char(char('a' + i % 26)));
  EXPECT_EQ(stream.GetRecordCount(), count);
  EXPECT_FALSE(stream.IsCurrentOwned()) << "the recording owns the last token too";
  std::unique_ptr<TTexTokenArrayIterator> recorded = stream.StopRecording(false);
  ASSERT_NE(recorded, nullptr);
  EXPECT_EQ(recorded->GetCount(), count - 1) << "the current token left the recording";
  EXPECT_TRUE(stream.IsCurrentOwned());
  // Stopping with false gave the last token back to the stream. It is dropped here, so the replay
  // yields 49999 characters and not 50000.
  stream.DiscardCurrent();
  stream.PushIterator(std::move(recorded));
  const std::string read = ReadAll(stream);
  ASSERT_EQ(read.size(), size_t(count - 1));
  for (int i = 0; i < count - 1; ++i) ASSERT_EQ(read[size_t(i)], char('a' + i % 26)) << i;
}

TEST(TTexTokenStream, IteratorClones) {
  Body body("xyz");
  TTexTokenListIterator list(&body.list);
  list.Next();
  list.Next();
  // The original has moved on by two tokens, yet its clone begins again at 'x'.
  std::unique_ptr<TTexTokenIterator> listClone = list.Clone();
  EXPECT_EQ(listClone->Next().get(), body.At(0)) << "a list clone starts at the first token";

  TTexTokenArrayIterator array(Chars("pq"));
  TTexTokenRef first = array.Next();  // handed out: now the receiver's
  EXPECT_TRUE(first.IsOwned());
  // This deletes 'p', which leaves the first slot of the array empty for the clone made next.
  first.Reset();
  std::unique_ptr<TTexTokenIterator> arrayClone = array.Clone();
  EXPECT_FALSE(arrayClone->OwnsTokens());
  // The empty slot still counts as a step: the first Next gives nothing and the second gives 'q'
  // at index 1. An empty result here does not mean the end.
  EXPECT_FALSE(arrayClone->Next()) << "a token handed over before is not lent again";
  EXPECT_EQ(arrayClone->Next().get(), array.GetAt(1));

  // A clone shares the tokens: they live while it does, and the last holder
  // hands them over.
  auto shared = std::make_unique<TTexTokenArrayIterator>(Chars("uv"));
  std::unique_ptr<TTexTokenIterator> sharing = shared->Clone();
  TTexTokenRef lent = sharing->Next();
  EXPECT_FALSE(lent.IsOwned()) << "lent while the original shares the tokens";
  // With the original gone the clone holds the tokens alone, so from now on Next hands them over
  // instead of lending them.
  shared.reset();
  TTexTokenRef last = sharing->Next();
  EXPECT_TRUE(last.IsOwned()) << "the clone is the last holder";
  EXPECT_TRUE(last->IsCharacter('v'));
  EXPECT_TRUE(lent->IsCharacter('u')) << "the lent token lives with the clone";

  TTexSingleTokenIterator single(Char('s'));
  // Cloned before the token is taken, so each of the two iterators has its own 's' to give away.
  std::unique_ptr<TTexTokenIterator> singleClone = single.Clone();
  TTexTokenPtr fromSingle = single.Next().Take();
  EXPECT_TRUE(single.AtEnd());
  TTexTokenPtr fromClone = singleClone->Next().Take();
  EXPECT_NE(fromClone.get(), fromSingle.get());
  EXPECT_TRUE(fromClone->IsCharacter('s'));
  std::unique_ptr<TTexTokenIterator> emptyClone = single.Clone();
  EXPECT_TRUE(emptyClone->AtEnd());
}

TEST(TTexTokenStream, DestructionDeletesWhatTheStreamOwns) {
  // Leak detection checks this: given-back tokens, pending owning
  // iterators with final tokens, an owned recording and an owned current.
  Body body("ab");
  // On the heap so that it can be destroyed before the body is checked.
  auto stream = std::make_unique<TTexTokenStream>();
  stream->PushBack(Char('1'));
  stream->PushBack(Char('2'));
  stream->PushTokenList(&body.list);
  auto iterator = std::make_unique<TTexTokenArrayIterator>(Chars("p"));
  iterator->SetFinalToken(Char('f'));
  stream->PushIterator(std::move(iterator));
  stream->StartRecording(false);
  // Both tokens enter the recording, which is never stopped, so destroying the stream has to free
  // them too.
  stream->SetCurrent(Char('r'));
  stream->SetCurrent(Char('s'));
  stream.reset();
  EXPECT_EQ(body.list.size(), 2u);
}

// Random sequences of the stream's operations, over bodies and recordings
// that outlive the stream: under the sanitizers no token is freed twice,
// read after it is freed, or left without an owner (a leak).
TEST(TTexTokenStream, RandomOperationsKeepOneOwnerPerToken) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    // The engine's sequence is fixed by the standard, so a seed that fails gives the same
    // operations again.
    std::mt19937 random(seed);
    // Gives 0 to n - 1. With n at 0 the remainder is undefined, hence the check for an empty list
    // before a kept recording is picked.
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // Declared before the stream, like the recordings below, so lent tokens are still alive when
    // the stream is destroyed.
    Body bodies[] = {Body("ab"), Body("xyz"), Body("q")};
    std::vector<std::unique_ptr<TTexTokenArrayIterator>> kept;  // recordings, outliving the stream
    TTexTokenStream stream;
    std::vector<TTexTokenPtr> taken;
    for (int step = 0; step < 400; ++step) {
      switch (pick(11)) {
        case 0: stream.PushBack(Char(char('a' + pick(26)))); break;
        case 1: stream.PushTokenList(&bodies[pick(3)].list); break;
        case 2: {
          auto single = std::make_unique<TTexSingleTokenIterator>(Char('s'));
          if (pick(2)) single->SetFinalToken(Char('f'));
          stream.PushIterator(std::move(single));
          break;
        }
        case 3:
          // A clone is pushed, so the kept recording stays in the list and can be picked again,
          // even while an earlier clone is still being read.
          if (!kept.empty()) stream.PushIterator(kept[size_t(pick(int(kept.size())))]->Clone());
          break;
        case 4: stream.SetCurrent(Char(char('A' + pick(26)))); break;
        case 5:
        case 6:
          if (TTexToken* token = stream.Next()) {
            // Every token made in this test is a character token with a letter, so a 0 here would
            // mean a wrong token.
            EXPECT_NE(token->GetCharacter(), 0);
          }
          break;
        case 7:
          if (TTexTokenPtr token = stream.TakeCurrent()) taken.push_back(std::move(token));
          break;
        case 8: stream.DiscardCurrent(); break;
        case 9: stream.StartRecording(pick(2) != 0); break;
        case 10:
          if (auto recorded = stream.StopRecording(pick(2) != 0)) {
            // Half the recordings are kept to be cloned later; the others go straight back into
            // the stream, which then owns them.
            if (pick(2))
              kept.push_back(std::move(recorded));
            else
              stream.PushIterator(std::move(recorded));
          }
          break;
      }
      // Touching the current token after each step lets a sanitizer report a dangling one close to
      // the operation that caused it.
      if (const TTexToken* current = stream.GetCurrent()) {
        EXPECT_TRUE(current->IsCharacterToken()) << "seed " << seed;
      }
    }
    // Reads what is left, so sequences still pending after the last step are exercised too.
    while (stream.Next()) {
    }
  }
}

TEST(TTexTokenStream, InputFileExceptionIsCreatable) {
  std::unique_ptr<CObject> object(RUNTIME_CLASS(CInputFileException)->CreateObject());
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(CException)));
  try {
    throw new CInputFileException;
  } catch (CException* e) {
    EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CInputFileException)));
    // MFC exceptions are thrown by pointer, and the handler that ends one must release it with
    // Delete.
    e->Delete();
  }
}

}  // namespace
