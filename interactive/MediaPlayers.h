// The players behind the audio and video nodes and links, on the media
// control calls of the platform (platform/mmsystem.h).
//
// CMediaPlayer is an abstract player of one file; CMciAudioPlayer plays a
// wave file under an alias of its own (WAV0, WAV1, ... for the life of the
// process), the "waveaudio" device being open while any audio player
// exists. Releasing a player stops and closes its device, so no sound
// outlives its document. The end of a clip reaches the player through the
// media notification window, so that a player whose sound has ended is no
// longer playing and starts again from the beginning.
//
// CVideoWindow is the abstract player window of a video node, a child
// window of the view; CMciVideoWindow hosts a media window (MCIWndCreate)
// that shows the clip scaled to the frame it is given.
#pragma once

#include <functional>
#include <memory>

#include "platform/CObject.h"
#include "platform/CString.h"
#include "platform/CWnd.h"
#include "platform/mmsystem.h"

class CMediaPlayer : public CObject {
 public:
  ~CMediaPlayer() override = default;

  // Takes the other player's file, closing first, reopening when the other
  // was open.
  virtual void Assign(CMediaPlayer* other) = 0;
  // Stops and closes the device.
  virtual int Close() = 0;
  // Opens a file, closing first; answers the open flag.
  virtual int Open(const char* fileName) = 0;
  // Plays, or pauses when playing; 1 on success.
  virtual int TogglePlay() = 0;
  virtual int Pause() = 0;
  // Pauses and goes back to the start.
  virtual int Stop() = 0;

  BOOL IsPlaying() const { return m_playing; }
  BOOL IsOpen() const { return m_open; }
  const CString& GetFileName() const { return m_fileName; }

 protected:
  BOOL m_playing = FALSE;
  BOOL m_open = FALSE;
  CString m_fileName;
};

class CMciAudioPlayer : public CMediaPlayer {
 public:
  CMciAudioPlayer();
  ~CMciAudioPlayer() override;

  void Assign(CMediaPlayer* other) override;
  int Close() override;
  int Open(const char* fileName) override;
  int TogglePlay() override;
  int Pause() override;
  int Stop() override;

  const char* GetAlias() const { return m_alias; }
  MCIDEVICEID GetDeviceId() const { return m_deviceId; }
  // How many audio players exist.
  static int PlayerCount();

 private:
  // The sound played to its end: no longer playing, and the next play
  // starts from the beginning.
  void Ended();

  MCIDEVICEID m_deviceId = 0;
  char m_alias[261] = {};
  bool m_ended = false;
};

class TMediaFiles;

// Opens a file of a document's sound or video node through `open` (which
// answers whether it opened), unless the document knows the file fails or
// the time its content may wait for opens is spent (reported once, under
// the name the document gives the file). The open waits at most what is
// left of that time and spends what it took; a file that fails on its own
// (before its wait ran out, or with the whole wait), while another clip
// could open, is remembered as failing. Without a record (a document that
// keeps none) the file is simply opened.
bool OpenDocumentMediaFile(const std::shared_ptr<TMediaFiles>& files, const char* file, const char* name,
                           const std::function<bool()>& open);

// The window that MCI notifications of the interactive players go to:
// `handler` runs on the window thread when a command given with
// MCI_NOTIFY on the device has played to its end. One handler a device.
HWND MediaNotifyWindow();
void WatchMediaEnd(MCIDEVICEID device, std::function<void()> handler);
void ForgetMediaEnd(MCIDEVICEID device);

class CVideoWindow : public CWnd {
 public:
  ~CVideoWindow() override = default;

  // Creates the window as a hidden child of the parent.
  virtual BOOL Create(const RECT& rect, CWnd* parent) = 0;
  // Takes the other window's file (not reopened), closing first.
  virtual void Assign(CVideoWindow* other) = 0;
  // The media window's screen rectangle when open.
  virtual BOOL GetWindowRect(RECT* rect) = 0;
  // Shows the clip scaled to the rectangle and sizes the media window to it.
  virtual void SetFrame(const RECT& rect, const RECT* unused) = 0;
  virtual void Close() = 0;
  virtual int Open(const char* fileName) = 0;
  // Each answers whether the media window carried it out; FALSE when no
  // clip is open.
  virtual BOOL Play() = 0;
  virtual BOOL PlayReverse() = 0;
  virtual BOOL Pause() = 0;
  virtual BOOL StepForward() = 0;
  virtual BOOL StepBackward() = 0;
  virtual BOOL SeekToStart() = 0;
  virtual BOOL SeekToEnd() = 0;

  BOOL IsOpen() const { return m_open; }
  const CString& GetFileName() const { return m_fileName; }

 protected:
  BOOL m_open = FALSE;
  CString m_fileName;
  HINSTANCE m_instance = nullptr;
};

class CMciVideoWindow : public CVideoWindow {
 public:
  // The window text and control id of a video node's player window.
  static constexpr const char* kWindowText = "QV MCI VIDEO WINDOW";
  static constexpr UINT kControlId = 4002;
  // The media window's style: no error dialog, no menu, no play bar.
  static constexpr DWORD kMediaStyle = 0x400A;

  CMciVideoWindow();
  ~CMciVideoWindow() override;

  BOOL Create(const RECT& rect, CWnd* parent) override;
  void Assign(CVideoWindow* other) override;
  BOOL GetWindowRect(RECT* rect) override;
  void SetFrame(const RECT& rect, const RECT* unused) override;
  void Close() override;
  int Open(const char* fileName) override;
  BOOL Play() override;
  BOOL PlayReverse() override;
  BOOL Pause() override;
  BOOL StepForward() override;
  BOOL StepBackward() override;
  BOOL SeekToStart() override;
  BOOL SeekToEnd() override;

  HWND GetMediaWindow() const { return m_media; }

 private:
  BOOL Send(UINT message, LPARAM lParam);

  HWND m_media = nullptr;
};
