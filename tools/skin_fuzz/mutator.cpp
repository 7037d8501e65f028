/*
 * Makes new inputs by copying a corpus entry and changing it in a few random rounds. For skins and
 * texts, MutateOnce mostly tries a change that keeps the grammar and drops to raw byte edits when
 * that is not chosen or finds no place; zips and images get byte edits alone. Every choice draws
 * on the one state behind Random, so the target, seed, corpus and sequence of calls decide the
 * results. The corpus must hold at least one entry, because Next and the splicing step index it
 * without a check.
 */
#include "tools/skin_fuzz/mutator.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>

namespace skinfuzz {

namespace {

// Whole elements, put between elements.
const char* const kSkinElements[] = {
    "<VerticalLayout><Control/></VerticalLayout>", "<HorizontalLayout bkcolor=\"#80FF0000\"><Label/></HorizontalLayout>",
    "<Include source=\"fuzz.xml\" count=\"3\"/>", "<Include source=\"part.xml\" count=\"1000\"/>",
    "<Include source=\"missing.xml\" count=\"2000000000\"/>", "<ChildLayout xmlfile=\"fuzz.xml\"/>",
    "<ChildLayout xmlfile=\"part.xml\"/>",
    "<Style name=\"s\" value=\"width=&quot;5&quot; text=&quot;t&quot; bkcolor=&quot;s&quot;\"/>",
    "<Style name=\"t\" value=\"a=&quot;s&quot; b=&quot;t&quot; c=&quot;s&quot;\"/>",
    "<Font id=\"1\" name=\"Liberation Sans\" size=\"65535\"/>", "<Font id=\"2\" size=\"-2147483648\" default=\"true\"/>",
    "<Label text=\"{b}{f 1}x{/f}{/b}{\\n}{x 99999}y\" showhtml=\"true\"/>", "<Button text=\"b\"/>", "<Edit text=\"e\"/>",
    "<Option group=\"g\" selected=\"true\"/>", "<CheckBox/>", "<Progress value=\"50\" max=\"0\"/>", "<Combo/>",
    "<RichEdit text=\"r\"/>", "<TabLayout selectedid=\"2147483647\"><Control/><Control/></TabLayout>",
    "<TileLayout columns=\"0\" itemsize=\"0,0\"><Control/></TileLayout>", "<Control/>", "<Container><Control/></Container>",
    "<Default name=\"Label\" value=\"text=&quot;d&quot; bkcolor=&quot;#FF00FF00&quot;\"/>",
    "<Image name=\"image.png\" mask=\"#FFFF00FF\" shared=\"true\"/>", "<Import fontfile=\"part.xml\"/>",
    "<!-- c -->", "<ScrollBar/>",
};

// Attributes, put after an element's name.
const char* const kSkinAttributes[] = {
    " style=\"s\"", " font=\"1\"", " bordersize=\"1000000\"", " bordercolor=\"#FFFF0000\"",
    " focusbordercolor=\"#FF00FF00\"", " borderround=\"100000,7\"", " bordersize=\"2147483647,1,-1,99999\"",
    " bkimage=\"file='image.png' corner='2147483647,1,1,1' dest='1,2,300,4' xtiled='true' ytiled='true'\"",
    " foreimage=\"file='image.png' size='16,16' align='right vcenter' padding='-2147483648,0,0,0' fade='40'\"",
    " bkimage=\"file='image.png' dest='2147483647,0,100,20' source='-5,-5,99999,99999'\"",
    " text=\"{b}{f 1}x{/f}{/b}{\\n}{x 99999}y\"", " showhtml=\"true\"", " text=\"&lt;b&gt;&quot;\"",
    " size=\"16384,2147483647\"", " mininfo=\"-1,-1\"", " maxinfo=\"99999,99999\"", " caption=\"0,0,0,30\"",
    " pos=\"0,0,2147483647,-2147483648\"", " float=\"true\"", " float=\"0.5,0.5,1e300,-1e300\"",
    " padding=\"-5,-5,-5,-5\"", " inset=\"100000,0,0,100000\"", " childpadding=\"-2147483648\"", " width=\"-1\"",
    " height=\"2147483647\"", " minwidth=\"99999\"", " maxheight=\"-7\"", " visible=\"false\"",
    " enabled=\"false\"", " layeredimage=\"image.png\"", " layered=\"true\"", " shadowsize=\"100000\"",
    " showshadow=\"true\"", " roundcorner=\"5,5\"", " vscrollbar=\"true\" hscrollbar=\"true\"",
    " sepheight=\"-3\"", " sepwidth=\"99999\"", " selectedid=\"2147483647\"", " tooltip=\"<n><n>\"", " menu=\"true\"",
    " drag=\"true\" drop=\"true\"", " cursor=\"hand\"", " virtualwnd=\"v\"", " innerstyle=\"width=&quot;4&quot;\"",
    " floatalign=\"right bottom\"", " columns=\"-1\"", " itemsize=\"0,99999\"", " group=\"g\" selected=\"true\"",
    " resourcetext=\"true\"", " name=\"root\"", " gradient=\"hor\" bkcolor2=\"#FF00FF00\"", " colorhsl=\"true\"",
};

// Pieces for texts: tags whole and broken, entities and plain runs. The last two have the form of
// attributes because RunText also applies its input as an attribute list.
const char* const kTextWords[] = {
    "{b}", "{/b}", "{i}", "{/i}", "{u}", "{/u}", "{f 1}", "{f 2}", "{f Liberation Sans 65535 bold italic}",
    "{f 12}", "{/f}", "{c #ff0000}", "{c}", "{/c}", "{a link}", "{a}", "{/a}", "{p 5}", "{p -2147483648}",
    "{/p}", "{n}", "{x 2147483647}", "{x -7}", "{y 99999}", "{y -1}", "{r}", "{/r}", "{s}", "{/s}",
    "{i image.png 2 1}", "{i file='image.png' 3 2}", "{i image.png 0 -5}", "{i missing.png}", "<{>", "{>}",
    "<b>", "</b>", "&#x41;", "&#x", "{l}", "{/l}", "{\\n}", "\n", "&quot;", " ", "lorem ipsum ",
    "supercalifragilisticexpialidocious", "\xE6\xBC\xA2\xE5\xAD\x97", "text=\"v\" ", "width=\"5\",",
};

// Written as text over a run of digits: values around the 8-, 16- and 32-bit limits, one beyond 32
// bits, an exponent too large for a double, and a hexadecimal form.
const char* const kNumbers[] = {"0", "-1", "1", "7", "255", "256", "65535", "65536", "2147483647", "-2147483648",
                                "4294967295", "99999999999", "1e309", "0x10"};

// Stored as raw bytes. The 16-bit step keeps the low half only, so 0x10000 becomes 0 and
// 0x7FFFFFFF becomes 0xFFFF.
const uint32_t kValues32[] = {0, 1, 0x7F, 0x80, 0xFF, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF,
                              0x40000000, 0x00800000};

// An array of characters, not a string, so that the leading zero byte counts as an entry and
// sizeof gives exactly the number of entries.
const char kBytes[] = {0, '\xFF', '<', '>', '{', '}', '"', '\'', '/', ' ', '=', '&', '\n', '0', 'x'};

bool IsTextual(Target target) { return target == Target::Skin || target == Target::Text; }

}  // namespace

// The added constant gives seed 0 a state other than zero; from a zero state the generator would
// return nothing but zeros.
Mutator::Mutator(Target target, uint64_t seed) : m_target(target), m_state(seed * 2654435761u + 0x9E3779B97F4A7C15ull) {
    // m_words stays empty for zips and images, which is why its users test it or run for textual
    // targets only.
    if (m_target == Target::Skin) m_words.assign(std::begin(kSkinElements), std::end(kSkinElements));
    if (m_target == Target::Text) m_words.assign(std::begin(kTextWords), std::end(kTextWords));
}

uint64_t Mutator::Random() {
    // xorshift64*
    m_state ^= m_state >> 12;
    m_state ^= m_state << 25;
    m_state ^= m_state >> 27;
    // The product is only the value handed out; the state keeps the shifted bits.
    return m_state * 0x2545F4914F6CDD1Dull;
}

// Gives 0 to bound - 1, and 0 for a bound of 0, so callers may pass the size of an empty input
// without dividing by zero.
size_t Mutator::Below(size_t bound) { return bound == 0 ? 0 : static_cast<size_t>(Random() % bound); }

// Looks from the given offset for a start tag and the first closing tag of the same name after it.
// In "<b>hi</b>" start is 0, startEnd 3, end 5 and endEnd 9, each end lying one past its tag. Only
// the name has to agree, so "{f 1}x{/f}" matches as well. The element is left untouched when
// nothing is found.
bool Mutator::FindElement(const std::string& input, size_t from, char open, char close, Element& element) {
    // A few candidates only: each looks for its end through the rest of an
    // input of megabytes.
    int candidates = 16;
    for (size_t at = input.find(open, from); at != std::string::npos && candidates-- > 0;
         at = input.find(open, at + 1)) {
        size_t nameEnd = at + 1;
        while (nameEnd < input.size() && std::isalnum(static_cast<unsigned char>(input[nameEnd]))) ++nameEnd;
        // No letter or digit follows the opening character, as in "</b>" or "<!--", so this is not
        // a start tag.
        if (nameEnd == at + 1) continue;
        const size_t tagEnd = input.find(close, nameEnd);
        // With no closing character from here on, later candidates cannot have one either.
        if (tagEnd == std::string::npos) return false;
        if (tagEnd > 0 && input[tagEnd - 1] == '/') continue;  // an empty element has nothing to nest
        const std::string closing = std::string(1, open) + "/" + input.substr(at + 1, nameEnd - at - 1) + close;
        const size_t end = input.find(closing, tagEnd + 1);
        if (end == std::string::npos) continue;
        element.start = at;
        element.startEnd = tagEnd + 1;
        element.end = end;
        element.endEnd = end + closing.size();
        return true;
    }
    return false;
}

// Picks the next tag opening at or after a random spot, so that an insertion tends to fall between
// tags and not inside one. With none ahead it gives the end of the input.
size_t Mutator::Boundary(const std::string& input) {
    const char open = m_target == Target::Skin ? '<' : '{';
    const size_t at = input.find(open, Below(input.size() + 1));
    return at == std::string::npos ? input.size() : at;
}

bool Mutator::PickElement(const std::string& input, Element& element) {
    const char open = m_target == Target::Skin ? '<' : '{';
    const char close = m_target == Target::Skin ? '>' : '}';
    // The second search, from the beginning, finds elements that lie before the random spot.
    return FindElement(input, Below(input.size()), open, close, element) || FindElement(input, 0, open, close, element);
}

bool Mutator::NestElement(std::string& input) {
    Element element;
    if (!PickElement(input, element)) return false;
    // One time in three this is deep nesting of 500 to 2999 levels, otherwise 2 to 21.
    const size_t times = Below(3) == 0 ? 500 + Below(2500) : 2 + Below(20);
    const std::string startTag = input.substr(element.start, element.startEnd - element.start);
    const std::string endTag = input.substr(element.end, element.endEnd - element.end);
    std::string starts, ends;
    for (size_t i = 0; i < times; ++i) {
        starts += startTag;
        ends += endTag;
    }
    // The closing tags go in first, as they sit further back; adding the start tags first would
    // shift endEnd. With two levels "<b>x</b>" becomes "<b><b><b>x</b></b></b>".
    input.insert(element.endEnd, ends);
    input.insert(element.start, starts);
    return true;
}

bool Mutator::RepeatElement(std::string& input) {
    Element element;
    if (!PickElement(input, element)) return false;
    const std::string whole = input.substr(element.start, element.endEnd - element.start);
    const size_t times = Below(3) == 0 ? 200 + Below(2000) : 2 + Below(20);
    std::string repeated;
    // The size is tested before each copy, so the text passes 2 MiB by less than one element.
    // Without the bound, 2199 copies of a large element could fill the memory.
    for (size_t i = 0; i < times && repeated.size() < (1u << 21); ++i) repeated += whole;
    input.insert(element.endEnd, repeated);
    return true;
}

// Applies one change. A grammar step that succeeds returns at once; one that finds no place breaks
// out to the byte edits below. Steps that break out have not altered the input, so the size taken
// here still holds there.
void Mutator::MutateOnce(std::string& input, const std::vector<std::string>& corpus) {
    const size_t size = input.size();
    if (IsTextual(m_target)) {
        // Most changes keep the grammar, so that the framework gets past its
        // parser and the layout, painting and input run on what it built.
        switch (Below(10)) {
        case 0:
        case 1:
            if (NestElement(input)) return;
            break;
        case 2:
            if (RepeatElement(input)) return;
            break;
        case 3:
        case 6:
            if (!m_words.empty()) {
                input.insert(Boundary(input), m_words[Below(m_words.size())]);
                return;
            }
            break;
        case 4:
        case 5:
        case 7:
            if (m_target == Target::Skin) {
                // After the name of a start tag.
                size_t at = input.find('<', Below(input.size() + 1));
                // Nothing opens after the random spot, so the search starts over from the
                // beginning.
                if (at == std::string::npos) at = input.find('<');
                if (at == std::string::npos) break;
                size_t end = at + 1;
                while (end < input.size() && std::isalnum(static_cast<unsigned char>(input[end]))) ++end;
                // The search may have landed on a closing tag or a comment, which takes no
                // attributes.
                if (end == at + 1) break;
                // The entries begin with a space, so one can follow the name directly: "<Label"
                // becomes "<Label width="-1"".
                input.insert(end, kSkinAttributes[Below(sizeof(kSkinAttributes) / sizeof(kSkinAttributes[0]))]);
                return;
            }
            if (!m_words.empty()) {
                input.insert(Boundary(input), m_words[Below(m_words.size())]);
                return;
            }
            break;
        default:
            break;
        }
    }
    // Cases 9 and 10 work on written numbers and words, so only textual targets reach them.
    switch (Below(IsTextual(m_target) ? 11 : 9)) {
    case 0:  // a bit
        if (size) input[Below(size)] ^= static_cast<char>(1u << Below(8));
        break;
    case 1:  // an interesting byte
        if (size) input[Below(size)] = kBytes[Below(sizeof(kBytes))];
        break;
    case 2: {  // random bytes
        std::string bytes(1 + Below(8), '\0');
        for (char& ch : bytes) ch = static_cast<char>(Random());
        // The bound of size + 1 allows insertion at the very end, and into an empty input.
        input.insert(Below(size + 1), bytes);
        break;
    }
    case 3:  // a range goes
        if (size) {
            const size_t at = Below(size);
            // Takes 1 to 64 bytes and stays within the input: with size 10 and at 7, between 1 and
            // 3 go.
            input.erase(at, 1 + Below(std::min<size_t>(size - at, 64)));
        }
        break;
    case 4:  // a range copied elsewhere
        if (size) {
            const size_t at = Below(size);
            const std::string range = input.substr(at, 1 + Below(std::min<size_t>(size - at, 256)));
            input.insert(Below(size + 1), range);
        }
        break;
    case 5:  // a range repeated many times: deep nesting, many elements, long runs
        if (size) {
            const size_t at = Below(size);
            const std::string range = input.substr(at, 1 + Below(std::min<size_t>(size - at, 64)));
            // One time in four 1000 to 4999 copies, otherwise 2 to 31. With a range of at most 64
            // bytes this adds no more than 319,936 bytes.
            const size_t times = Below(4) == 0 ? 1000 + Below(4000) : 2 + Below(30);
            std::string repeated;
            repeated.reserve(range.size() * times);
            for (size_t i = 0; i < times; ++i) repeated += range;
            input.insert(at, repeated);
        }
        break;
    case 6: {  // a range of another input
        // The draw may return the entry this input came from, which then splices it with itself.
        const std::string& other = corpus[Below(corpus.size())];
        if (!other.empty()) {
            const size_t at = Below(other.size());
            input.insert(Below(size + 1), other.substr(at, 1 + Below(std::min<size_t>(other.size() - at, 512))));
        }
        break;
    }
    case 7:  // a 32-bit value at the edge of its range, little- or big-endian
        if (size >= 4) {
            uint32_t value = kValues32[Below(sizeof(kValues32) / sizeof(kValues32[0]))];
            // Reverses the four bytes half of the time: 0x00010000 becomes 0x00000100.
            if (Below(2)) value = (value >> 24) | ((value >> 8) & 0xFF00) | ((value << 8) & 0xFF0000) | (value << 24);
            // Offsets stop at size - 4, so four bytes fit; memcpy allows for an unaligned place.
            // The bytes are overwritten and the length stays the same.
            std::memcpy(&input[Below(size - 3)], &value, 4);
        }
        break;
    case 8:  // a 16-bit value
        if (size >= 2) {
            const uint16_t value = static_cast<uint16_t>(kValues32[Below(sizeof(kValues32) / sizeof(kValues32[0]))]);
            std::memcpy(&input[Below(size - 1)], &value, 2);
        }
        break;
    case 9: {  // a number at the edge of its range
        if (!size) break;
        // Moves forward from the random spot to the next digit; with none ahead the input stays as
        // it is.
        size_t at = Below(size);
        while (at < size && !std::isdigit(static_cast<unsigned char>(input[at]))) ++at;
        if (at == size) break;
        size_t end = at;
        while (end < size && std::isdigit(static_cast<unsigned char>(input[end]))) ++end;
        // Takes a leading minus along, so that "-5" can become "-1" and not "--1".
        if (at > 0 && input[at - 1] == '-') --at;
        input.replace(at, end - at, kNumbers[Below(sizeof(kNumbers) / sizeof(kNumbers[0]))]);
        break;
    }
    case 10:  // a word of the grammar anywhere
        if (!m_words.empty()) input.insert(Below(size + 1), m_words[Below(m_words.size())]);
        break;
    }
}

// Copies a random entry and changes it in 1 to 4 rounds, or one time in four in 1 to 16.
std::string Mutator::Next(const std::vector<std::string>& corpus, size_t maxSize) {
    std::string input = corpus[Below(corpus.size())];
    const size_t rounds = 1 + Below(Below(4) == 0 ? 16 : 4);
    for (size_t i = 0; i < rounds; ++i) {
        MutateOnce(input, corpus);
        // Cut after each round, so that repeated growth cannot build up. The cut may fall inside a
        // tag.
        if (input.size() > maxSize) input.resize(maxSize);
    }
    // Deletions can use up a short input; an unchanged corpus entry then takes its place.
    if (input.empty()) input = corpus[Below(corpus.size())];
    return input;
}

}  // namespace skinfuzz
