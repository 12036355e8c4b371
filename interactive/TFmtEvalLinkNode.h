// Evaluation links: a link whose activation hands a command text to an
// evaluation engine, an add-in that declares the engine's MIME type (the
// link's target). The add-in gets one instance per link and works back
// through the host's table: it may ask the link to fetch files for it and
// enable or disable the link.
//
// The add-in host lies above this library; the link reaches it through
// IEvalLinkHost, which the plug-in installs, and keeps what the host made
// for it as an IEvalLinkInstance.
#pragma once

#include <memory>

#include "format/TFmtLinkNode.h"

class TFmtEvalLinkNode;
class TEvalLinkRequest;

// The host's side of one link's add-in instance.
class IEvalLinkInstance {
 public:
  virtual ~IEvalLinkInstance() = default;
  // Makes sure an add-in serving the type is loaded and has an instance
  // for this link (newInstance once for each load of the add-in), then
  // binds the instance to the document of this activation. False when no
  // add-in serves the type, it cannot be loaded or it refuses the
  // instance: what was bound before stays.
  virtual bool Prepare(const char* mimeType, IFmtDocument* document) = 0;
  // The add-in's evaluate; its status is not used.
  virtual void Evaluate(const char* mimeType, const char* command) = 0;
  // The add-in's urlArrived when its add-in is loaded; 1 otherwise.
  virtual uint16_t UrlArrived(const char* localFile) = 0;
  // The document the instance was last bound to; null before.
  virtual IFmtDocument* GetCallerDocument() const = 0;
};

class IEvalLinkHost {
 public:
  virtual ~IEvalLinkHost() = default;
  // A new, unbound instance record for the link. Destroying it ends the
  // add-in's instance (destroyInstance while the add-in is loaded), after
  // which its header is no live instance.
  virtual std::unique_ptr<IEvalLinkInstance> NewInstance(TFmtEvalLinkNode* link) = 0;
};

// The installed host; null when none is (every activation then answers not
// handled). Installing does not pass ownership.
IEvalLinkHost* GetEvalLinkHost();
void SetEvalLinkHost(IEvalLinkHost* host);

class TFmtEvalLinkNode : public TFmtLinkNode {
  DECLARE_XTYPE(TFmtEvalLinkNode)
 public:
  TFmtEvalLinkNode();
  // The link takes target (a sequence node whose text is the MIME type)
  // and display over; null leaves an empty list. A null or empty name is
  // "an unknown evaluation".
  TFmtEvalLinkNode(const char* name, TFmtNode* target, const char* command, TFmtNode* display);
  // Name and command are copied; the copy has no instance and no request.
  TFmtEvalLinkNode(const TFmtEvalLinkNode& source);
  ~TFmtEvalLinkNode() override;

  XObject* Clone() const override;
  TFmtEvalLinkNode* Duplicate() override;

  const CString& GetName() const { return m_name; }
  const CString& GetCommand() const { return m_command; }
  // The target's plain text, blanks at both ends trimmed, as a label link
  // reads its label: read from TeX the target is one word, but a DOM edit
  // puts the node it gives into a list.
  CString GetMimeType() const;

  // RunEvalLink: the add-in's instance prepared and bound to the
  // activation's document, then the command (or the run-time value it
  // names) evaluated: handled; not handled when the link is disabled, no
  // add-in serves it, the command is empty, or the link's material (its
  // source's, else its document's) is not a local file's and the reader's
  // permission refuses it (MayDriveEngine).
  int Activate(TFmtNode* root, IFmtDocument* document, IFmtLinkView* view, CDC* dc, UINT modifiers) override;

  void Enable() { SetEnabled(TRUE); }
  void Disable() { SetEnabled(FALSE); }

  // A file the add-in asks for, resolved against the document's address
  // and fetched by the host's rules (a file: URL only for a local
  // document). The file that arrived is delivered again for the same URL;
  // another URL is fetched anew; a request while one is pending is
  // dropped.
  void RequestUrl(const char* url, IFmtDocument* document);
  // Delivers the file to the add-in (urlArrived) when one has arrived and
  // the add-in is loaded; its status, else 1.
  uint16_t DeliverArrivedFile();
  IEvalLinkInstance* GetInstance() const { return m_instance.get(); }

  // "Evaluation link for " and the name.
  CString& GetDescription(CString& text) override;
  BOOL GetStatusText(CString& text) override;
  BOOL GetTooltip(CString& text) override;
  int GetLinkColorIndex() override;
  // \evalLink{name}{type}{command}{display}; a brace that does not pair
  // and "%" in name and command are escaped, so the text reads back as
  // one link.
  void WriteLaTeX(CString& text, int& column) override;

 private:
  CString m_name;
  CString m_command;
  std::unique_ptr<TEvalLinkRequest> m_request;
  std::unique_ptr<IEvalLinkInstance> m_instance;
};

// \evalLink{name}{MIME type}{command}{display}.
void RegisterEvalLinkPrimitive();
void RegisterEvalLinkClasses();
