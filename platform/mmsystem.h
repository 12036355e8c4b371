// Sound and video through the media control calls: devices opened by type
// or by file (element) under an alias, driven by command numbers with
// parameter blocks (mciSendCommand) or by command strings (mciSendString);
// sndPlaySound for a wave file in the background; and the media window
// (MCIWndCreate), a child window that shows a clip's current frame scaled
// to its destination rectangle.
//
// Behind the calls a decoding pipeline plays each opened file on threads of
// its own; nothing but posted messages crosses back, so every call below
// belongs to the window thread. Open waits (at most 2 seconds) until the
// first frame is decoded, so that it answers success or an error as the
// system's open does. Only regular files are opened. Sound goes to the
// default audio output; to a null output (decoded at the clock's pace,
// heard by no one) when the environment sets QV_AUDIO_OUTPUT=null or when no
// output opens.
#pragma once

#include <string>

#include "platform/wintypes.h"
#include "platform/winuser.h"

typedef DWORD MCIERROR;
typedef UINT MCIDEVICEID;

// Commands.
constexpr UINT MCI_OPEN = 0x0803;
constexpr UINT MCI_CLOSE = 0x0804;
constexpr UINT MCI_PLAY = 0x0806;
constexpr UINT MCI_SEEK = 0x0807;
constexpr UINT MCI_STOP = 0x0808;
constexpr UINT MCI_PAUSE = 0x0809;
constexpr UINT MCI_STEP = 0x080E;
constexpr UINT MCI_STATUS = 0x0814;
constexpr UINT MCI_WHERE = 0x0843;

// Flags common to every command.
constexpr DWORD MCI_NOTIFY = 0x00000001;
constexpr DWORD MCI_WAIT = 0x00000002;
constexpr DWORD MCI_FROM = 0x00000004;
constexpr DWORD MCI_TO = 0x00000008;
// Open.
constexpr DWORD MCI_OPEN_ELEMENT = 0x00000200;
constexpr DWORD MCI_OPEN_ALIAS = 0x00000400;
constexpr DWORD MCI_OPEN_TYPE = 0x00002000;
// Seek.
constexpr DWORD MCI_SEEK_TO_START = 0x00000100;
constexpr DWORD MCI_SEEK_TO_END = 0x00000200;
// Step (digital video): by dwFrames frames, backwards with the reverse flag.
constexpr DWORD MCI_DGV_STEP_REVERSE = 0x00010000;
constexpr DWORD MCI_DGV_STEP_FRAMES = 0x00020000;
// Status: the item asked for.
constexpr DWORD MCI_STATUS_ITEM = 0x00000100;
constexpr DWORD MCI_STATUS_LENGTH = 0x00000001;  // milliseconds
constexpr DWORD MCI_STATUS_POSITION = 0x00000002;  // milliseconds
constexpr DWORD MCI_STATUS_MODE = 0x00000004;
constexpr DWORD MCI_DGV_STATUS_WIDTH = 0x00004001;  // pixels of a video's frame
constexpr DWORD MCI_DGV_STATUS_HEIGHT = 0x00004002;
constexpr DWORD MCI_MODE_NOT_READY = 524;
constexpr DWORD MCI_MODE_STOP = 525;
constexpr DWORD MCI_MODE_PLAY = 526;
constexpr DWORD MCI_MODE_PAUSE = 529;

// The notification a device posts to its callback window when a command
// given with MCI_NOTIFY is done: wParam is the outcome, lParam the device.
constexpr UINT MM_MCINOTIFY = 0x03B9;
constexpr WPARAM MCI_NOTIFY_SUCCESSFUL = 0x0001;
constexpr WPARAM MCI_NOTIFY_SUPERSEDED = 0x0002;
constexpr WPARAM MCI_NOTIFY_ABORTED = 0x0004;
constexpr WPARAM MCI_NOTIFY_FAILURE = 0x0008;

// Error codes; 0 is success.
constexpr MCIERROR MCIERR_BASE = 256;
constexpr MCIERROR MCIERR_INVALID_DEVICE_ID = MCIERR_BASE + 1;
constexpr MCIERROR MCIERR_UNRECOGNIZED_KEYWORD = MCIERR_BASE + 3;
constexpr MCIERROR MCIERR_UNRECOGNIZED_COMMAND = MCIERR_BASE + 5;
constexpr MCIERROR MCIERR_HARDWARE = MCIERR_BASE + 6;
constexpr MCIERROR MCIERR_INVALID_DEVICE_NAME = MCIERR_BASE + 7;
constexpr MCIERROR MCIERR_OUT_OF_MEMORY = MCIERR_BASE + 8;
constexpr MCIERROR MCIERR_CANNOT_LOAD_DRIVER = MCIERR_BASE + 10;
constexpr MCIERROR MCIERR_MISSING_STRING_ARGUMENT = MCIERR_BASE + 13;
constexpr MCIERROR MCIERR_BAD_INTEGER = MCIERR_BASE + 14;
constexpr MCIERROR MCIERR_MISSING_PARAMETER = MCIERR_BASE + 17;
constexpr MCIERROR MCIERR_UNSUPPORTED_FUNCTION = MCIERR_BASE + 18;
constexpr MCIERROR MCIERR_FILE_NOT_FOUND = MCIERR_BASE + 19;
constexpr MCIERROR MCIERR_DEVICE_NOT_READY = MCIERR_BASE + 20;
constexpr MCIERROR MCIERR_OUTOFRANGE = MCIERR_BASE + 26;
constexpr MCIERROR MCIERR_DUPLICATE_ALIAS = MCIERR_BASE + 33;
constexpr MCIERROR MCIERR_NO_CLOSING_QUOTE = MCIERR_BASE + 38;
constexpr MCIERROR MCIERR_INVALID_FILE = MCIERR_BASE + 40;

