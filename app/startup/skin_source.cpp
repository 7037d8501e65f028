#include "app/startup/skin_source.h"

#include <windows.h>

#include "foundation/log/simple_log.h"
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/resources/resource_registry.h"

namespace {

const int kSkinZipResource = 133;
const wchar_t kSkinZipType[] = L"ZIPRES";
// The framework's resource type of a zip held in a module resource.
const int kResourceTypeZipResource = 4;

}  // namespace

bool InitSkin() {
    SkinUI::CPaintManagerUI::SetResourceType(kResourceTypeZipResource);
    HINSTANCE module = SkinUI::CPaintManagerUI::GetResourceModule();
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(kSkinZipResource), kSkinZipType);
    HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
    const DWORD size = resource ? SizeofResource(module, resource) : 0;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (data == nullptr || size == 0) {
        if (g_simpleLog) g_simpleLog->Write(LOG_ERROR, "[ERROR] skin resource missing, err=[%lu].", GetLastError());
        return false;
    }
    // The resource stays mapped for the life of the module: the zip may be
    // read from it at any time.
    if (!SkinUI::CPaintManagerUI::SetResourceZip(data, size, nullptr)) {
        if (g_simpleLog) g_simpleLog->Write(LOG_ERROR, "[ERROR] skin resource is no zip, size=[%lu].", size);
        return false;
    }
    SkinUI::CResourceRegistry::GetInstance()->LoadResource(L"skin.xml", nullptr);
    return true;
}
