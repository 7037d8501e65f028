#pragma once
// Where the framework reads its skin files from: the resource folder, or a
// skin zip (a zip file under that folder, opened per read or kept open, or a
// zip held in memory and kept open). Process-wide settings, made on the UI
// thread during start-up; every skin file read of the framework (markup,
// images, font files) goes through ReadSkinFile, from any thread: the reads
// and the settings they depend on share one lock.
#include <windows.h>

#include <vector>

#include "uiframework/core/base/ui_string.h"

namespace SkinUI {

struct ZipHandle;

// The largest skin file read when the caller names no smaller limit: room
// for the largest image decoded, stored uncompressed (a 4096 x 4096 BMP is
// 64 MiB), and for font files. Images may be read from any path a skin
// names, and a zip entry may claim any size.
const unsigned long kMaxSkinFileBytes = 80ul * 1024 * 1024;

enum SkinFileStatus {
    SKINFILE_OK = 0,
    SKINFILE_CANNOT_OPEN,      // the file in the resource folder
    SKINFILE_EMPTY,
    SKINFILE_TOO_LARGE,
    SKINFILE_SHORT_READ,
    SKINFILE_ZIP_CANNOT_OPEN,
    SKINFILE_NOT_IN_ZIP,
    SKINFILE_UNZIP_FAILED,
    SKINFILE_NO_MEMORY,
};

class CSkinFileSource {
public:
    // The folder, kept with a trailing separator (empty stays empty).
    static void SetResourcePath(const wchar_t* path);
    static const wchar_t* GetResourcePath();

    // The skin zip held in memory (the block must outlive the process's use
    // of it): opened now and kept open under the name "membuffer". Ignored
    // when that zip is configured already. False when it cannot be opened.
    static bool SetResourceZip(const void* data, unsigned long size, const wchar_t* password);
    // The skin zip file named by the resource folder and name, opened now and
    // kept open when cached, else opened for each read. Nothing changes when
    // the name and the cached flag are the same. An empty name means no zip.
    static void SetResourceZip(const wchar_t* name, bool cached, const wchar_t* password);
    static const wchar_t* GetResourceZip();
    // The kept-open zip, to tell whether one is open; reading through it
    // would bypass the lock that ReadSkinFile holds.
    static ZipHandle* GetResourceZipHandle();
    static const wchar_t* GetResourceZipPassword();
    static bool IsCachedResourceZip();

    // The module holding the framework's resources: the one set, else the
    // program's own.
    static void SetResourceInstance(HINSTANCE instance);
    static HINSTANCE GetResourceInstance();  // as set; null when not set
    static HINSTANCE GetResourceModule();

    // Reads the skin file name (relative to the folder or an entry of the
    // zip, "\" and "/" alike, letter case ignored in the zip) into bytes; at
    // most maxSize bytes (0: kMaxSkinFileBytes). A zip entry is read as its
    // data arrives, never by the size it claims. bytes is left empty on
    // failure.
    static SkinFileStatus ReadSkinFile(const wchar_t* name, unsigned long maxSize, std::vector<unsigned char>& bytes);
    // ReadSkinFile, and when that finds nothing, the name read as a path of
    // its own (images and font files may name any file).
    static SkinFileStatus ReadSkinFileOrPath(const wchar_t* name, unsigned long maxSize,
                                             std::vector<unsigned char>& bytes);

private:
    struct Settings;
    static Settings& Get();
};

}  // namespace SkinUI
