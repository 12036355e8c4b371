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
    : TTexTokenArrayIterator(std::make_shared<TTexTokenList>(std::move(tokens)), true) {}

TTexTokenArrayIterator::TTexTokenArrayIterator(std::shared_ptr<TTexTokenList> tokens, bool ownsTokens)
    : TTexTokenIterator(ownsTokens), m_tokens(std::move(tokens)) {}

std::unique_ptr<TTexTokenIterator> TTexTokenArrayIterator::Clone() const {
  return std::unique_ptr<TTexTokenIterator>(new TTexTokenArrayIterator(m_tokens, false));
}

// A lent token stays alive with the other holder at least until the stream
// reads on, and the stream lets go of its current token before it does.
TTexTokenRef TTexTokenArrayIterator::Next() {
  if (AtEnd()) return TTexTokenRef();
  TTexTokenPtr& token = (*m_tokens)[m_index++];
  if (m_tokens.use_count() == 1) return TTexTokenRef(std::move(token));
  return TTexTokenRef::Lent(token.get());
}

// Every owner is a member: the current token, the given-back token, the
// pending iterators and the recording free what they own.
TTexTokenStream::~TTexTokenStream() = default;

void TTexTokenStream::ForgetCurrent() {
  m_current.Reset();
  m_currentRecorded = false;
  m_currentFromSequence = false;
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
      m_currentFromSequence = false;
      break;
    }
    if (m_iterators.empty()) break;
    TTexTokenIterator* first = m_iterators.back().get();
    m_current = first->Next();
    m_currentFromSequence = first->GetLevelTag() != 0;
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
  if (!m_recording || !m_current || m_current->GetEndedMacro()) return;
  if (m_current.IsOwned()) {
    // The recording owns the token now; it stays current as a look at it.
    m_recorded.push_back(m_current.ReleaseOwned());
  } else {
    m_recorded.push_back(m_current->Clone());
  }
  m_currentRecorded = true;
}

void TTexTokenStream::StartRecording(bool includeCurrent) {
  // Recordings do not nest; a stray one is dropped. The current token it
  // may hold goes back to the stream first, so dropping cannot free it.
  if (m_recording) StopRecording(false);
  m_recorded.clear();
  m_recording = true;
  m_currentRecorded = false;
  if (includeCurrent && m_current) Record();
}

std::unique_ptr<TTexTokenArrayIterator> TTexTokenStream::StopRecording(bool keepLast) {
  if (!m_recording) return nullptr;
  if (m_current && !keepLast && m_currentRecorded && !m_recorded.empty()) {
    // The last recorded token is the current one (or its clone): it leaves
    // the recording and is current again, owned by the stream.
    m_current = TTexTokenRef(std::move(m_recorded.back()));
    m_recorded.pop_back();
  }
  std::unique_ptr<TTexTokenArrayIterator> result;
  if (!m_recorded.empty()) result = std::make_unique<TTexTokenArrayIterator>(std::move(m_recorded));
  m_recorded.clear();
  m_recording = false;
  m_currentRecorded = false;
  return result;
}
