/*
 * Reads a tabbing body into lines of segments and tab commands, then measures, draws and writes it
 * back. Parse cuts the token stream at the commands, so a line holds text lists with command nodes
 * between them. ComputeExtent and Draw both begin with ResetStops and send the lines in order
 * through WalkLine, which carries the stop list, the margin stop and the undo log from one line to
 * the next. The lines must therefore be walked from the first, and layout has to come before
 * drawing, since Draw uses the widths, line extents and line gap that layout stored.
 */
#include "math/TFmtTabbingNode.h"

#include <cstring>
#include <memory>

#include "core/SymbolTable.h"
#include "core/TextHelpers.h"
#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/Primitives.h"
#include "format/TFmtCompoundNode.h"
#include "format/TFmtContext.h"
#include "format/TFmtControlCharacterNode.h"
#include "format/TFmtControlSequenceNode.h"
#include "format/TFmtExtent.h"
#include "format/TSizedFont.h"
#include "tex/TTexToken.h"
#include "tex/TTexTokenSource.h"
#include "tex/TexMessages.h"

IMPLEMENT_XTYPE(TFmtTabbingNode)

namespace {

// The tab commands: \= \> \+ \- \< \' \`.
constexpr char kTabCharacters[] = "=>+-<'`";

// The test for zero is needed because strchr also finds the terminating null, which would make a
// zero character count as a tab command.
bool IsTabCharacter(char c) { return c && std::strchr(kTabCharacters, c) != nullptr; }

bool IsTabCommand(TFmtNode* node, char c) { return node && node->IsControlCharacter(c); }

// Gives the interned pointer, so that names can be compared with == instead of by their letters.
const char* Name(const char* text) { return InternSymbol(text); }

// The segments of a line are its lists; everything else is a command.
TFmtCompoundNode* AsSegment(TFmtNode* node) { return CheckedCast<TFmtCompoundNode>(node); }

// Restores the source's tabbing switch, also when an exception unwinds.
class TabbingSwitchScope {
 public:
  // The old switch value is read before the body turns the switch on, so a tabbing inside another
  // one hands back TRUE, not FALSE.
  explicit TabbingSwitchScope(TTexTokenSource* source) : m_source(source), m_previous(source->IsTabbing()) {
    source->SetTabbing(TRUE);
  }
  ~TabbingSwitchScope() { m_source->SetTabbing(m_previous); }
  TabbingSwitchScope(const TabbingSwitchScope&) = delete;
  TabbingSwitchScope& operator=(const TabbingSwitchScope&) = delete;

 private:
  TTexTokenSource* m_source;
  BOOL m_previous;
};

TFmtNode* ParseBeginTabbing(TFmtControlSequenceNode*, TTexTokenSource* source) {
  TabbingSwitchScope tabbing(source);
  return ParseMadeNode(new TFmtTabbingNode, source);
}

}  // namespace

void TFmtTabbingNode::RegisterType(XType& t) {
  t.Describe({"TFmtTabbingNode", "tabbing", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtEltNode::classType,
              &XType::CreateObject<TFmtTabbingNode>, &xdom::ToOwnInterface<TFmtTabbingNode>, &xdom::FromOwnInterface});
}

void RegisterTabbingCommand() {
  // These names get no primitive of their own: Parse picks them out of the token stream itself.
  for (const char* name : {"endtabbing", "kill", "poptabs", "pushtabs"}) InternSymbol(name);
  RegisterPrimitive("begintabbing", &ParseBeginTabbing);
}

TFmtTabbingNode::TFmtTabbingNode() : m_content(new TFmtCompoundNode) { AdoptChildNode(m_content); }

// Only the lines are copied. Stops, undo log and line gap start at their defaults and are filled
// by the copy's own layout.
TFmtTabbingNode::TFmtTabbingNode(const TFmtTabbingNode& source)
    : TFmtEltNode(source), m_content(source.m_content->Duplicate()) {
  AdoptChildNode(m_content);
}

TFmtTabbingNode::~TFmtTabbingNode() { TFmtNode::DeleteNode(m_content); }

XObject* TFmtTabbingNode::Clone() const { return new TFmtTabbingNode(*this); }

TFmtTabbingNode* TFmtTabbingNode::Duplicate() { return static_cast<TFmtTabbingNode*>(Clone()); }

CString& TFmtTabbingNode::GetDescription(CString& text) {
  text.Empty();
  text += "tabbing environment";
  return text;
}

