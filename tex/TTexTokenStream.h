// The token stream of a token source: where the next token comes from
// before the tokenizer is asked (a token given back, then pending token
// sequences), the current token, and the recording that captures a braced
// argument as a replayable sequence.
//
// Ownership: the current token is a TTexTokenRef. A token handed out by an
// iterator that owns its tokens, a given-back token and a token the
// tokenizer stores as current are owned by the stream until they are taken,
// discarded or recorded. A token lent by an iterator that does not own its
// tokens (a macro body being replayed) is only looked at and never deleted
// by the stream. A recording owns every token it holds: it takes the
// stream's own tokens over and clones lent ones, so a recorded argument
// lives on after the body it was read from is gone. A braced group read
// from a recorded argument is not recorded again: it is taken as a slice
// that shares the argument's tokens, so arguments handed into arguments
// cost nothing per level.
#pragma once

#include <memory>
#include <vector>

#include "platform/CException.h"
#include "platform/CObject.h"
#include "tex/TTexToken.h"

// A pending token sequence.
class TTexTokenIterator : public CObject {
  DECLARE_DYNAMIC(TTexTokenIterator)
 public:
  ~TTexTokenIterator() override = default;

  virtual std::unique_ptr<TTexTokenIterator> Clone() const = 0;
  virtual bool AtEnd() const = 0;
  // The next token (owned when the iterator owns its tokens, else lent), or
  // an empty reference at the end.
  virtual TTexTokenRef Next() = 0;

  // The input level at which the source pushed the iterator; 0 means it is
  // read whenever it comes first.
  int GetLevelTag() const { return m_levelTag; }
  void SetLevelTag(int tag) { m_levelTag = tag; }
  bool OwnsTokens() const { return m_ownsTokens; }

  // A token that goes back to the stream when the iterator runs out. The
  // iterator owns it until then.
  void SetFinalToken(TTexTokenPtr token) { m_finalToken = std::move(token); }
  TTexTokenPtr TakeFinalToken() { return std::move(m_finalToken); }

  // When the token handed out last is a "{" whose matching "}" comes later
  // in this sequence: GROUP becomes the tokens between them, sharing this
  // sequence's tokens (null for an empty group), the sequence goes on after
  // the "}", and the answer is true. Otherwise nothing changes (false).
  virtual bool TakeGroup(std::unique_ptr<TTexTokenIterator>& group) { return false; }

 protected:
  explicit TTexTokenIterator(bool ownsTokens) : m_ownsTokens(ownsTokens) {}

 private:
  int m_levelTag = 0;
  bool m_ownsTokens;
  TTexTokenPtr m_finalToken;
};

// One token, owned until it is handed out.
class TTexSingleTokenIterator : public TTexTokenIterator {
  DECLARE_DYNAMIC(TTexSingleTokenIterator)
 public:
  explicit TTexSingleTokenIterator(TTexTokenPtr token) : TTexTokenIterator(true), m_token(std::move(token)) {}
  std::unique_ptr<TTexTokenIterator> Clone() const override;
  bool AtEnd() const override { return m_token == nullptr; }
  TTexTokenRef Next() override { return TTexTokenRef(std::move(m_token)); }

 private:
  TTexTokenPtr m_token;
};

// The tokens of a list (a macro body), lent: the list must outlive the
// iterator and must not be empty.
class TTexTokenListIterator : public TTexTokenIterator {
  DECLARE_DYNAMIC(TTexTokenListIterator)
 public:
  explicit TTexTokenListIterator(const TTexTokenList* list) : TTexTokenIterator(false), m_list(list) {}
  // A new iterator over the same list, at its first token.
  std::unique_ptr<TTexTokenIterator> Clone() const override {
    return std::make_unique<TTexTokenListIterator>(m_list);
  }
  bool AtEnd() const override { return !m_list || m_index >= m_list->size(); }
  TTexTokenRef Next() override { return AtEnd() ? TTexTokenRef() : TTexTokenRef::Lent((*m_list)[m_index++].get()); }

 private:
  const TTexTokenList* m_list;
  size_t m_index = 0;
};

// An array of tokens (a recorded argument), or a run of one (a braced group
// inside it). The iterator, its clones and its groups share the tokens,
// which live as long as any of them does: a token is lent while another
// holder shares the array, and handed over by the last one. The array
// never changes otherwise, so the matching "}" of each "{" is found once,
// when the array is made.
class TTexTokenArrayIterator : public TTexTokenIterator {
  DECLARE_DYNAMIC(TTexTokenArrayIterator)
 public:
  explicit TTexTokenArrayIterator(TTexTokenList tokens);
  // A clone shares the tokens and starts at the first of its run; it does
  // not own them.
  std::unique_ptr<TTexTokenIterator> Clone() const override;
  bool AtEnd() const override { return m_index >= m_end; }
  // The next token; an empty reference for one handed over before.
  TTexTokenRef Next() override;
  bool TakeGroup(std::unique_ptr<TTexTokenIterator>& group) override;
  int GetCount() const { return int(m_end - m_begin); }
  // A look at a token of the run; null once it was handed over.
  TTexToken* GetAt(int index) const;

