// Every failure the user is to see, and every question a check asks,
// travels as a CRegException carrying a message number; one dispatcher,
// ReportError, turns it into the matching box or dialog and answers what
// the user chose. Exceptions are thrown as pointers to heap objects; the
// code that catches one calls Delete.
#pragma once

#include "platform/CException.h"
#include "platform/CString.h"
#include "platform/CWnd.h"

class CRegException : public CException {
  DECLARE_DYNAMIC(CRegException)

 public:
  // The text is the string of the number in the current resource module
  // (empty when it has none), after the prefix when one is given.
  explicit CRegException(int messageId, CWnd* focusCtrl = nullptr);
  CRegException(int messageId, const CString& prefix, CWnd* focusCtrl = nullptr);

  int GetMessageId() const { return m_nMessageId; }
  const CString& GetText() const { return m_strText; }
  // The control to receive the focus after the message, or null.
  CWnd* GetFocusCtrl() const { return m_pFocusCtrl; }

  BOOL GetErrorMessage(char* buffer, UINT maxLength, UINT* helpContext = nullptr) const override;

 private:
  int m_nMessageId;
  CString m_strText;
  CWnd* m_pFocusCtrl;
};

// The two paths of the dispatcher that run dialogs of the wizard. The
// wizard installs them at start-up; without one the path shows nothing.
class IExitConfirmation {
 public:
  virtual ~IExitConfirmation() = default;
  // Runs the exit dialog (1128) modally: 1158 for Yes, 1159 for No, IDCANCEL
  // when it was closed otherwise.
  virtual INT_PTR RunExitDialog() = 0;
};

class IConnectionFailedDialog {
 public:
  virtual ~IConnectionFailedDialog() = default;
  // Creates the connection-failed dialog (1129) with the text and runs it
  // modally; 1155 is its OK button. The choice made in it is stored in the
  // registration record.
  virtual INT_PTR RunConnectionFailedDialog(const CString& text) = 0;
};

// The running Additional Information page, as the dispatcher acts on it
// (CRegApp::m_pAdditionalInfoPage).
class IAdditionalInfoPage {
 public:
  virtual ~IAdditionalInfoPage() = default;
  // Prints the registration form: 0 when printed, non-zero when no printer
  // was chosen or printing failed.
  virtual int PrintRegistration() = 0;
  // While set, the page's close box closes it without asking.
  virtual void SetClosing(BOOL closing) = 0;
  virtual HWND GetPageWindow() const = 0;
};

// Installed objects are not owned; null removes one. The reset registry
// removes both.
void SetExitConfirmation(IExitConfirmation* confirmation);
void SetConnectionFailedDialog(IConnectionFailedDialog* dialog);

// Shows the message of the exception and answers the user's choice: the
// box's result (IDOK, IDYES, IDNO) for warnings and questions, the dialog's
// result for the exit confirmation (1049) and the connection-failed loop
// (127), and 0 for numbers that show nothing. The caller keeps the exception.
int ReportError(CRegException* e);
