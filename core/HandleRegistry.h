// The handles the DOM bridge has handed out. Every DOM object that the
// bridge gives to an add-in (as its interface address) or to a script (as
// a 32-bit id) is registered here with its kind, and leaves when the
// object is destroyed, so a handle is answered only while its object lives
// and only as the kind it was handed out as.
//
// Ids run from 1 to 2^31-1 and are never given again in the process, not
// even after a reset: an id that outlived its object can never name a new
// one. An object keeps its id while it lives. Lookups, by address or by id,
// are hash lookups that never read the object, so a forged or stale
// address is refused without being touched.
#pragma once

#include <cstddef>
#include <cstdint>

enum class THandleKind : uint8_t {
  kNone = 0,
  kNode = 1,
  kNodeList = 2,
  kNamedNodeMap = 3,
  kImplementation = 4,
};

// Registers the object under the kind and answers its id; an object that
// is registered already keeps its id (registered as another kind it takes
// the new kind and a new id). 0 for null, and when the ids are spent.
uint32_t RegisterHandle(const void* object, THandleKind kind);

// The kind an address is registered as; kNone when it is not registered.
THandleKind HandleKindOf(const void* object);
inline bool IsHandleOfKind(const void* object, THandleKind kind) {
  return object && HandleKindOf(object) == kind;
}
// The id of a registered address; 0 when it is not registered.
uint32_t HandleIdOf(const void* object);
// The address registered under an id as that kind; null when the id is
// unknown, gone or of another kind.
const void* HandleOfId(uint32_t id, THandleKind kind);

// Called by the destructor of every class that owns an interface object.
void ForgetHandle(const void* object);

size_t HandleCount();
// The id the next registration will get (tests check that ids are spent).
uint32_t NextHandleId();
