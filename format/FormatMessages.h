// Numbers of the formatter's messages in its string table (format.strings).
#pragma once

#include "platform/wintypes.h"

constexpr UINT kMsgParboxPosition = 25056;
constexpr UINT kMsgMinipagePosition = 25070;
