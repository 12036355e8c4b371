// Numbers of the TeX reader's messages in its string table (tex.strings).
#pragma once

#include "platform/wintypes.h"

// Gives each message of the reader a compile-time number for looking its text up in the string
// table, so code names a message and never spells out its wording. The numbers are all distinct
// but follow no numeric order, so a new one has to be compared with the whole list, not just with
// its neighbours.
constexpr UINT kMsgUnexpectedEndLookingForBrace = 25022;
constexpr UINT kMsgMacroTokenOutsideDefinition = 25090;
constexpr UINT kMsgConditionalsTooDeep = 25092;
// Above 32767, like 60003 and 60004 below: UINT holds it, while a signed 16-bit variable would
// turn it negative.
constexpr UINT kMsgRecursiveMacro = 60002;
constexpr UINT kMsgMacrosTooDeep = 25093;
constexpr UINT kMsgExpansionBudgetSpent = 25094;
constexpr UINT kMsgInputTooDeep = 25095;
constexpr UINT kMsgControlCharacterAsBlank = 25097;
constexpr UINT kMsgCharacterOutsideCodePage = 25098;
constexpr UINT kMsgMissingOptionBracket = 60003;
constexpr UINT kMsgMissingOptionDigit = 60004;
constexpr UINT kMsgUnmatchedCloseBrace = 25012;
constexpr UINT kMsgWaitingForInputFile = 25013;
constexpr UINT kMsgLabelLinkMissingName = 25034;
constexpr UINT kMsgEmptyImageFileName = 25030;
constexpr UINT kMsgUnreadablePicture = 25026;
constexpr UINT kMsgPicturesPastBudget = 25027;
constexpr UINT kMsgMissingMacroName = 25050;
// The constant after this one is a menu name, not message text: NewMenuRoutine interns it when the
// name argument yields no symbol.
constexpr UINT kMsgEmptyMenuName = 25054;
// The name \newmenu and \usemenu use for an empty one, so the two pair.
constexpr char kEmptyMenuName[] = "!!EmptyMenuName!!";
constexpr UINT kMsgOptionalDefaultUnsupported = 25051;
constexpr UINT kMsgUnmatchedBraceInMath = 25052;
constexpr UINT kMsgScriptOutsideMath = 25060;
constexpr UINT kMsgUnexpectedEndInPicture = 25057;
constexpr UINT kMsgUnexpectedEndInTabbing = 25062;
constexpr UINT kMsgNestedTooDeep = 25100;
constexpr UINT kMsgBadColumnSpec = 25008;
constexpr UINT kMsgUnexpectedEndInArray = 25010;
constexpr UINT kMsgArrayTooLarge = 25101;
constexpr UINT kMsgMissingArgument = 25110;
constexpr UINT kMsgUnexpectedEndInDirList = 25014;
constexpr UINT kMsgDirListAlignment = 25016;
constexpr UINT kMsgDirListDirection = 25018;
