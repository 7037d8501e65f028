#pragma once
// What the skin fuzzer feeds its inputs through, one function per target:
// a skin through the dialog builder into a real window (painted, printed,
// resized, given mouse and key input, destroyed), a tagged text through the
// renderer, a zip through the zip layer and the skin files it holds, an
// image through the decoder and the nine-grid. The corpus replay test runs
// the same functions. Each run reports whether the framework refused the
// input or drew (read, decoded) it; a crash, a hang or a runaway allocation
// is what the caller watches for (input_watch.h).
#include <string>

namespace skinfuzz {

enum class Target { Skin, Text, Zip, Image };
enum class Outcome {
    Refused,  // nothing built, read or decoded
    Drawn,    // built and painted, read, or decoded and drawn
    Skipped,  // not run: it could reach outside the machine (see IsContained)
};

// "skin", "text", "zip", "image"; false for another name.
bool ParseTarget(const std::string& name, Target* target);
const char* TargetName(Target target);
// The ending of a kept input's file name: ".xml", ".txt", ".zip", ".bin".
const char* TargetExtension(Target target);

// The folder every run works in: the framework's resource folder, holding
// the input's side files ("part.xml" to include, "image.png" to draw) and
// the input itself while it runs ("fuzz.xml", "fuzz.zip"). Made once per
// process; the framework's process-wide skin settings point at it.
class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    bool IsReady() const { return m_ready; }
    const std::wstring& Folder() const { return m_folder; }

private:
    std::wstring m_folder;
    bool m_ready = false;
};

// Inputs that could make the framework reach outside the machine or start
// something are not run: a web browser or ActiveX control (navigation, any
// COM class), and paths that name a network share ("\\host", "//host",
// "\??\UNC"). Images named by a local path are read, as a skin may ask.
bool IsContained(const std::string& bytes);

Outcome Run(Target target, const World& world, const std::string& bytes);

}  // namespace skinfuzz
