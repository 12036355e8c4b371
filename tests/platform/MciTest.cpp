#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/Bitmaps.h"
#include "platform/WindowLayer.h"
#include "platform/mmsystem.h"
#include "tests/platform/WindowTestSupport.h"
#include "tests/support/MediaFiles.h"
#include "tests/support/TestEnvironment.h"

namespace qvtest {
namespace {

using Lines = std::vector<std::string>;

Lines& Traced() {
  static Lines lines;
  return lines;
}

// Notifications as the callback window receives them: "OUTCOME DEVICE".
Lines& Notified() {
  static Lines lines;
  return lines;
}

LRESULT NotifyWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == MM_MCINOTIFY) Notified().push_back(std::to_string(wParam) + " " + std::to_string(lParam));
  return DefWindowProc(hwnd, message, wParam, lParam);
}

class MciTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    dir_ = MakeTempDir("qvtest-mci-");
    Traced().clear();
    Notified().clear();
    qv::SetMciTraceSink([](const char* line, void*) { Traced().push_back(line); }, nullptr);
    WNDCLASS wc{};
    wc.lpfnWndProc = NotifyWindowProc;
    wc.lpszClassName = "QvMciTestNotify";
    RegisterClass(&wc);
    callback_ = CreateWindowEx(0, "QvMciTestNotify", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    wave_ = WriteMediaFile(dir_, "a.wav", EncodeWave(8000, 250));
    // Opening waits for the file's first sound or frame; on a busy machine
    // that may take longer than a person would wait, and a test waits for
    // it (the limit only ends a wait that has failed).
    qv::SetMciOpenWait(kFailedWaitMs);
  }
  void TearDown() override {
    qv::SetMciTraceSink(nullptr, nullptr);
    EXPECT_EQ(qv::OpenMciDeviceCount(), 0);
    RemoveTree(dir_);
    WindowTest::TearDown();
  }

  // Delivers posts until the condition holds, in real time (the clip's
  // own pace); false after the limit, which only ends a wait that has
  // failed: a busy machine may take seconds to play a short clip.
  static constexpr int kFailedWaitMs = 30000;
  template <typename Condition>
  static bool PumpUntil(Condition done, int limitMs = kFailedWaitMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      qv::PumpMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  static void PumpFor(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    PumpUntil([&] { return std::chrono::steady_clock::now() > end; }, ms + 1000);
  }

  MCIDEVICEID OpenFile(const std::string& path, const char* alias, MCIERROR* error = nullptr) {
    MCI_OPEN_PARMS p{};
    p.lpstrElementName = path.c_str();
    p.lpstrAlias = alias;
    const MCIERROR e = mciSendCommand(0, MCI_OPEN, MCI_OPEN_ELEMENT | (alias ? MCI_OPEN_ALIAS : 0), DWORD_PTR(&p));
    if (error) *error = e;
    return e == 0 ? p.wDeviceID : 0;
  }
  static DWORD Status(MCIDEVICEID id, DWORD item) {
    MCI_STATUS_PARMS p{};
    p.dwItem = item;
    EXPECT_EQ(mciSendCommand(id, MCI_STATUS, MCI_STATUS_ITEM, DWORD_PTR(&p)), 0u);
    return DWORD(p.dwReturn);
  }
  static MCIERROR Send(MCIDEVICEID id, UINT message, DWORD flags = 0, DWORD to = 0) {
    MCI_SEEK_PARMS p{};
    p.dwTo = to;
    return mciSendCommand(id, message, flags, DWORD_PTR(&p));
  }

  std::string dir_;
  std::string wave_;
  HWND callback_ = nullptr;
};

