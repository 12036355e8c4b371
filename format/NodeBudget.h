// A budget that a piece of work keeps on the formatted nodes it makes,
// asked before nodes are made in bulk for material the source does not
// hold (the empty cells of the columns a template adds, say). A library
// above installs one while its work runs; without one every request is
// granted.
#pragma once

class TFmtNodeBudget {
 public:
  virtual ~TFmtNodeBudget() = default;
  // True when COUNT more nodes may be made now.
  virtual bool Grants(long long count) = 0;
};

// Installs BUDGET (null: none) and answers the one it replaces.
TFmtNodeBudget* SetFmtNodeBudget(TFmtNodeBudget* budget);

// True when COUNT more nodes may be made: always without a budget.
bool MayMakeFmtNodes(long long count);
