#include "core/AddInInstances.h"

#include <unordered_map>

namespace {

// Header address to record. Records enter when they are made and leave in
// their destructor, so the map holds exactly the live ones; there is
// nothing to reset. A record destroyed after the map (at exit) has nothing
// to leave.
using LiveMap = std::unordered_map<const QAInstance*, TAddInInstanceRecord*>;
LiveMap* g_live = nullptr;

struct LiveHeadersMap : LiveMap {
  LiveHeadersMap() { g_live = this; }
  ~LiveHeadersMap() { g_live = nullptr; }
};

LiveMap& LiveHeaders() {
  static LiveHeadersMap live;
  return live;
}

}  // namespace

TAddInInstanceRecord::TAddInInstanceRecord(uint16_t kind)
    : m_header{sizeof(QAInstance), QA_INSTANCE_VERSION, kind, 0, nullptr, nullptr} {
  LiveHeaders()[&m_header] = this;
}

TAddInInstanceRecord::~TAddInInstanceRecord() {
  if (g_live) g_live->erase(&m_header);
}

void TAddInInstanceRecord::Bind(IFmtDocument* document) {
  m_document = document;
  m_header.hostData = this;
}

TAddInInstanceRecord* TAddInInstanceRecord::Find(const QAInstance* instance) {
  if (!instance) return nullptr;
  auto found = LiveHeaders().find(instance);
  return found == LiveHeaders().end() ? nullptr : found->second;
}

TAddInInstanceRecord* TAddInInstanceRecord::FromInstance(const QAInstance* instance) {
  TAddInInstanceRecord* record = Find(instance);
  if (!record) return nullptr;
  // The add-in may have written over the header: only a header that still
  // names its own record counts.
  return record->m_header.hostData == record ? record : nullptr;
}

void TAddInInstanceRecord::EnterCall(const QAInstance* instance) {
  if (TAddInInstanceRecord* record = Find(instance)) ++record->m_calls;
}

void TAddInInstanceRecord::LeaveCall(const QAInstance* instance) {
  TAddInInstanceRecord* record = Find(instance);
  if (!record || record->m_calls == 0) return;
  if (--record->m_calls > 0 || !record->m_endWhenIdle) return;
  // Its end may call the add-in once more (destroyInstance) with the
  // header: that call ends nothing again.
  record->m_endWhenIdle = false;
  delete record;
}

void TAddInInstanceRecord::End(std::unique_ptr<TAddInInstanceRecord> record) {
  if (!record || !record->IsInCall()) return;
  record->m_endWhenIdle = true;
  record.release();
}
