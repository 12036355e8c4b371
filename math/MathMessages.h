// Numbers of the mathematics readers' messages in their string table
// (math.strings).
#pragma once

#include "platform/wintypes.h"

constexpr UINT kMsgRightWithoutLeft = 25036;
constexpr UINT kMsgEndAfterLeft = 25038;
constexpr UINT kMsgEndAfterRight = 25040;
constexpr UINT kMsgEndBeforeRight = 25042;
constexpr UINT kMsgBadLeftDelimiter = 25044;
constexpr UINT kMsgBadRightDelimiter = 25046;
constexpr UINT kMsgBadBigDelimiter = 25048;
constexpr UINT kMsgMissingOf = 25058;
