// Version blocks read from a named ELF section of a library file. Nothing
// of the file is trusted: the ELF header, the section table, the section
// names and the version block are each checked against the file's real
// size before they are used, and a file that fails any check has no
// version block.
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/winver.h"

namespace {

// Limits far above any real version block or section table.
constexpr uint64_t kMaxSectionTable = 1u << 20;
constexpr uint64_t kMaxNames = 1u << 20;
constexpr uint64_t kMaxBlock = 1u << 16;  // a block's length is a 16-bit field
constexpr int kMaxDepth = 8;

bool ReadAt(int fd, uint64_t offset, void* out, size_t size) {
  auto* p = static_cast<char*>(out);
  while (size > 0) {
    const ssize_t n = ::pread(fd, p, size, off_t(offset));
    if (n <= 0) return false;
    p += n;
    offset += uint64_t(n);
    size -= size_t(n);
  }
  return true;
}

bool Within(uint64_t offset, uint64_t size, uint64_t fileSize) { return offset <= fileSize && size <= fileSize - offset; }

}  // namespace

namespace qv {

// The bytes of the version section of a 64-bit ELF file of this machine's
// byte order; false when there is none or the file is not sound. isElf
// tells whether the file was such an ELF file at all.
bool ReadVersionSection(const char* path, std::vector<unsigned char>& bytes, bool* isElf) {
  if (isElf) *isElf = false;
  if (!path || !*path) return false;
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const uint64_t fileSize = uint64_t(st.st_size);

  Elf64_Ehdr eh{};
  if (fileSize < sizeof eh || !ReadAt(fd, 0, &eh, sizeof eh)) return false;
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64) return false;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  if (eh.e_ident[EI_DATA] != ELFDATA2LSB) return false;
#else
  if (eh.e_ident[EI_DATA] != ELFDATA2MSB) return false;
#endif
  if (isElf) *isElf = true;
  if (eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shnum == 0 || eh.e_shstrndx >= eh.e_shnum) return false;
  const uint64_t tableSize = uint64_t(eh.e_shnum) * sizeof(Elf64_Shdr);
  if (tableSize > kMaxSectionTable || !Within(eh.e_shoff, tableSize, fileSize)) return false;
  std::vector<Elf64_Shdr> sections(eh.e_shnum);
  if (!ReadAt(fd, eh.e_shoff, sections.data(), tableSize)) return false;

  const Elf64_Shdr& names = sections[eh.e_shstrndx];
  if (names.sh_type != SHT_STRTAB || names.sh_size == 0 || names.sh_size > kMaxNames ||
      !Within(names.sh_offset, names.sh_size, fileSize))
    return false;
  std::string nameTable(size_t(names.sh_size), '\0');
  if (!ReadAt(fd, names.sh_offset, nameTable.data(), nameTable.size())) return false;

  for (const Elf64_Shdr& s : sections) {
    if (s.sh_name >= nameTable.size()) continue;
    const char* name = nameTable.data() + s.sh_name;
    const size_t room = nameTable.size() - s.sh_name;
    if (::strnlen(name, room) == room || std::strcmp(name, QV_VERSION_SECTION) != 0) continue;
    if (s.sh_type == SHT_NOBITS || s.sh_size < 6 || s.sh_size > kMaxBlock ||
        !Within(s.sh_offset, s.sh_size, fileSize))
      return false;
    bytes.resize(size_t(s.sh_size));
    return ReadAt(fd, s.sh_offset, bytes.data(), bytes.size());
  }
  return false;
}

}  // namespace qv

