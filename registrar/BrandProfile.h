// Everything that depends on the product family being registered: the
// survey questions and the controls that show them, the web sites offered
// as bookmarks, the required contact fields, the preselected usage, a few
// page switches and the brand's names. The program builds one profile, the
// default brand, and reaches it through GetBrandProfile.
#pragma once

#include <vector>

#include "platform/CString.h"

class CBrandProfile {
 public:
  static constexpr int kPositions = 3;  // question positions shown at once
  static constexpr int kSets = 2;       // 0 home, 1 business

  virtual ~CBrandProfile();

  virtual int GetQuestionCount() const { return m_questionCount; }
  virtual int GetAnswerListId(int position) const;
  virtual int GetQuestionLabelId(int position) const;
  virtual BOOL OffersFrenchCorrespondence() const { return TRUE; }
  virtual int GetBookmarkCount() const { return m_bookmarkCount; }
  virtual int GetBookmarkBoxCount() const { return m_bookmarkBoxCount; }
  virtual BOOL IsBookmarkOffered(int bookmark, int mode) const = 0;
  virtual int GetBookmarkBoxId(int index) const;
  virtual int GetBookmarkNameId(int index) const;
  virtual int GetBookmarkAddressId(int index) const;
  virtual const CString& GetDefaultUsage() const { return m_defaultUsage; }
  virtual BOOL IsPrefixRequired() const = 0;
  virtual BOOL IsFirstNameRequired() const = 0;
  virtual BOOL IsInitialRequired() const = 0;
  virtual BOOL IsLastNameRequired() const = 0;
  virtual BOOL IsSuffixRequired() const = 0;
  virtual BOOL IsAddressRequired() const = 0;
  virtual BOOL IsCityRequired() const = 0;
  virtual BOOL IsStateRequired() const = 0;
  virtual BOOL IsZipRequired() const = 0;
  virtual BOOL IsCountryRequired() const = 0;
  virtual BOOL IsPhoneRequired() const = 0;
  virtual BOOL ShowsPrivacyButton() const { return TRUE; }
  virtual BOOL UsesFixedQuestionSet() const { return FALSE; }

  // The question table by position (0 to 2) and set (0 home, 1 business);
  // 0 and empty texts outside it.
  int GetQuestionPromptId(int position, int set) const;
  const CString& GetQuestionKey(int position, int set) const;
  const CString& GetQuestionFormCode(int position, int set) const;

  CString GetBrandCode() const { return m_brandCode; }
  CString GetBrandName() const { return m_brandName; }
  CString GetRegistrySubKey() const { return m_registrySubKey; }

 protected:
  CBrandProfile();

  struct Question {
    int promptId = 0;
    CString key;
    CString formCode;
  };

  int m_questionCount = 0;
  std::vector<int> m_answerListIds;
  std::vector<int> m_questionLabelIds;
  int m_bookmarkCount = 0;
  int m_bookmarkBoxCount = 3;
  std::vector<int> m_bookmarkBoxIds;
  std::vector<int> m_bookmarkNameIds;
  std::vector<int> m_bookmarkAddressIds;
  Question m_questions[kPositions][kSets];
  CString m_brandCode;
  CString m_defaultUsage = "BUSI";
  CString m_brandName;
  CString m_registrySubKey;
};

// The maker's own product family: the only brand the program builds.
class CDefaultBrand : public CBrandProfile {
 public:
  CDefaultBrand();
  BOOL IsBookmarkOffered(int bookmark, int mode) const override;
  BOOL IsPrefixRequired() const override { return TRUE; }
  BOOL IsFirstNameRequired() const override { return TRUE; }
  BOOL IsInitialRequired() const override { return FALSE; }
  BOOL IsLastNameRequired() const override { return TRUE; }
  BOOL IsSuffixRequired() const override { return FALSE; }
  BOOL IsAddressRequired() const override { return TRUE; }
  BOOL IsCityRequired() const override { return TRUE; }
  BOOL IsStateRequired() const override { return TRUE; }
  BOOL IsZipRequired() const override { return TRUE; }
  BOOL IsCountryRequired() const override { return TRUE; }
  BOOL IsPhoneRequired() const override { return FALSE; }
};

// The one profile, made on the first call (start-up calls it first);
// ReleaseBrandProfile deletes it, and the next call makes a fresh one.
CBrandProfile* GetBrandProfile();
void ReleaseBrandProfile();
