// The answers of the six survey questions: each answer's display text (a
// string number), the code the request sends, the number the printed form
// shows and the group that places it in its drop-down list. The tables are
// program data, made once at start-up and kept until the exit clean-up.
#pragma once

#include <vector>

#include "platform/CObject.h"
#include "platform/CString.h"

class CAnswerCode;

// A table lists its answers in the order they were added; it does not own
// them.
using CAnswerTable = std::vector<CAnswerCode*>;

class CAnswerCode : public CObject {
 public:
  // Appends itself to the table.
  CAnswerCode(int textId, const char* code, const char* formValue, CAnswerTable* table, int group = 0);

  int GetTextId() const { return m_nTextId; }
  const CString& GetCode() const { return m_strCode; }
  const CString& GetFormValue() const { return m_strFormValue; }
  // 0 for an ordinary answer; -1 stands last in its list, -2 before it and
  // so on; a positive group is never listed.
  int GetGroup() const { return m_nGroup; }

 private:
  int m_nTextId;
  CString m_strCode;
  CString m_strFormValue;
  int m_nGroup;
};

// The tables by question set (0 home, 1 business) and position (0 to 2):
// home PurchaseFactorCodes, PurchasePlaceCodes, OccupationCodes; business
// PurchaseReasonCodes, IndustryCodes, EmployeeCountCodes. Null outside.
CAnswerTable* GetAnswerTable(int set, int position);

// Start-up, in this order around the making of the questions: the two
// arrays of three empty tables, then (after the questions) the answers in
// the tables' row order. Once until the tables are destroyed.
void CreateAnswerTables();
void FillAnswerTables();
// The exit clean-up: the answers in reverse order of creation, then the
// tables. The reset registry does it too.
void DestroyAnswerTables();
