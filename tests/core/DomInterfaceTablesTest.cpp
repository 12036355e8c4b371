// The positions of the entries of the DOM interface tables: add-ins and the
// DOM bridge call them by number, so the order is part of the add-in
// interface.
#include <gtest/gtest.h>

#include <cstddef>

#include "core/DomInterface.h"

// Both helpers are compiled as C, so they need C linkage to be found by the linker. One goes
// through the header's macro; the other knows only that a handle begins with a table pointer and
// calls entry 3.
extern "C" int32_t QvTestNodeTypeFromC(QVDomNode* handle);
extern "C" int32_t QvTestNodeTypeByEntryFromC(void* handle);

namespace {

// The position of a table member, counted in entries from 0.
#define ENTRY(Table, member) (offsetof(Table, member) / sizeof(void (*)()))

// ENTRY divides a byte offset by the size of a function pointer, so the numbers hold for 32-bit
// and 64-bit builds alike. Moving or inserting an entry shifts those after it, and already
// compiled add-ins would then call the wrong function.
TEST(DomInterfaceTables, NodeEntries) {
  EXPECT_EQ(ENTRY(QVDomNodeTable, getNodeName), 0u);
  EXPECT_EQ(ENTRY(QVDomNodeTable, getNodeValue), 1u);
  EXPECT_EQ(ENTRY(QVDomNodeTable, setNodeValue), 2u);
  EXPECT_EQ(ENTRY(QVDomNodeTable, getNodeType), 3u);
  EXPECT_EQ(ENTRY(QVDomNodeTable, getParentNode), 4u);
  EXPECT_EQ(ENTRY(QVDomNodeTable, getChildNodes), 5u);
  EXPECT_EQ(ENTRY(QVDomNodeTable, getFirstChild), 6u);
  EXPECT_EQ(ENTRY(QVDomNodeTable, getLastChild), 7u);
  EXPECT_EQ(ENTRY(QVDomNodeTable, getPreviousSibling), 8u);
  EXPECT_EQ(ENTRY(QVDomNodeTable, getNextSibling), 9u);
  EXPECT_EQ(ENTRY(QVDomNodeTable, getAttributes), 10u);
  EXPECT_EQ(ENTRY(QVDomNodeTable, getOwnerDocument), 11u);
  EXPECT_EQ(ENTRY(QVDomNodeTable, insertBefore), 12u);
  EXPECT_EQ(ENTRY(QVDomNodeTable, replaceChild), 13u);
  EXPECT_EQ(ENTRY(QVDomNodeTable, removeChild), 14u);
  EXPECT_EQ(ENTRY(QVDomNodeTable, appendChild), 15u);
  EXPECT_EQ(ENTRY(QVDomNodeTable, hasChildNodes), 16u);
  EXPECT_EQ(ENTRY(QVDomNodeTable, cloneNode), 17u);
  // Entries 0 to 17 make 18. The size check also catches an entry added at the end, which no
  // position above would notice.
  EXPECT_EQ(sizeof(QVDomNodeTable), 18 * sizeof(void*));
  // The table pointer must come first in the handle, because callers read the handle's first word
  // as the table.
  EXPECT_EQ(offsetof(QVDomNode, table), 0u);
}

// The element table embeds the whole node table as its first member, so its own entries begin at
// 18. This is what lets code holding an element handle use it as a node handle without converting
// it.
TEST(DomInterfaceTables, ElementEntries) {
  EXPECT_EQ(ENTRY(QVDomElementTable, node), 0u);
  EXPECT_EQ(ENTRY(QVDomElementTable, getTagName), 18u);
  EXPECT_EQ(ENTRY(QVDomElementTable, getAttribute), 19u);
  EXPECT_EQ(ENTRY(QVDomElementTable, setAttribute), 20u);
  EXPECT_EQ(ENTRY(QVDomElementTable, removeAttribute), 21u);
  EXPECT_EQ(ENTRY(QVDomElementTable, getAttributeNode), 22u);
  EXPECT_EQ(ENTRY(QVDomElementTable, setAttributeNode), 23u);
  EXPECT_EQ(ENTRY(QVDomElementTable, removeAttributeNode), 24u);
  EXPECT_EQ(ENTRY(QVDomElementTable, getElementsByTagName), 25u);
  EXPECT_EQ(ENTRY(QVDomElementTable, normalize), 26u);
  // 18 node entries and 9 of its own make 27.
  EXPECT_EQ(sizeof(QVDomElementTable), 27 * sizeof(void*));
}

// Four entries follow the 18 inherited ones: 18 + 4 = 22.
TEST(DomInterfaceTables, AttrEntries) {
  EXPECT_EQ(ENTRY(QVDomAttrTable, getName), 18u);
  EXPECT_EQ(ENTRY(QVDomAttrTable, getSpecified), 19u);
  EXPECT_EQ(ENTRY(QVDomAttrTable, getValue), 20u);
  EXPECT_EQ(ENTRY(QVDomAttrTable, setValue), 21u);
  EXPECT_EQ(sizeof(QVDomAttrTable), 22 * sizeof(void*));
}

// Character data adds 8 entries to the node's 18, and text adds one more to those 26. The nesting
// is two levels deep, so a new node entry would move all of these.
TEST(DomInterfaceTables, CharacterDataAndTextEntries) {
  EXPECT_EQ(ENTRY(QVDomCharacterDataTable, getData), 18u);
  EXPECT_EQ(ENTRY(QVDomCharacterDataTable, setData), 19u);
  EXPECT_EQ(ENTRY(QVDomCharacterDataTable, getLength), 20u);
  EXPECT_EQ(ENTRY(QVDomCharacterDataTable, substringData), 21u);
  EXPECT_EQ(ENTRY(QVDomCharacterDataTable, appendData), 22u);
  EXPECT_EQ(ENTRY(QVDomCharacterDataTable, insertData), 23u);
  EXPECT_EQ(ENTRY(QVDomCharacterDataTable, deleteData), 24u);
  EXPECT_EQ(ENTRY(QVDomCharacterDataTable, replaceData), 25u);
  EXPECT_EQ(sizeof(QVDomCharacterDataTable), 26 * sizeof(void*));
  // Reached through the embedded character data table, getData must still be at 18, so a text
  // handle also works as a character data handle.
  EXPECT_EQ(ENTRY(QVDomTextTable, characterData.getData), 18u);
  // The first entry that belongs to text alone comes right after the 26 of character data.
  EXPECT_EQ(ENTRY(QVDomTextTable, splitText), 26u);
  EXPECT_EQ(sizeof(QVDomTextTable), 27 * sizeof(void*));
}

// Twelve document entries follow the node's: 18 + 12 = 30. The create functions are part of the
// fixed order as well.
TEST(DomInterfaceTables, DocumentEntries) {
  EXPECT_EQ(ENTRY(QVDomDocumentTable, getDoctype), 18u);
  EXPECT_EQ(ENTRY(QVDomDocumentTable, getImplementation), 19u);
  EXPECT_EQ(ENTRY(QVDomDocumentTable, getDocumentElement), 20u);
  EXPECT_EQ(ENTRY(QVDomDocumentTable, getElementsByTagName), 21u);
  EXPECT_EQ(ENTRY(QVDomDocumentTable, createElement), 22u);
  EXPECT_EQ(ENTRY(QVDomDocumentTable, createDocumentFragment), 23u);
  EXPECT_EQ(ENTRY(QVDomDocumentTable, createTextNode), 24u);
  EXPECT_EQ(ENTRY(QVDomDocumentTable, createComment), 25u);
  EXPECT_EQ(ENTRY(QVDomDocumentTable, createCDATASection), 26u);
  EXPECT_EQ(ENTRY(QVDomDocumentTable, createProcessingInstruction), 27u);
  EXPECT_EQ(ENTRY(QVDomDocumentTable, createAttribute), 28u);
  EXPECT_EQ(ENTRY(QVDomDocumentTable, createEntityReference), 29u);
  EXPECT_EQ(sizeof(QVDomDocumentTable), 30 * sizeof(void*));
}

// Each of these tables continues independently from 18, so the same number means different
// functions: entry 18 is getName for a document type but getPublicId for an entity or a notation.
// A caller must know the node type before going past entry 17.
TEST(DomInterfaceTables, DocumentTypeEntityNotationAndPIEntries) {
  EXPECT_EQ(ENTRY(QVDomDocumentTypeTable, getName), 18u);
  EXPECT_EQ(ENTRY(QVDomDocumentTypeTable, getEntities), 19u);
  EXPECT_EQ(ENTRY(QVDomDocumentTypeTable, getNotations), 20u);
  EXPECT_EQ(sizeof(QVDomDocumentTypeTable), 21 * sizeof(void*));
  EXPECT_EQ(ENTRY(QVDomEntityTable, getPublicId), 18u);
  EXPECT_EQ(ENTRY(QVDomEntityTable, getSystemId), 19u);
  EXPECT_EQ(ENTRY(QVDomEntityTable, getNotationName), 20u);
  EXPECT_EQ(sizeof(QVDomEntityTable), 21 * sizeof(void*));
  EXPECT_EQ(ENTRY(QVDomNotationTable, getPublicId), 18u);
  EXPECT_EQ(ENTRY(QVDomNotationTable, getSystemId), 19u);
  EXPECT_EQ(sizeof(QVDomNotationTable), 20 * sizeof(void*));
  EXPECT_EQ(ENTRY(QVDomProcessingInstructionTable, getTarget), 18u);
  EXPECT_EQ(ENTRY(QVDomProcessingInstructionTable, getData), 19u);
  EXPECT_EQ(ENTRY(QVDomProcessingInstructionTable, setData), 20u);
  EXPECT_EQ(sizeof(QVDomProcessingInstructionTable), 21 * sizeof(void*));
  // An entity reference adds nothing to the node table, so its size is exactly that of a node.
  EXPECT_EQ(sizeof(QVDomEntityReferenceTable), 18 * sizeof(void*));
}

// Lists, maps and the implementation object are not nodes. Their tables do not embed the node
// table and count from 0, so a node entry number must not be used on them.
TEST(DomInterfaceTables, ListMapAndImplementationEntries) {
  EXPECT_EQ(ENTRY(QVDomNodeListTable, getLength), 0u);
  EXPECT_EQ(ENTRY(QVDomNodeListTable, item), 1u);
  EXPECT_EQ(sizeof(QVDomNodeListTable), 2 * sizeof(void*));
  EXPECT_EQ(ENTRY(QVDomNamedNodeMapTable, getNamedItem), 0u);
  EXPECT_EQ(ENTRY(QVDomNamedNodeMapTable, setNamedItem), 1u);
  EXPECT_EQ(ENTRY(QVDomNamedNodeMapTable, getLength), 2u);
  EXPECT_EQ(ENTRY(QVDomNamedNodeMapTable, item), 3u);
  EXPECT_EQ(ENTRY(QVDomNamedNodeMapTable, removeNamedItem), 4u);
  // Five entries, 0 to 4; removeNamedItem comes last, after item, and not next to setNamedItem.
  EXPECT_EQ(sizeof(QVDomNamedNodeMapTable), 5 * sizeof(void*));
  EXPECT_EQ(ENTRY(QVDomImplementationTable, hasFeature), 0u);
  EXPECT_EQ(sizeof(QVDomImplementationTable), sizeof(void*));
}

// Stands in for getNodeType with a fixed answer, so the result shows which entry was called.
int32_t AnswerSeven(QVDomNode*) { return 7; }

// Checks the agreement from the caller's side: the C code must land on the function that C++
// stored under the member name.
TEST(DomInterfaceTables, AddInsReadTheNodeTypeThroughEntryThree) {
  // The empty initialiser leaves the other entries null, so only a call through the right position
  // can return 7.
  QVDomNodeTable table = {};
  table.getNodeType = AnswerSeven;
  QVDomNode handle = {&table};
  EXPECT_EQ(QvTestNodeTypeFromC(&handle), 7);
  // This helper never names the member; it gives 7 only if position 3 and the layout of the handle
  // are both right.
  EXPECT_EQ(QvTestNodeTypeByEntryFromC(&handle), 7);
}

}  // namespace
