/*
 * Searches a document leaf by leaf: the finder's Start normalises the pattern and builds its
 * prefix tables, then FindStep pulls characters or whole leaf texts from the cursor until
 * something matches. RecordHit highlights the match, adds it to the selection and remembers it.
 * The cursor keeps its leaf and position after a hit, so the next search goes on from there. The
 * matcher's own state starts afresh in each search, so hits found in one direction do not overlap.
 * An emptied cursor text marks the end of a scan, and the next start then loads a leaf anew.
 */
#include "plugin/view/TextFinder.h"

#include <deque>

#include "format/Selection.h"
#include "format/TFmtNode.h"
#include "platform/CodePage.h"

namespace {

TFmtNode* LeafAfter(TFmtNode* node) {
  TFmtNode* parent = node->GetParent();
  return parent ? parent->NextLeaf(node) : nullptr;
}

TFmtNode* LeafBefore(TFmtNode* node) {
  TFmtNode* parent = node->GetParent();
  return parent ? parent->PreviousLeaf(node) : nullptr;
}

// Entry i: the length of the longest proper prefix of text[0..i] that is
// also a suffix of it.
std::vector<int> PrefixTable(const CString& text) {
  const int length = text.GetLength();
  std::vector<int> table(size_t(length), 0);
  // Entry 0 stays 0 because a proper prefix of one character is empty. For "abab" the table
  // becomes 0, 0, 1, 2: after a full match, the last "ab" already counts as two matched
  // characters.
  for (int i = 1, k = 0; i < length; ++i) {
    while (k > 0 && text[i] != text[k]) k = table[size_t(k - 1)];
    if (text[i] == text[k]) ++k;
    table[size_t(i)] = k;
  }
  return table;
}

}  // namespace

// ----- CTextCursor -----

void CTextCursor::Reset() {
  m_text.Empty();
  m_position = -1;
  m_read = false;
  m_skip = 0;
}

void CTextCursor::SetNode(TFmtNode* node) {
  if (node == m_node) return;
  m_node = node;
  m_text.Empty();
  if (node) node->GetSearchText(m_text);
}

// A leaf whose search text is empty holds nothing to find: the scan goes on
// with the leaf after it, rather than ending there.
BOOL CTextCursor::LoadNextLeaf(TFmtNode* parent, TFmtNode* child) {
  // Emptied first, so a search for a leaf that fails leaves no text behind, which the reading
  // methods take as the end.
  m_text.Empty();
  for (TFmtNode* leaf = parent ? parent->NextLeaf(child) : nullptr; leaf; leaf = LeafAfter(leaf))
    if (Load(leaf)) return TRUE;
  return FALSE;
}

BOOL CTextCursor::LoadPreviousLeaf(TFmtNode* parent, TFmtNode* child) {
  m_text.Empty();
  for (TFmtNode* leaf = parent ? parent->PreviousLeaf(child) : nullptr; leaf; leaf = LeafBefore(leaf))
    if (Load(leaf)) {
      // One past the last character, since PreviousChar decrements before it reads.
      m_position = m_text.GetLength();
      return TRUE;
    }
  return FALSE;
}

BOOL CTextCursor::Load(TFmtNode* leaf) {
  ++m_leavesLoaded;
  leaf->GetSearchText(m_text);
  // The node changes only once a leaf with text is found, so a failed scan keeps the old one.
  if (m_text.IsEmpty()) return FALSE;
  m_node = leaf;
  m_position = -1;
  m_read = false;
  return TRUE;
}