namespace {

uint16_t Word(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }

size_t Align4(size_t n) { return (n + 3) & ~size_t(3); }

// One node of a version block: its key (UTF-16 units, without the zero),
// its value and the range of its children, all within the node.
struct Node {
  size_t start = 0, end = 0;
  std::u16string key;
  size_t valueStart = 0, valueBytes = 0;
  bool text = false;
  size_t childStart = 0;
};

// Reads the node at offset within [offset, limit); false when its lengths
// leave the limit or its key has no end.
bool ReadNode(const unsigned char* block, size_t offset, size_t limit, Node& node) {
  if (offset > limit || limit - offset < 6) return false;
  const size_t length = Word(block + offset);
  const size_t valueLength = Word(block + offset + 2);
  const uint16_t type = Word(block + offset + 4);
  if (length < 6 || length > limit - offset || type > 1) return false;
  node.start = offset;
  node.end = offset + length;
  node.text = type == 1;
  node.key.clear();
  size_t p = offset + 6;
  for (;;) {
    if (node.end - p < 2) return false;
    const char16_t unit = Word(block + p);
    p += 2;
    if (!unit) break;
    node.key.push_back(unit);
  }
  node.valueStart = Align4(p);
  node.valueBytes = node.text ? valueLength * 2 : valueLength;
  if (node.valueStart > node.end) node.valueStart = node.end;
  if (node.valueBytes > node.end - node.valueStart) return false;
  node.childStart = std::min(Align4(node.valueStart + node.valueBytes), node.end);
  return true;
}

// Checks the node and everything below it.
bool CheckTree(const unsigned char* block, size_t offset, size_t limit, int depth) {
  Node node;
  if (depth > kMaxDepth || !ReadNode(block, offset, limit, node)) return false;
  for (size_t child = node.childStart; child < node.end;) {
    if (node.end - child < 6) break;  // padding
    Node c;
    if (!ReadNode(block, child, node.end, c) || !CheckTree(block, child, node.end, depth + 1)) return false;
    child = Align4(c.end);
  }
  return true;
}

bool SameKey(const std::u16string& key, const std::string& name) {
  if (key.size() != name.size()) return false;
  for (size_t i = 0; i < key.size(); ++i) {
    char16_t a = key[i];
    char b = name[i];
    if (a < 0x80 && b >= 0 && std::tolower(int(a)) == std::tolower(int(b))) continue;
    return false;
  }
  return true;
}

bool FindChild(const unsigned char* block, const Node& parent, const std::string& name, Node& found) {
  for (size_t child = parent.childStart; child < parent.end;) {
    if (parent.end - child < 6) break;
    if (!ReadNode(block, child, parent.end, found)) return false;
    if (SameKey(found.key, name)) return true;
    child = Align4(found.end);
  }
  return false;
}

}  // namespace

DWORD GetFileVersionInfoSize(LPCSTR fileName, DWORD* handle) {
  if (handle) *handle = 0;
  std::vector<unsigned char> bytes;
  if (!qv::ReadVersionSection(fileName, bytes, nullptr)) return 0;
  const size_t length = Word(bytes.data());
  if (length > bytes.size() || !CheckTree(bytes.data(), 0, length, 0)) return 0;
  // The block, then room for a Windows-1252 copy of each of its texts at
  // half its offset, then a zero byte.
  return DWORD(Align4(length) + Align4(length) / 2 + 4);
}

BOOL GetFileVersionInfo(LPCSTR fileName, DWORD, DWORD len, LPVOID data) {
  if (!data) return FALSE;
  std::vector<unsigned char> bytes;
  if (!qv::ReadVersionSection(fileName, bytes, nullptr)) return FALSE;
  const size_t length = Word(bytes.data());
  if (length > bytes.size() || !CheckTree(bytes.data(), 0, length, 0)) return FALSE;
  const size_t needed = Align4(length) + Align4(length) / 2 + 4;
  if (len < needed) return FALSE;
  std::memset(data, 0, needed);
  std::memcpy(data, bytes.data(), length);
  return TRUE;
}

BOOL VerQueryValue(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* len) {
  if (buffer) *buffer = nullptr;
  if (len) *len = 0;
  if (!block || !subBlock || !buffer) return FALSE;
  auto* base = static_cast<unsigned char*>(const_cast<void*>(block));
  const size_t length = Word(base);
  Node node;
  if (!ReadNode(base, 0, length, node)) return FALSE;
  const char* p = subBlock;
  while (*p) {
    while (*p == '\\') ++p;
    if (!*p) break;
    const char* end = std::strchr(p, '\\');
    const std::string name = end ? std::string(p, end) : std::string(p);
    p = end ? end : p + std::strlen(p);
    Node child;
    if (!FindChild(base, node, name, child)) return FALSE;
    node = child;
  }
  if (!node.text) {
    if (node.valueBytes == 0) return FALSE;
    *buffer = base + node.valueStart;
    if (len) *len = UINT(node.valueBytes);
    return TRUE;
  }
  // Texts are handed out in the Windows code page; the copy of a text at
  // offset X of the block lives at half that offset in the area after it,
  // so no two copies overlap.
  unsigned char* ansiArea = base + Align4(length);
  const size_t units = node.valueBytes / 2;
  if (units == 0) {
    *buffer = ansiArea + Align4(length) / 2;  // the buffer's final zero
    if (len) *len = 1;
    return TRUE;
  }
  unsigned char* out = ansiArea + node.valueStart / 2;
  size_t n = 0;
  for (; n < units; ++n) {
    const uint32_t unit = Word(base + node.valueStart + 2 * n);
    if (!unit) break;
    const int c = qv::UnicodeToCp1252(unit);
    out[n] = c < 0 ? '?' : (unsigned char)(c);
  }
  // A text without its zero loses its last character to it.
  if (n == units) --n;
  out[n] = 0;
  *buffer = out;
  if (len) *len = UINT(n + 1);
  return TRUE;
}
