// The host's records behind the instance headers it hands to add-ins, and
// the registry of those that are alive.
//
// Every host entry gets an instance header from the add-in and reaches its
// context through the header's hostData. The add-in may pass anything, so
// the host answers only a header that one of its live records embeds and
// whose hostData is that record: a made-up pointer, a header whose record
// has ended, or a record not yet bound is no instance. The lookup is a hash
// lookup that reads nothing behind the pointer.
#pragma once

#include <cstdint>
#include <memory>

#include "core/AddInInterface.h"

class IFmtDocument;

class TAddInInstanceRecord {
 public:
  // Header: size, version 2, the kind, addInData and hostData null; the
  // ownership check on (1).
  explicit TAddInInstanceRecord(uint16_t kind);
  virtual ~TAddInInstanceRecord();
  TAddInInstanceRecord(const TAddInInstanceRecord&) = delete;
  TAddInInstanceRecord& operator=(const TAddInInstanceRecord&) = delete;

  QAInstance* GetHeader() { return &m_header; }
  // Sets the document the instance works on and makes the header point at
  // this record. The document is known by its pointer only: the plug-in
  // answers it while a live plug-in document shows it.
  void Bind(IFmtDocument* document);
  IFmtDocument* GetDocument() const { return m_document; }

  // Non-zero while the DOM entries refuse handles of other documents.
  int32_t GetOwnershipCheck() const { return m_ownershipCheck; }
  void SetOwnershipCheck(int32_t flag) { m_ownershipCheck = flag; }

  // The live, bound record behind a header; null for anything else.
  static TAddInInstanceRecord* FromInstance(const QAInstance* instance);

  // The host counts its calls into an add-in that carry a header: while
  // one runs, the add-in may be using the header (a dialog it shows runs
  // the page's listeners, which may end the instance). Entering and
  // leaving with a header no live record has does nothing.
  static void EnterCall(const QAInstance* instance);
  static void LeaveCall(const QAInstance* instance);
  bool IsInCall() const { return m_calls > 0; }
  // Ends the record: deleted now, or, while a call with its header runs,
  // when the outermost such call returns (its owner lets go of it now).
  static void End(std::unique_ptr<TAddInInstanceRecord> record);

 private:
  static TAddInInstanceRecord* Find(const QAInstance* instance);

  QAInstance m_header;
  IFmtDocument* m_document = nullptr;
  int32_t m_ownershipCheck = 1;
  int m_calls = 0;
  bool m_endWhenIdle = false;
};
