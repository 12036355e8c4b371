// The find engine. A search does not run over a flat string: it walks the
// document's text leaves (TFmtNode::IsTextLeaf: characters, words and
// symbols) in document order, forwards or backwards, and reads each leaf's
// search text (TFmtNode::GetSearchText; a symbol's is its name). Every hit
// becomes one range of the document's selection, from the leaf where it
// starts to the leaf where it ends, and the matched characters are
// highlighted inside those leaves.
//
// Four modes: one character, a string (which may run across leaves but
// never through a symbol), whole words (a run of whole leaves whose texts,
// joined, are the pattern) and symbols (a symbol leaf whose name is the
// pattern, typed with or without its backslash).
//
// Cost: the cursor reads every character of the document at most once per
// search, and the matcher never steps back (a prefix table of the pattern
// tells where a failed attempt goes on), so a search, and Find All with any
// number of hits, is linear in the document plus the pattern.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/CObject.h"
#include "platform/CString.h"
#include "platform/wintypes.h"

class CSelection;
class TFmtNode;

// Where the scan stands: the current text leaf, its search text and the
// index of the character read last. The state lives between searches, so
// that Find Next goes on inside the leaf of the previous hit.
class CTextCursor : public CObject {
 public:
  CTextCursor() = default;
  CTextCursor(const CTextCursor&) = delete;
  CTextCursor& operator=(const CTextCursor&) = delete;

  // Forgets the text: the next start loads a leaf afresh.
  void Reset();
  // Makes the node current with its search text; the position stays.
  void SetNode(TFmtNode* node);
  // The text leaf after (before) the child within the parent (from the
  // parent's end for a null child), climbing out of the parent when it is
  // exhausted; leaves whose search text is empty are passed over. FALSE,
  // the text emptied and the node kept, when there is none.
  BOOL LoadNextLeaf(TFmtNode* parent, TFmtNode* child);
  BOOL LoadPreviousLeaf(TFmtNode* parent, TFmtNode* child);
  // Prepares a scan that begins after (before) the node: the document's
  // first (last) leaf for the document node itself. A cursor that still
  // holds the text of that node goes on where it stopped; one that holds
  // another node's text starts afresh.
  void StartForward(TFmtNode* node);
  void StartBackward(TFmtNode* node);
  // One character and 1, or 0 at the end of the text.
  int NextChar(char& c);
  int PreviousChar(char& c);
  // The next (previous) leaf's whole search text and 1, or 0 at the end. A
  // leaf already read (by a character or word step) is passed over.
  int NextWord(CString& word);
  int PreviousWord(CString& word);
  // The next character step leaves the current leaf at once.
  void RequestSkip() { m_skip = 1; }

  TFmtNode* GetNode() const { return m_node; }
  TFmtNode* GetStopNode() const { return m_stop; }
  const CString& GetText() const { return m_text; }
  int GetPosition() const { return m_position; }
  BOOL HasText() const { return !m_text.IsEmpty(); }
  // Leaves loaded since construction (the cost of the scans).
  long long GetLeavesLoaded() const { return m_leavesLoaded; }

 private:
  BOOL Load(TFmtNode* leaf);
  // Both directions of StartForward and StartBackward.
  void Start(TFmtNode* node, bool forward);

  int m_skip = 0;
  TFmtNode* m_stop = nullptr;  // the document node at the root, or null
  TFmtNode* m_node = nullptr;
  CString m_text;
  int m_position = -1;
  // Whether a character or word of the current leaf has been read: a word
  // step reads a leaf not yet read, whichever way the scan came.
  bool m_read = false;
  long long m_leavesLoaded = 0;
};

class CTextFinder : public CObject {
 public:
  enum : BYTE { kMatchCase = 0x01, kSymbolMode = 0x02, kWholeWordMode = 0x04 };

  CTextFinder();
  ~CTextFinder() override;
  CTextFinder(const CTextFinder&) = delete;
  CTextFinder& operator=(const CTextFinder&) = delete;

  // The reference point (logical units): the last right-click in the view,
  // or a corner of the document for a search from the document node.
  void SetPoint(POINT point) { m_point = point; }
  POINT GetPoint() const { return m_point; }
  CTextCursor* GetCursor() { return m_cursor.get(); }
  // Deletes the cursor and makes a fresh one.
  void DeleteCursor();

  // Sets the flags (a symbol search always matches case) and the pattern
  // (lower-cased by the Windows-1252 table without Match case; a symbol's
  // without surrounding blanks and one leading backslash) and starts the
  // cursor after (before) the node.
  void Start(TFmtNode* start, const char* pattern, BOOL matchCase, BOOL wholeWord, BOOL symbol, BOOL forward);
  // The node to start after (before) for a search from the node: the
  // cursor's node when the node is where the last search stopped; else the
  // leaf before the first leaf at or after the reference point (after the
  // last leaf at or before it), or the root when there is no such leaf, so
  // that the outermost leaf is searched too. Null for a null node.
  TFmtNode* AdjustStart(TFmtNode* node, BOOL forward);
  // One search in the current mode: on a hit one range joins the selection
  // and 1; else 0.
  int FindStep(CSelection* selection, BOOL forward);
  // FindStep forwards until it finds nothing; 1 when the selection is then
  // not empty.
  int FindAllHits(CSelection* selection);
  // The node itself when it is a text leaf; else the first leaf from the
  // node's start on (past its end too) that lies wholly below the point or
  // starts at or right of it on its line; when none does, the parent of
  // the last leaf tried (the node when it tried none).
  TFmtNode* FirstLeafAfterPoint(TFmtNode* node);
  // The mirror: the last leaf that lies wholly above the point or starts at
  // or left of it on its line.
  TFmtNode* LastLeafBeforePoint(TFmtNode* node);
  // A hit's leaf must be drawn anew: the handler (the view invalidates its
  // box) is told.
  void MarkForRedraw(TFmtNode* node);
  void SetRedrawHandler(std::function<void(TFmtNode*)> handler) { m_redraw = std::move(handler); }

  // The last hit: the leaf and position of its first character and of its
  // last (inclusive), in document order.
  struct Hit {
    TFmtNode* start = nullptr;
    int from = -1;
    TFmtNode* end = nullptr;
    int to = -1;
  };
  const Hit& GetLastHit() const { return m_hit; }

  const CString& GetPattern() const { return m_pattern; }
  BYTE GetFlags() const { return m_flags; }

 private:
  int FindSymbol(CSelection* selection, BOOL forward);
  int FindText(CSelection* selection, BOOL forward);
  int RecordHit(CSelection* selection, TFmtNode* a, int i, TFmtNode* b, int j);

  POINT m_point{0, 0};
  std::unique_ptr<CTextCursor> m_cursor;
  CString m_pattern;
  BYTE m_flags = 0;
  // The pattern read backwards, and each one's prefix table: entry i is the
  // length of the longest proper prefix of pattern[0..i] that also ends it.
  CString m_reversed;
  std::vector<int> m_prefixForward;
  std::vector<int> m_prefixBackward;
  // A search from the last hit's start leaf goes on where the cursor
  // stopped, at its end leaf.
  Hit m_hit;
  std::function<void(TFmtNode*)> m_redraw;
};
