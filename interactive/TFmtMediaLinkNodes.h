// The audio and video links. The target's plain text is the file's URL,
// fetched once through the link's URL request (a local file only for a
// local document) at the first activation; once it has arrived, every
// activation plays it at once. A copy starts with a fresh request.
//
// An audio link plays a wave file in the background (sndPlaySound). A
// video link opens the file under the alias SATMOVIE and plays it with a
// notification, so the window stays responsive; the alias closes when the
// clip ends, when the link is deleted, or at exit. An activation while a
// clip plays finds the alias busy and does nothing, and a file name that
// holds a double quote (which would end the quoted name in the command)
// is not played.
#pragma once

#include <memory>

#include "format/TFmtLinkNode.h"

class TMediaLinkRequest;

class TFmtMediaLinkNode : public TFmtLinkNode {
 public:
  TFmtMediaLinkNode();
  TFmtMediaLinkNode(TFmtNode* display, TFmtNode* target);
  // A fresh request: nothing asked for, nothing arrived.
  TFmtMediaLinkNode(const TFmtMediaLinkNode& source);
  ~TFmtMediaLinkNode() override;

  CString GetUrl();
  // Always handled: plays what has arrived, else asks for the file.
  int Activate(TFmtNode* root, IFmtDocument* document, IFmtLinkView* view, CDC* dc, UINT modifiers) override;
  void WriteLaTeX(CString& text, int& column) override;

  // Plays the arrived file (PlaySoundFile, PlayVideoFile).
  virtual void PlayFile(const char* localFile) = 0;
  const TMediaLinkRequest* GetRequest() const { return m_request.get(); }

 protected:
  virtual const char* CommandName() const = 0;

 private:
  std::unique_ptr<TMediaLinkRequest> m_request;
};

class TFmtAudioLinkNode : public TFmtMediaLinkNode {
  DECLARE_XTYPE(TFmtAudioLinkNode)
 public:
  using TFmtMediaLinkNode::TFmtMediaLinkNode;
  TFmtAudioLinkNode(const TFmtAudioLinkNode& source) = default;
  XObject* Clone() const override;
  TFmtAudioLinkNode* Duplicate() override;

  void PlayFile(const char* localFile) override;
  // "Audio link: " and the URL; the tooltip "Click to play sound".
  CString& GetDescription(CString& text) override;
  BOOL GetTooltip(CString& text) override;

 protected:
  const char* CommandName() const override { return "\\audioLink"; }
};

class TFmtVideoLinkNode : public TFmtMediaLinkNode {
  DECLARE_XTYPE(TFmtVideoLinkNode)
 public:
  static constexpr const char* kAlias = "SATMOVIE";

  using TFmtMediaLinkNode::TFmtMediaLinkNode;
  TFmtVideoLinkNode(const TFmtVideoLinkNode& source) : TFmtMediaLinkNode(source) {}
  ~TFmtVideoLinkNode() override;
  XObject* Clone() const override;
  TFmtVideoLinkNode* Duplicate() override;

  void PlayFile(const char* localFile) override;
  // "Video link: " and the URL; the tooltip "Click to play video".
  CString& GetDescription(CString& text) override;
  BOOL GetTooltip(CString& text) override;

 protected:
  const char* CommandName() const override { return "\\videoLink"; }
};

void RegisterMediaLinkClasses();
void RegisterAudioLinkPrimitive();
void RegisterVideoLinkPrimitive();
