/*
 * Plays the sound or video file a link in the document points to. Activating a link requests its
 * URL; when the file arrives, the request passes the local name to PlayFile, which the audio and
 * video links implement differently. Once the file has arrived, further activations play it
 * without a new request. Video links share a single MCI alias, so one clip plays at a time, and
 * the link that opened it is remembered until the clip is closed.
 */
#include "interactive/TFmtMediaLinkNodes.h"

#include <cstring>

#include "core/TUrlRequest.h"
#include "core/XDomTables.h"
#include "core/XType.h"
#include "format/Primitives.h"
#include "interactive/MediaPlayers.h"
#include "platform/mmsystem.h"

IMPLEMENT_XTYPE(TFmtAudioLinkNode)
IMPLEMENT_XTYPE(TFmtVideoLinkNode)

// The link's URL request: what arrives is played.
class TMediaLinkRequest : public TUrlRequest {
 public:
  explicit TMediaLinkRequest(TFmtMediaLinkNode* owner) : m_owner(owner) {}
  // The base class handles the arrival first, then the request's own GetLocalFile() is played, the
  // same name a later Activate uses. A null or empty name plays nothing.
  void OnFileArrived(const char* localFile, void* context) override {
    TUrlRequest::OnFileArrived(localFile, context);
    if (localFile && *localFile) m_owner->PlayFile(GetLocalFile());
  }

 private:
  TFmtMediaLinkNode* m_owner;
};

namespace {

// The video link whose clip plays under the alias, if any.
TFmtVideoLinkNode*& ClipOwner() {
  static TFmtVideoLinkNode* owner = nullptr;
  return owner;
}

// The device is looked up before the close because the alias no longer names it afterwards.
// Clearing the owner keeps the destructor of this clip's link from closing a clip that another
// link opens later.
void CloseClip() {
  if (MCIDEVICEID device = mciGetDeviceID(TFmtVideoLinkNode::kAlias)) ForgetMediaEnd(device);
  mciSendString("close SATMOVIE", nullptr, 0, nullptr);
  ClipOwner() = nullptr;
}

}  // namespace

// ----- TFmtMediaLinkNode -----

TFmtMediaLinkNode::TFmtMediaLinkNode() : m_request(std::make_unique<TMediaLinkRequest>(this)) {}

TFmtMediaLinkNode::TFmtMediaLinkNode(TFmtNode* display, TFmtNode* target)
    : TFmtLinkNode(display, target), m_request(std::make_unique<TMediaLinkRequest>(this)) {}

// The copy gets a fresh request bound to itself, so a file that arrives for it is played through
// the copy and not through the source.
TFmtMediaLinkNode::TFmtMediaLinkNode(const TFmtMediaLinkNode& source)
    : TFmtLinkNode(source), m_request(std::make_unique<TMediaLinkRequest>(this)) {}

TFmtMediaLinkNode::~TFmtMediaLinkNode() = default;

CString TFmtMediaLinkNode::GetUrl() {
  CString url;
  if (GetTarget()) GetTarget()->GetText(url);
  url.Trim();
  return url;
}

int TFmtMediaLinkNode::Activate(TFmtNode*, IFmtDocument* document, IFmtLinkView*, CDC*, UINT) {
  if (m_request->HasArrived())
    PlayFile(m_request->GetLocalFile());
  else {
    m_request->SetSourceUrl(GetSourceUrl());
    m_request->Request(GetUrl(), document, nullptr);  // once in the link's life
  }
  return kActivationHandled;
}

void TFmtMediaLinkNode::WriteLaTeX(CString& text, int& column) {
  const char* name = CommandName();
  text += name;
  column += int(std::strlen(name));
  WriteTarget(text, column);
  WriteSide(GetDisplay(), text, column);
}

// ----- TFmtAudioLinkNode -----

void TFmtAudioLinkNode::RegisterType(XType& t) {
  t.Describe({"TFmtAudioLinkNode", "audio-link", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtLinkNode::classType,
              &XType::CreateObject<TFmtAudioLinkNode>, &xdom::ToOwnInterface<TFmtAudioLinkNode>,
              &xdom::FromOwnInterface});
}

XObject* TFmtAudioLinkNode::Clone() const { return new TFmtAudioLinkNode(*this); }
TFmtAudioLinkNode* TFmtAudioLinkNode::Duplicate() { return static_cast<TFmtAudioLinkNode*>(Clone()); }

void TFmtAudioLinkNode::PlayFile(const char* localFile) {
  // SND_ASYNC returns while the sound is still playing; SND_NODEFAULT keeps silent, instead of
  // playing the system default sound, when the file cannot be found.
  if (localFile && *localFile) sndPlaySound(localFile, SND_ASYNC | SND_NODEFAULT);
}

CString& TFmtAudioLinkNode::GetDescription(CString& text) {
  text = "Audio link: ";
  text += GetUrl();
  return text;
}

BOOL TFmtAudioLinkNode::GetTooltip(CString& text) {
  text = "Click to play sound";
  return TRUE;
}

// ----- TFmtVideoLinkNode -----

void TFmtVideoLinkNode::RegisterType(XType& t) {
  t.Describe({"TFmtVideoLinkNode", "video-link", QV_DOM_ELEMENT_NODE, &g_atomTex, &TFmtLinkNode::classType,
              &XType::CreateObject<TFmtVideoLinkNode>, &xdom::ToOwnInterface<TFmtVideoLinkNode>,
              &xdom::FromOwnInterface});
}

TFmtVideoLinkNode::~TFmtVideoLinkNode() {
  if (ClipOwner() == this) CloseClip();
}

XObject* TFmtVideoLinkNode::Clone() const { return new TFmtVideoLinkNode(*this); }
TFmtVideoLinkNode* TFmtVideoLinkNode::Duplicate() { return static_cast<TFmtVideoLinkNode*>(Clone()); }

void TFmtVideoLinkNode::PlayFile(const char* localFile) {
  // A double quote would end the quoted name early and let the rest of the
  // name be read as keywords: such a file is not played.
  if (!localFile || !*localFile || std::strchr(localFile, '"')) return;
  // The quotes keep a name with spaces in one piece: C:\My Clips\a.avi gives open "C:\My
  // Clips\a.avi" alias SATMOVIE.
  CString command = "open \"";
  command += localFile;
  command += "\" alias SATMOVIE";
  // A clip already playing holds the alias: the open fails and nothing
  // more happens.
  if (mciSendString(command, nullptr, 0, nullptr) != 0) return;
  // Set only after a successful open, so a failed one leaves the link of the playing clip as
  // owner.
  ClipOwner() = this;
  const MCIDEVICEID device = mciGetDeviceID(kAlias);
  // The watch is in place before play starts. Its callback captures no link, and a play that fails
  // closes the clip at once, since the alias would otherwise stay taken and block later opens.
  WatchMediaEnd(device, [] { CloseClip(); });
  if (mciSendString("play SATMOVIE notify", nullptr, 0, MediaNotifyWindow()) != 0) CloseClip();
}

CString& TFmtVideoLinkNode::GetDescription(CString& text) {
  text = "Video link: ";
  text += GetUrl();
  return text;
}

BOOL TFmtVideoLinkNode::GetTooltip(CString& text) {
  text = "Click to play video";
  return TRUE;
}

void RegisterMediaLinkClasses() { RegisterTypes({&TFmtAudioLinkNode::classType, &TFmtVideoLinkNode::classType}); }
