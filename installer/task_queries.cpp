/*
 * Cuts the host out of a URL by plain text search and maps task types to fixed names.
 */
#include "installer/task_queries.h"

std::string GetUrlHost(const std::string& url)
{
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return url;
    const size_t start = scheme + 3;
    const size_t end = url.find('/', start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string GetTaskTypeName(TaskType type)
{
    switch (type) {
    case PT_DOTNET:
        return "donet";
    case PT_DEPENDENT:
        return "depend";
    default:
        return "product";
    }
}
