/*
 * Keeps the survey's answer tables in one heap object that is made, filled and released by
 * explicit calls. FillAnswerTables turns each row of kRows into an answer, whose constructor
 * enters it in the table the row names. The tables hold plain pointers while a separate list owns
 * the answers, so clean-up empties the tables first. After DestroyAnswerTables the cycle can start
 * again.
 */
#include "registrar/AnswerCodes.h"

#include <memory>

#include "platform/ResetRegistry.h"

namespace {

enum Set { kHome = 0, kBusiness = 1 };

struct Tables {
  CAnswerTable tables[2][3];
  // Oldest first; destroyed newest first.
  std::vector<std::unique_ptr<CAnswerCode>> answers;
};

std::unique_ptr<Tables>& T() {
  static std::unique_ptr<Tables> tables;
  static bool registered = false;
  // The flag outlives the tables, so making them again after a reset does not register the
  // clean-up twice.
  if (!registered) {
    registered = true;
    qv::RegisterReset("registrar.answercodes", [] { DestroyAnswerTables(); });
  }
  return tables;
}

// One answer as constant data; the "OTHR" row, with set 1 and position 1, goes to tables[1][1].
// Codes are unique only within a table: "RET" stands in both PurchasePlaceCodes and
// OccupationCodes, so a code means nothing until its table is known.
struct Row {
  // FillAnswerTables indexes the array with set and position unchecked, so a row must keep to 0 or
  // 1 here and 0 to 2 for position.
  int set;
  int position;
  int textId;
  const char* code;
  // Not derivable from the row order: "CSTR" is third in its table but has "5", and "CONS" after
  // it has "3".
  const char* formValue;
  int group;
};

// Every answer in the order the tables list them.
constexpr Row kRows[] = {
    // PurchaseReasonCodes ("q12").
    {kBusiness, 0, 250, "PREV", "6", 0},
    {kBusiness, 0, 251, "RECM", "8", 0},
    {kBusiness, 0, 252, "ADVR", "1", 0},
    {kBusiness, 0, 253, "EVAL", "3", 0},
    {kBusiness, 0, 254, "AOTH", "2", 0},
    {kBusiness, 0, 255, "SREP", "9", 0},
    {kBusiness, 0, 256, "VADD", "11", 0},
    {kBusiness, 0, 257, "ZVN", "4", 0},
    {kBusiness, 0, 258, "DEMO", "10", 0},
    {kBusiness, 0, 259, "STND", "5", 0},
    {kBusiness, 0, 260, "PRCE", "7", 0},
    // IndustryCodes ("q8").
    {kBusiness, 1, 279, "AGRC", "1", 0},
    {kBusiness, 1, 280, "BANK", "2", 0},
    {kBusiness, 1, 281, "CSTR", "5", 0},
    {kBusiness, 1, 282, "CONS", "3", 0},
    {kBusiness, 1, 283, "CPRD", "4", 0},
    {kBusiness, 1, 284, "EDUC", "6", 0},
    {kBusiness, 1, 285, "GOVF", "9", 0},
    {kBusiness, 1, 286, "FINL", "7", 0},
    {kBusiness, 1, 287, "GOIL", "8", 0},
    {kBusiness, 1, 288, "GOVT", "10", 0},
    {kBusiness, 1, 289, "HCAR", "11", 0},
    {kBusiness, 1, 290, "HTEC", "12", 0},
    {kBusiness, 1, 291, "INDP", "13", 0},
    {kBusiness, 1, 292, "INSU", "14", 0},
    {kBusiness, 1, 293, "MANF", "15", 0},
    {kBusiness, 1, 294, "MKTG", "16", 0},
    {kBusiness, 1, 295, "NONP", "17", 0},
    {kBusiness, 1, 296, "PROF", "18", 0},
    {kBusiness, 1, 297, "PUBL", "19", 0},
    {kBusiness, 1, 298, "REAL", "20", 0},
    {kBusiness, 1, 299, "RETL", "21", 0},
    {kBusiness, 1, 300, "TELE", "22", 0},
    {kBusiness, 1, 301, "TRAN", "23", 0},
    {kBusiness, 1, 302, "TRAV", "24", 0},
    {kBusiness, 1, 303, "OTHR", "25", -1},
    // EmployeeCountCodes ("q9"): from a thousand on the code is not the text.
    {kBusiness, 2, 304, "1-9", "1", 0},
    {kBusiness, 2, 305, "10-24", "2", 0},
    {kBusiness, 2, 306, "25-49", "5", 0},
    {kBusiness, 2, 307, "50-99", "10", 0},
    {kBusiness, 2, 308, "100-249", "3", 0},
    {kBusiness, 2, 309, "250-499", "6", 0},
    {kBusiness, 2, 310, "500-999", "11", 0},
    {kBusiness, 2, 311, "1K-1999", "4", 0},
    {kBusiness, 2, 312, "2K-2999", "7", 0},
    {kBusiness, 2, 313, "3K-3999", "8", 0},
    {kBusiness, 2, 314, "4K-4999", "9", 0},
    {kBusiness, 2, 315, "5000+", "12", 0},
    {kBusiness, 2, 316, "UNKN", "13", 0},
    // PurchaseFactorCodes ("q19").
    {kHome, 0, 1220, "ADV", "1", 0},
    {kHome, 0, 1221, "ART", "2", 0},
    {kHome, 0, 1222, "BRND", "3", 0},
    {kHome, 0, 1223, "FUNC", "4", 0},
    {kHome, 0, 1224, "INFO", "5", 0},
    {kHome, 0, 1225, "MKTG", "6", 0},
    {kHome, 0, 1226, "PRCE", "7", 0},
    {kHome, 0, 1227, "PDEM", "8", 0},
    {kHome, 0, 1228, "RECM", "9", 0},
    {kHome, 0, 1229, "SALE", "10", 0},
    // PurchasePlaceCodes ("q20").
    {kHome, 1, 1240, "EMAL", "1", 0},
    {kHome, 1, 1241, "TELE", "2", 0},
    {kHome, 1, 1242, "WEB", "3", 0},
    {kHome, 1, 1243, "CATL", "4", 0},
    {kHome, 1, 1244, "PCOT", "5", 0},
    {kHome, 1, 1245, "RET", "6", 0},
    // OccupationCodes ("q21").
    {kHome, 2, 1260, "COLL", "1", 0},
    {kHome, 2, 1261, "HOME", "2", 0},
    {kHome, 2, 1262, "OPHO", "3", 0},
    {kHome, 2, 1263, "RET", "4", 0},
    {kHome, 2, 1264, "SELF", "5", 0},
    {kHome, 2, 1265, "STDT", "6", 0},
    {kHome, 2, 1266, "WOHO", "7", 0},
};

}  // namespace

