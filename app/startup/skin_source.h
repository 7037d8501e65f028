#pragma once
// The skin: a zip archive held in the program's resources (ZIPRES 133),
// kept open for the process's life, with "skin.xml" as its resource list.

// Sets the framework to read skins from the zip resource of the resource
// module and loads the resource list. False when the resource is missing or
// cannot be opened as a zip; then nothing is registered and the windows'
// own skin loading fails as it does without a skin.
bool InitSkin();
