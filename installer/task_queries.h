#pragma once
// Small texts that the download events carry: the host of a package URL and
// the analytics name of a task type.
#include <string>

#include "installer/task_info.h"

// The text between "://" and the next "/" after it (to the end when there is
// none); the whole URL when it has no "://".
std::string GetUrlHost(const std::string& url);

// "donet" for PT_DOTNET, "depend" for PT_DEPENDENT, "product" for any other value.
std::string GetTaskTypeName(TaskType type);