TEST_F(MciTest, AWaveFilePlaysToItsEndAndPostsTheEnd) {
  const MCIDEVICEID id = OpenFile(wave_, "Snd");
  ASSERT_NE(id, 0u);
  EXPECT_EQ(mciGetDeviceID("snd"), id);  // aliases compare without case
  EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), 250u);
  EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 0u);
  EXPECT_EQ(qv::PlayingMciCount(), 0);
  MCI_PLAY_PARMS play{};
  play.dwCallback = DWORD_PTR(callback_);
  ASSERT_EQ(mciSendCommand(id, MCI_PLAY, MCI_NOTIFY, DWORD_PTR(&play)), 0u);
  // Playing until the end is taken from the posted messages, however soon
  // the clip reaches it: no message is delivered here.
  EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_PLAY);
  EXPECT_EQ(qv::PlayingMciCount(), 1);
  ASSERT_TRUE(PumpUntil([] { return !Notified().empty(); }));
  EXPECT_EQ(Notified(), (Lines{std::to_string(MCI_NOTIFY_SUCCESSFUL) + " " + std::to_string(id)}));
  EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_STOP);
  EXPECT_EQ(qv::PlayingMciCount(), 0);
  EXPECT_EQ(Send(id, MCI_CLOSE), 0u);
  EXPECT_EQ(mciGetDeviceID("snd"), 0u);
  EXPECT_EQ(Traced(), (Lines{"mci open \"" + wave_ + "\" alias Snd -> 0", "mci play Snd notify -> 0", "mci end Snd",
                             "mci close Snd -> 0"}));
}

TEST_F(MciTest, PausePositionAndSeekHold) {
  // A minute of sound: the pause lands while it plays, however late after
  // the position passed 60 a busy machine sends it (the clip is never
  // played to its end here).
  constexpr DWORD kLength = 60000;
  const MCIDEVICEID id = OpenFile(WriteMediaFile(dir_, "long.wav", EncodeWave(8000, int(kLength))), "s");
  ASSERT_NE(id, 0u);
  ASSERT_EQ(Status(id, MCI_STATUS_LENGTH), kLength);
  ASSERT_EQ(Send(id, MCI_PLAY), 0u);
  ASSERT_TRUE(PumpUntil([&] { return Status(id, MCI_STATUS_POSITION) >= 60; }));
  ASSERT_EQ(Send(id, MCI_PAUSE), 0u);
  EXPECT_EQ(qv::PlayingMciCount(), 0);
  const DWORD paused = Status(id, MCI_STATUS_POSITION);
  EXPECT_GE(paused, 60u);
  EXPECT_LT(paused, kLength);
  // Paused, the position stays while time passes: the check holds for any
  // time, and the longer the stronger.
  PumpFor(60);
  EXPECT_EQ(Status(id, MCI_STATUS_POSITION), paused);
  EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_PAUSE);
  // A seek while playing stops the play.
  ASSERT_EQ(Send(id, MCI_PLAY), 0u);
  EXPECT_EQ(qv::PlayingMciCount(), 1);
  ASSERT_EQ(Send(id, MCI_SEEK, MCI_TO, 100), 0u);
  EXPECT_EQ(qv::PlayingMciCount(), 0);
  EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_PAUSE);
  EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 100u);
  PumpFor(40);
  EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 100u);
  ASSERT_EQ(Send(id, MCI_SEEK, MCI_SEEK_TO_START), 0u);
  EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 0u);
  EXPECT_EQ(Send(id, MCI_SEEK, MCI_TO, kLength + 1), MCIERR_OUTOFRANGE);
  EXPECT_EQ(Send(id, MCI_CLOSE), 0u);
  EXPECT_EQ(Send(id, MCI_PLAY), MCIERR_INVALID_DEVICE_ID);
}

TEST_F(MciTest, FilesThatAreNoClipFailAtOnce) {
  std::vector<BYTE> cut = EncodeWave(8000, 250);
  cut.resize(cut.size() / 2);
  const std::string fifo = dir_ + "/pipe.wav";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path;
    MCIERROR error;
  } rows[] = {
      {WriteMediaFile(dir_, "cut.wav", cut), MCIERR_INVALID_FILE},
      {WriteMediaFile(dir_, "notes.wav", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'}),
       MCIERR_INVALID_FILE},
      {fifo, MCIERR_INVALID_FILE},
      {dir_, MCIERR_INVALID_FILE},
      {dir_ + "/missing.wav", MCIERR_FILE_NOT_FOUND},
      {"", MCIERR_FILE_NOT_FOUND},
  };
  for (const auto& row : rows) {
    MCIERROR error = 0;
    EXPECT_EQ(OpenFile(row.path, "bad", &error), 0u) << row.path;
    EXPECT_EQ(error, row.error) << row.path;
    char text[128];
    EXPECT_TRUE(mciGetErrorString(error, text, sizeof text));
    EXPECT_STRNE(text, "");
    // A text file that is not named as a wave file fails in the decoders.
  }
  MCIERROR error = 0;
  EXPECT_EQ(OpenFile(WriteMediaFile(dir_, "notes.txt", {'p', 'l', 'a', 'i', 'n', '\n'}), nullptr, &error), 0u);
  EXPECT_NE(error, 0u);
  EXPECT_EQ(mciGetDeviceID("bad"), 0u);
}

