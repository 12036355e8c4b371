// One registration attempt: the worker thread that sends it and the modal
// "Making connection...please wait" dialog (1131) that the user may cancel
// while it runs.
//
// The two threads share one CPostShared under its mutex: the query, the
// cancel event, the pending error, the done flag and the dialog's handle.
// The dialog publishes its handle when it opens and ends at once if the
// worker is done already; the worker, once done, posts the dialog's end
// if there is a handle to post to, so the end is never lost whichever
// comes first. After Cancel the worker is joined for at most 2 s and else
// left to finish alone: it then touches only the shared state, never the
// poster, the dialog or the connection settings the next attempt reads.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "platform/CDialog.h"
#include "platform/CString.h"
#include "registrar/RegException.h"

struct CPostShared;

class CConnectingDlg : public CDialog {
 public:
  // Ends with 1160 for Cancel or Escape, 1161 when the attempt's worker
  // has finished. Without an attempt it only waits for Cancel.
  explicit CConnectingDlg(std::shared_ptr<CPostShared> attempt = nullptr, CWnd* parent = nullptr);

  // Posted by the worker when it is done.
  static constexpr UINT kWorkerDone = WM_APP + 0x131;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnCancel() override;

 private:
  std::shared_ptr<CPostShared> attempt_;
};

class CRegPoster {
 public:
  CRegPoster();
  virtual ~CRegPoster();
  CRegPoster(const CRegPoster&) = delete;
  CRegPoster& operator=(const CRegPoster&) = delete;

  void SetQuery(const CString& query) { m_strQuery = query; }
  // Runs the attempt while the dialog waits; returns when the service
  // accepted the registration, raises the attempt's CRegException (127)
  // otherwise, or "Your registration has been canceled. " after Cancel.
  void RunPostThread();

  CString m_strQuery;
  // The worker's error, raised on this thread after the dialog has closed.
  std::unique_ptr<CRegException> m_pPendingError;
  std::unique_ptr<std::thread> m_pWorker;
  CConnectingDlg* m_pProgressDlg = nullptr;

  // Workers still running, a cancelled one included (tests wait for none).
  static int LiveWorkers();
  static bool WaitForWorkers(DWORD milliseconds);
  // Runs just before the dialog opens (tests make the worker finish first);
  // the reset registry removes it.
  static void SetBeforeDialogForTest(std::function<void()> hook);

 private:
  void StopWorker(bool cancelled);
  std::shared_ptr<CPostShared> shared_;
};
