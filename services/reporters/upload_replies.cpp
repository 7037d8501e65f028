#include "services/reporters/upload_replies.h"

bool AddUploadedDataArray(jsondoc::CJsonDoc& body, const std::string& key, const std::vector<std::string>& replies) {
    if (!body.AddEmptyArray(key)) return false;
    jsondoc::CJsonDoc& array = body[key];
    for (const std::string& reply : replies) {
        jsondoc::CJsonDoc doc(reply);
        jsondoc::CJsonDoc data;
        // A `data` of null, a text or a list says nothing about a file.
        if (!doc.GetSubObject("data", data) || data.ToString().compare(0, 1, "{") != 0) continue;
        array.AddArrayItem(data);
    }
    return true;
}
