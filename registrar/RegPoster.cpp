/*
 * Runs one registration request on a worker thread while a modal dialog keeps the calling thread
 * responsive. RunPostThread builds a fresh CPostShared, starts PostThreadProc and opens
 * CConnectingDlg; once the dialog ends, StopWorker joins or detaches the thread. An attempt that
 * was not cancelled publishes the worker's connection settings, even if it failed, and its error
 * is then thrown on the calling thread. Each attempt has its own mutex, and a separate
 * process-wide one guards the count of live workers.
 */
#include "registrar/RegPoster.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <system_error>

#include "platform/ResetRegistry.h"
#include "platform/WorkInFlight.h"
#include "platform/winsock.h"
#include "registrar/ConnectionSettings.h"
#include "registrar/HttpClient.h"
#include "registrar/RegOutput.h"

namespace {

constexpr int kConnectionFailed = 127;
constexpr UINT kCaption = 564;
constexpr UINT kNotAccepted = 580;
constexpr UINT kCanceled = 933;
constexpr int kCancelButton = 1160;
constexpr int kWorkerFinished = 1161;
constexpr DWORD kShowAtLeast = 1000;
constexpr auto kJoinLimit = std::chrono::seconds(2);

// Counts the worker threads of all attempts, detached ones included. RunPostThread adds one, and
// PostThreadProc takes it off as its last step under a lock.
struct Workers {
  std::mutex mutex;
  std::condition_variable changed;
  int live = 0;
};

Workers& W() {
  static Workers workers;
  return workers;
}

std::function<void()>& BeforeDialog() {
  static std::function<void()> hook;
  return hook;
}

// The result is a heap object because it is thrown by pointer; whoever holds it must delete it or
// pass it on.
CRegException* NewReason(UINT reasonId) {
  CString reason;
  reason.LoadString(reasonId);
  return new CRegException(kConnectionFailed, reason);
}

}  // namespace

// What the dialog, the worker and the poster share; see RegPoster.h.
struct CPostShared {
  CString query;
  std::shared_ptr<qv::CancelEvent> cancel = std::make_shared<qv::CancelEvent>();
  qv::WorkInFlight work;

  std::mutex mutex;
  std::condition_variable exited;
  CConnectionSettings settings;  // the worker's copy, its result once done
  // Owned here until RunPostThread takes it and clears the pointer. After a cancel nobody takes
  // it, and the destructor deletes it.
  CRegException* pendingError = nullptr;
  bool done = false;
  bool workerExited = false;
  HWND dialog = nullptr;

  ~CPostShared() { delete pendingError; }
};

namespace {

// The worker: sends, keeps the error, stays a second so the dialog is seen,
// then ends the dialog (or leaves the end to it, if it is not open yet).
void PostThreadProc(std::shared_ptr<CPostShared> shared) {
  qv::SetSocketCancelEvent(shared->cancel);
  CConnectionSettings settings;
  CString query;
  {
    // Working on copies lets the request run without the mutex, so the dialog can open or be
    // cancelled meanwhile.
    std::lock_guard lock(shared->mutex);
    settings = shared->settings;
    query = shared->query;
  }
  CPostAttempt attempt(settings);
  CRegException* error = nullptr;
  try {
    attempt.SendRegistration(query);
  } catch (CRegException* e) {
    error = e;
  } catch (const std::exception&) {
    error = NewReason(kNotAccepted);
  }
  // The wait comes on top of the sending time: a request that took 3 s ends the dialog after about
  // 4 s.
  shared->cancel->Wait(kShowAtLeast);
  {
    std::lock_guard lock(shared->mutex);
    shared->pendingError = error;
    shared->settings = attempt.m_settings;
    // Setting done and testing the handle must stay under one lock, as must the matching pair in
    // OnInitDialog. Split either, and both sides could miss each other and leave the dialog open.
    shared->done = true;
    if (shared->dialog) ::PostMessage(shared->dialog, CConnectingDlg::kWorkerDone, 0, 0);
    shared->work.End();
  }
  qv::SetSocketCancelEvent(nullptr);
  {
    std::lock_guard lock(shared->mutex);
    // Kept apart from done: done lets the dialog end, while workerExited tells StopWorker that a
    // join will return almost at once.
    shared->workerExited = true;
  }
  shared->exited.notify_all();
  {
    std::lock_guard lock(W().mutex);
    --W().live;
  }
  W().changed.notify_all();
}

}  // namespace

CConnectingDlg::CConnectingDlg(std::shared_ptr<CPostShared> attempt, CWnd* parent)
    : CDialog(1131, parent), attempt_(std::move(attempt)) {}

