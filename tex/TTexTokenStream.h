// The token stream of a token source: where the next token comes from
// before the tokenizer is asked (a token given back, then pending token
// sequences), the current token with the flag that says who owns it, and
// the recording that captures a braced argument as a replayable sequence.
//
// Ownership: a token handed out by an iterator that owns its tokens, a
// given-back token and a token the tokenizer stores as current belong to the
// stream until they are taken, discarded or recorded. A token handed out by
// a non-owning iterator (a macro body being replayed) is borrowed and never
// deleted by the stream.
#pragma once

#include <memory>
#include <vector>

#include "platform/CException.h"
#include "platform/CList.h"
#include "platform/CObject.h"
#include "tex/TTexToken.h"

// A pending token sequence.
class TTexTokenIterator : public CObject {
  DECLARE_DYNAMIC(TTexTokenIterator)
 public:
  ~TTexTokenIterator() override { delete m_finalToken; }

  virtual TTexTokenIterator* Clone() const = 0;
  virtual bool AtEnd() const = 0;
  // The next token, or null at the end.
  virtual TTexToken* Next() = 0;

  // The input level at which the source pushed the iterator; 0 means it is
  // read whenever it comes first.
  int GetLevelTag() const { return m_levelTag; }
  void SetLevelTag(int tag) { m_levelTag = tag; }
  bool OwnsTokens() const { return m_ownsTokens; }

  // A token that goes back to the stream when the iterator runs out. The
  // iterator owns it until then.
  void SetFinalToken(TTexToken* token) {
    delete m_finalToken;
    m_finalToken = token;
  }
  TTexToken* TakeFinalToken() {
    TTexToken* token = m_finalToken;
    m_finalToken = nullptr;
    return token;
  }

 protected:
  explicit TTexTokenIterator(bool ownsTokens) : m_ownsTokens(ownsTokens) {}

 private:
  int m_levelTag = 0;
  bool m_ownsTokens;
  TTexToken* m_finalToken = nullptr;
};

// One token, owned until it is handed out.
class TTexSingleTokenIterator : public TTexTokenIterator {
  DECLARE_DYNAMIC(TTexSingleTokenIterator)
 public:
  explicit TTexSingleTokenIterator(TTexToken* token) : TTexTokenIterator(true), m_token(token) {}
  ~TTexSingleTokenIterator() override { delete m_token; }
  TTexTokenIterator* Clone() const override;
  bool AtEnd() const override { return m_token == nullptr; }
  TTexToken* Next() override;

 private:
  TTexToken* m_token;
};

// The tokens of a list (a macro body), borrowed: the list must outlive the
// iterator and must not be empty.
class TTexTokenListIterator : public TTexTokenIterator {
  DECLARE_DYNAMIC(TTexTokenListIterator)
 public:
  explicit TTexTokenListIterator(const CObList* list);
  // A new iterator over the same list, at its first token.
  TTexTokenIterator* Clone() const override { return new TTexTokenListIterator(m_list); }
  bool AtEnd() const override { return m_position == nullptr; }
  TTexToken* Next() override;

 private:
  const CObList* m_list;
  POSITION m_position;
};

// An array of tokens (a recorded argument), owning those not yet handed out
// when its creator says so.
class TTexTokenArrayIterator : public TTexTokenIterator {
  DECLARE_DYNAMIC(TTexTokenArrayIterator)
 public:
  TTexTokenArrayIterator(std::vector<TTexToken*> tokens, bool ownsTokens)
      : TTexTokenIterator(ownsTokens), m_tokens(std::move(tokens)) {}
  ~TTexTokenArrayIterator() override;
  // A non-owning iterator over the same tokens, from the first.
  TTexTokenIterator* Clone() const override { return new TTexTokenArrayIterator(m_tokens, false); }
  bool AtEnd() const override { return m_index >= m_tokens.size(); }
  TTexToken* Next() override { return AtEnd() ? nullptr : m_tokens[m_index++]; }
  int GetCount() const { return int(m_tokens.size()); }
  TTexToken* GetAt(int index) const { return m_tokens[size_t(index)]; }

 private:
  std::vector<TTexToken*> m_tokens;
  size_t m_index = 0;
};

class TTexTokenStream : public CObject {
  DECLARE_DYNAMIC(TTexTokenStream)
 public:
  // A recording holds at most this many tokens; it refuses further ones.
  static constexpr int kRecordCapacity = 8192;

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
  void SetCurrent(TTexToken* token);

  TTexToken* GetCurrent() const { return m_current; }
  bool IsCurrentOwned() const { return m_currentOwned; }
  // Deletes the current token when the stream owns it and forgets it.
  void DiscardCurrent();
  // The current token as the caller's own: itself when the stream owns it,
  // else a clone. The stream forgets it. Null when there is none.
  TTexToken* TakeCurrent();

  // Gives a token back; the stream owns it and reads it next. Tokens given
  // back one after another are read in the reverse order.
  void PushBack(TTexToken* token);
  // Puts an iterator over the list first (null for an empty list) and
  // answers it; the list is borrowed.
  TTexTokenIterator* PushTokenList(const CObList* list);
  // Puts the iterator first; the stream owns it.
  TTexTokenIterator* PushIterator(std::unique_ptr<TTexTokenIterator> iterator);

  bool HasPushedBack() const { return m_pushedBack != nullptr; }
  int GetIteratorCount() const { return int(m_iterators.size()); }
  // The iterator that is read first, or null.
  TTexTokenIterator* GetFirstIterator() const { return m_iterators.empty() ? nullptr : m_iterators.back().get(); }

  // Starts recording; with includeCurrent the current token is recorded at
  // once. Recordings do not nest.
  void StartRecording(bool includeCurrent);
  // Ends the recording and answers its tokens, or null when none remain.
  // Without keepLast the last recorded token, when it is the current one,
  // is taken out again and stays current (the closing brace of an
  // argument).
  std::unique_ptr<TTexTokenArrayIterator> StopRecording(bool keepLast);
  bool IsRecording() const { return m_recordCount >= 0; }
  int GetRecordCount() const { return m_recordCount < 0 ? 0 : m_recordCount; }
  // True once for a recording that refused a token because it was full.
  bool TakeRecordOverflow() {
    bool overflow = m_recordOverflow;
    m_recordOverflow = false;
    return overflow;
  }

 private:
  void MoveBackTokenToIterators();
  void Record();
  void ForgetCurrent();

  bool m_currentOwned = false;
  TTexToken* m_current = nullptr;
  TTexToken* m_pushedBack = nullptr;
  // The iterator read first is the last element.
  std::vector<std::unique_ptr<TTexTokenIterator>> m_iterators;
  std::vector<TTexToken*> m_recorded;
  int m_recordCount = -1;  // -1 while not recording
  bool m_recordedOwned = false;
  bool m_currentRecorded = false;  // the current token is the last one recorded
  bool m_recordFull = false;      // the recording refused a token
  bool m_recordOverflow = false;  // ... and that was not yet taken
};

// Thrown (as a heap object, the catcher calls Delete) when the text of an
// input document cannot be had yet.
class CInputFileException : public CException {
  DECLARE_DYNCREATE(CInputFileException)
 public:
  CInputFileException() = default;
};
