/*
 * Stores the program's own pictures and icons by type and number and answers the Windows resource
 * calls from them. AddModuleResource fills the store; FindResource picks between a library's
 * version block, a bundle's pictures and this store. The handle it gives for a picture or icon is
 * the record's address, which LoadResource passes on and LockResource and SizeofResource cast
 * back.
 */
#include "platform/Resources.h"

#include <charconv>
#include <cstring>
#include <map>
#include <memory>

#include "platform/Libraries.h"
#include "platform/ResourceModule.h"
#include "platform/ResourceRecord.h"

namespace qv {
namespace {

enum class Type { Bitmap = 2, Icon = 3 };

// The records live for the process: handles point at them and LockResource
// hands out their bytes, so replacing a file's resource keeps the old
// record (a program adds its files once).
struct Store {
  std::map<std::pair<int, int>, Resource*> byId;  // (type, number)
  // Owns the records, replaced ones included; byId points only at the newest for each key.
  std::vector<std::unique_ptr<Resource>> all;
};

Store& S() {
  static Store store;
  return store;
}

bool Refuse(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

int TypeOf(LPCSTR type) {
  if (!IS_INTRESOURCE(type)) return -1;
  int t = int(reinterpret_cast<uintptr_t>(type));
  // Type 14, RT_GROUP_ICON, finds the same record as RT_ICON, since an icon is kept as one whole
  // file.
  return t == int(Type::Bitmap) || t == int(Type::Icon) ? t : (t == 14 ? int(Type::Icon) : -1);
}

}  // namespace

int ResourceNumber(LPCSTR name) {
  // Tested first, because a null pointer would otherwise pass as the number 0.
  if (!name) return -1;
  if (IS_INTRESOURCE(name)) return int(reinterpret_cast<uintptr_t>(name));
  if (name[0] != '#') return -1;
  const char* first = name + 1;
  const char* last = first + std::strlen(first);
  int n = -1;
  auto [p, ec] = std::from_chars(first, last, n);
  // The whole rest of the name must be digits in range: "#1135" gives 1135, while "#", "#12x" and
  // "#70000" give -1.
  return ec == std::errc() && p == last && first != last && n >= 0 && n <= 0xFFFF ? n : -1;
}

bool AddModuleResource(const char* name, std::string_view bytes, std::string* error) {
  std::string file = name ? name : "";
  size_t slash = file.rfind('/');
  std::string base = file.substr(slash == std::string::npos ? 0 : slash + 1);
  // The first dot splits the name: "res/1135.bmp" gives "1135" and "bmp", but "1135.old.bmp" gives
  // the extension "old.bmp" and is refused.
  size_t dot = base.find('.');
  if (dot == std::string::npos) return Refuse(error, file + ": no extension");
  std::string stem = base.substr(0, dot), ext = base.substr(dot + 1);
  int number = -1;
  auto [p, ec] = std::from_chars(stem.data(), stem.data() + stem.size(), number);
  if (ec != std::errc() || p != stem.data() + stem.size() || number < 0 || number > 0xFFFF)
    return Refuse(error, file + ": not named by a number");
  Type type;
  if (ext == "bmp") {
    type = Type::Bitmap;
    if (bytes.size() < 14 || bytes.substr(0, 2) != "BM") return Refuse(error, file + ": not a bitmap file");
    bytes.remove_prefix(14);
  } else if (ext == "ico") {
    type = Type::Icon;
  } else {
    return Refuse(error, file + ": unknown kind of resource");
  }
  Store& s = S();
  auto key = std::make_pair(int(type), number);
  auto it = s.byId.find(key);
  // The full name is compared, folder included, so 1135.bmp from two folders collides instead of
  // one silently hiding the other.
  if (it != s.byId.end() && it->second->file != file)
    return Refuse(error, file + ": number " + std::to_string(number) + " is taken by " + it->second->file);
  s.all.push_back(std::make_unique<Resource>(Resource{file, std::string(bytes)}));
  s.byId[key] = s.all.back().get();
  return true;
}

}  // namespace qv

HRSRC FindResource(HINSTANCE module, LPCSTR name, LPCSTR type) {
  // A library read as data holds one resource: its version block.
  if (module && qv::IsLoadedLibrary(module)) {
    if (qv::ResourceNumber(name) != 1 || !IS_INTRESOURCE(type) || reinterpret_cast<uintptr_t>(type) != 16)
      return nullptr;
    return reinterpret_cast<HRSRC>(const_cast<void*>(qv::LibraryVersionResource(module)));
  }
  // A null module passes and means the program's own.
  if (module && module != AfxGetInstanceHandle() && !qv::IsResourceModule(module)) return nullptr;
  int number = qv::ResourceNumber(name);
  int t = qv::TypeOf(type);
  if (number < 0 || t < 0) return nullptr;
  // A bundle with pictures of its own answers bitmaps from them alone.
  const qv::ResourceBundle* bundle = nullptr;
  // Icons skip this branch, and so does a null module, even while a bundle is current. A bundle
  // without a [bitmaps] section falls through to the store.
  if (module && t == int(qv::Type::Bitmap) && qv::FindModuleBundle(module, &bundle) && bundle && bundle->hasBitmaps) {
    auto own = bundle->bitmaps.find(UINT(number));
    return own == bundle->bitmaps.end() ? nullptr
                                        : reinterpret_cast<HRSRC>(const_cast<qv::Resource*>(&own->second));
  }
  auto it = qv::S().byId.find({t, number});
  return it == qv::S().byId.end() ? nullptr : reinterpret_cast<HRSRC>(it->second);
}

HGLOBAL LoadResource(HINSTANCE, HRSRC resource) { return resource; }

LPVOID LockResource(HGLOBAL data) {
  if (!data) return nullptr;
  auto* r = static_cast<qv::Resource*>(data);
  return r->bytes.data();
}

DWORD SizeofResource(HINSTANCE, HRSRC resource) {
  // For a bitmap this is 14 less than the size of its file.
  return resource ? DWORD(reinterpret_cast<qv::Resource*>(resource)->bytes.size()) : 0;
}

// Nothing is released, since the store or the bundle owns the record; FALSE is what Windows
// returns for success.
BOOL FreeResource(HGLOBAL) { return FALSE; }