BOOL CConnectingDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CString caption;
  caption.LoadString(kCaption);
  SetWindowText(caption);
  if (attempt_) {
    bool done = false;
    {
      std::lock_guard lock(attempt_->mutex);
      attempt_->dialog = m_hWnd;
      done = attempt_->done;
    }
    if (done) EndDialog(kWorkerFinished);
  }
  return TRUE;
}

BOOL CConnectingDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kCancelButton && HIWORD(wParam) == BN_CLICKED) {
    OnCancel();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CConnectingDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == kWorkerDone) {
    EndDialog(kWorkerFinished);
    *result = 0;
    return TRUE;
  }
  return CDialog::OnWndMsg(message, wParam, lParam, result);
}

void CConnectingDlg::OnCancel() { EndDialog(kCancelButton); }

CRegPoster::CRegPoster() = default;

CRegPoster::~CRegPoster() {
  // The worker is still set here if RunPostThread was left early, for instance by a throwing hook.
  // Destroying a joinable std::thread would terminate the program.
  if (m_pWorker) StopWorker(true);
}

int CRegPoster::LiveWorkers() {
  std::lock_guard lock(W().mutex);
  return W().live;
}

bool CRegPoster::WaitForWorkers(DWORD milliseconds) {
  std::unique_lock lock(W().mutex);
  // The result is false when the time runs out with workers still live.
  return W().changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [] { return W().live == 0; });
}

void CRegPoster::SetBeforeDialogForTest(std::function<void()> hook) {
  static bool registered = false;
  if (!registered) {
    registered = true;
    qv::RegisterReset("registrar.poster", [] { BeforeDialog() = nullptr; });
  }
  BeforeDialog() = std::move(hook);
}

void CRegPoster::StopWorker(bool cancelled) {
  if (cancelled) shared_->cancel->Fire();
  bool exited = false;
  {
    std::unique_lock lock(shared_->mutex);
    exited = shared_->exited.wait_for(lock, kJoinLimit, [&] { return shared_->workerExited; });
    // On the destructor's path this is the only place that clears the handle; a worker that
    // outlives the wait must not post to a window that is gone.
    shared_->dialog = nullptr;
  }
  // A worker stuck where no cancel reaches (a name server that does not
  // answer) finishes alone; it holds the shared state, nothing else.
  if (exited)
    m_pWorker->join();
  else
    m_pWorker->detach();
  m_pWorker.reset();
  shared_->work.End();
}

void CRegPoster::RunPostThread() {
  m_pPendingError.reset();
  shared_ = std::make_shared<CPostShared>();
  shared_->query = m_strQuery;
  shared_->settings = GetConnectionSettings();
  {
    std::lock_guard lock(W().mutex);
    // Counted before the thread starts, so the worker's decrement cannot come first and
    // WaitForWorkers cannot see zero while one is about to run.
    ++W().live;
  }
  try {
    m_pWorker = std::make_unique<std::thread>(PostThreadProc, shared_);
  } catch (const std::system_error&) {
    reg::WriteLine("Creating second thread for connecting failed! ");
    // The process ends here, so the count raised above is not taken back.
    std::exit(100);
  }

  if (BeforeDialog()) BeforeDialog()();
  CConnectingDlg dialog(shared_);
  m_pProgressDlg = &dialog;
  INT_PTR result = dialog.DoModal();
  m_pProgressDlg = nullptr;
  bool finished = false;
  {
    std::lock_guard lock(shared_->mutex);
    // Clearing the handle and reading done under one lock settles the outcome: a worker that
    // finishes later posts nothing, and its result is dropped.
    shared_->dialog = nullptr;
    finished = shared_->done;
  }
  // Cancel wins over whatever the worker produced; a dialog that ended
  // otherwise before the worker was done abandons the attempt as well.
  bool cancelled = result == kCancelButton || !finished;
  // The cancel event fires only for a worker that was not done. If Cancel came after it was done,
  // no event is needed, but the attempt still ends as cancelled.
  StopWorker(!finished);
  if (cancelled) {
    m_pPendingError.reset(NewReason(kCanceled));
  } else {
    std::lock_guard lock(shared_->mutex);
    m_pPendingError.reset(shared_->pendingError);
    // Without this, the destructor of the shared state would delete the same error a second time.
    shared_->pendingError = nullptr;
    PublishConnectionSettings(shared_->settings);
  }
  shared_.reset();
  // Ownership passes to the catcher, which receives a plain pointer.
  if (m_pPendingError) throw m_pPendingError.release();
}