struct MCI_GENERIC_PARMS {
  DWORD_PTR dwCallback;  // the window a notification goes to
};
struct MCI_OPEN_PARMS {
  DWORD_PTR dwCallback;
  MCIDEVICEID wDeviceID;  // out: the new device
  LPCSTR lpstrDeviceType;
  LPCSTR lpstrElementName;
  LPCSTR lpstrAlias;
};
struct MCI_PLAY_PARMS {
  DWORD_PTR dwCallback;
  DWORD dwFrom;  // milliseconds, with MCI_FROM
  DWORD dwTo;    // with MCI_TO
};
struct MCI_SEEK_PARMS {
  DWORD_PTR dwCallback;
  DWORD dwTo;
};
struct MCI_STATUS_PARMS {
  DWORD_PTR dwCallback;
  DWORD_PTR dwReturn;
  DWORD dwItem;
  DWORD dwTrack;
};
struct MCI_DGV_STEP_PARMS {
  DWORD_PTR dwCallback;
  DWORD dwFrames;
};

// Sends a command to a device (0 for an open). The flags say which fields
// of the parameter block count. Answers 0 or an error code.
MCIERROR mciSendCommand(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR parameters);
// Sends a command string ("open \"file\" alias name", "play name notify",
// "close name", "seek name to start", "status name length"...; keywords in
// any case); an answer is written to the buffer when one is given.
// Notifications go to the callback window.
MCIERROR mciSendString(LPCSTR command, LPSTR returnString, UINT returnLength, HWND callback);
// The text of an error code, cut to the buffer; FALSE for an unknown code.
BOOL mciGetErrorString(MCIERROR error, LPSTR buffer, UINT length);
// The device open under the alias or device type; 0 when none is.
MCIDEVICEID mciGetDeviceID(LPCSTR name);

// sndPlaySound: plays a RIFF WAVE file; a new sound replaces the one
// playing, and a null name stops it. With SND_ASYNC the call returns at
// once; SND_NODEFAULT plays nothing in place of a file that cannot be
// played. FALSE when the file is no playable wave file.
constexpr UINT SND_SYNC = 0x0000;
constexpr UINT SND_ASYNC = 0x0001;
constexpr UINT SND_NODEFAULT = 0x0002;
BOOL sndPlaySound(LPCSTR soundName, UINT flags);

// The media window: a child window of the parent that opens the file (when
// one is named) and shows the clip's current frame scaled to its
// destination rectangle (initially the whole window, which takes the
// clip's size unless MCIWNDF_NOAUTOSIZEWINDOW is given). The window
// answers the commands below and MCI_PLAY, MCI_PAUSE, MCI_STOP, MCI_SEEK
// (lParam the position in milliseconds, or MCIWND_START or MCIWND_END) and
// MCI_STEP (lParam the frames, negative backwards), each answering 0 or an
// error code. WM_CLOSE closes the device and destroys the window.
constexpr DWORD MCIWNDF_NOAUTOSIZEWINDOW = 0x0001;
constexpr DWORD MCIWNDF_NOPLAYBAR = 0x0002;
constexpr DWORD MCIWNDF_NOMENU = 0x0008;
constexpr DWORD MCIWNDF_NOERRORDLG = 0x4000;
constexpr LPARAM MCIWND_START = -1;
constexpr LPARAM MCIWND_END = -2;
constexpr UINT MCIWNDM_GETDEVICEID = WM_USER + 100;
constexpr UINT MCIWNDM_GETPOSITION = WM_USER + 102;
constexpr UINT MCIWNDM_GETLENGTH = WM_USER + 104;
constexpr UINT MCIWNDM_GET_DEST = WM_USER + 142;
constexpr UINT MCIWNDM_PUT_DEST = WM_USER + 143;  // lParam: the RECT
constexpr UINT MCIWNDM_PLAYREVERSE = WM_USER + 139;
constexpr const char* MCIWND_WINDOW_CLASS = "MCIWndClass";
HWND MCIWndCreate(HWND parent, HINSTANCE instance, DWORD style, LPCSTR file);

namespace qv {

// Receives a line for each command sent, in the command-string form with
// the device's alias or type and the result ("mci play WAV0 notify -> 0"),
// "mci end ALIAS" when a clip has played to its end, and "sound \"PATH\""
// for each sndPlaySound. One receiver at a time; null removes it.
typedef void (*MciTraceSink)(const char* line, void* context);
void SetMciTraceSink(MciTraceSink sink, void* context);

// How many devices are open (for checks that nothing is left open).
int OpenMciDeviceCount();
// How many clips and sounds are playing: played and not yet paused,
// stopped or seen to end. A clip's end is seen when the thread of the
// windows takes it from its posted messages, so a caller that delivers
// them until the count is 0 has seen every end (and "mci end" traced).
int PlayingMciCount();
// How long opening a file waits at most for its first frame or sound
// before it fails with MCIERR_DEVICE_NOT_READY; answers the wait before.
constexpr DWORD kDefaultMciOpenWait = 2000;
DWORD SetMciOpenWait(DWORD milliseconds);
// The most files open at once: each runs a pipeline with threads of its
// own, so a document of thousands of clips cannot exhaust the process; an
// open beyond it fails with MCIERR_OUT_OF_MEMORY.
constexpr int kMaxOpenMciFiles = 32;

}  // namespace qv
