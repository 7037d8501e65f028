#pragma once
// The stand-in product program that the fake installer can leave at the
// install path: a copy of the fake installer with a marker file beside it
// ("<copy>.standin"). Started as the product, the copy finds its marker and
// only appends its command line to "<copy>.commands.log" (one UTF-8 line per
// start, without the program name), then exits with 0.
#include <string>

// Copies the program to target (creating the missing folders) and writes the
// marker; false with a description in error when a step fails.
bool LeaveStandInProduct(const std::wstring& programPath, const std::wstring& target, std::wstring& error);

// The program at that path is a stand-in product.
bool IsStandInProduct(const std::wstring& programPath);

// Appends the arguments to the stand-in's record; false when it cannot be written.
bool RecordStandInStart(const std::wstring& programPath, const std::wstring& arguments);