// A Sun audio file: big-endian header (magic, offset, size, 8-bit linear
// samples, rate, one channel), then a quarter second of a ramp.
std::vector<BYTE> SunAudio() {
  std::vector<BYTE> out;
  auto put32 = [&](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(BYTE(v >> shift));
  };
  put32(0x2E736E64);
  put32(24);
  put32(2000);
  put32(2);
  put32(8000);
  put32(1);
  for (int i = 0; i < 2000; ++i) out.push_back(BYTE(i));
  return out;
}

// The devices play wave files and AVI clips, read with the elements of
// those two kinds alone: any other file is refused before a decoder sees
// it, even one the installed decoders would play, and whatever its name.
TEST_F(MciTest, OnlyWaveFilesAndAviClipsOpen) {
  const std::string sun = WriteMediaFile(dir_, "tune.au", SunAudio());
  const std::string named = WriteMediaFile(dir_, "tune.wav", SunAudio());
  const std::string avi = WriteMediaFile(dir_, "clip.avi", EncodeAvi(16, 8, {0xFF0000}, 10));
  for (const std::string& path : {sun, named}) {
    MCIERROR error = 0;
    EXPECT_EQ(OpenFile(path, nullptr, &error), 0u) << path;
    EXPECT_EQ(error, MCIERR_INVALID_FILE) << path;
  }
  EXPECT_FALSE(sndPlaySound(sun.c_str(), SND_ASYNC | SND_NODEFAULT));
  for (const std::string& path : {wave_, avi}) {
    const MCIDEVICEID id = OpenFile(path, nullptr);
    EXPECT_NE(id, 0u) << path;
    EXPECT_EQ(Send(id, MCI_CLOSE), 0u);
  }
}

TEST_F(MciTest, OpenFilesAreBounded) {
  std::vector<MCIDEVICEID> open;
  for (int i = 0; i < qv::kMaxOpenMciFiles; ++i) {
    open.push_back(OpenFile(wave_, nullptr));
    ASSERT_NE(open.back(), 0u) << i;
  }
  MCIERROR error = 0;
  EXPECT_EQ(OpenFile(wave_, nullptr, &error), 0u);
  EXPECT_EQ(error, MCIERR_OUT_OF_MEMORY);
  // Device types are no files.
  EXPECT_EQ(mciSendString("open waveaudio", nullptr, 0, nullptr), 0u);
  EXPECT_EQ(Send(open.back(), MCI_CLOSE), 0u);
  open.back() = OpenFile(wave_, nullptr);
  EXPECT_NE(open.back(), 0u);
  for (MCIDEVICEID id : open) EXPECT_EQ(Send(id, MCI_CLOSE), 0u);
  EXPECT_EQ(Send(mciGetDeviceID("waveaudio"), MCI_CLOSE), 0u);
}

