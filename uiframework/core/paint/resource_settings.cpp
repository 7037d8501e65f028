// The process-wide resource settings of the paint manager. Where skin files
// are read from (folder, zip, resource module) lives in CSkinFileSource, which
// every file read obeys; the paint manager forwards to it and adds the module
// instance, the resource type and the colour adjustment.
#include "uiframework/core/paint/paint_manager.h"
#include "uiframework/core/resources/skin_file_source.h"

namespace SkinUI {

namespace {

struct StaticSettings {
    HINSTANCE instance = nullptr;
    int resourceType = UILIB_FILE;
    CUIPtrArray plugins;
    // The global colour adjustment: neutral and off; nothing turns it on.
    short hue = 180;
    short saturation = 100;
    short lightness = 100;
    bool useHSL = false;
};

StaticSettings& Settings() {
    static StaticSettings settings;
    return settings;
}

}  // namespace

void CPaintManagerUI::SetInstance(HINSTANCE instance) {
    Settings().instance = instance;
}

HINSTANCE CPaintManagerUI::GetInstance() {
    return Settings().instance;
}

void CPaintManagerUI::SetResourceInstance(HINSTANCE instance) {
    CSkinFileSource::SetResourceInstance(instance);
}

HINSTANCE CPaintManagerUI::GetResourceModule() {
    HINSTANCE resource = CSkinFileSource::GetResourceInstance();
    return resource ? resource : Settings().instance;
}

CUIString CPaintManagerUI::GetModuleFolder() {
    if (!Settings().instance) return CUIString();
    wchar_t path[MAX_PATH + 1] = {};
    DWORD length = GetModuleFileNameW(Settings().instance, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return CUIString();
    CUIString folder(path);
    return folder.Left(folder.ReverseFind(L'\\') + 1);
}

void CPaintManagerUI::SetResourcePath(const wchar_t* path) {
    CSkinFileSource::SetResourcePath(path);
}

const wchar_t* CPaintManagerUI::GetResourcePath() {
    return CSkinFileSource::GetResourcePath();
}

void CPaintManagerUI::SetResourceType(int type) {
    Settings().resourceType = type;
}

int CPaintManagerUI::GetResourceType() {
    return Settings().resourceType;
}

bool CPaintManagerUI::SetResourceZip(const void* data, unsigned long size, const wchar_t* password) {
    return CSkinFileSource::SetResourceZip(data, size, password);
}

void CPaintManagerUI::SetResourceZip(const wchar_t* zipName, bool cached, const wchar_t* password) {
    CSkinFileSource::SetResourceZip(zipName, cached, password);
}

const wchar_t* CPaintManagerUI::GetResourceZip() {
    return CSkinFileSource::GetResourceZip();
}

ZipHandle* CPaintManagerUI::GetResourceZipHandle() {
    return CSkinFileSource::GetResourceZipHandle();
}

const wchar_t* CPaintManagerUI::GetResourceZipPassword() {
    return CSkinFileSource::GetResourceZipPassword();
}

bool CPaintManagerUI::IsCachedResourceZip() {
    return CSkinFileSource::IsCachedResourceZip();
}

CUIPtrArray* CPaintManagerUI::GetControlPlugins() {
    return &Settings().plugins;
}

bool CPaintManagerUI::GetHSL(short* hue, short* saturation, short* lightness) {
    const StaticSettings& settings = Settings();
    if (hue) *hue = settings.hue;
    if (saturation) *saturation = settings.saturation;
    if (lightness) *lightness = settings.lightness;
    return settings.useHSL;
}

}  // namespace SkinUI