TFmtNode* TFmtTabbingNode::NextChild(TFmtNode* child) { return m_content->NextChild(child); }

TFmtNode* TFmtTabbingNode::PreviousChild(TFmtNode* child) { return m_content->PreviousChild(child); }

// ----- Reading -----

TFmtNode* TFmtTabbingNode::Parse(TTexTokenSource* source) {
  // The code below refers to these by index: 0 ends the environment, 1, 4 and 5 end a line, 2 and
  // 3 stay within it. Keep the order when adding a name.
  const char* stops[] = {Name("endtabbing"), Name("kill"), Name("poptabs"), Name("pushtabs"), Name("cr"),
                         Name("newline")};
  TTokenHandlers handlers;
  // A result of 1 ends the segment at this token, which the loop below then fetches and turns into
  // a node.
  handlers.controlCharacter = [](TTexToken* token, TTexTokenSource*) {
    return IsTabCharacter(token->GetControlCharacter()) ? 1 : 2;
  };
  handlers.controlSequence = [&stops](TTexToken* token, TTexTokenSource*) {
    for (const char* name : stops)
      if (token->IsControlSequence(name)) return 1;
    return 2;
  };
  // The line is made only when its first item arrives, so nothing between the last line end and
  // \end{tabbing} leaves no empty line behind.
  TFmtNodePtr<> line;
  auto lineUnderConstruction = [&line]() {
    if (!line) line.reset(new TFmtCompoundNode);
    return static_cast<TFmtCompoundNode*>(line.get());
  };
  auto endLine = [&]() {
    if (line) m_content->AppendItem(line.release());
  };
  for (;;) {
    TFmtNodePtr<> segment(new TFmtCompoundNode);
    auto* list = static_cast<TFmtCompoundNode*>(segment.get());
    int stop = kListEndedWithInput;
    list->ParseTokens(source, &stop, &handlers);
    list->TrimLeadingSpace();
    list->TrimTrailingSpace();
    // Empty segments are dropped, so commands that follow each other directly are neighbours in
    // the line. WalkLine relies on this when it looks at the items beside a segment.
    if (!list->IsEmpty()) lineUnderConstruction()->AppendItem(segment.release());
    if (stop != kListEndedByHandler) {
      // An \input that has not arrived ends the reading without a message.
      if (stop == kListEndedWithInput) source->ReportErrorId(kMsgUnexpectedEndInTabbing);
      break;
    }
    TTexTokenPtr token = source->GetToken(source->IsMath(), TRUE);
    if (!token) continue;
    if (token->IsControlCharacter()) {
      lineUnderConstruction()->AppendItem(new TFmtControlCharacterNode(token->GetControlCharacter()));
      continue;
    }
    const char* name = token->GetControlSequenceName();
    if (name == stops[0]) break;
    if (name == stops[1] || name == stops[4] || name == stops[5]) {
      // \cr and \newline are both stored as "newline". The node is appended before the line is
      // closed, which makes "kill" the last item, where Draw looks for it.
      lineUnderConstruction()->AppendItem(new TFmtControlSequenceNode(name == stops[1] ? stops[1] : stops[5]));
      endLine();
    } else if (name == stops[2] || name == stops[3]) {
      lineUnderConstruction()->AppendItem(new TFmtControlSequenceNode(name));
    }
  }
  // Keeps a last line that has no line end, also when the input ran out.
  endLine();
  return this;
}

// ----- Stops -----

void TFmtTabbingNode::ResetStops() {
  // Stop 0 is the node's x and is not changed by \=, because m_next stays at 1 or above. The list
  // thus never becomes empty.
  m_cursor = 0;
  m_next = 1;
  m_stopLog.clear();
  m_pushMarks.clear();
  m_stops.assign(1, GetX());
}

// The mark is the log's length: with three changes logged it is 3, and the matching pop undoes
// entries from the fourth on.
void TFmtTabbingNode::PushTabs() { m_pushMarks.push_back(m_stopLog.size()); }

void TFmtTabbingNode::PopTabs() {
  // A \poptabs without an open \pushtabs changes nothing.
  if (m_pushMarks.empty()) return;
  const size_t mark = m_pushMarks.back();
  m_pushMarks.pop_back();
  // Undoing last first matters. With stops 0, 50, a push, then stop 1 moved to 70 and 90 appended,
  // the pop first drops 90 and then puts 50 back. A stop moved twice ends at its oldest value.
  while (m_stopLog.size() > mark) {
    const StopChange& change = m_stopLog.back();
    if (change.appended)
      m_stops.pop_back();
    else
      m_stops[change.index] = change.old;
    m_stopLog.pop_back();
  }
  m_cursor = 0;
  m_next = 1;
}

