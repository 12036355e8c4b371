// Audio and video nodes and links over the platform's media calls, with
// clips the tests write and the null audio output.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/ParseErrors.h"
#include "core/XType.h"
#include "format/ContextMenuInfo.h"
#include "format/FormatterSettings.h"
#include "format/TFmtImageNode.h"
#include "interactive/MediaPlayers.h"
#include "interactive/TFmtAudioNode.h"
#include "interactive/TFmtMediaLinkNodes.h"
#include "interactive/TFmtVideoNode.h"
#include "platform/CWnd.h"
#include "platform/WindowLayer.h"
#include "platform/mmsystem.h"
#include "tests/interactive/InteractiveTestSupport.h"
#include "tests/support/MediaFiles.h"
#include "tests/support/PrintPass.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestHost.h"

namespace qvtest {
namespace {

using Lines = std::vector<std::string>;

std::vector<BYTE> Bytes(const std::string& text) { return std::vector<BYTE>(text.begin(), text.end()); }

Lines& Traced() {
  static Lines lines;
  return lines;
}

class MediaNodesTest : public DocumentTest {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir("qvtest-media-");
    wave_ = WriteMediaFile(dir_, "a.wav", EncodeWave(8000, 250));
    clip_ = WriteMediaFile(dir_, "clip.avi", EncodeAvi(64, 48, {0xFF0000, 0x00FF00, 0x0000FF}, 10));
    for (const char* name : {"t.mid", "t.midi", "c.mpg", "c.MOV"}) WriteMediaFile(dir_, name, EncodeWave(8000, 50));
    Traced().clear();
    qv::SetMciTraceSink([](const char* line, void*) { Traced().push_back(line); }, nullptr);
    // The view the video players are children of.
    view_.CreateEx(0, nullptr, "view", WS_POPUP | WS_VISIBLE, RECT{0, 0, 600, 400}, nullptr, 0);
    audioAutoPlay_ = GetEnableAudioAutoPlay();
    videoAutoPlay_ = GetEnableVideoAutoPlay();
  }
  void TearDown() override {
    DeleteDocument();
    NewDocument();
    SetEnableAudioAutoPlay(audioAutoPlay_);
    SetEnableVideoAutoPlay(videoAutoPlay_);
    qv::SetMciTraceSink(nullptr, nullptr);
    view_.DestroyWindow();
    EXPECT_EQ(qv::OpenMciDeviceCount(), 0);
    EXPECT_EQ(CMciAudioPlayer::PlayerCount(), 0);
    RemoveTree(dir_);
  }