CAnswerCode::CAnswerCode(int textId, const char* code, const char* formValue, CAnswerTable* table, int group)
    : m_nTextId(textId), m_strCode(code), m_strFormValue(formValue), m_nGroup(group) {
  // The table keeps this address and nothing takes it out when the answer dies, so the answer must
  // stay in place and the table be cleared first.
  if (table) table->push_back(this);
}

// The pointer leads into the Tables object and is valid until DestroyAnswerTables; before
// CreateAnswerTables the result is null for every set and position.
CAnswerTable* GetAnswerTable(int set, int position) {
  Tables* t = T().get();
  if (!t || set < 0 || set > 1 || position < 0 || position > 2) return nullptr;
  return &t->tables[set][position];
}

void CreateAnswerTables() {
  if (!T()) T() = std::make_unique<Tables>();
}

void FillAnswerTables() {
  Tables* t = T().get();
  // A second fill would list every answer twice, so a list that already has answers ends the call.
  if (!t || !t->answers.empty()) return;
  for (const Row& r : kRows)
    t->answers.push_back(
        std::make_unique<CAnswerCode>(r.textId, r.code, r.formValue, &t->tables[r.set][r.position], r.group));
}

void DestroyAnswerTables() {
  // A reference to the static holder, so the reset below empties what T() returns next and a
  // repeated call ends early.
  std::unique_ptr<Tables>& t = T();
  if (!t) return;
  for (auto& table : t->tables)
    for (CAnswerTable& entries : table) entries.clear();
  while (!t->answers.empty()) t->answers.pop_back();
  t.reset();
}
