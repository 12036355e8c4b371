// The survey panel of the Additional Information page: where the product
// is used ("Home", "Business", "Home/Business", sent as "q18" and printed
// as "7518"), which switches the page's three lists between the home and
// the business questions, and the answers written to the registration
// record, the request and the registry.
#pragma once

#include "registrar/SurveyQuestions.h"

class CUsageData : public CQuestionPanelBase {
 public:
  // Usage type 0 home, 1 business, 3 home and business (2 is not used).
  CUsageData(CWnd* page, int usageType);

  // Binds both sets to the page's lists and labels, takes the usage from
  // the record, the registry or the brand's default and posts a click to
  // its radio button (whose handler calls SetUsage again), sets the
  // remembered answers, then SetUsage.
  void Init(CDataExchange* dx) override;
  void SaveToRecord() override;
  // "&q18=" and the usage code, then for each position the home and the
  // business question's pair, only the active set's answered.
  CString BuildQuery() override;
  // "q18" and the active set's answers.
  void SaveToRegistry() override;
  void LoadFromRegistry() override;

  // The lists give up the old set's answers (remembered) and show the new
  // set's.
  void SetUsage(int usageType);
  int GetUsageType() const { return m_nUsageType; }
  const CString& GetUsageCode() const { return m_strUsageCode; }

 private:
  // The positions the brand shows, at most the three of each set.
  int Positions() const;
  BOOL HomeActive() const { return m_nUsageType == 0 || m_nUsageType == 3; }

  CQuestion** m_pHomeQuestions;
  CQuestion** m_pBusinessQuestions;
  CQuestion** m_pActiveQuestions = nullptr;
  int m_nUsageType;
  CString m_strUsageCode = "BUSI";
};
