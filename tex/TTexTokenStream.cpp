#include "tex/TTexTokenStream.h"

IMPLEMENT_DYNAMIC(TTexTokenIterator, CObject)
IMPLEMENT_DYNAMIC(TTexSingleTokenIterator, TTexTokenIterator)
IMPLEMENT_DYNAMIC(TTexTokenListIterator, TTexTokenIterator)
IMPLEMENT_DYNAMIC(TTexTokenArrayIterator, TTexTokenIterator)
IMPLEMENT_DYNAMIC(TTexTokenStream, CObject)
IMPLEMENT_DYNCREATE(CInputFileException, CException)

TTexTokenIterator* TTexSingleTokenIterator::Clone() const {
  return new TTexSingleTokenIterator(m_token ? m_token->Clone() : nullptr);
}

TTexToken* TTexSingleTokenIterator::Next() {
  TTexToken* token = m_token;
  m_token = nullptr;
  return token;
}

TTexTokenListIterator::TTexTokenListIterator(const CObList* list)
    : TTexTokenIterator(false), m_list(list), m_position(list ? list->GetHeadPosition() : nullptr) {}

TTexToken* TTexTokenListIterator::Next() {
  if (!m_position) return nullptr;
  return static_cast<TTexToken*>(m_list->GetNext(m_position));
}

TTexTokenArrayIterator::~TTexTokenArrayIterator() {
  if (!OwnsTokens()) return;
  for (size_t i = m_index; i < m_tokens.size(); ++i) delete m_tokens[i];
}

TTexTokenStream::~TTexTokenStream() {
  DiscardCurrent();
  delete m_pushedBack;
  m_iterators.clear();
  if (m_recordedOwned)
    for (int i = 0; i < m_recordCount; ++i) delete m_recorded[size_t(i)];
}

void TTexTokenStream::ForgetCurrent() {
  m_current = nullptr;
  m_currentOwned = false;
  m_currentRecorded = false;
}

void TTexTokenStream::DiscardCurrent() {
  if (m_currentOwned) delete m_current;
  ForgetCurrent();
}

TTexToken* TTexTokenStream::TakeCurrent() {
  TTexToken* token = m_current;
  if (token && !m_currentOwned) token = token->Clone();
  ForgetCurrent();
  return token;
}

void TTexTokenStream::MoveBackTokenToIterators() {
  if (!m_pushedBack) return;
  m_iterators.push_back(std::make_unique<TTexSingleTokenIterator>(m_pushedBack));
  m_pushedBack = nullptr;
}

void TTexTokenStream::PushBack(TTexToken* token) {
  if (!token) return;
  MoveBackTokenToIterators();
  m_pushedBack = token;
}

TTexTokenIterator* TTexTokenStream::PushTokenList(const CObList* list) {
  if (!list || list->IsEmpty()) return nullptr;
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
      m_current = m_pushedBack;
      m_currentOwned = true;
      m_pushedBack = nullptr;
      break;
    }
    if (m_iterators.empty()) break;
    TTexTokenIterator* first = m_iterators.back().get();
    m_current = first->Next();
    m_currentOwned = m_current && first->OwnsTokens();
    if (!first->AtEnd()) continue;
    std::unique_ptr<TTexTokenIterator> finished = std::move(m_iterators.back());
    m_iterators.pop_back();
    PushBack(finished->TakeFinalToken());
  }
  if (m_current) Record();
  return m_current;
}

void TTexTokenStream::SetCurrent(TTexToken* token) {
  DiscardCurrent();
  m_current = token;
  m_currentOwned = token != nullptr;
  if (token) Record();
}

void TTexTokenStream::Record() {
  if (!IsRecording() || !m_current) return;
  if (m_recordCount >= kRecordCapacity) {
    // The buffer is full: the token stays with the stream, unrecorded.
    if (!m_recordFull) m_recordOverflow = true;
    m_recordFull = true;
    return;
  }
  if (m_currentOwned) {
    // The first token of the stream's own turns the whole recording into
    // owned tokens: what was borrowed so far is replaced by clones.
    if (!m_recordedOwned) {
      for (int i = 0; i < m_recordCount; ++i) m_recorded[size_t(i)] = m_recorded[size_t(i)]->Clone();
      m_recordedOwned = true;
    }
    m_recorded.push_back(m_current);
    m_currentOwned = false;
  } else {
    m_recorded.push_back(m_recordedOwned ? m_current->Clone() : m_current);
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
    TTexToken* last = m_recorded.back();
    m_recorded.pop_back();
    --m_recordCount;
    m_current = last;
    m_currentOwned = m_recordedOwned;
  }
  std::unique_ptr<TTexTokenArrayIterator> result;
  if (m_recordCount > 0)
    result = std::make_unique<TTexTokenArrayIterator>(m_recorded, m_recordedOwned);
  m_recorded.clear();
  m_recordCount = -1;
  m_recordedOwned = false;
  m_currentRecorded = false;
  return result;
}
