#include "core/TInputStack.h"

#include <algorithm>
#include <cstring>

#include "core/Encodings.h"

IMPLEMENT_DYNAMIC(TInputStack, CObject)

// The collection grows as text is collected: most stacks read a short
// string (a macro's text, a name) and never collect much.
TInputStack::TInputStack() = default;

TInputStack::~TInputStack() {
  while (!m_sources.empty()) m_sources.pop_back();
}

void TInputStack::PushSource(std::unique_ptr<TCharSource> source) {
  if (source) m_sources.push_back(std::move(source));
}

void TInputStack::PopSource() {
  if (m_sources.empty()) return;
  // Kept so that messages at the end of input name where the input ended.
  m_lastName = m_sources.back()->GetName();
  m_lastLine = m_sources.back()->GetLine();
  m_hadSource = true;
  m_sources.pop_back();
}

int TInputStack::GetCharFromSources(BYTE* delivered) {
  m_current = 0;
  m_haveCurrent = false;
  m_currentWindowAt = nullptr;
  for (;;) {
    // A character given back belongs to the source that delivered it:
    // sources pushed over that one since (an included file) come first.
    if (!m_pushBacks.empty() && GetDepth() <= m_pushBacks.back().depth) {
      m_current = m_pushBacks.back().ch;
      m_currentUnicode = m_pushBacks.back().unicode;
      m_pushBacks.pop_back();
      break;
    }
    if (m_sources.empty()) return 0;
    TCharSource* top = m_sources.back().get();
    if (top->ReadChar(&m_current)) {
      m_currentUnicode = top->DeliversUnicode();
      break;
    }
    // A source is dropped only when a read from it fails, so after its
    // last character the line and name still refer to it.
    PopSource();
  }
  m_currentDepth = GetDepth();
  m_currentPushedBack = false;
  m_haveCurrent = true;
  if (delivered) *delivered = m_current < 256 ? BYTE(m_current) : BYTE(1);
  if (m_collecting) Collect(m_current, m_currentUnicode);
  return 1;
}

int TInputStack::ReadRun(const bool* accept) {
  const BYTE* begin;
  const BYTE* end;
  // A given-back character comes first; one call per character then.
  if (!PeekWindow(&begin, &end)) return 0;
  const BYTE* at = begin;
  while (at < end && *at < 0x80 && accept[*at]) ++at;
  if (at == begin) return 0;
  ReadWindowTo(at);
  return int(at - begin);
}

void TInputStack::UngetChar() {
  if (!m_haveCurrent || m_currentPushedBack) return;
  // A character of the topmost source's window goes back into the window,
  // where the source reads it again; any other waits on the push-back list.
  const bool backInWindow = m_currentWindowAt && GetDepth() == m_currentDepth &&
                            m_sources.back()->GiveBackToWindow(m_currentWindowAt);
  if (!backInWindow) m_pushBacks.push_back({m_current, m_currentUnicode, m_currentDepth});
  m_currentWindowAt = nullptr;
  m_currentPushedBack = true;
  if (m_collecting) {
    size_t drop = std::min(size_t(m_lastCollectedBytes), m_collection.size());
    m_collection.resize(m_collection.size() - drop);
    m_lastCollectedBytes = 0;
  }
}

bool TInputStack::MatchChar(BYTE c) {
  BYTE got;
  if (!GetChar(&got)) return false;
  if (got == c) return true;
  UngetChar();
  return false;
}

int TInputStack::GetLine() const {
  if (!m_sources.empty()) return m_sources.back()->GetLine();
  return m_hadSource ? m_lastLine : kNoLine;
}

const CString& TInputStack::GetSourceName() {
  if (!m_sources.empty()) return m_sources.back()->GetName();
  if (m_hadSource) return m_lastName;
  if (m_ownName.IsEmpty()) m_ownName = "<unknown>";
  return m_ownName;
}

void TInputStack::SetSourceName(const char* name) {
  if (!m_sources.empty())
    m_sources.back()->SetName(name);
  else if (m_ownName.IsEmpty())
    m_ownName = name;
}

void TInputStack::SetSourceLevel(UINT_PTR level) {
  if (!m_sources.empty()) m_sources.back()->SetNestingLevel(level);
}

const char* TInputStack::GetEncodingName() const {
  return m_sources.empty() ? nullptr : m_sources.back()->GetEncodingName();
}

UINT TInputStack::SetEncodingByName(const char* name) {
  return m_sources.empty() ? 0 : m_sources.back()->SetEncodingByName(name);
}

void TInputStack::Collect(int ch, bool unicode) {
  if (unicode && ch >= 0x80) {
    BYTE bytes[kMaxEncodedBytes];
    int n = 0;
    EncodeUtf8(bytes, &n, UINT(ch));
    m_collection.append(reinterpret_cast<const char*>(bytes), size_t(n));
    m_lastCollectedBytes = n;
  } else {
    m_collection.push_back(char(ch));
    m_lastCollectedBytes = 1;
  }
}

void TInputStack::StartCollecting(int flag) {
  m_collection.clear();
  m_collecting = true;
  m_lastCollectedBytes = 0;
  if (flag == 1 && m_haveCurrent && !m_currentPushedBack) Collect(m_current, m_currentUnicode);
}

const char* TInputStack::EndCollecting(int flag) {
  if (flag == 0) UngetChar();
  m_collecting = false;
  m_collectedLength = int(m_collection.size());
  return m_collection.c_str();
}

const char* TInputStack::CollectedEndsWith(const char* text) const {
  if (!m_collecting || !text) return nullptr;
  size_t n = strlen(text);
  if (m_collection.size() < n) return nullptr;
  const char* at = m_collection.data() + m_collection.size() - n;
  return memcmp(at, text, n) == 0 ? at : nullptr;
}

void TInputStack::TruncateCollection(const char* at) {
  const char* begin = m_collection.data();
  if (!m_collecting || at < begin || at > begin + m_collection.size()) return;
  m_collection.resize(size_t(at - begin));
  m_lastCollectedBytes = 0;
}
