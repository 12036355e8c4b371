// What the plug-in host does for the document subsystems: downloads through
// the browser and the text of documents named by \input. The plug-in
// installs its implementation when it starts; tests install a double
// (tests/support/TestHost.h).
//
// A document is known here by its IFmtDocument, which the host maps to the
// document object of its plug-in instance; the document itself gives its
// base address (IFmtDocument::GetBaseUrl).
#pragma once

#include "platform/CString.h"

class IFmtDocument;
class TUrlRequest;

// What \input gets for a resolved URL.
enum class TInputText {
  kText,         // the text is there (it may be empty)
  kMissing,      // no such document: a local file that does not exist or
                 // may not be read, or a download that failed
  kUnavailable,  // not there yet: a download is under way
};

class THostServices {
 public:
  virtual ~THostServices() = default;

  // Hands a URL other than file: to the document's document object, which
  // downloads it through the browser and, later and on the user-interface
  // thread, calls request->OnFileArrived(local file, context), with an
  // empty name when it cannot be had. False when the document has no
  // document object: then nothing arrives.
  virtual bool RequestUrl(IFmtDocument* document, const CString& url, TUrlRequest* request,
                          void* context) = 0;

  // The request is being destroyed: nothing may be delivered to it any more.
  virtual void CancelUrlRequest(TUrlRequest* request) = 0;

  // The text of a document other than file: for \input: kText with the
  // text when its download has arrived, kMissing when the download failed,
  // else kUnavailable with the download started (or still running); the
  // document object lays out again the documents that waited for it when it
  // arrives or fails.
  virtual TInputText ReadUrlText(IFmtDocument* document, const CString& url, CString& text) = 0;
};

// The installed host; null when none is. Installing does not pass ownership.
THostServices* GetHostServices();
void SetHostServices(THostServices* host);

// The document's base address, empty without a document.
CString GetDocumentBaseUrl(IFmtDocument* document);

// A name or URL from the document resolved against its base address.
CString ResolveDocumentUrl(IFmtDocument* document, const char* name);

// Whether the document may read local files: only a document that is
// itself a local file (file:/// or file://localhost/) may, so a page from
// the network, inline data, a pop-up or another host's file cannot read
// files of the machine it is shown on.
bool LocalFilesPermitted(IFmtDocument* document);

// The address whose rights material has: the address of the source it was
// read from when one is given (material a local document read from
// elsewhere keeps that source's rights), else the document's own.
CString RightsUrl(IFmtDocument* document, const char* sourceUrl);

// The source address of the material being read now: set by the reader
// while a command it read from another source than its document builds
// its nodes (TReadingSourceScope), so that the nodes that fetch files, run
// programs or drive engines keep the rights of where they came from. Empty
// (never null) while the document's own material is read.
const char* ReadingSourceUrl();

// The address whose rights what the innermost scope has read has: of its
// source address (ReadingSourceUrl) and every other address whose material
// supplied tokens while it lived (NoteMaterialFrom), the one with the
// fewest rights; empty when all of it was the document's own. A link takes
// this when it is made after reading its arguments, so a target that a
// macro or an input from elsewhere supplied is judged as material from
// there.
const char* ReadingRightsUrl();

// Tells the innermost scope that material from URL (an address that is
// not local: a macro body defined by text from there, or an input level
// read from there) supplies tokens now. Constant time: only the scope's
// choice changes, which its enclosing scope learns when it ends.
void NoteMaterialFrom(const char* url);

// Makes the address the source address for its life; a null or empty one
// keeps the address of an enclosing scope (material read inside material
// from elsewhere stays from elsewhere). Every scope collects the addresses
// noted while it lives (NoteMaterialFrom), those of the scopes inside it
// included, and hands them on to the scope around it when it ends.
class TReadingSourceScope {
 public:
  explicit TReadingSourceScope(const char* url);
  ~TReadingSourceScope();
  TReadingSourceScope(const TReadingSourceScope&) = delete;
  TReadingSourceScope& operator=(const TReadingSourceScope&) = delete;

  void Note(const char* url);
  const char* GetSourceUrl() const { return source_ ? source_->c_str() : ""; }
  const char* GetRightsUrl() const;

 private:
  TReadingSourceScope* previous_;
  CString own_;                      // the address given, when one was
  const CString* source_ = nullptr;  // own_ or the enclosing scope's; null: the document's own
  CString read_;                     // of the addresses noted, the one with the fewest rights
  int readRank_ = 0;
};

// Whether material with the rights of READER may read URL (resolved): a
// file: URL only when the reader is a local file itself; everything else
// when it is; otherwise only http and https addresses of the reader's own
// origin (scheme, host and port). A reader without an address reads
// nothing. Whatever may not be read reads as missing.
bool MayReadUrl(const char* reader, const char* url);

// The text of a resolved URL for \input and its kin, read with the rights
// of the source given (see RightsUrl).
TInputText FetchInputText(IFmtDocument* document, const CString& url, CString& text,
                          const char* sourceUrl = nullptr);

// The TeX text that \input reads in place of a missing local document: a
// red framed line that names the document as written. The name stands in
// \verb with '(' as the delimiter, or another one when the name holds a
// '(' (which would end \verb early); a name that holds every delimiter is
// left out.
CString MissingInputText(const char* name);

// The whole of a local regular file, byte for byte; false when it cannot be
// read.
bool ReadLocalFile(const char* path, CString& text);