TEST_F(MciTest, CommandStringsAndTheirTrace) {
  char answer[64];
  EXPECT_EQ(mciSendString("open waveaudio", answer, sizeof answer, nullptr), 0u);
  const std::string open = "open \"" + wave_ + "\" alias WAV0";
  EXPECT_EQ(mciSendString(open.c_str(), answer, sizeof answer, nullptr), 0u);
  EXPECT_EQ(mciSendString(open.c_str(), answer, sizeof answer, nullptr), MCIERR_DUPLICATE_ALIAS);
  EXPECT_EQ(mciSendString("STATUS wav0 LENGTH", answer, sizeof answer, nullptr), 0u);
  EXPECT_STREQ(answer, "250");
  EXPECT_EQ(mciSendString("seek WAV0 to start", nullptr, 0, nullptr), 0u);
  EXPECT_EQ(mciSendString("play WAV0 notify", nullptr, 0, callback_), 0u);
  EXPECT_EQ(mciSendString("stop WAV0", nullptr, 0, nullptr), 0u);
  EXPECT_EQ(mciSendString("open \"a.wav", nullptr, 0, nullptr), MCIERR_NO_CLOSING_QUOTE);
  EXPECT_EQ(mciSendString("play nobody", nullptr, 0, nullptr), MCIERR_INVALID_DEVICE_NAME);
  EXPECT_EQ(mciSendString("dance WAV0", nullptr, 0, nullptr), MCIERR_UNRECOGNIZED_COMMAND);
  EXPECT_EQ(mciSendString("close WAV0", nullptr, 0, nullptr), 0u);
  EXPECT_EQ(mciSendCommand(mciGetDeviceID("waveaudio"), MCI_CLOSE, 0, 0), 0u);
  // The play that was stopped reports itself aborted.
  qv::PumpMessages();
  ASSERT_EQ(Notified().size(), 1u);
  EXPECT_EQ(Notified()[0].substr(0, 2), std::to_string(MCI_NOTIFY_ABORTED) + " ");
  EXPECT_EQ(Traced(), (Lines{"mci open waveaudio -> 0", "mci open \"" + wave_ + "\" alias WAV0 -> 0",
                             "mci open \"" + wave_ + "\" alias WAV0 -> " + std::to_string(MCIERR_DUPLICATE_ALIAS),
                             "mci status wav0 length -> 0",
                             "mci seek WAV0 to start -> 0", "mci play WAV0 notify -> 0", "mci stop WAV0 -> 0",
                             "mci play nobody -> " + std::to_string(MCIERR_INVALID_DEVICE_NAME),
                             "mci dance WAV0 -> " + std::to_string(MCIERR_UNRECOGNIZED_COMMAND),
                             "mci close WAV0 -> 0", "mci close waveaudio -> 0"}));
}

