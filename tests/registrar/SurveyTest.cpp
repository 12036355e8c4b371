// The survey of the Additional Information page: the answer tables, the
// questions' lists, the usage choice switching the question sets, and what
// goes to the record, the request and the registry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ComboBox.h"
#include "registrar/AdditionalInfoPage.h"
#include "registrar/AnswerCodes.h"
#include "registrar/RegApp.h"
#include "registrar/RegCommandLineInfo.h"
#include "registrar/RegistrationData.h"
#include "registrar/RegistrySettings.h"
#include "registrar/SurveyQuestions.h"
#include "tests/registrar/RegistrarTestSupport.h"

namespace {

TEST(SurveyTest, TheSixTablesAndTheirQuestions) {
  struct Case {
    int set, position;
    size_t rows;
    const char* key;
  };
  const Case cases[] = {{0, 0, 10, "q19"}, {0, 1, 6, "q20"}, {0, 2, 7, "q21"},
                        {1, 0, 11, "q12"}, {1, 1, 25, "q8"}, {1, 2, 13, "q9"}};
  // Counts the answers with a non-zero group over all six tables. The total of one, with the two
  // checks after it, shows OTHR with group -1 to be the single such answer.
  int pinned = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ASSERT_NE(GetAnswerTable(c.set, c.position), nullptr);
    EXPECT_EQ(GetAnswerTable(c.set, c.position)->size(), c.rows);
    CQuestion* q = (c.set == 0 ? HomeQuestions : BusinessQuestions)[c.position];
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->GetKey(), c.key);
    // The form code is 7500 plus the number in the key. key + 1 steps over the "q", so "q19" gives
    // 7519 and "q8" gives 7508.
    EXPECT_EQ(q->GetFormCode(), std::to_string(7500 + std::stoi(c.key + 1)).c_str());
    for (const CAnswerCode* a : *GetAnswerTable(c.set, c.position)) pinned += a->GetGroup() != 0;
  }
  EXPECT_EQ(pinned, 1);
  EXPECT_EQ(GetAnswerTable(1, 1)->back()->GetCode(), "OTHR");
  EXPECT_EQ(GetAnswerTable(1, 1)->back()->GetGroup(), -1);
  const CAnswerCode* thousand = (*GetAnswerTable(1, 2))[7];
  EXPECT_EQ(thousand->GetTextId(), 311);
  EXPECT_EQ(thousand->GetCode(), "1K-1999");
  EXPECT_EQ(thousand->GetFormValue(), "4");
  EXPECT_EQ(GetAnswerTable(2, 0), nullptr);
  EXPECT_EQ(GetAnswerTable(0, 3), nullptr);
}