  // Reads the text as a local document of the folder and lays it out and
  // draws it in the view.
  void Open(const std::string& text, const std::string& url = "") {
    Load(text);
    node_->SetBaseUrl(url.empty() ? ("file://" + dir_ + "/doc.tex").c_str() : url.c_str());
    ShowInView();
  }
  void ShowInView() {
    pass_.Context().m_view = &view_;
    Show();
    pass_.Context().m_view = nullptr;
  }
  // Reads the text as a new content of the same document, as a reload
  // does, and shows it.
  void Reload(const std::string& text) {
    TexTree tree = ReadTexTree(text, node_, false);
    node_->SetContent(static_cast<TFmtCompoundNode*>(tree.root.release()));
    ShowInView();
  }
  // The trace since the last call.
  Lines Take() {
    Lines lines;
    lines.swap(Traced());
    return lines;
  }
  // The limit only ends a wait that has failed: a busy machine may take
  // seconds to play a short clip.
  static bool PumpUntil(const std::function<bool()>& done, int limitMs = 30000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      qv::PumpMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  template <class T>
  std::vector<T*> Nodes() {
    return All<T>(node_);
  }

  std::string dir_, wave_, clip_;
  CWnd view_;
  BOOL audioAutoPlay_ = TRUE, videoAutoPlay_ = TRUE;
};

TEST_F(MediaNodesTest, SoundsOpenPlayPauseStopAndStartAgainAfterTheirEnd) {
  SetEnableAudioAutoPlay(FALSE);
  Open("\\includeaudio{a.wav}\\backgroundsound{a.wav}");
  const auto audio = Nodes<TFmtAudioNode>();
  ASSERT_EQ(audio.size(), 2u);
  ASSERT_NE(audio[0]->GetPlayer(), nullptr);
  const std::string a = static_cast<CMciAudioPlayer*>(audio[0]->GetPlayer())->GetAlias();
  const std::string b = static_cast<CMciAudioPlayer*>(audio[1]->GetPlayer())->GetAlias();
  const std::string open = "mci open \"" + wave_ + "\" alias ";
  // Opened, not played; the device type once.
  EXPECT_EQ(Take(), (Lines{"mci open waveaudio -> 0", open + a + " -> 0", open + b + " -> 0"}));
  EXPECT_EQ(audio[0]->GetExtent().TotalSize(), 0);
  EXPECT_EQ(LaTeX(), "\\par\n\\includeaudio{a.wav}\\includeaudio{a.wav}%\n");
  // Play plays, Play again pauses, Stop pauses and rewinds.
  EXPECT_EQ(audio[0]->Play(), 1);
  EXPECT_EQ(audio[0]->Play(), 1);
  EXPECT_EQ(audio[0]->Play(), 1);
  EXPECT_EQ(audio[0]->Stop(), 1);
  EXPECT_EQ(Take(), (Lines{"mci play " + a + " notify -> 0", "mci pause " + a + " -> 0", "mci play " + a + " notify -> 0",
                           "mci pause " + a + " -> 0", "mci seek " + a + " to start -> 0"}));
  // After its end the sound is no longer playing: Play starts it again
  // from the beginning (it would pause if the end were not heard).
  EXPECT_EQ(audio[0]->Play(), 1);
  ASSERT_TRUE(PumpUntil([&] { return !audio[0]->GetPlayer()->IsPlaying(); }));
  EXPECT_EQ(audio[0]->Play(), 1);
  EXPECT_TRUE(audio[0]->GetPlayer()->IsPlaying());
  EXPECT_EQ(Take(), (Lines{"mci play " + a + " notify -> 0", "mci end " + a, "mci seek " + a + " to start -> 0",
                           "mci play " + a + " notify -> 0"}));
  // Cleared, the document stops and closes its players, newest first,
  // then the device type.
  Load("");
  EXPECT_EQ(Take(), (Lines{"mci pause " + b + " -> 0", "mci stop " + b + " -> 0", "mci close " + b + " -> 0",
                           "mci pause " + a + " -> 0", "mci stop " + a + " -> 0", "mci close " + a + " -> 0",
                           "mci close waveaudio -> 0"}));
}

TEST_F(MediaNodesTest, OnlyWaveFilesGetAPlayerAndAutoplayStartsOnce) {
  SetEnableAudioAutoPlay(TRUE);
  Open("\\includeaudio{t.mid}\\includeaudio{t.midi}\\includeaudio{missing.wav}\\includeaudio{a.wav}");
  const auto audio = Nodes<TFmtAudioNode>();
  ASSERT_EQ(audio.size(), 4u);
  const int types[] = {TFmtAudioNode_PI::kOther, TFmtAudioNode_PI::kMidi, TFmtAudioNode_PI::kWav,
                       TFmtAudioNode_PI::kWav};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(audio[i]->GetPlayer(), nullptr) << i;
    EXPECT_EQ(audio[i]->GetAudioType(), types[i]) << i;
  }
  ASSERT_NE(audio[3]->GetPlayer(), nullptr);
  EXPECT_TRUE(audio[3]->GetPlayer()->IsPlaying());
  EXPECT_STREQ(audio[1]->GetAttributeValue("audio-type"), "midi");
  EXPECT_STREQ(audio[3]->GetAttributeValue("autoplay"), "true");
  // Laid out again, nothing is asked for or played again.
  Take();
  ShowInView();
  EXPECT_EQ(Take(), Lines{});
}

TEST_F(MediaNodesTest, ACopyHasNoPlayerUntilItsOwnLayout) {
  Open("\\includeaudio{a.wav}\\includevideo{f}{}{clip.avi}");
  auto* audio = Nodes<TFmtAudioNode>().at(0);
  auto* video = Nodes<TFmtVideoNode>().at(0);
  ASSERT_NE(audio->GetPlayer(), nullptr);
  ASSERT_NE(video->GetPlayerWindow(), nullptr);
  TFmtNodePtr<TFmtAudioNode> audioCopy(audio->Duplicate());
  TFmtNodePtr<TFmtVideoNode> videoCopy(video->Duplicate());
  EXPECT_EQ(audioCopy->GetPlayer(), nullptr);
  EXPECT_EQ(videoCopy->GetPlayerWindow(), nullptr);
  EXPECT_EQ(audioCopy->Play(), 0);
  EXPECT_EQ(qv::OpenMciDeviceCount(), 3);  // waveaudio, the sound and the clip
}

TEST_F(MediaNodesTest, APrintLayoutNeitherOpensNorPlays) {
  SetEnableAudioAutoPlay(TRUE);
  SetEnableVideoAutoPlay(TRUE);
  Load("\\includeaudio{a.wav} \\includevideo{t}{}{clip.avi}");
  node_->SetBaseUrl(("file://" + dir_ + "/doc.tex").c_str());
  {
    PrintPass print(node_);
    ASSERT_GE(print.PageCount(), 1);
    EXPECT_TRUE(print.DrawPage(1));
  }
  EXPECT_EQ(Take(), Lines{});
  EXPECT_EQ(qv::OpenMciDeviceCount(), 0);
}

TEST_F(MediaNodesTest, ANetworkDocumentOpensNoLocalFile) {
  Open("\\includeaudio{file://" + wave_ + "}\\includevideo{f}{}{file://" + clip_ + "}",
       "http://example.org/doc.tex");
  EXPECT_EQ(Take(), Lines{});
  EXPECT_EQ(Nodes<TFmtAudioNode>().at(0)->GetPlayer(), nullptr);
}

TEST_F(MediaNodesTest, VideosShowTheirClipOrTheAlternative) {
  SetEnableVideoAutoPlay(TRUE);
  Open("\\includevideo{f}{}{missing.avi}\n\n\\includevideo[320][240]{t}{Alt}{clip.avi}\n\n"
       "\\includevideo{T}{}{c.mpg}\\includevideo{true}{}{c.MOV}\\includevideo*{no}{x}{clip.avi}");
  const auto video = Nodes<TFmtVideoNode>();
  ASSERT_EQ(video.size(), 5u);
  // A missing file: the alternative at its own size.
  EXPECT_FALSE(video[0]->IsReady());
  EXPECT_EQ(PlainTextOf(video[0]->GetAlternative()), "Inline video would be here.");
  EXPECT_GT(video[0]->GetExtent().width, 0);
  EXPECT_EQ(video[0]->GetExtent().width, video[0]->GetAlternative()->GetExtent().width);
  EXPECT_EQ(video[0]->GetExtent().height, video[0]->GetAlternative()->GetExtent().height);
  // The explicit size in pixels; the player window over the box, started once.
  ASSERT_TRUE(video[1]->IsReady());
  EXPECT_EQ(pass_.PixelsOf(video[1]->GetExtent().width), 320);
  EXPECT_EQ(pass_.PixelsOf(video[1]->GetExtent().height), 240);
  CVideoWindow* player = video[1]->GetPlayerWindow();
  ASSERT_NE(player, nullptr);
  char text[64] = {};
  ::GetWindowText(player->GetSafeHwnd(), text, sizeof text);
  EXPECT_STREQ(text, "QV MCI VIDEO WINDOW");
  EXPECT_EQ(player->GetDlgCtrlID(), 4002);
  EXPECT_TRUE(player->IsWindowVisible());
  EXPECT_EQ(::GetParent(player->GetSafeHwnd()), view_.GetSafeHwnd());
  ShowInView();
  int plays = 0;
  for (const std::string& line : Take()) plays += line.rfind("mci play", 0) == 0;
  EXPECT_EQ(plays, 1);
  // mpeg and mov are known but get no player.
  EXPECT_EQ(video[2]->GetVideoType(), TFmtVideoNode_PI::kMpeg);
  EXPECT_EQ(video[3]->GetVideoType(), TFmtVideoNode_PI::kMov);
  for (int i : {0, 2, 3}) {
    EXPECT_EQ(video[size_t(i)]->GetPlayerWindow(), nullptr) << i;
    CContextMenuInfo menu;
    EXPECT_FALSE(video[size_t(i)]->GetContextMenu(&menu)) << i;
  }
  CContextMenuInfo menu;
  EXPECT_TRUE(video[1]->GetContextMenu(&menu));
  // Without an explicit size, the clip's own.
  EXPECT_EQ(pass_.PixelsOf(video[4]->GetExtent().width), 64);
  // "T" and "true" write {t}, "no" {f}; the starred form stays starred.
  const std::string latex = LaTeX();
  for (const char* piece : {"\\includevideo{f}{\\colorbox{black}", "{missing.avi}",
                            "\\includevideo[320][240]{t}{Alt}{clip.avi}", "\\includevideo{t}{\\colorbox{black}",
                            "{c.mpg}\\includevideo{t}{", "{c.MOV}\\includevideo*{f}{x}{clip.avi}"})
    EXPECT_NE(latex.find(piece), std::string::npos) << piece << "\n" << latex;
}

// An alternative with no text of its own, a picture or another clip, is
// the video's alternative too; only an empty one gives way to the default.
TEST_F(MediaNodesTest, AnAlternativeWithoutTextIsKept) {
  Open("\\includevideo{f}{\\includegraphics{p.bmp}}{a.avi}\n\n"
       "\\includevideo{f}{\\includevideo{f}{Alt}{b.avi}}{c.avi}\n\n\\includevideo{f}{ }{d.avi}");
  const auto video = Nodes<TFmtVideoNode>();
  ASSERT_EQ(video.size(), 3u);
  EXPECT_NE(CheckedCast<TFmtImageNode_PI>(video[0]->GetAlternative()), nullptr);
  auto* inner = CheckedCast<TFmtVideoNode>(video[1]->GetAlternative());
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(PlainTextOf(inner->GetAlternative()), "Alt");
  EXPECT_EQ(PlainTextOf(video[2]->GetAlternative()), "Inline video would be here.");
  const std::string latex = LaTeX();
  for (const char* piece : {"\\includevideo{f}{\\includegraphics{p.bmp}}{a.avi}",
                            "\\includevideo{f}{\\includevideo{f}{Alt}{b.avi}}{c.avi}"})
    EXPECT_NE(latex.find(piece), std::string::npos) << piece << "\n" << latex;
}

// An empty file argument gives the name "EmptyFileName.bmp", and is
// written back as it was: that name is none the document gave. (A document
// that gives it itself is written the same way, and reads back to it.)
TEST_F(MediaNodesTest, AnEmptyFileArgumentIsWrittenEmpty) {
  Open("\\includevideo{f}{x}{ }\n\n\\includeaudio{}\n\n\\includevideo{f}{y}{EmptyFileName.bmp}");
  const auto video = Nodes<TFmtVideoNode>();
  const auto audio = Nodes<TFmtAudioNode>();
  ASSERT_EQ(video.size(), 2u);
  ASSERT_EQ(audio.size(), 1u);
  for (const CString* name : {&video[0]->GetFileName(), &video[1]->GetFileName(), &audio[0]->GetFileName()})
    EXPECT_STREQ(*name, "EmptyFileName.bmp");
  const std::string latex = LaTeX();
  for (const char* piece : {"\\includevideo{f}{x}{ }", "\\includeaudio{ }", "\\includevideo{f}{y}{ }"})
    EXPECT_NE(latex.find(piece), std::string::npos) << piece << "\n" << latex;
}

TEST_F(MediaNodesTest, StopRewindsAndTheViewsCommandsReachTheClip) {
  SetEnableVideoAutoPlay(FALSE);
  Open("\\includevideo{f}{}{clip.avi}");
  auto* video = Nodes<TFmtVideoNode>().at(0);
  ASSERT_TRUE(video->IsReady());
  const std::string name = "\"" + clip_ + "\"";
  Take();
  EXPECT_EQ(video->Play(), 1);
  EXPECT_EQ(video->Pause(), 1);
  EXPECT_EQ(video->Stop(), 1);
  EXPECT_EQ(Take(), (Lines{"mci play " + name + " -> 0", "mci pause " + name + " -> 0",
                           "mci seek " + name + " to start -> 0"}));
}

TEST_F(MediaNodesTest, ALateClipKeepsItsExplicitSize) {
  TestHost host;
  host.Serve("http://example.org/clip.avi", ReadWholeFile(clip_));
  Load("\\includevideo[100][50]{f}{Alt}{clip.avi}");
  node_->SetBaseUrl("http://example.org/doc.tex");
  host.Know(node_);
  ShowInView();
  auto* video = Nodes<TFmtVideoNode>().at(0);
  EXPECT_FALSE(video->IsReady());
  EXPECT_EQ(video->GetExtent().width, video->GetAlternative()->GetExtent().width);
  ASSERT_EQ(host.DeliverPending(), 1);
  ShowInView();
  ASSERT_TRUE(video->IsReady());
  EXPECT_EQ(pass_.PixelsOf(video->GetExtent().width), 100);
  EXPECT_EQ(pass_.PixelsOf(video->GetExtent().height), 50);
}

TEST_F(MediaNodesTest, AHundredLoadsLeaveNoDeviceOpen) {
  SetEnableAudioAutoPlay(TRUE);
  for (int i = 0; i < 100; ++i) {
    Open("\\includeaudio{a.wav}\\includevideo{t}{}{clip.avi}");
    ASSERT_EQ(qv::OpenMciDeviceCount(), 3) << i;  // waveaudio, the sound and the clip
  }
  Load("");
  EXPECT_EQ(qv::OpenMciDeviceCount(), 0);
  EXPECT_EQ(CMciAudioPlayer::PlayerCount(), 0);
}

// The opens of a document's file lines in the trace.
int FileOpens(const Lines& lines) {
  int n = 0;
  for (const std::string& line : lines) n += line.rfind("mci open \"", 0) == 0;
  return n;
}

// A clip that cannot be opened is tried once for the document, however
// many nodes show it; a sound likewise. A new file of the same name (a
// changed file) is tried again.
TEST_F(MediaNodesTest, AFileThatFailsIsOpenedOncePerDocument) {
  const std::string junk = "RIFF\x10\x00\x00\x00" "AVI JUNK\x04\x00\x00\x00" "abcd";
  WriteMediaFile(dir_, "broken.avi", Bytes(junk));
  WriteMediaFile(dir_, "broken.wav", Bytes("RIFF\x10\x00\x00\x00WAVEdata\x04\x00\x00\x00abcd"));
  std::string text;
  for (int i = 0; i < 5; ++i) text += "\\includevideo{f}{}{broken.avi}\\includeaudio{broken.wav} ";
  Open(text);
  for (TFmtVideoNode* video : Nodes<TFmtVideoNode>()) EXPECT_FALSE(video->IsReady());
  EXPECT_EQ(FileOpens(Take()), 2);
  Reload(text);
  EXPECT_EQ(FileOpens(Take()), 0);
  WriteMediaFile(dir_, "broken.avi", EncodeAvi(16, 8, {0xFF0000}, 10));
  Reload(text);
  EXPECT_EQ(FileOpens(Take()), 5);
  for (TFmtVideoNode* video : Nodes<TFmtVideoNode>()) EXPECT_TRUE(video->IsReady());
}

// The opens of one content share a bounded wait: each open waits at most
// what is left of it, and once it is spent the clips not yet opened keep
// their alternative, with one message. Here every open takes 1.5 s on the
// clock the document reads: the second is tried with what is left (whether
// a clip opens in that real time is the machine's), the others not.
TEST_F(MediaNodesTest, TheOpensOfAContentShareABoundedWait) {
  qv::UseManualClock(1000);
  qv::SetMciTraceSink(
      [](const char* line, void*) {
        Traced().push_back(line);
        if (std::string(line).rfind("mci open \"", 0) == 0) qv::AdvanceClock(1500);
      },
      nullptr);
  std::string text;
  for (int i = 0; i < 4; ++i) {
    const std::string name = "c" + std::to_string(i) + ".avi";
    WriteMediaFile(dir_, name, Bytes(ReadWholeFile(clip_)));
    text += "\\includevideo{f}{}{" + name + "}";
  }
  text += "\\includeaudio{a.wav}";
  const int mode = GetParseErrorMode();
  SetParseErrorMode(kParseErrorsCollect);
  ClearCollectedParseErrors();
  Open(text);
  const auto video = Nodes<TFmtVideoNode>();
  ASSERT_EQ(video.size(), 4u);
  EXPECT_TRUE(video[0]->IsReady());
  EXPECT_FALSE(video[2]->IsReady());
  EXPECT_FALSE(video[3]->IsReady());
  EXPECT_EQ(Nodes<TFmtAudioNode>().at(0)->GetPlayer(), nullptr);
  EXPECT_EQ(FileOpens(Take()), 2);
  int waits = 0;
  const TObList& errors = GetCollectedParseErrors();
  for (POSITION pos = errors.GetHeadPosition(); pos;)
    waits += static_cast<const TParseError*>(errors.GetNext(pos))->m_messageId == 25039;
  EXPECT_EQ(waits, 1);
  // A new content has the whole wait again.
  Reload(text);
  EXPECT_EQ(FileOpens(Take()), 2);
  ClearCollectedParseErrors();
  SetParseErrorMode(mode);
  qv::UseSystemClock();
}

TEST_F(MediaNodesTest, LinksDescribeThemselvesAndWriteBack) {
  Open("\\audioLink{a.wav}{s}\\videoLink{clip.avi}{v}");
  auto* audio = Nodes<TFmtAudioLinkNode>().at(0);
  auto* video = Nodes<TFmtVideoLinkNode>().at(0);
  CString text;
  EXPECT_STREQ(audio->GetDescription(text), "Audio link: a.wav");
  audio->GetTooltip(text);
  EXPECT_STREQ(text, "Click to play sound");
  EXPECT_STREQ(video->GetDescription(text), "Video link: clip.avi");
  video->GetTooltip(text);
  EXPECT_STREQ(text, "Click to play video");
  EXPECT_EQ(LaTeX(), "\\par\n\\audioLink{a.wav}{s}\\videoLink{clip.avi}{v}%\n");
  // A file whose name would end the quoted name early is not played.
  const std::string quoted = WriteMediaFile(dir_, "a\"b.avi", Bytes(ReadWholeFile(clip_)));
  video->PlayFile(quoted.c_str());
  EXPECT_EQ(Take(), Lines{});
  // Deleting the link closes the clip it plays.
  video->PlayFile(clip_.c_str());
  EXPECT_EQ(qv::OpenMciDeviceCount(), 1);
  Load("");
  EXPECT_EQ(qv::OpenMciDeviceCount(), 0);
}

}  // namespace
}  // namespace qvtest