void CTextCursor::Start(TFmtNode* node, bool forward) {
  if (!node) return;
  TFmtNode* root = node->GetRoot();
  m_stop = IsDocumentNode(root) ? root : nullptr;
  // The state of another leaf is not carried over to this one: reading on
  // in it would mix the old text with the new node's neighbours.
  if (!m_text.IsEmpty() && node != m_node) Reset();
  // Text still held here belongs to this same node, so position and read state must survive for
  // the search to resume inside the leaf.
  if (!m_text.IsEmpty()) return;
  m_node = node;
  m_skip = 0;
  // For the document node, from becomes the node itself and child null, so the scan enters it at
  // its first or last leaf instead of looking for a neighbour.
  TFmtNode* parent = node == m_stop ? nullptr : node->GetParent();
  TFmtNode* from = parent ? parent : node;
  TFmtNode* child = parent ? node : nullptr;
  if (forward) {
    LoadNextLeaf(from, child);
    m_position = -1;
  } else {
    LoadPreviousLeaf(from, child);
    m_position = m_text.GetLength();
  }
}

void CTextCursor::StartForward(TFmtNode* node) { Start(node, true); }

void CTextCursor::StartBackward(TFmtNode* node) { Start(node, false); }

int CTextCursor::NextChar(char& c) {
  if (m_text.IsEmpty()) return 0;
  // A requested skip short-circuits the increment and falls through to loading the next leaf,
  // where the request is cleared.
  if (!m_skip && ++m_position < m_text.GetLength()) {
    c = m_text[m_position];
    m_read = true;
    return 1;
  }
  if (m_node == m_stop) return 0;
  m_skip = 0;
  if (!LoadNextLeaf(m_node->GetParent(), m_node)) return 0;
  m_position = 0;
  c = m_text[0];
  m_read = true;
  return 1;
}

int CTextCursor::PreviousChar(char& c) {
  if (m_text.IsEmpty()) return 0;
  if (!m_skip && --m_position >= 0) {
    c = m_text[m_position];
    m_read = true;
    return 1;
  }
  if (m_node == m_stop) return 0;
  m_skip = 0;
  if (!LoadPreviousLeaf(m_node->GetParent(), m_node)) return 0;
  m_position = m_text.GetLength() - 1;
  c = m_text[m_position];
  m_read = true;
  return 1;
}

int CTextCursor::NextWord(CString& word) {
  if (m_text.IsEmpty()) return 0;
  // Just after a start the loaded leaf is still unread and is returned itself; moving on at once
  // would miss it.
  if (m_read && !LoadNextLeaf(m_node->GetParent(), m_node)) return 0;
  word = m_text;
  m_position = m_text.GetLength();
  m_read = true;
  return 1;
}

int CTextCursor::PreviousWord(CString& word) {
  if (m_text.IsEmpty()) return 0;
  if (m_read && !LoadPreviousLeaf(m_node->GetParent(), m_node)) return 0;
  word = m_text;
  m_position = -1;
  m_read = true;
  return 1;
}

// ----- CTextFinder -----

CTextFinder::CTextFinder() : m_cursor(std::make_unique<CTextCursor>()) {}

CTextFinder::~CTextFinder() = default;

void CTextFinder::DeleteCursor() {
  m_cursor = std::make_unique<CTextCursor>();
  m_hit = Hit();
}

void CTextFinder::Start(TFmtNode* start, const char* pattern, BOOL matchCase, BOOL wholeWord, BOOL symbol,
                        BOOL forward) {
  // Symbol mode forces the case bit on, which also keeps the pattern from being lower-cased below.
  m_flags = BYTE((m_flags & ~(kMatchCase | kSymbolMode | kWholeWordMode)) | (symbol ? kSymbolMode : 0) |
                 (wholeWord ? kWholeWordMode : 0) | (symbol || matchCase ? kMatchCase : 0));
  m_pattern = pattern ? pattern : "";
  if (!(m_flags & kMatchCase)) m_pattern.MakeLower();
  if (m_flags & kSymbolMode) {
    m_pattern.Trim();
    if (!m_pattern.IsEmpty() && m_pattern[0] == '\\') m_pattern = m_pattern.Mid(1);
  }
  // Built after trimming and folding, so that both directions search for the same text.
  m_reversed.Empty();
  for (int i = m_pattern.GetLength() - 1; i >= 0; --i) m_reversed += m_pattern[i];
  m_prefixForward = PrefixTable(m_pattern);
  m_prefixBackward = PrefixTable(m_reversed);
  if (forward)
    m_cursor->StartForward(start);
  else
    m_cursor->StartBackward(start);
}