 private:
  struct Shared;
  TTexTokenArrayIterator(std::shared_ptr<Shared> tokens, size_t begin, size_t end, bool ownsTokens);

  std::shared_ptr<Shared> m_tokens;
  size_t m_begin = 0;
  size_t m_index = 0;
  size_t m_end = 0;
};

class TTexTokenStream : public CObject {
  DECLARE_DYNAMIC(TTexTokenStream)
 public:
  TTexTokenStream() = default;
  ~TTexTokenStream() override;
  TTexTokenStream(const TTexTokenStream&) = delete;
  TTexTokenStream& operator=(const TTexTokenStream&) = delete;

  // Makes the next given-back or pending token current and answers it;
  // null when there is none (the tokenizer's turn). A current token still
  // owned by the stream is discarded first.
  TTexToken* Next();
  // Stores a token as current, owned by the stream, and records it while
  // recording (the tokenizer's way in).
  void SetCurrent(TTexTokenPtr token);

  TTexToken* GetCurrent() const { return m_current.get(); }
  bool IsCurrentOwned() const { return m_current.IsOwned(); }
  // Deletes the current token when the stream owns it and forgets it.
  void DiscardCurrent();
  // The current token as the caller's own: itself when the stream owns it,
  // else a clone. The stream forgets it. Null when there is none.
  TTexTokenPtr TakeCurrent();

  // Gives a token back; the stream owns it and reads it next. Tokens given
  // back one after another are read in the reverse order. Null is ignored.
  void PushBack(TTexTokenPtr token);
  // Puts an iterator over the list first (null for an empty list) and
  // answers it; the list is lent.
  TTexTokenIterator* PushTokenList(const TTexTokenList* list);
  // Puts the iterator first; the stream owns it.
  TTexTokenIterator* PushIterator(std::unique_ptr<TTexTokenIterator> iterator);

  bool HasPushedBack() const { return m_pushedBack != nullptr; }
  int GetIteratorCount() const { return int(m_iterators.size()); }
  // The iterator that is read first, or null.
  TTexTokenIterator* GetFirstIterator() const { return m_iterators.empty() ? nullptr : m_iterators.back().get(); }

  // Starts recording; with includeCurrent the current token is recorded at
  // once. Recordings do not nest. End markers are never recorded: a body's
  // expansion ends once, when its marker is read, and not again when a
  // recording that ran past it is replayed.
  void StartRecording(bool includeCurrent);
  // Ends the recording and answers its tokens (owned), or null when none
  // remain. Without keepLast the last recorded token, when it is the current
  // one, is taken out again and stays current, owned by the stream (the
  // closing brace of an argument).
  std::unique_ptr<TTexTokenArrayIterator> StopRecording(bool keepLast);
  bool IsRecording() const { return m_recording; }
  int GetRecordCount() const { return int(m_recorded.size()); }
  // The braced group that the current token "{" opens, taken whole from the
  // sequence the "{" came from (TTexTokenIterator::TakeGroup) when that
  // sequence is still read first and holds the group's "}": true, and
  // GROUP is the group's tokens (null when empty); the "{" is discarded
  // and the "}" passed over, as reading them would. False, changing
  // nothing, otherwise and while recording.
  bool TakeBracedGroup(std::unique_ptr<TTexTokenIterator>& group);

  // Tokens copied by all streams of the process (a lent token recorded or
  // taken): the work of handing arguments on, which the tests count.
  static long long TokensCopied();
  // Whether the current token came from a sequence the token source pushed
  // (a body, an argument, a replay), as opposed to a given-back token.
  bool IsCurrentFromSequence() const { return m_currentFromSequence; }

 private:
  void MoveBackTokenToIterators();
  void Record();
  void ForgetCurrent();

  TTexTokenRef m_current;
  TTexTokenPtr m_pushedBack;
  // The iterator read first is the last element.
  std::vector<std::unique_ptr<TTexTokenIterator>> m_iterators;
  // Grows with the argument: its length is limited only by the load's
  // expansion budget (TTexTokenSource).
  TTexTokenList m_recorded;
  bool m_recording = false;
  bool m_currentRecorded = false;  // the current token is the last one recorded
  bool m_currentFromSequence = false;
  // The sequence the current token came from, while it is still pending.
  TTexTokenIterator* m_currentSource = nullptr;
};

// Thrown (as a heap object, the catcher calls Delete) when the text of an
// input document cannot be had yet.
class CInputFileException : public CException {
  DECLARE_DYNCREATE(CInputFileException)
 public:
  CInputFileException() = default;
};
