#include "tex/TTexTokenStream.h"

IMPLEMENT_DYNAMIC(TTexTokenIterator, CObject)
IMPLEMENT_DYNAMIC(TTexSingleTokenIterator, TTexTokenIterator)
IMPLEMENT_DYNAMIC(TTexTokenListIterator, TTexTokenIterator)
IMPLEMENT_DYNAMIC(TTexTokenArrayIterator, TTexTokenIterator)
IMPLEMENT_DYNAMIC(TTexTokenStream, CObject)
IMPLEMENT_DYNCREATE(CInputFileException, CException)

std::unique_ptr<TTexTokenIterator> TTexSingleTokenIterator::Clone() const {
  return std::make_unique<TTexSingleTokenIterator>(m_token ? m_token->Clone() : nullptr);
}

TTexTokenArrayIterator::TTexTokenArrayIterator(TTexTokenList tokens)
    : TTexTokenIterator(true), m_owned(std::move(tokens)) {
  m_tokens.reserve(m_owned.size());
  for (const TTexTokenPtr& token : m_owned) m_tokens.push_back(token.get());
}

std::unique_ptr<TTexTokenArrayIterator> TTexTokenArrayIterator::Lending(std::vector<TTexToken*> tokens) {
  std::unique_ptr<TTexTokenArrayIterator> iterator(new TTexTokenArrayIterator);
  iterator->m_tokens = std::move(tokens);
  return iterator;
}

TTexTokenRef TTexTokenArrayIterator::Next() {
  if (AtEnd()) return TTexTokenRef();
  const size_t index = m_index++;
  if (OwnsTokens()) return TTexTokenRef(std::move(m_owned[index]));
  return TTexTokenRef::Lent(m_tokens[index]);
}

// Every owner is a member: the current token, the given-back token, the
// pending iterators and the recording free what they own.
TTexTokenStream::~TTexTokenStream() = default;

void TTexTokenStream::ForgetCurrent() {
  m_current.Reset();
  m_currentRecorded = false;
}

void TTexTokenStream::DiscardCurrent() { ForgetCurrent(); }

TTexTokenPtr TTexTokenStream::TakeCurrent() {
  TTexTokenPtr token = m_current.Take();
  ForgetCurrent();
  return token;
}

void TTexTokenStream::MoveBackTokenToIterators() {
  if (!m_pushedBack) return;
  m_iterators.push_back(std::make_unique<TTexSingleTokenIterator>(std::move(m_pushedBack)));
}

void TTexTokenStream::PushBack(TTexTokenPtr token) {
  if (!token) return;
  MoveBackTokenToIterators();
  m_pushedBack = std::move(token);
}

TTexTokenIterator* TTexTokenStream::PushTokenList(const TTexTokenList* list) {
  if (!list || list->empty()) return nullptr;
  return PushIterator(std::make_unique<TTexTokenListIterator>(list));
}

TTexTokenIterator* TTexTokenStream::PushIterator(std::unique_ptr<TTexTokenIterator> iterator) {
  if (!iterator) return nullptr;
  MoveBackTokenToIterators();
  m_iterators.push_back(std::move(iterator));
  return m_iterators.back().get();
}

TTexToken* TTexTokenStream::Next() {
  DiscardCurrent();
  while (!m_current) {
    // The push-back slot comes first, also when an iterator that had
    // nothing left has just put its final token there.
    if (m_pushedBack) {
      m_current = TTexTokenRef(std::move(m_pushedBack));
      break;
    }
    if (m_iterators.empty()) break;
    TTexTokenIterator* first = m_iterators.back().get();
    m_current = first->Next();
    if (!first->AtEnd()) continue;
    std::unique_ptr<TTexTokenIterator> finished = std::move(m_iterators.back());
    m_iterators.pop_back();
    PushBack(finished->TakeFinalToken());
  }
  if (m_current) Record();
  return m_current.get();
}

void TTexTokenStream::SetCurrent(TTexTokenPtr token) {
  DiscardCurrent();
  m_current = TTexTokenRef(std::move(token));
  if (m_current) Record();
}

void TTexTokenStream::Record() {
  if (!IsRecording() || !m_current) return;
  if (m_recordCount >= kRecordCapacity) {
    // The buffer is full: the token stays with the stream, unrecorded.
    if (!m_recordFull) m_recordOverflow = true;
    m_recordFull = true;
    return;
  }
  if (m_current.IsOwned()) {
    // The first token of the stream's own turns the whole recording into
    // owned tokens: what was lent so far is replaced by clones.
    if (!m_recordedOwned) {
      for (TTexTokenRef& lent : m_recorded) lent = TTexTokenRef(lent.Take());
      m_recordedOwned = true;
    }
    // The recording owns the token now; it stays current as a look at it.
    m_recorded.emplace_back(m_current.ReleaseOwned());
  } else {
    m_recorded.push_back(m_recordedOwned ? TTexTokenRef(m_current->Clone()) : TTexTokenRef::Lent(m_current.get()));
  }
  ++m_recordCount;
  m_currentRecorded = true;
}

void TTexTokenStream::StartRecording(bool includeCurrent) {
  // Recordings do not nest; a stray one is dropped. The current token it
  // may hold goes back to the stream first, so dropping cannot free it.
  if (IsRecording()) StopRecording(false);
  m_recorded.clear();
  m_recordCount = 0;
  m_recordedOwned = false;
  m_recordFull = false;
  m_recordOverflow = false;
  m_currentRecorded = false;
  if (includeCurrent && m_current) Record();
}

std::unique_ptr<TTexTokenArrayIterator> TTexTokenStream::StopRecording(bool keepLast) {
  if (!IsRecording()) return nullptr;
  if (m_current && !keepLast && m_currentRecorded && m_recordCount > 0) {
    // The last recorded token is the current one (or its clone): it leaves
    // the recording and is current again, owned as the recording owned it.
    m_current = std::move(m_recorded.back());
    m_recorded.pop_back();
    --m_recordCount;
  }
  std::unique_ptr<TTexTokenArrayIterator> result;
  if (m_recordCount > 0) {
    if (m_recordedOwned) {
      TTexTokenList tokens;
      tokens.reserve(m_recorded.size());
      for (TTexTokenRef& token : m_recorded) tokens.push_back(token.ReleaseOwned());
      result = std::make_unique<TTexTokenArrayIterator>(std::move(tokens));
    } else {
      std::vector<TTexToken*> tokens;
      tokens.reserve(m_recorded.size());
      for (const TTexTokenRef& token : m_recorded) tokens.push_back(token.get());
      result = TTexTokenArrayIterator::Lending(std::move(tokens));
    }
  }
  m_recorded.clear();
  m_recordCount = -1;
  m_recordedOwned = false;
  m_currentRecorded = false;
  return result;
}
