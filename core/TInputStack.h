// The character reader under both text readers: a stack of character
// sources read from the top, with one character of push-back, a collection
// of the characters read between two calls, and the line and source name
// for messages.
#pragma once

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "core/TCharSource.h"
#include "platform/CObject.h"
#include "platform/CString.h"
#include "platform/wintypes.h"

class TInputStack : public CObject {
  DECLARE_DYNAMIC(TInputStack)

 public:
  static constexpr int kNoLine = INT_MAX;  // the line when nothing was ever read

  TInputStack();
  ~TInputStack() override;
  TInputStack(const TInputStack&) = delete;
  TInputStack& operator=(const TInputStack&) = delete;

  // The stack owns every source pushed onto it.
  void PushSource(std::unique_ptr<TCharSource> source);
  void PushSource(TCharSource* source) { PushSource(std::unique_ptr<TCharSource>(source)); }
  // Removes and deletes the topmost source; nothing when none is open.
  void PopSource();
  int GetDepth() const { return int(m_sources.size()); }
  TCharSource* GetTopSource() const { return m_sources.empty() ? nullptr : m_sources.back().get(); }

  // Reads the next character: answers 1 and stores the delivered byte (the
  // code itself below 256, and 1 for every larger code, so that no such
  // character is taken for markup), or answers 0 at the end of input.
  // Exhausted sources are dropped on the way.
  int GetChar(BYTE* delivered) {
    // Most characters: ASCII from the window of the topmost source, with
    // nothing given back, taken here without a call.
    if (m_pushBacks.empty() && !m_sources.empty()) {
      TCharSource* top = m_sources.back().get();
      const BYTE* at = top->GetWindow();
      if (at < top->GetWindowEnd() && *at < 0x80 && *at != '\r' && *at != '\n') {
        top->TakeWindow(at + 1);
        m_current = *at;
        m_haveCurrent = true;
        m_currentUnicode = top->DeliversUnicode();
        m_currentDepth = GetDepth();
        m_currentPushedBack = false;
        m_currentWindowAt = at;
        if (delivered) *delivered = *at;
        if (m_collecting) {
          m_collection.push_back(char(*at));
          m_lastCollectedBytes = 1;
        }
        return 1;
      }
    }
    return GetCharFromSources(delivered);
  }
  // Full code of the character last read; 0 before the first read and at
  // the end of input.
  int GetCurrentChar() const { return m_current; }
  // Pushes the current character back, and out of the collection. Does
  // nothing at the end of input or when a character is already pushed back.
  void UngetChar();
  // Reads a character; true when its byte is c, else pushes it back.
  bool MatchChar(BYTE c);

  // Reads on through a run of ASCII characters whose bytes `accept` marks
  // (128 entries; line ends must not be marked), as many GetChar calls
  // would, but a block at a time: answers how many were read, which may be
  // fewer than the run holds (only those the topmost source has at hand are
  // taken) or none. The last character read becomes the current one.
  int ReadRun(const bool* accept);
  // The bytes of the topmost source's window, when no character is given
  // back (else false): a reader may look ahead there and read a leading
  // part of them with ReadWindowTo, as that many GetChar calls would. Only
  // ASCII characters that are no line end may be read so.
  bool PeekWindow(const BYTE** begin, const BYTE** end) const {
    if (!m_pushBacks.empty() || m_sources.empty()) return false;
    *begin = m_sources.back()->GetWindow();
    *end = m_sources.back()->GetWindowEnd();
    return true;
  }
  // `to` lies after the window's start and at most at its end.
  void ReadWindowTo(const BYTE* to) {
    TCharSource* top = m_sources.back().get();
    const BYTE* begin = top->GetWindow();
    top->TakeWindow(to);
    m_current = to[-1];
    m_currentWindowAt = to - 1;
    m_haveCurrent = true;
    m_currentUnicode = top->DeliversUnicode();
    m_currentDepth = GetDepth();
    m_currentPushedBack = false;
    if (m_collecting) {
      m_collection.append(reinterpret_cast<const char*>(begin), size_t(to - begin));
      m_lastCollectedBytes = 1;
    }
  }

  // Line and name of the topmost source. When every source has been read
  // to its end, those of the last source read; on a stack that never had
  // a source, kNoLine and the own name ("<unknown>" unless set).
  int GetLine() const;
  const CString& GetSourceName();
  // Names the topmost source (null: empty); with no source open, sets the
  // own name only while it is still empty.
  void SetSourceName(const char* name);
  void SetSourceLevel(UINT_PTR level);

  // Encoding of the topmost source: null / 0 when none is open.
  const char* GetEncodingName() const;
  UINT SetEncodingByName(const char* name);

  void SetUserFlag(UINT_PTR flag) { m_userFlag = flag; }
  UINT_PTR GetUserFlag() const { return m_userFlag; }

  // Starts a collection; with flag 1 the current character (already read,
  // e.g. the first of a name) is its first character.
  void StartCollecting(int flag);
  // Ends the collection; with flag 0 the current character (the one that
  // ended the run) is pushed back and so left out. Answers the collected
  // text, zero-terminated, valid until the next StartCollecting. The buffer
  // grows as needed: no run of input is cut.
  const char* EndCollecting(int flag);
  // Bytes in the text EndCollecting answered last (it may hold zero bytes).
  int GetCollectedLength() const { return m_collectedLength; }
  bool IsCollecting() const { return m_collecting; }
  // While collecting: a pointer to where the collected bytes end with
  // `text`, or null.
  const char* CollectedEndsWith(const char* text) const;
  // While collecting: drops the collected bytes from `at` (a pointer that
  // CollectedEndsWith answered) on.
  void TruncateCollection(const char* at);

 private:
  void Collect(int ch, bool unicode);
  int GetCharFromSources(BYTE* delivered);

  std::vector<std::unique_ptr<TCharSource>> m_sources;  // back() is the top
  CString m_ownName;
  CString m_lastName;  // name and line of the last source dropped
  int m_lastLine = kNoLine;
  bool m_hadSource = false;
  int m_current = 0;
  bool m_haveCurrent = false;  // m_current was read (it may be a NUL byte)
  bool m_currentUnicode = false;  // m_current came from a decoding source
  int m_currentDepth = 0;  // depth of the source m_current came from
  bool m_currentPushedBack = false;
  // Where in the topmost source's window m_current was taken, if it was:
  // giving it back moves the window back over it.
  const BYTE* m_currentWindowAt = nullptr;
  // Characters given back, each with the depth of its source, deepest
  // first: one per level, since a source pushed over a given-back
  // character (an included file) is read before it.
  struct PushedBack {
    int ch;
    bool unicode;
    int depth;
  };
  std::vector<PushedBack> m_pushBacks;
  UINT_PTR m_userFlag = 0;
  std::string m_collection;
  bool m_collecting = false;
  int m_lastCollectedBytes = 0;  // bytes the current character added
  int m_collectedLength = 0;
};
