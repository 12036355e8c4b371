/*
 * Plays sound and video clips through Windows MCI, sounds by device commands and videos in an
 * MCIWnd window. An audio player opens a file as an MCI device under its own alias and registers a
 * handler for that device's id. MCI then posts the end of play to one shared hidden window, whose
 * procedure looks the id up and lets the player note that it has ended. Audio players also share a
 * count that keeps the wave driver open while one of them exists. A separate function opens a
 * document's files against a limited waiting time and remembers the ones that failed.
 */
#include "interactive/MediaPlayers.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>

#include "core/ParseErrors.h"
#include "format/TMediaFiles.h"
#include "platform/ResetRegistry.h"
#include "platform/ResourceModule.h"

namespace {

constexpr const char* kNotifyClass = "QvMediaNotify";
constexpr UINT kMsgMediaWaitSpent = 25039;

struct Counters {
  int players = 0;  // audio players that exist
  int serial = 0;   // the next alias number
  HWND window = nullptr;
  std::map<MCIDEVICEID, std::function<void()>> handlers;
};

// A static object, not a block: the plug-in library may be unloaded.
Counters& C() {
  static Counters counters;
  static const bool registered = [] {
    // The player count is left out of the reset because players that still exist take themselves
    // off it in their destructors.
    qv::RegisterReset("interactive.media", [] {
      Counters& c = counters;
      if (c.window && IsWindow(c.window)) DestroyWindow(c.window);
      c.window = nullptr;
      c.handlers.clear();
      c.serial = 0;
    });
    return true;
  }();
  (void)registered;
  return counters;
}

// A pause, a seek or a new play can end a notification as aborted or superseded. Only the
// successful code means that the clip ran to its end, so the others are dropped here.
LRESULT NotifyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == MM_MCINOTIFY) {
    if (wParam == MCI_NOTIFY_SUCCESSFUL) {
      auto it = C().handlers.find(MCIDEVICEID(lParam));
      if (it != C().handlers.end()) {
        // The handler may forget itself: run a copy.
        std::function<void()> handler = it->second;
        handler();
      }
    }
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

// Without a file list the open runs unbounded. Otherwise it may take the smaller of the document's
// remaining time and the normal MCI wait, and the time it really took is charged to the document
// whether or not it succeeded.
bool OpenDocumentMediaFile(const std::shared_ptr<TMediaFiles>& files, const char* file, const char* name,
                           const std::function<bool()>& open) {
  if (!files) return open();
  if (files->IsKnownToFail(file)) return false;
  const DWORD left = files->RemainingWait();
  if (left == 0) {
    if (files->TakeWaitReport()) ReportTeXParseErrorId(kMsgMediaWaitSpent, kEndOfInputLine, name);
    return false;
  }
  // Setting the wait returns the former one, so this call serves to read it; it is put back after
  // the open.
  const DWORD whole = qv::SetMciOpenWait(0);
  const DWORD wait = std::min(left, whole);
  qv::SetMciOpenWait(wait);
  const DWORD start = GetTickCount();
  const bool opened = open();
  // Unsigned subtraction stays right when the tick counter wraps during the open.
  const DWORD took = GetTickCount() - start;
  files->AddWait(took);
  qv::SetMciOpenWait(whole);
  // The file's own failure: before its wait ran out, or with the whole
  // wait; not one that a shortened wait or the bound on open clips caused.
  if (!opened && (took < wait || wait == whole) && qv::OpenMciDeviceCount() < qv::kMaxOpenMciFiles)
    files->RecordFailure(file);
  return opened;
}

HWND MediaNotifyWindow() {
  Counters& c = C();
  if (!c.window || !IsWindow(c.window)) {
    WNDCLASS wc{};
    // The window class outlives its window, so a window made again after a reset finds it
    // registered.
    if (!GetClassInfo(nullptr, kNotifyClass, &wc)) {
      wc.lpfnWndProc = NotifyProc;
      wc.lpszClassName = kNotifyClass;
      RegisterClass(&wc);
    }
    c.window = CreateWindowEx(0, kNotifyClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  }
  return c.window;
}

void WatchMediaEnd(MCIDEVICEID device, std::function<void()> handler) { C().handlers[device] = std::move(handler); }

void ForgetMediaEnd(MCIDEVICEID device) { C().handlers.erase(device); }

// ----- CMciAudioPlayer -----

CMciAudioPlayer::CMciAudioPlayer() {
  Counters& c = C();
  // The first player opens the wave driver by its type alone, without a file. A failure here does
  // not stop the player from being counted.
  if (c.players == 0) {
    MCI_OPEN_PARMS p{};
    p.lpstrDeviceType = "waveaudio";
    if (MCIERROR e = mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE, DWORD_PTR(&p))) {
      char text[128];
      mciGetErrorString(e, text, sizeof text);  // errors are not shown
    }
  }
  ++c.players;
  std::snprintf(m_alias, sizeof m_alias, "WAV%d", c.serial++);
}

CMciAudioPlayer::~CMciAudioPlayer() {
  // A released player stops and closes its device: no sound outlives its
  // document, and no device is left behind.
  Close();
  Counters& c = C();
  if (--c.players == 0) {
    if (MCIDEVICEID device = mciGetDeviceID("waveaudio")) {
      MCI_GENERIC_PARMS p{};
      mciSendCommand(device, MCI_CLOSE, 0, DWORD_PTR(&p));
    }
  }
}

int CMciAudioPlayer::PlayerCount() { return C().players; }

// The other player's device is not shared: this one opens the same file itself, and starts at the
// beginning and not playing.
void CMciAudioPlayer::Assign(CMediaPlayer* other) {
  if (!other || other == this) return;
  if (m_open) Close();
  m_playing = m_open = FALSE;
  m_fileName = other->GetFileName();
  if (!m_fileName.IsEmpty() && other->IsOpen()) Open(m_fileName);
}

// Returns the MCI error code, so 0 means closed or nothing to close, unlike the other commands
// here, where 0 is failure.
int CMciAudioPlayer::Close() {
  if (!m_open) return 0;
  Pause();
  MCI_GENERIC_PARMS p{};
  mciSendCommand(m_deviceId, MCI_STOP, 0, DWORD_PTR(&p));
  const MCIERROR e = mciSendCommand(m_deviceId, MCI_CLOSE, 0, DWORD_PTR(&p));
  // The handler holds a bare pointer to this player, so it must go before the player does, even if
  // MCI refused the close.
  ForgetMediaEnd(m_deviceId);
  m_playing = m_open = FALSE;
  m_deviceId = 0;
  m_ended = false;
  return int(e);
}

// Returns whether the file is open. The name is kept even after a failure.
int CMciAudioPlayer::Open(const char* fileName) {
  if (m_open) Close();
  m_fileName = fileName ? fileName : "";
  MCI_OPEN_PARMS p{};
  p.lpstrElementName = m_fileName;
  p.lpstrAlias = m_alias;
  const MCIERROR e = mciSendCommand(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_OPEN_ALIAS, DWORD_PTR(&p));
  if (e == 0) {
    m_open = TRUE;
    m_deviceId = p.wDeviceID;
    m_ended = false;
    WatchMediaEnd(m_deviceId, [this] { Ended(); });
  } else {
    char text[128];
    mciGetErrorString(e, text, sizeof text);
  }
  return m_open;
}

// The device stays open at the end of its sound; the flag makes the next play rewind first.
void CMciAudioPlayer::Ended() {
  m_playing = FALSE;
  m_ended = true;
}

int CMciAudioPlayer::TogglePlay() {
  m_playing = !m_playing;
  if (!m_playing) return Pause();
  if (m_ended) {
    // Played to its end before: from the beginning again.
    MCI_SEEK_PARMS seek{};
    mciSendCommand(m_deviceId, MCI_SEEK, MCI_SEEK_TO_START, DWORD_PTR(&seek));
    m_ended = false;
  }
  // No start position is given, so play goes on from where a pause left it. The command returns at
  // once, and the end is reported to the notify window.
  MCI_PLAY_PARMS p{};
  p.dwCallback = DWORD_PTR(MediaNotifyWindow());
  const MCIERROR e = mciSendCommand(m_deviceId, MCI_PLAY, MCI_NOTIFY, DWORD_PTR(&p));
  if (e == 0) return 1;
  char text[128];
  mciGetErrorString(e, text, sizeof text);
  m_playing = FALSE;
  return 0;
}

int CMciAudioPlayer::Pause() {
  m_playing = FALSE;
  MCI_GENERIC_PARMS p{};
  return mciSendCommand(m_deviceId, MCI_PAUSE, 0, DWORD_PTR(&p)) == 0;
}

// Rewinds but keeps the device open. The end mark is cleared only if the seek worked, so otherwise
// the next play tries the rewind again.
int CMciAudioPlayer::Stop() {
  if (m_playing) Pause();
  MCI_SEEK_PARMS p{};
  const bool ok = mciSendCommand(m_deviceId, MCI_SEEK, MCI_SEEK_TO_START, DWORD_PTR(&p)) == 0;
  if (ok) m_ended = false;
  return ok;
}

// ----- CMciVideoWindow -----

CMciVideoWindow::CMciVideoWindow() { m_instance = AfxGetInstanceHandle(); }

CMciVideoWindow::~CMciVideoWindow() {
  // The media window is closed before its parent; the check covers one that has already been
  // destroyed.
  if (m_open && m_media && ::IsWindow(m_media)) ::SendMessage(m_media, WM_CLOSE, 0, 0);
  m_media = nullptr;
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

BOOL CMciVideoWindow::Create(const RECT& rect, CWnd* parent) {
  return CreateEx(0, nullptr, kWindowText, WS_CHILD | WS_CLIPCHILDREN, rect, parent, kControlId);
}

// Unlike the audio player, this takes over the name only; the caller has to open it.
void CMciVideoWindow::Assign(CVideoWindow* other) {
  if (!other || other == this) return;
  if (m_open) Close();
  m_open = FALSE;
  m_fileName = other->GetFileName();
}

BOOL CMciVideoWindow::GetWindowRect(RECT* rect) {
  if (!m_open || !m_media || !rect) return FALSE;
  ::GetWindowRect(m_media, rect);
  return TRUE;
}

void CMciVideoWindow::SetFrame(const RECT& rect, const RECT*) {
  if (!m_media) return;
  // The destination is in the media window's own coordinates, so that window is sized to the right
  // and bottom edges: {10, 0, 330, 240} needs a width of 330, not 320.
  RECT dest = rect;
  ::SendMessage(m_media, MCIWNDM_PUT_DEST, 0, LPARAM(&dest));
  ::SetWindowPos(m_media, nullptr, 0, 0, rect.right, rect.bottom, SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
}

void CMciVideoWindow::Close() {
  if (m_media && ::IsWindow(m_media)) ::SendMessage(m_media, WM_CLOSE, 0, 0);
  m_media = nullptr;
  m_open = FALSE;
}

int CMciVideoWindow::Open(const char* fileName) {
  if (m_open) Close();
  m_fileName = fileName ? fileName : "";
  // The media window gets this window as its parent, so Create has to come first.
  m_media = MCIWndCreate(m_hWnd, m_instance, kMediaStyle, m_fileName);
  m_open = m_media != nullptr;
  return m_open;
}

// MCIWnd takes MCI commands as window messages and answers 0 for success, which becomes TRUE here.
BOOL CMciVideoWindow::Send(UINT message, LPARAM lParam) {
  if (!m_open || !m_media) return FALSE;
  return ::SendMessage(m_media, message, 0, lParam) == 0;
}

BOOL CMciVideoWindow::Play() { return Send(MCI_PLAY, 0); }
BOOL CMciVideoWindow::PlayReverse() { return Send(MCIWNDM_PLAYREVERSE, 0); }
BOOL CMciVideoWindow::Pause() { return Send(MCI_PAUSE, 0); }
BOOL CMciVideoWindow::StepForward() { return Send(MCI_STEP, 1); }
BOOL CMciVideoWindow::StepBackward() { return Send(MCI_STEP, -1); }
BOOL CMciVideoWindow::SeekToStart() { return Send(MCI_SEEK, MCIWND_START); }
BOOL CMciVideoWindow::SeekToEnd() { return Send(MCI_SEEK, MCIWND_END); }