void TFmtTabbingNode::SetStop(int x) {
  const size_t index = size_t(m_next);
  const bool appended = index >= m_stops.size();
  // Without an open \pushtabs there is nothing to restore, so the log stays empty.
  if (!m_pushMarks.empty()) m_stopLog.push_back({index, appended ? 0 : m_stops[index], appended});
  if (appended)
    m_stops.push_back(x);
  else
    m_stops[index] = x;
}

TFmtTabbingNode::LineResult TFmtTabbingNode::WalkLine(TFmtCompoundNode* line, int baseline, TFmtContext* context,
                                                      Pass pass) {
  LineResult result;
  // The items are gathered first so that each segment can see the commands directly before and
  // after it.
  std::vector<TFmtNode*> items;
  items.reserve(size_t(line->GetItemCount()));
  for (TFmtNode* item = line->FirstItem(); item; item = line->NextItem()) items.push_back(item);
  // The line starts at the margin stop, and the next \> or \= concerns the stop after it.
  m_next = m_cursor + 1;
  int x = m_cursor < int(m_stops.size()) ? m_stops[size_t(m_cursor)] : line->GetX();
  const int separation = context->TabbingSeparation();
  for (size_t i = 0; i < items.size(); ++i) {
    TFmtNode* item = items[i];
    TFmtNode* previous = i > 0 ? items[i - 1] : nullptr;
    TFmtNode* next = i + 1 < items.size() ? items[i + 1] : nullptr;
    const int stopCount = int(m_stops.size());
    if (auto* command = CheckedCast<TFmtControlSequenceNode>(item)) {
      const char* name = command->GetName();
      if (name == Name("poptabs")) {
        PopTabs();
        if (m_cursor < int(m_stops.size())) x = m_stops[size_t(m_cursor)];
      } else if (name == Name("pushtabs")) {
        PushTabs();
      } else if (name == Name("kill")) {
        result.killed = true;
      }
      continue;
    }
    if (auto* tab = CheckedCast<TFmtControlCharacterNode>(item)) {
      switch (tab->GetCharacter()) {
        case '+':
          // \+ and \- change only m_cursor. This line's x and m_next are already set, so the new
          // margin shows from the next line on.
          if (m_cursor < stopCount) ++m_cursor;
          break;
        case '-':
          if (m_cursor > 0) --m_cursor;
          break;
        case '<':
          // Moves no text: only the stop that the next \> or \= uses steps back.
          if (m_next > 1) --m_next;
          break;
        case '=':
          SetStop(x);
          // The size is read anew, as SetStop may have appended. Text 40 wide from x 0 with
          // separation 5 leaves x at 45, so \= puts stop 1 at 45 and m_next becomes 2.
          if (m_next < int(m_stops.size())) ++m_next;
          break;
        case '>':
          // Past the last stop \> leaves the position as it is.
          if (m_next < stopCount) {
            x = m_stops[size_t(m_next)];
            ++m_next;
          }
          break;
        default:
          break;
      }
      continue;
    }
    TFmtCompoundNode* segment = AsSegment(item);
    if (!segment) continue;
    const bool flushRight = IsTabCommand(previous, '`');
    const bool endsHere = !flushRight && IsTabCommand(next, '\'');
    // Before \' the segment ends one separation left of x. With x 200, width 30 and separation 5
    // it starts at 165, and the advance at the loop's end brings x back to 200. After \` it ends
    // at the right margin instead, and that case wins when both apply.
    auto place = [&](int width) {
      if (flushRight) x = SaturatedAdd(context->GetRightMargin(), -int64_t(width));
      else if (endsHere) x = SaturatedAdd(x, -(int64_t(width) + separation));
    };
    int width = 0;
    if (pass == Pass::kDraw) {
      width = segment->GetExtent().width;
      place(width);
      segment->SetPosition(x, baseline);
      TFmtGroupScope group(context);
      segment->Draw(context);
    } else if (pass == Pass::kLayout) {
      // The width is known only after a first layout, so a segment that place then moves is laid
      // out a second time at its final x.
      segment->SetPosition(x, baseline);
      {
        TFmtGroupScope group(context);
        width = segment->ComputeExtent(context)->width;
      }
      const int before = x;
      place(width);
      if (x != before) {
        segment->SetPosition(x, baseline);
        TFmtGroupScope group(context);
        segment->ComputeExtent(context);
      }
      const TFmtExtent& e = segment->GetExtent();
      if (e.height > result.extent.height) result.extent.height = e.height;
      if (e.depth > result.extent.depth) result.extent.depth = e.depth;
      // A flush right segment makes the line as wide as the space between the margins; one that
      // ends at \' adds no width.
      if (flushRight)
        result.extent.width = SaturatedAdd(context->GetRightMargin(), -int64_t(context->GetLeftMargin()));
      else if (!IsTabCommand(next, '\''))
        result.extent.width = SaturatedAdd(result.extent.width, width);
    } else {
      // Nothing is drawn, but x advances by the stored width, so \= in a killed line sets the same
      // stops as in layout.
      width = segment->GetExtent().width;
      place(width);
    }
    x = SaturatedAdd(x, int64_t(width) + separation);
  }
  // The line takes no room, while the stops it set remain.
  if (result.killed) result.extent.Set(0, 0, 0);
  return result;
}

