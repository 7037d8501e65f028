#pragma once
// The programs the installer carries as resources of type "EXE" (105: the
// .NET check program), read from the running program. Tests put another
// program in place of a resource, or make it missing, for the whole process
// until they restore it.
#include <string>

// The resource's bytes; false when it is missing, cannot be loaded or is empty.
bool ReadExeResource(int id, std::string& bytes);

// From now on ReadExeResource(id) answers these bytes (false for "").
void ReplaceExeResource(int id, const std::string& bytes);
// From now on ReadExeResource(id) answers false.
void HideExeResource(int id);
// Back to the program's own resource.
void RestoreExeResource(int id);
