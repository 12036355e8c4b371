// Character encodings of XML entities: their codes and names, detection
// from an entity's first bytes, and decoding and encoding of one character.
//
// Decoders yield Unicode scalar values only: a malformed or cut-short
// sequence, a surrogate and anything above U+10FFFF become U+FFFD. Byte
// order is an argument, never process-wide state, so one source's byte
// order cannot affect another's.
#pragma once

#include "platform/wintypes.h"

enum : UINT {
  kEncodingDetect = 0,  // not yet known: detect from the first bytes
  kEncodingAscii = 1,
  kEncodingLatin1 = 2,  // "ISO-8859-1", the code of every byte source
  kEncodingUtf8 = 3,
  kEncodingUtf16 = 4,
  kEncodingUcs2 = 5,
  kEncodingUcs4 = 6,
};

constexpr int kReplacementChar = 0xFFFD;
constexpr int kMaxEncodedBytes = 6;  // longest form any encoder writes

// "ASCII", "ISO-8859-1", "UTF-8", "UTF-16", "ISO-10646-UCS-2",
// "ISO-10646-UCS-4"; "Unknown" for 0 and every code above 6.
const char* EncodingName(UINT code);

// The code whose name equals `name` ignoring case ("US-ASCII" is taken as
// "ASCII"); 0 when none does or `name` is null.
UINT EncodingFromName(const char* name);

// Decides the encoding of an entity from its first bytes (at most four,
// only those present in [*pos, length)). Sets *bigEndian and advances *pos
// past a byte-order mark (UTF-16 FE FF / FF FE, UTF-8 EF BB BF). Anything
// not recognised is UTF-8, so the answer is never 0.
UINT DetectEncoding(const BYTE* bytes, int length, int* pos, bool* bigEndian);

// Decode the character at *pos in bytes [0, length) and advance *pos past
// it. A sequence that is well formed so far but cut off at `length` answers
// false without moving when more input may follow (atEnd false); at the end
// of input it decodes to U+FFFD instead. Never reads at or past `length`.
// Codes 0, 1, 2 and every unknown code take one byte unchanged.
bool DecodeChar(UINT code, const BYTE* bytes, int length, int* pos, int* result, bool bigEndian,
                bool atEnd);
bool DecodeUtf8(const BYTE* bytes, int length, int* pos, int* result, bool atEnd);
bool DecodeUtf16(const BYTE* bytes, int length, int* pos, int* result, bool bigEndian, bool atEnd);
bool DecodeUcs2(const BYTE* bytes, int length, int* pos, int* result, bool bigEndian, bool atEnd);
bool DecodeUcs4(const BYTE* bytes, int length, int* pos, int* result, bool bigEndian, bool atEnd);

// Writes the encoded bytes of `ch` at *pos and advances *pos past them; the
// buffer needs kMaxEncodedBytes of room. A character the encoding cannot
// represent writes nothing. Codes 0, 1, 2 and unknown codes write the low byte.
void EncodeChar(UINT code, BYTE* buffer, int* pos, UINT ch, bool bigEndian);
// UTF-8 as first defined: forms of up to six bytes, nothing from 80000000 up.
void EncodeUtf8(BYTE* buffer, int* pos, UINT ch);
void EncodeUtf16(BYTE* buffer, int* pos, UINT ch, bool bigEndian);
void EncodeUcs2(BYTE* buffer, int* pos, UINT ch, bool bigEndian);
void EncodeUcs4(BYTE* buffer, int* pos, UINT ch, bool bigEndian);
