// Numbers of the TeX reader's messages in its string table (tex.strings).
#pragma once

#include "platform/wintypes.h"

constexpr UINT kMsgUnexpectedEndLookingForBrace = 25022;
constexpr UINT kMsgMacroTokenOutsideDefinition = 25090;
constexpr UINT kMsgConditionalsTooDeep = 25092;
constexpr UINT kMsgRecursiveMacro = 60002;
constexpr UINT kMsgMacrosTooDeep = 25093;
constexpr UINT kMsgExpansionBudgetSpent = 25094;
constexpr UINT kMsgInputTooDeep = 25095;
constexpr UINT kMsgMissingOptionBracket = 60003;
constexpr UINT kMsgMissingOptionDigit = 60004;
