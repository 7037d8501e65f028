// The hostile inputs that the framework once crashed on, hung on or spent
// gigabytes on, replayed through the fuzzer's own targets and watchdog: each
// input must be refused or drawn within its bound (a crash ends the program,
// and the watchdog ends it when an input runs too long or commits too much).
// The small inputs live in tests/uiframework/corpus/, the large ones are
// made here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_paths.h"
#include "tests/uiframework/support/zip_builder.h"
#include "tools/skin_fuzz/fuzz_targets.h"
#include "tools/skin_fuzz/input_watch.h"

using skinfuzz::Outcome;
using skinfuzz::Target;

namespace {

// The fuzzer's bounds: a generous time, and no input may commit a gigabyte.
const DWORD kInputMs = 60000;
// This equals 1,073,741,824 bytes and serves twice: the watch gets it as its limit, and the replay
// test compares the figure from End with it.
const size_t kMaxBytes = 1024u * 1024 * 1024;

// Takes a path relative to the corpus folder and returns the file's raw bytes. The replay test
// asserts that its inputs are not empty, so an empty result cannot pass there as a harmless input.
std::string Corpus(const char* path) {
    return testsupport::ReadFileBytes(
        testsupport::WinePath(std::string(IXO_SOURCE_DIR) + "/tests/uiframework/corpus/" + path));
}

// The whole length is reserved first, so appending does not reallocate as the text grows. Zero
// times gives an empty string; times must not be negative, because the cast to size_t would turn
// it into an enormous reservation.
std::string Repeat(const std::string& part, int times) {
    std::string text;
    text.reserve(part.size() * static_cast<size_t>(times));
    for (int i = 0; i < times; ++i) text += part;
    return text;
}

// Opens all the levels, places one button in the innermost, then closes as many. Nested(2) is a
// window holding a layout in a layout around the button, and each layout has a background colour
// and a border of its own.
std::string Nested(int levels) {
    return "<Window>" + Repeat("<VerticalLayout bkcolor=\"#FF204060\" bordersize=\"1\">", levels) + "<Button/>" +
           Repeat("</VerticalLayout>", levels) + "</Window>";
}

// Each style names the next one and the control names only c0, so the rest is reached through the
// chain. With length 3000 the last style, c2999, names c3000, which no style defines: the chain
// ends in an unknown name, not in a loop.
std::string StyleChain(int length) {
    std::string skin = "<Window>";
    for (int i = 0; i < length; ++i) {
        // The inner quotes must be written as &quot; because they stand inside an XML attribute.
        // Once the XML is decoded, the value of c0 reads userdata="c1".
        skin += "<Style name=\"c" + std::to_string(i) + "\" value=\"userdata=&quot;c" + std::to_string(i + 1) +
                "&quot;\"/>";
    }
    return skin + "<VerticalLayout><Control style=\"c0\"/></VerticalLayout></Window>";
}

// The corpus's ten styles naming ten others each, given to thousands of controls.
std::string StyledThousands(const std::string& tenStyles, int controls) {
    // The corpus file must contain this tag exactly, without attributes. If it were not found,
    // substr would keep the whole document and the new layout would follow its closing tag.
    const size_t stylesEnd = tenStyles.find("<VerticalLayout>");
    // The part kept holds the opening Window tag and the styles, so only a layout and the closing
    // tags have to be supplied. Every label names s0, which makes the cost of resolving that one
    // style count once for each control.
    return tenStyles.substr(0, stylesEnd) + "<VerticalLayout>" + Repeat("<Label style=\"s0\"/>", controls) +
           "</VerticalLayout></Window>";
}

// Sizes run from 6 to 3005 before they repeat, so the 3,000 tags of the replay case ask for 3,000
// different fonts and none can be answered by one made for an earlier tag.
std::string FontTags(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "{f Liberation Sans " + std::to_string(6 + i % 3000) + "}x{/f}";
    return text;
}

// The entry carries 1 MiB of data, but its size field claims 1,000,000,000 bytes, about 954 times
// as much. That claim is slightly below kMaxBytes, so the memory bound alone would not prove a
// refusal; the expected outcome does.
std::string ZipClaimingAGigabyte() {
    skinuitest::ZipTestEntry entry = skinuitest::MakeZipEntry("image.png", skinuitest::IncompressibleBytes(1u << 20), true);
    entry.overrideUncompressedSize = true;
    entry.uncompressedSize = 1000000000u;
    return skinuitest::BuildZip({entry});
}

// The bytes are kept in a std::string because zips and images can contain zero bytes, which a
// plain character pointer would cut short. The fault text is only for the trace of a failing case.
struct Case {
    const char* fault;
    Target target;
    std::string bytes;
    Outcome expected;
};

TEST(SkinFuzzReplay, EveryHostileInputIsRefusedOrDrawnWithinItsBound) {
    // The whole table is built before the watch exists, so the time taken to read and make the
    // inputs is not charged to any of them.
    const Case cases[] = {
        {"1,800 nested containers", Target::Skin, Nested(1800), Outcome::Drawn},
        {"a child layout of its own file", Target::Skin, Corpus("skins/child_layout_of_itself.xml"), Outcome::Drawn},
        {"includes counted in billions", Target::Skin, Corpus("skins/include_counts.xml"), Outcome::Drawn},
        {"styles naming ten others", Target::Skin, Corpus("skins/styles_naming_ten_others.xml"), Outcome::Drawn},
        {"a chain of 3,000 styles", Target::Skin, StyleChain(3000), Outcome::Drawn},
        {"styles naming ten others on 3,000 controls", Target::Skin,
         StyledThousands(Corpus("skins/styles_naming_ten_others.xml"), 3000), Outcome::Drawn},
        {"40,000 line-break tags in a text", Target::Skin,
         "<Window><Label text=\"" + Repeat("{\\n}", 40000) + "\"/></Window>", Outcome::Drawn},
        {"40,000 quotes in an attribute list", Target::Skin,
         "<Window><Default name=\"Label\" value=\"" + Repeat("&amp;quot;", 40000) + "\"/><Label/></Window>",
         Outcome::Drawn},
        {"fonts 65,535 pixels high", Target::Skin, Corpus("skins/fonts_65535_high.xml"), Outcome::Drawn},
        {"borders a million pixels wide", Target::Skin, Corpus("skins/borders_a_million_wide.xml"), Outcome::Drawn},
        {"rounded borders far wider than the window", Target::Skin,
         Corpus("skins/rounded_border_far_wider_than_the_window.xml"), Outcome::Drawn},
        {"a window larger than any screen", Target::Skin, Corpus("skins/window_larger_than_any_screen.xml"),
         Outcome::Drawn},
        {"image places at the ends of the range", Target::Skin,
         Corpus("skins/image_places_at_the_ends_of_the_range.xml"), Outcome::Drawn},
        {"a default of 700 unknown attributes on 5,000 controls", Target::Skin,
         Corpus("skins/default_of_700_unknown_attributes_on_5000_controls.xml"), Outcome::Drawn},
        {"a style of 40,000 unknown pairs", Target::Skin, Corpus("skins/style_of_40000_unknown_pairs.xml"),
         Outcome::Drawn},
        {"3,000 font tags", Target::Text, FontTags(3000), Outcome::Drawn},
        {"a run of 400,000 characters", Target::Text, std::string(400000, 'w'), Outcome::Drawn},
        {"pen moves at the ends of the range", Target::Text, Corpus("texts/pen_moves_at_the_ends_of_the_range.txt"),
         Outcome::Drawn},
        {"60,000 times three font tags", Target::Text, Corpus("texts/font_tags_60000_times_three.txt"),
         Outcome::Drawn},
        {"a zip entry claiming a gigabyte", Target::Zip, ZipClaimingAGigabyte(), Outcome::Refused},
        {"hostile images in a zip", Target::Zip, Corpus("zips/hostile_images.zip"), Outcome::Drawn},
        {"a truncated run-length HDR", Target::Image, Corpus("images/hdr_trunc.hdr"), Outcome::Refused},
        {"a 16-bit PNM header", Target::Image, Corpus("images/pnm16.ppm"), Outcome::Refused},
        {"a JPEG using an undefined Huffman table", Target::Image, Corpus("images/jpeg_huff.jpg"), Outcome::Refused},
        {"a BMP claiming 8388608 x 63 pixels", Target::Image, Corpus("images/bmp_big.bmp"), Outcome::Refused},
    };
    // One world serves all the cases in table order, so whatever an input leaves behind in it is
    // there for the inputs that follow.
    skinfuzz::World world;
    ASSERT_TRUE(world.IsReady());
    skinfuzz::InputWatch watch(kInputMs, kMaxBytes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // An empty input would test nothing. ASSERT leaves the whole test here, so the cases after
        // it are not run.
        ASSERT_FALSE(c.bytes.empty());
        // Begin and End enclose the run alone; End also returns the committed amount that is
        // checked below.
        watch.Begin();
        const Outcome outcome = skinfuzz::Run(c.target, world, c.bytes);
        const size_t committed = watch.End();
        // The outcomes are compared as integers so that a failure prints plain numbers. A hostile
        // input that is drawn where a refusal is expected fails too, even if it stayed within its
        // bounds.
        EXPECT_EQ(static_cast<int>(c.expected), static_cast<int>(outcome));
        EXPECT_LT(committed, kMaxBytes);
    }
}

// What must not leave the machine is not run at all.
TEST(SkinFuzzReplay, InputsReachingOutsideAreSkipped) {
    skinfuzz::World world;
    ASSERT_TRUE(world.IsReady());
    const std::string outside[] = {
        "<Window><WebBrowser homepage=\"about:blank\"/></Window>",
        "<Window><ActiveX clsid=\"{00000000-0000-0000-0000-000000000000}\"/></Window>",
        "<Window><Control bkimage=\"\\\\host\\share\\a.png\"/></Window>",
        "<Window><Control bkimage=\"//host/share/a.png\"/></Window>",
        "<Window><Control bkimage=\"\\??\\UNC\\host\\share\\a.png\"/></Window>",
    };
    for (const std::string& skin : outside) {
        EXPECT_EQ(static_cast<int>(Outcome::Skipped), static_cast<int>(skinfuzz::Run(Target::Skin, world, skin)))
            << skin;
    }
    // A text can name an image as well, through its {i} tag, so the text target has to make the
    // same check as the skin target.
    EXPECT_EQ(static_cast<int>(Outcome::Skipped),
              static_cast<int>(skinfuzz::Run(Target::Text, world, "{i \\\\host\\share\\a.png}")));
}

}  // namespace