TFmtNode* CTextFinder::AdjustStart(TFmtNode* node, BOOL forward) {
  if (!node) return nullptr;
  TFmtNode* current = m_cursor->GetNode();
  // Returning the cursor's own node lets Start keep its text and go on from the last position.
  if (node == current) return node;
  // The start of the last hit stands for the place where it ended.
  if (m_cursor->HasText() && node == m_hit.start && current == m_hit.end) return current;
  if (forward) {
    TFmtNode* r = FirstLeafAfterPoint(node);
    if (r == node) return node;
    // Start scans strictly after the node it is given, so handing it the leaf before r makes r the
    // first one searched.
    TFmtNode* before = LeafBefore(r);
    return before ? before : r->GetRoot();
  }
  TFmtNode* r = LastLeafBeforePoint(node);
  TFmtNode* after = LeafAfter(r);
  return after ? after : r->GetRoot();
}

TFmtNode* CTextFinder::FirstLeafAfterPoint(TFmtNode* node) {
  if (!node || node->IsTextLeaf()) return node;
  const long long px = m_point.x, py = m_point.y;
  TFmtNode* last = nullptr;
  for (TFmtNode* leaf = node->NextLeaf(nullptr); leaf; leaf = LeafAfter(leaf)) {
    last = leaf;
    const long long x = leaf->GetX(), y = leaf->GetY();
    const TFmtExtent& e = leaf->GetExtent();
    // Heights grow upwards here. A leaf at x 100, y -500 with height 200 and depth 50 spans -300
    // to -550: a point at y -300 or above takes it at any x, a point at y -400 only if its x is at
    // most 100.
    if (py >= y + e.height || (py >= y - e.depth && px <= x)) return leaf;
  }
  TFmtNode* parent = last ? last->GetParent() : nullptr;
  return parent ? parent : node;
}

TFmtNode* CTextFinder::LastLeafBeforePoint(TFmtNode* node) {
  if (!node || node->IsTextLeaf()) return node;
  const long long px = m_point.x, py = m_point.y;
  TFmtNode* last = nullptr;
  for (TFmtNode* leaf = node->PreviousLeaf(nullptr); leaf; leaf = LeafBefore(leaf)) {
    last = leaf;
    const long long x = leaf->GetX(), y = leaf->GetY();
    const TFmtExtent& e = leaf->GetExtent();
    // With the same leaf, a point at y -550 or below takes it at any x, and a point at y -400 only
    // from x 100 on.
    if (py <= y - e.depth || (py <= y + e.height && px >= x)) return leaf;
  }
  TFmtNode* parent = last ? last->GetParent() : nullptr;
  return parent ? parent : node;
}

void CTextFinder::MarkForRedraw(TFmtNode* node) {
  if (node && m_redraw) m_redraw(node);
}

int CTextFinder::FindStep(CSelection* selection, BOOL forward) {
  if (!selection) return 0;
  if (m_flags & kSymbolMode) return FindSymbol(selection, forward);
  return FindText(selection, forward);
}

int CTextFinder::FindAllHits(CSelection* selection) {
  if (!selection) return 0;
  // Ends because a hit consumes at least one character and the cursor never goes back. Ranges
  // already in the selection count towards the result, even if nothing new is found.
  while (FindStep(selection, TRUE)) {
  }
  return !selection->IsEmpty();
}

// Expects the ends in document order and both positions inclusive; a backward search swaps its
// ends before calling.
int CTextFinder::RecordHit(CSelection* selection, TFmtNode* a, int i, TFmtNode* b, int j) {
  a->HighlightFrom(i);
  b->HighlightTo(j);
  MarkForRedraw(a);
  if (b != a) MarkForRedraw(b);
  selection->AddRange(a, b);
  m_hit = Hit{a, i, b, j};
  return 1;
}

