#pragma once
// Free-form remarks and the web page's events that the track report carries
// in remark1 and remark2. Both lists may be written from any thread.
#include <list>
#include <string>

// Keeps an event of the web page in g_pageEvents as one JSON object whose
// only member, named by the text's first value, holds the event, the time and
// the data joined by commas. Texts over 256 characters, texts without the
// event, time and data members in that order, and anything beyond the
// hundredth event are dropped; true when the event was kept.
bool AddPageEvent(const std::wstring& text);

// Appends {"key":"value"} (quoted) or {"key":value} to g_trackRemarks unless
// an equal remark is already there.
void AddTrackRemark(const std::wstring& key, const std::wstring& value, bool quoted);

// The remarks separated by ",", in ANSI. Joining stops after the remark that
// takes the text past 2000 characters.
std::string JoinTrackRemarks(const std::list<std::wstring>& remarks);
