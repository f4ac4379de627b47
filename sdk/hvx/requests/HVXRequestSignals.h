// The request-signal routine: a small fingerprint of the moment a request or a click is made,
// which the ad server may use to tell people from scripts. It is not secret and not a stub;
// it packs coarse facts into one query parameter:
//
//     ms=<base64url of "v=<sdk
//     version>&tz=<minutes>&sm=<w>x<h>&vv=<views>&rf=<flags>&tf=<0|1>[&id=<id>&it=<type>]">
//
// v   the SDK version text the request entry was given
// tz  HVXTimeZoneOffsetMinutes (1440 is UTC)
// sm  the main screen's current-mode size in pixels
// vv  how many visible views the key window holds (HVXWalkViews)
// rf  the reachability flags of the default route, hex
// tf  1 when a touch on an ad was seen before this request (the touch entry)
// id, it  the device identifier and its type (HVXGestureIdUtil), never when the user opted
//         out of ad tracking
//
// A click adds "cs=<base64url of "ai=<ai>&tz=..&tf=..">" to the click URL. base64url without
// padding keeps the text query-safe.
#pragma once

#include <string>

// First request entry: remembers the SDK version for the next signal. Answers 1.
int HVXSignalRequestBegin(const std::string& sdkVersion);
// Second request entry: writes "ms=<value>" into `out`; 1 on success.
int HVXSignalRequestWrite(std::string& out);
// Click entry: writes "cs=<value>" for the click's "ai" parameter into `out`; 1 on success,
// 0 for an empty "ai".
int HVXSignalRoutineClickEntry(const std::string& ai, std::string& out);
// Touch entry: a touch on an ad was seen.
void HVXSignalTouchSeen();
// Forgets the touch and the version (tests).
void HVXSignalReset();
