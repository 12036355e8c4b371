#include "tex/TTexTokenStream.h"

#include <atomic>
#include <utility>
#include <vector>

IMPLEMENT_DYNAMIC(TTexTokenIterator, CObject)
IMPLEMENT_DYNAMIC(TTexSingleTokenIterator, TTexTokenIterator)
IMPLEMENT_DYNAMIC(TTexTokenListIterator, TTexTokenIterator)
IMPLEMENT_DYNAMIC(TTexTokenArrayIterator, TTexTokenIterator)
IMPLEMENT_DYNAMIC(TTexTokenStream, CObject)
IMPLEMENT_DYNCREATE(CInputFileException, CException)

std::unique_ptr<TTexTokenIterator> TTexSingleTokenIterator::Clone() const {
  return std::make_unique<TTexSingleTokenIterator>(m_token ? m_token->Clone() : nullptr);
}

namespace {

// Streams may read on more than one thread.
std::atomic<long long> g_tokensCopied{0};

TTexTokenPtr CopyToken(const TTexToken& token) {
  g_tokensCopied.fetch_add(1, std::memory_order_relaxed);
  return token.Clone();
}

}  // namespace

long long TTexTokenStream::TokensCopied() { return g_tokensCopied.load(std::memory_order_relaxed); }

struct TTexTokenArrayIterator::Shared {
  explicit Shared(TTexTokenList list) : tokens(std::move(list)) {
    // One pass with a stack of open braces, each with the count of end
    // markers before it. A group holding an end marker is never taken
    // whole: reading the marker ends an expansion, which a group passed
    // over would not do (recordings hold none).
    std::vector<std::pair<size_t, size_t>> open;
    size_t markers = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
      const TTexToken* token = tokens[i].get();
      if (!token) continue;
      if (token->IsCharacter('{')) {
        if (closeOf.empty()) closeOf.assign(tokens.size(), kNone);
        open.emplace_back(i, markers);
      } else if (token->IsCharacter('}') && !open.empty()) {
        if (open.back().second == markers) closeOf[open.back().first] = i;
        open.pop_back();
      } else if (token->GetEndedMacro()) {
        ++markers;
      }
    }
  }
  static constexpr size_t kNone = size_t(-1);
  TTexTokenList tokens;
  // The index of the "}" that closes the "{" at each index, or kNone; empty
  // when the array holds no "{".
  std::vector<size_t> closeOf;
};

TTexTokenArrayIterator::TTexTokenArrayIterator(TTexTokenList tokens)
    : TTexTokenIterator(true), m_tokens(std::make_shared<Shared>(std::move(tokens))) {
  m_end = m_tokens->tokens.size();
}

TTexTokenArrayIterator::TTexTokenArrayIterator(std::shared_ptr<Shared> tokens, size_t begin, size_t end,
                                               bool ownsTokens)
    : TTexTokenIterator(ownsTokens), m_tokens(std::move(tokens)), m_begin(begin), m_index(begin), m_end(end) {}

std::unique_ptr<TTexTokenIterator> TTexTokenArrayIterator::Clone() const {
  return std::unique_ptr<TTexTokenIterator>(new TTexTokenArrayIterator(m_tokens, m_begin, m_end, false));
}

TTexToken* TTexTokenArrayIterator::GetAt(int index) const { return m_tokens->tokens[m_begin + size_t(index)].get(); }

// A lent token stays alive with the other holder at least until the stream
// reads on, and the stream lets go of its current token before it does.
TTexTokenRef TTexTokenArrayIterator::Next() {
  if (AtEnd()) return TTexTokenRef();
  TTexTokenPtr& token = m_tokens->tokens[m_index++];
  if (m_tokens.use_count() == 1) return TTexTokenRef(std::move(token));
  return TTexTokenRef::Lent(token.get());
}

bool TTexTokenArrayIterator::TakeGroup(std::unique_ptr<TTexTokenIterator>& group) {
  if (m_index == m_begin || m_tokens->closeOf.empty()) return false;
  const size_t open = m_index - 1;
  const size_t close = m_tokens->closeOf[open];
  if (close == Shared::kNone || close >= m_end) return false;
  group.reset();
  if (close > m_index) group.reset(new TTexTokenArrayIterator(m_tokens, m_index, close, false));
  m_index = close + 1;
  return true;
}

// Every owner is a member: the current token, the given-back token, the
// pending iterators and the recording free what they own.
TTexTokenStream::~TTexTokenStream() = default;

void TTexTokenStream::ForgetCurrent() {
  m_current.Reset();
  m_currentRecorded = false;
  m_currentFromSequence = false;
  m_currentSource = nullptr;
}

void TTexTokenStream::DiscardCurrent() { ForgetCurrent(); }

TTexTokenPtr TTexTokenStream::TakeCurrent() {
  if (m_current && !m_current.IsOwned()) g_tokensCopied.fetch_add(1, std::memory_order_relaxed);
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
    m_currentSource = first;
    if (!first->AtEnd()) continue;
    m_currentSource = nullptr;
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
    m_recorded.push_back(CopyToken(*m_current.get()));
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

bool TTexTokenStream::TakeBracedGroup(std::unique_ptr<TTexTokenIterator>& group) {
  if (m_recording || m_pushedBack || !m_current || !m_current->IsCharacter('{') || !m_currentSource ||
      m_currentSource != GetFirstIterator() || !m_currentSource->TakeGroup(group))
    return false;
  DiscardCurrent();
  if (m_iterators.back()->AtEnd()) {
    std::unique_ptr<TTexTokenIterator> finished = std::move(m_iterators.back());
    m_iterators.pop_back();
    PushBack(finished->TakeFinalToken());
  }
  return true;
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
