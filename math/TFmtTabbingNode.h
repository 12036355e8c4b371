// The tabbing environment: lines of text segments between tab commands
// that set and use a list of tab stops (\= sets a stop, \> moves to the
// next, \+ and \- move the left margin stop, \< steps back, \' and \`
// place a segment flush against the current position or the right margin,
// \kill measures a line without showing it, \pushtabs and \poptabs save
// and restore the stops).
//
// The lines are horizontal lists of segments (lists themselves), control
// characters for the tab commands and control sequences "kill",
// "newline", "pushtabs" and "poptabs". Layout and drawing walk every line
// by the same rules from a single stop at the node's x, so drawing places
// everything where layout measured it.
#pragma once

#include <vector>

#include "format/TFmtEltNode.h"

class TFmtCompoundNode;

class TFmtTabbingNode : public TFmtEltNode {
  DECLARE_XTYPE(TFmtTabbingNode)
 public:
  TFmtTabbingNode();
  TFmtTabbingNode(const TFmtTabbingNode& source);
  ~TFmtTabbingNode() override;

  XObject* Clone() const override;
  TFmtTabbingNode* Duplicate() override;

  CString& GetDescription(CString& text) override;
  BOOL SetsMiniPageWidth() override { return TRUE; }
  void Draw(TFmtContext* context) override;
  // The lines are the children.
  TFmtNode* NextChild(TFmtNode* child) override;
  TFmtNode* PreviousChild(TFmtNode* child) override;
  TFmtCompoundNode* GetContentList() override { return m_content; }
  // Reads the body up to \end{tabbing}; message 25062 when the input ends
  // first (what was read stays).
  TFmtNode* Parse(TTexTokenSource* source) override;
  void WriteLaTeX(CString& text, int& column) override;
  void GetText(CString& text) override;
  TFmtExtent* ComputeExtent(TFmtContext* context) override;

  // What the last walk keeps to restore stops at \poptabs: a mark per
  // open \pushtabs and an entry per stop changed under one. It grows with
  // the tab commands, never with stops times pushes.
  size_t SavedStopEntries() const { return m_pushMarks.size() + m_stopLog.size(); }

 private:
  // How a walk treats segments.
  enum class Pass { kLayout, kDraw, kMeasureOnly };
  struct LineResult {
    TFmtExtent extent;
    bool killed = false;
  };

  // A stop changed under an open \pushtabs: its index and old position,
  // or an appended stop.
  struct StopChange {
    size_t index;
    int old;
    bool appended;
  };

  void ResetStops();
  void PushTabs();
  void PopTabs();
  // \= at stop m_next: sets or appends it, logged for \poptabs.
  void SetStop(int x);
  // Walks one line from its start at (x, baseline): the tab commands move
  // the position and set stops, segments are placed (and laid out or
  // drawn).
  LineResult WalkLine(TFmtCompoundNode* line, int baseline, TFmtContext* context, Pass pass);

  TFmtCompoundNode* m_content = nullptr;
  int m_cursor = 0;
  int m_next = 1;
  int m_lineGap = 0;
  std::vector<int> m_stops;
  // \pushtabs saves no copy of the stops: it marks the change log, and
  // \poptabs undoes the changes made since its mark, last first.
  std::vector<StopChange> m_stopLog;
  std::vector<size_t> m_pushMarks;
};

// \begin{tabbing}: the reader's tabbing switch is on while the body is
// read.
void RegisterTabbingCommand();