// ----- Layout and drawing -----

TFmtExtent* TFmtTabbingNode::ComputeExtent(TFmtContext* context) {
  TFmtExtent& extent = GetExtent();
  extent.Set(0, 0, 0);
  ResetStops();
  TSizedFont* font = GetCurrentSizedFont();
  m_lineGap = font ? font->GetLineGap() : 0;
  bool first = true;
  bool previousShows = false;
  for (TFmtNode* item = m_content->GetFirstItem(); item; item = m_content->NextChild(item)) {
    TFmtCompoundNode* line = AsSegment(item);
    if (!line) continue;
    line->SetPosition(GetX(), GetY());
    const LineResult result = WalkLine(line, GetY(), context, Pass::kLayout);
    line->GetExtent() = result.extent;
    const TFmtExtent& e = result.extent;
    // The first line gives the height; later lines go wholly into the depth. Lines of 8+2 and 7+3
    // with gap 4 give height 8 and depth 2+4+10 = 16.
    if (first) {
      extent = e;
      first = false;
    } else {
      // The gap follows only a line with some height or depth, so a killed line between two others
      // does not double it.
      if (previousShows) extent.depth = SaturatedAdd(extent.depth, m_lineGap);
      extent.depth = SaturatedAdd(extent.depth, int64_t(e.height) + e.depth);
      if (e.width > extent.width) extent.width = e.width;
    }
    previousShows = int64_t(e.height) + e.depth != 0;
  }
  return &extent;
}

void TFmtTabbingNode::Draw(TFmtContext* context) {
  if (!NeedsDrawing(context)) return;
  ResetStops();
  int baseline = GetY();
  bool first = true;
  bool previousShows = false;
  for (TFmtNode* item = m_content->GetFirstItem(); item; item = m_content->NextChild(item)) {
    TFmtCompoundNode* line = AsSegment(item);
    if (!line) continue;
    const TFmtExtent e = line->GetExtent();
    // Steps down by the same rule as ComputeExtent. In its example with y 100 the second baseline
    // is 100-2-4-7 = 87, and the last depth ends at 84, 16 below the first.
    if (previousShows) baseline = SaturatedAdd(baseline, -int64_t(m_lineGap));
    if (!first) baseline = SaturatedAdd(baseline, -int64_t(e.height));
    first = false;
    line->SetPosition(GetX(), baseline);
    // A killed line is walked for its stops and not shown.
    const bool killed = line->GetLastItem() && line->GetLastItem()->IsControlSequence(Name("kill"));
    if (!line->IsEmpty()) WalkLine(line, baseline, context, killed ? Pass::kMeasureOnly : Pass::kDraw);
    baseline = SaturatedAdd(baseline, -int64_t(e.depth));
    previousShows = int64_t(e.height) + e.depth != 0;
  }
}

// ----- Writing -----

// The line ends beside the block are hidden: the reader would take them
// as blanks in the line it stands in.
void TFmtTabbingNode::WriteLaTeX(CString& text, int& column) {
  EnsureLineStartUnread(text, column);
  text += "\\begin{tabbing}\n";
  column = 0;
  m_content->WriteLaTeX(text, column);
  // Adds a line end only if the content did not finish with one.
  if (column > 0) text += '\n';
  text += "\\end{tabbing}";
  // The length of \end{tabbing}, the text now standing on the line.
  column = 13;
  EnsureLineStartUnread(text, column);
}

void TFmtTabbingNode::GetText(CString& text) { m_content->GetText(text); }
