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

TAddInInstanceRecord* TAddInInstanceRecord::FromInstance(const QAInstance* instance) {
  if (!instance) return nullptr;
  auto found = LiveHeaders().find(instance);
  if (found == LiveHeaders().end()) return nullptr;
  TAddInInstanceRecord* record = found->second;
  // The add-in may have written over the header: only a header that still
  // names its own record counts.
  return record->m_header.hostData == record ? record : nullptr;
}