int CTextFinder::FindSymbol(CSelection* selection, BOOL forward) {
  CString word;
  while (forward ? m_cursor->NextWord(word) : m_cursor->PreviousWord(word)) {
    TFmtNode* leaf = m_cursor->GetNode();
    // The text alone is not enough: an ordinary word spelled like the symbol's name must not
    // match.
    if (word == m_pattern && leaf->IsSymbol()) return RecordHit(selection, leaf, 0, leaf, word.GetLength() - 1);
  }
  return 0;
}

// The characters read, in reading order, run through the pattern's
// automaton (read backwards when the scan goes backwards). The leaves the
// last L characters came from are kept in a window, so a match knows where
// it began without reading anything again. A text search gives up at a
// symbol (the automaton starts afresh after it); a whole-word match must
// begin at the start of a leaf and end at the end of one.
int CTextFinder::FindText(CSelection* selection, BOOL forward) {
  const CString& pattern = forward ? m_pattern : m_reversed;
  const std::vector<int>& prefix = forward ? m_prefixForward : m_prefixBackward;
  const int length = pattern.GetLength();
  if (length == 0) return 0;
  const bool fold = !(m_flags & kMatchCase);
  const bool whole = (m_flags & kWholeWordMode) != 0;
  const int step = forward ? 1 : -1;
  struct Entry {
    TFmtNode* leaf;
    long long read;  // the count of characters read when the leaf was entered
    int position;    // the position read then
    int length;      // of the leaf's text
  };
  std::deque<Entry> window;
  TFmtNode* leaf = nullptr;
  // Starts at -1 so that the first character read has index 0.
  long long read = -1;
  int state = 0;
  char c = 0;
  while (forward ? m_cursor->NextChar(c) : m_cursor->PreviousChar(c)) {
    ++read;
    TFmtNode* node = m_cursor->GetNode();
    const int position = m_cursor->GetPosition();
    if (node != leaf) {
      leaf = node;
      // Whole-word mode lets symbols through, so their names are compared like the text of other
      // leaves.
      if (!whole && node->IsSymbol()) {
        m_cursor->RequestSkip();
        state = 0;
        window.clear();
        leaf = nullptr;
        continue;
      }
      // The position is not always the leaf's edge: a resumed search enters in the middle of a
      // leaf, and the start of a match is reckoned from here.
      window.push_back(Entry{node, read, position, m_cursor->GetText().GetLength()});
    }
    // Index of the character where a match ending now would begin. Leaves that end before it are
    // dropped, so the front entry holds that character.
    const long long first = read - length + 1;
    while (window.size() > 1 && window[1].read <= first) window.pop_front();
    const char folded = fold ? char(qv::Cp1252ToLower(static_cast<unsigned char>(c))) : c;
    while (state > 0 && pattern[state] != folded) state = prefix[size_t(state - 1)];
    if (pattern[state] == folded) ++state;
    if (state < length) continue;
    const Entry& origin = window.front();
    // For "bcd" over leaves "ab" and "cd", the match completes at read 3, so first is 1 and from
    // is 0 + (1 - 0) = 1, the "b". Backwards, positions fall as reads rise, hence the step.
    const int from = origin.position + int(first - origin.read) * step;
    if (whole) {
      // "cat" is refused in "concat", where from is 3, and in "cats", where it ends at position 2
      // instead of 3.
      const bool aligned = forward ? from == 0 && position == m_cursor->GetText().GetLength() - 1
                                   : position == 0 && from == origin.length - 1;
      if (!aligned) {
        // Falling back keeps a partial match alive and brings state below length again, so that
        // pattern[state] stays in range.
        state = prefix[size_t(length - 1)];
        continue;
      }
    }
    // Reading backwards, the character read last comes first in the document, so the ends change
    // places.
    return forward ? RecordHit(selection, origin.leaf, from, node, position)
                   : RecordHit(selection, node, position, origin.leaf, from);
  }
  return 0;
}