TEST_F(MciTest, SoundsPlayWaveFilesOnlyAndReplaceEachOther) {
  const std::string text = WriteMediaFile(dir_, "x.wav", {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e'});
  EXPECT_FALSE(sndPlaySound(text.c_str(), SND_ASYNC | SND_NODEFAULT));
  EXPECT_TRUE(sndPlaySound(wave_.c_str(), SND_ASYNC | SND_NODEFAULT));
  EXPECT_TRUE(sndPlaySound(wave_.c_str(), SND_ASYNC | SND_NODEFAULT));
  EXPECT_EQ(Traced(), (Lines{"sound \"" + text + "\"", "sound \"" + wave_ + "\"", "sound \"" + wave_ + "\""}));
  // Sounds are no devices of the table, but they play, one at a time; the
  // one playing stops with a null name.
  EXPECT_EQ(qv::OpenMciDeviceCount(), 0);
  EXPECT_EQ(qv::PlayingMciCount(), 1);
  EXPECT_TRUE(sndPlaySound(nullptr, 0));
  EXPECT_EQ(qv::PlayingMciCount(), 0);
}

// The colour at the middle of the window's picture, 0x00RRGGBB.
uint32_t MiddleColour(HWND hwnd, const std::string& dir) {
  const std::string path = dir + "/frame.png";
  if (!qv::SaveWindowAreaAsPng(hwnd, path.c_str())) return 0xFFFFFFFF;
  HBITMAP bitmap = qv::LoadBitmapFromPng(path.c_str());
  int width = 0, height = 0, stride = 0;
  const BYTE* bits = bitmap ? qv::BitmapBits(bitmap, &width, &height, &stride) : nullptr;
  uint32_t colour = 0xFFFFFFFF;
  if (bits) colour = *reinterpret_cast<const uint32_t*>(bits + (height / 2) * stride + (width / 2) * 4) & 0xFFFFFF;
  if (bitmap) DeleteObject(bitmap);
  return colour;
}

TEST_F(MciTest, AVideoWindowShowsTheFrameAndStepsToTheNext) {
  const std::string avi = WriteMediaFile(dir_, "clip.avi", EncodeAvi(64, 48, {0xFF0000, 0x00FF00, 0x0000FF}, 10));
  HWND top = Make("top", nullptr, WS_POPUP | WS_VISIBLE, {0, 0, 300, 200});
  HWND video = MCIWndCreate(top, nullptr, MCIWNDF_NOERRORDLG | MCIWNDF_NOMENU | MCIWNDF_NOPLAYBAR, avi.c_str());
  ASSERT_NE(video, nullptr);
  RECT r{};
  GetWindowRect(video, &r);
  EXPECT_EQ(r.right - r.left, 64);
  EXPECT_EQ(r.bottom - r.top, 48);
  const MCIDEVICEID id = MCIDEVICEID(SendMessage(video, MCIWNDM_GETDEVICEID, 0, 0));
  ASSERT_NE(id, 0u);
  EXPECT_EQ(Status(id, MCI_DGV_STATUS_WIDTH), 64u);
  EXPECT_EQ(Status(id, MCI_DGV_STATUS_HEIGHT), 48u);
  EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), 300u);
  EXPECT_EQ(MiddleColour(video, dir_), 0xFF0000u);
  EXPECT_EQ(SendMessage(video, MCI_STEP, 0, 1), 0);
  EXPECT_EQ(MiddleColour(video, dir_), 0x00FF00u);
  EXPECT_EQ(SendMessage(video, MCI_STEP, 0, 1), 0);
  EXPECT_EQ(MiddleColour(video, dir_), 0x0000FFu);
  EXPECT_EQ(SendMessage(video, MCI_STEP, 0, -2), 0);
  EXPECT_EQ(MiddleColour(video, dir_), 0xFF0000u);
  // Scaled to a destination rectangle of the window's left half, the rest
  // black.
  SetWindowPos(video, nullptr, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER);
  RECT dest{0, 0, 100, 100};
  EXPECT_EQ(SendMessage(video, MCIWNDM_PUT_DEST, 0, LPARAM(&dest)), 0);
  EXPECT_EQ(MiddleColour(video, dir_), 0x000000u);
  dest = {0, 0, 200, 100};
  SendMessage(video, MCIWNDM_PUT_DEST, 0, LPARAM(&dest));
  EXPECT_EQ(MiddleColour(video, dir_), 0xFF0000u);
  // Played to its end, the last frame stays.
  EXPECT_EQ(SendMessage(video, MCI_PLAY, 0, 0), 0);
  ASSERT_TRUE(PumpUntil([&] { return Status(id, MCI_STATUS_MODE) == MCI_MODE_STOP; }));
  EXPECT_EQ(MiddleColour(video, dir_), 0x0000FFu);
  SendMessage(video, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(video));
  EXPECT_EQ(qv::OpenMciDeviceCount(), 0);
  // A file that is no clip gives no window.
  EXPECT_EQ(MCIWndCreate(top, nullptr, MCIWNDF_NOERRORDLG, (dir_ + "/none.avi").c_str()), nullptr);
  DestroyWindow(top);
}

TEST_F(MciTest, AClipOpenedByStringShowsInAWindowOfItsOwnUntilClosed) {
  const std::string avi = WriteMediaFile(dir_, "clip.avi", EncodeAvi(64, 48, {0x00FF00}, 10));
  static HWND own;
  own = nullptr;
  qv::SetCreationHook([](HWND hwnd, void*) { own = hwnd; }, nullptr);
  ASSERT_EQ(mciSendString(("open \"" + avi + "\" alias M").c_str(), nullptr, 0, nullptr), 0u);
  qv::SetCreationHook(nullptr, nullptr);
  char title[64] = {};
  GetWindowText(own, title, sizeof title);
  EXPECT_STREQ(title, "clip.avi");
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(IsWindowVisible(own));
  EXPECT_EQ(GetParent(own), nullptr);
  ASSERT_EQ(mciSendString("close M", nullptr, 0, nullptr), 0u);
  EXPECT_FALSE(IsWindow(own));
}

}  // namespace
}  // namespace qvtest
