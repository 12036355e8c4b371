// The envelope of service parameters that every registration request
// carries: five pairs whose order on the wire is that of the program's
// ordered string map ("method", "numOfQuestions", "campaign", "service",
// "surveyId" when set in the order of the setters below).
#pragma once

#include "platform/CMapStringToString.h"
#include "platform/CString.h"

class CRequestParams {
 public:
  CRequestParams();
  virtual ~CRequestParams() = default;

  void SetCampaign(const char* value) { m_params["campaign"] = value; }
  void SetService(const char* value) { m_params["service"] = value; }
  void SetMethod(const char* value) { m_params["method"] = value; }
  void SetSurveyId(const char* value) { m_params["surveyId"] = value; }
  void SetNumOfQuestions(const char* value) { m_params["numOfQuestions"] = value; }

  // "name=value" pairs joined by "&", each value encoded (an empty one as
  // a blank); kept in m_strQuery as well.
  const CString& BuildQuery();

  CString m_strQuery;
  CMapStringToString m_params;
};

// The envelope, made on first use; the exit clean-up deletes it.
CRequestParams* GetRequestParams();
void DeleteRequestParams();