// Reads the entries in display order. CB_GETLBTEXT takes no buffer size, so an entry must fit in
// 128 bytes with its terminator. An empty list gives an empty vector.
std::vector<std::string> Entries(HWND list) {
  std::vector<std::string> entries;
  for (LRESULT i = 0, n = SendMessage(list, CB_GETCOUNT, 0, 0); i < n; ++i) {
    char text[128] = {};
    SendMessage(list, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
    entries.push_back(text);
  }
  return entries;
}

// The page open without a person: its survey as the page shows it.
class OpenPage : public ::testing::Test {
 protected:
  void Open() {
    ASSERT_TRUE(page_.Create(1126, nullptr));
    // The usage buttons act only while the page is shown.
    page_.ShowWindow(SW_SHOW);
    // The posted click of the usage button arrives.
    MSG msg;
    // PeekMessage does not wait, so the loop ends once the queue is empty. Without it a test would
    // look at the lists before the posted click had taken effect.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  // A test may have destroyed the page itself; m_hWnd is then null.
  void TearDown() override {
    if (page_.m_hWnd) page_.DestroyWindow();
  }
  HWND List(int id) { return page_.GetDlgItem(id)->m_hWnd; }
  // With no selection CB_GETCURSEL returns CB_ERR, and the zeroed buffer gives an empty string.
  CString Selected(int id) {
    char text[128] = {};
    LRESULT i = SendMessage(List(id), CB_GETCURSEL, 0, 0);
    if (i != CB_ERR) SendMessage(List(id), CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
    return text;
  }
  // CB_SELECTSTRING matches the start of an entry without regard to case, and -1 searches from the
  // top, so "Brand" picks "Brand/Reputation".
  void Select(int id, const char* text) {
    SendMessage(List(id), CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(text));
  }
  void Click(int id) { page_.GetDlgItem(id)->SendMessage(BM_CLICK); }
  CAdditionalInfoPage page_;
};

TEST_F(OpenPage, ListsSortedWithOtherLastAndTheEmployeeCountsInTableOrder) {
  Open();
  EXPECT_EQ(page_.IsDlgButtonChecked(1201), BST_CHECKED);
  EXPECT_EQ(page_.GetSurveyPanel()->GetUsageType(), 1);
  std::vector<std::string> industries = Entries(List(1029));
  ASSERT_EQ(industries.size(), 25u);
  EXPECT_EQ(industries.front(), "Agriculture");
  EXPECT_EQ(industries.back(), "Other");
  EXPECT_TRUE(std::is_sorted(industries.begin(), industries.end() - 1));
  std::vector<std::string> employees = Entries(List(1030));
  ASSERT_EQ(employees.size(), 13u);
  EXPECT_EQ(employees.front(), "1-9");
  // Sorting by character code would put "1,000-1,999" before "1-9", as a comma comes before a
  // hyphen. Finding it at index 7, its row in the answer table, shows that this list keeps the
  // table's order.
  EXPECT_EQ(employees[7], "1,000-1,999");
  EXPECT_EQ(employees.back(), "Unknown");
  char label[128] = {};
  ::GetDlgItemText(page_.m_hWnd, 1081, label, sizeof label);
  EXPECT_STREQ(label, "Please select the number of employees at your location. ");
  for (int id : {1028, 1029, 1030}) EXPECT_EQ(Selected(id), "") << id;
  // First run: Business and every key blank.
  EXPECT_EQ(page_.GetSurveyPanel()->BuildQuery(), "&q18=BUSI&q19=%20&q12=%20&q20=%20&q8=%20&q21=%20&q9=%20");
}

// Both sets share the controls 1028 to 1030, so the answers of the set being left must be kept
// while the lists show the other one.
TEST_F(OpenPage, SwitchingUsageKeepsEachSetsAnswers) {
  Open();
  Select(1028, "Price");
  Select(1029, "Banking");
  Select(1030, "10-24");
  CUsageData* survey = page_.GetSurveyPanel();
  // Home and business keys alternate by position: q19 and q12, q20 and q8, q21 and q9. The values
  // are codes, not list texts, and the hyphen of "10-24" is escaped as %2d.
  EXPECT_EQ(survey->BuildQuery(), "&q18=BUSI&q19=%20&q12=PRCE&q20=%20&q8=BANK&q21=%20&q9=10%2d24");
  Click(1200);
  EXPECT_EQ(Entries(List(1029)).size(), 6u);  // places of purchase
  EXPECT_EQ(Selected(1028), "");
  Select(1028, "Brand");
  Select(1030, "Retired");
  Click(1201);
  EXPECT_EQ(Selected(1028), "Price");
  EXPECT_EQ(Selected(1029), "Banking");
  EXPECT_EQ(Selected(1030), "10-24");
  // Home/Business: the home answers, the business keys blank.
  Click(1202);
  EXPECT_EQ(Selected(1028), "Brand/Reputation");
  // HOBU uses the home set, so q12, q8 and q9 go out blank although their business answers are
  // still remembered. q20 is blank because no place of purchase was chosen.
  EXPECT_EQ(survey->BuildQuery(), "&q18=HOBU&q19=BRND&q12=%20&q20=%20&q8=%20&q21=RET&q9=%20");
  survey->SaveToRecord();
  CRegistrationData* record = GetRegistrationData();
  EXPECT_EQ(record->GetAnswerValue("q18"), "HOBU");
  EXPECT_EQ(record->GetAnswerValue("q12"), "Price");  // both sets' texts
  EXPECT_EQ(record->GetAnswerValue("q19"), "Brand/Reputation");
  EXPECT_EQ(record->GetAnswerValue("q20"), " ");
  EXPECT_EQ(record->GetFormValue("7518"), "3");
  EXPECT_EQ(record->GetFormValue("7519"), "3");
  EXPECT_EQ(record->GetFormValue("7521"), "4");
  EXPECT_EQ(record->GetFormValue("7512"), "");  // business values empty
  EXPECT_EQ(record->GetFormValue("7508"), "");
  // Only the active set goes to the registry; the other keeps what it had.
  SaveSetting("Zorvik", "q12", "Banking");
  // q12 was just stored as "Banking", which differs from the page's "Price". If both sets were
  // written, the last check would find "Price".
  survey->SaveToRegistry();
  EXPECT_EQ(LoadSetting("Zorvik", "q18"), "HOBU");
  EXPECT_EQ(LoadSetting("Zorvik", "q19"), "Brand/Reputation");
  EXPECT_EQ(LoadSetting("Zorvik", "q21"), "Retired");
  EXPECT_EQ(LoadSetting("Zorvik", "q12"), "Banking");
}

// The settings are written before Open because the page takes its first answers from them. "home"
// finds HOME and "price and" finds "Price and rebates": case is ignored and the beginning of a
// text is enough.
TEST_F(OpenPage, SavedAnswersAreShownAgainAndUnknownOnesSelectNothing) {
  SaveSetting("Zorvik", "q18", "home");
  SaveSetting("Zorvik", "q19", "price and");
  SaveSetting("Zorvik", "q20", "Ein Laden");
  Open();
  EXPECT_EQ(page_.IsDlgButtonChecked(1200), BST_CHECKED);
  EXPECT_EQ(page_.GetSurveyPanel()->GetUsageCode(), "HOME");
  EXPECT_EQ(Selected(1028), "Price and rebates");
  EXPECT_EQ(Selected(1029), "");
  // The text that matched nothing is replaced by a blank once read.
  EXPECT_EQ(HomeQuestions[1]->GetAnswerText(), " ");
  // A closed page's questions keep what they read last.
  EXPECT_EQ(HomeQuestions[0]->GetAnswerFormValue(), "7");
  EXPECT_EQ(HomeQuestions[0]->GetAnswerCode(), "PRCE");
  page_.DestroyWindow();
  EXPECT_EQ(HomeQuestions[0]->GetAnswerFormValue(), "7");
  EXPECT_EQ(HomeQuestions[0]->GetAnswerText(), "Price and rebates");
  EXPECT_EQ(HomeQuestions[0]->GetAnswerCode(), "PRCE");
}

// CompleteQuery changes the string in place and needs no open page. It keeps the existing text and
// appends "&qN=%20", in rising order, for each N from 1 to 26 that has no key yet.
TEST(SurveyTest, CompleteQueryAppendsTheQuestionsWithoutAKey) {
  struct Case {
    std::string query, expected;
  };
  std::string all;
  for (int i = 1; i <= 26; ++i) all += (i > 1 ? "&q" : "q") + std::to_string(i) + "=x";
  std::string missing;
  for (int i = 5; i <= 25; ++i) missing += "&q" + std::to_string(i) + "=%20";
  std::string allBlank = "";
  for (int i = 1; i <= 26; ++i) allBlank += "&q" + std::to_string(i) + "=%20";
  // In the first row q1, q4 and q26 are present, so q2, q3 and q5 to q25 are added. An empty query
  // still gets the leading "&". In the last row a bare "q3" counts as present, while q2 and q5
  // occur just as values and are added.
  const Case cases[] = {
      {"q1=a&q4=b&q26=c", "q1=a&q4=b&q26=c&q2=%20&q3=%20" + missing},
      {all, all},
      {"", allBlank},
      // Keys that are not questions, numbers out of range, pairs without "=".
      {"qx=1&q0=1&q27=1&q99999999999999999999=1&prod1=q2&q3&&=q5", "qx=1&q0=1&q27=1&q99999999999999999999=1&prod1=q2&q3&&=q5&q1=%20&q2=%20&q4=%20&q5=%20&q6=%20&q7=%20&q8=%20&q9=%20&q10=%20&q11=%20&q12=%20&q13=%20&q14=%20&q15=%20&q16=%20&q17=%20&q18=%20&q19=%20&q20=%20&q21=%20&q22=%20&q23=%20&q24=%20&q25=%20&q26=%20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    CString query = c.query.c_str();
    CAdditionalInfoPage::CompleteQuery(query);
    EXPECT_EQ(std::string(query.c_str()), c.expected);
  }
}

}  // namespace
