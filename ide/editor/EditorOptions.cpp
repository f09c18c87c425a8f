/*
 * Moves editor options and colours between the settings file and memory. Load takes its fallbacks
 * from a default-built EditorOptions and Save writes the same sections and keys back, so the two
 * must change together. Colours sit in one flat array, filled from a preset or from the file and
 * resolved to drawable pairs on request. MigrateOldColorKeys has to run before Load on an older
 * file, since Load looks only at the current colour keys.
 */
#include "EditorOptions.h"

#include "IniFile.h"

namespace zul {

namespace {

// The position is the element number used by the colour arrays. ColorKey builds file keys from
// these names, so renaming a caption also changes where its colours are stored, and the keys in
// MigrateOldColorKeys would no longer match.
constexpr const char* kElementNames[kColorElementCount] = {"Font",     "Selection",     "Comments",
                                                           "Keywords", "Preprocessors", "Brace matching"};

// An element's foreground is at element * 2 and its background one further: Brace matching,
// element 5, uses 10 and 11. ColorSet has the same layout, which lets LoadScheme copy index by
// index.
struct Scheme {
    const char* name;
    uint32_t colors[2 * kColorElementCount];  // foreground, background per element
};

constexpr uint32_t N = kColorNone;
constexpr uint32_t rgb(int r, int g, int b) { return ColorValue(r, g, b); }

// The order matters: the index is what the settings keep as the chosen scheme, and entry 0 also
// supplies the fallback for missing colour keys.
const Scheme kSchemes[kColorSchemeCount] = {
    {"Default",
     {rgb(0, 0, 0), rgb(255, 255, 255), rgb(255, 255, 255), rgb(0, 0, 128), rgb(128, 128, 128), N, rgb(0, 0, 255), N,
      rgb(0, 128, 0), N, N, rgb(0, 255, 0)}},
    {"Classic",
     {rgb(255, 255, 0), rgb(0, 0, 128), rgb(0, 0, 128), rgb(192, 192, 192), rgb(192, 192, 192), N, rgb(255, 255, 255),
      N, rgb(0, 255, 0), N, rgb(0, 0, 0), rgb(255, 0, 255)}},
    {"Twilight",
     {rgb(255, 255, 255), rgb(0, 0, 0), rgb(0, 0, 128), rgb(192, 192, 192), rgb(192, 192, 192), N, rgb(0, 255, 255), N,
      rgb(255, 255, 0), N, rgb(0, 0, 0), rgb(0, 255, 0)}},
    {"Ocean",
     {rgb(0, 0, 255), rgb(0, 255, 255), rgb(0, 255, 255), rgb(0, 0, 255), rgb(0, 128, 128), N, rgb(0, 0, 0), N,
      rgb(0, 128, 0), N, rgb(0, 255, 255), rgb(128, 0, 128)}},
    {"Visual Studio (TM)",
     {rgb(0, 0, 0), rgb(255, 255, 255), rgb(255, 255, 255), rgb(0, 0, 0), rgb(0, 128, 0), N, rgb(0, 0, 255), N,
      rgb(0, 0, 255), N, N, rgb(0, 255, 0)}},
};

}  // namespace

const char* ColorElementName(int element) {
    return element >= 0 && element < kColorElementCount ? kElementNames[element] : "";
}

const char* ColorSchemeName(int scheme) {
    return scheme >= 0 && scheme < kColorSchemeCount ? kSchemes[scheme].name : "";
}

void ColorSet::LoadScheme(int scheme) {
    if (scheme < 0 || scheme >= kColorSchemeCount) return;
    for (size_t k = 0; k < values_.size(); ++k) values_[k] = kSchemes[scheme].colors[k];
}

std::string ColorSet::ColorKey(int element, bool foreground) {
    std::string key = std::string(foreground ? "fg" : "bg") + ColorElementName(element);
    for (char& c : key)
        if (c == ' ') c = '_';
    return key;
}

void ColorSet::LoadFromIni(const IniFile& ini) {
    for (int element = 0; element < kColorElementCount; ++element) {
        for (bool fg : {true, false}) {
            // The fallback goes through int32_t as in SaveToIni, so both directions use signed
            // 32-bit numbers; the cast to uint32_t restores the bits, for example -1 becomes
            // 4294967295. 536870911 is below 2^31 and stays positive.
            const long fallback = long(int32_t(kSchemes[0].colors[element * 2 + (fg ? 0 : 1)]));
            setColor(element, fg, uint32_t(ini.readInteger("colors", ColorKey(element, fg), fallback)));
        }
    }
}

// Automatic is written out like a colour. Leaving its key out would bring back the preset: an
// automatic Selection foreground would load as white, 16777215.
void ColorSet::SaveToIni(IniFile& ini) const {
    for (int element = 0; element < kColorElementCount; ++element)
        for (bool fg : {true, false})
            ini.writeInteger("colors", ColorKey(element, fg), long(int32_t(color(element, fg))));
}

// Each half falls back by itself. In scheme "Default", Comments has its own foreground 128 * 65536
// + 128 * 256 + 128 = 8421504, but its background is none, so it takes the Font background
// 16777215.
ColorPair ColorSet::ElementColors(int element) const {
    auto resolve = [this, element](bool fg) {
        if (uint32_t own = color(element, fg); own != kColorNone) return own;
        if (uint32_t font = color(0, fg); font != kColorNone) return font;
        return fg ? ColorValue(0, 0, 0) : ColorValue(255, 255, 255);
    };
    return {resolve(true), resolve(false)};
}

ColorPairs ColorSet::GetColorPairs() const {
    ColorPairs pairs;
    for (int element = 0; element < kColorElementCount; ++element) pairs[size_t(element)] = ElementColors(element);
    return pairs;
}

// A missing key gives the default, not the value the object held before, so loading into a used
// object leaves nothing of it behind.
void EditorOptions::Load(const IniFile& ini) {
    const EditorOptions defaults;
    auto flag = [&ini](const char* key, bool fallback) { return ini.readBool("editoptions", key, fallback); };
    auto number = [&ini](const char* section, const char* key, int fallback) {
        return int(ini.readInteger(section, key, fallback));
    };
    verticalScrollBar = flag("vscroll", defaults.verticalScrollBar);
    horizontalScrollBar = flag("hscroll", defaults.horizontalScrollBar);
    syntaxHighlighting = flag("syntaxhighlighting", defaults.syntaxHighlighting);
    autoHighlightBrackets = flag("autohighlightbrackets", defaults.autoHighlightBrackets);
    autoIndent = flag("autoindent", defaults.autoIndent);
    wordStarKeys = flag("wordstar", defaults.wordStarKeys);
    autoPositionBrace = flag("autoposcruely", defaults.autoPositionBrace);
    // The tab size is kept in "editoroptions", unlike its neighbours in "editoptions"; Save uses
    // the same split.
    tabSize = number("editoroptions", "tabsize", defaults.tabSize);
    keepTabs = flag("realtabs", defaults.keepTabs);
    leftMarginVisible = flag("lmarginvisible", defaults.leftMarginVisible);
    rightMarginVisible = flag("rmarginvisible", defaults.rightMarginVisible);
    leftMarginWidth = number("editoptions", "lmarginwidth", defaults.leftMarginWidth);
    rightMargin = number("editoptions", "rmarginwidth", defaults.rightMargin);
    lineNumbers = flag("linenumvisible", defaults.lineNumbers);
    font.name = ini.readString("font", "name", defaults.font.name);
    font.size = number("font", "size", defaults.font.size);
    font.italic = ini.readBool("font", "italic", defaults.font.italic);
    font.bold = ini.readBool("font", "bold", defaults.font.bold);
    font.underline = ini.readBool("font", "underline", defaults.font.underline);
    colorScheme = number("editoptions", "clrspeed", defaults.colorScheme);
    colors.LoadFromIni(ini);
}

void EditorOptions::Save(IniFile& ini) const {
    auto flag = [&ini](const char* key, bool value) { ini.writeBool("editoptions", key, value); };
    flag("vscroll", verticalScrollBar);
    flag("hscroll", horizontalScrollBar);
    flag("syntaxhighlighting", syntaxHighlighting);
    flag("autohighlightbrackets", autoHighlightBrackets);
    flag("autoindent", autoIndent);
    flag("wordstar", wordStarKeys);
    flag("autoposcruely", autoPositionBrace);
    ini.writeInteger("editoroptions", "tabsize", tabSize);
    flag("realtabs", keepTabs);
    flag("lmarginvisible", leftMarginVisible);
    flag("rmarginvisible", rightMarginVisible);
    ini.writeInteger("editoptions", "lmarginwidth", leftMarginWidth);
    ini.writeInteger("editoptions", "rmarginwidth", rightMargin);
    flag("linenumvisible", lineNumbers);
    ini.writeString("font", "name", font.name);
    ini.writeInteger("font", "size", font.size);
    ini.writeBool("font", "italic", font.italic);
    ini.writeBool("font", "bold", font.bold);
    ini.writeBool("font", "underline", font.underline);
    ini.writeInteger("editoptions", "clrspeed", colorScheme);
    colors.SaveToIni(ini);
}

// The key "font"/"color" marks the old layout. It is deleted here, so a second call returns false
// and leaves newer colours alone.
bool MigrateOldColorKeys(IniFile& ini) {
    if (!ini.valueExists("font", "color")) return false;
    const long none = long(kColorNone);
    ini.writeInteger("colors", "fgFont", ini.readInteger("font", "color", 0));
    ini.deleteKey("font", "color");
    struct Move {
        const char* oldKey;
        const char* fgKey;
        const char* bgKey;
        bool valueIsForeground;
    };
    // One old value fills one half of a pair and the other half becomes none: "selection" =
    // 8388608 gives bgSelection 8388608 and fgSelection 536870911. "background" has no foreground
    // key because fgFont was just written from "font"/"color".
    const Move moves[] = {
        {"background", nullptr, "bgFont", false},
        {"selection", "fgSelection", "bgSelection", false},
        {"comments", "fgComments", "bgComments", true},
        {"keywords", "fgKeywords", "bgKeywords", true},
        {"preproc", "fgPreprocessors", "bgPreprocessors", true},
        {"bracematch", "fgBrace_matching", "bgBrace_matching", false},
    };
    for (const Move& m : moves) {
        // Without an old value neither half is written, so a pair absent from the file later loads
        // from scheme "Default", not as none.
        if (!ini.valueExists("colors", m.oldKey)) continue;
        const long value = ini.readInteger("colors", m.oldKey, 0);
        if (m.fgKey) ini.writeInteger("colors", m.fgKey, m.valueIsForeground ? value : none);
        ini.writeInteger("colors", m.bgKey, m.valueIsForeground ? none : value);
        ini.deleteKey("colors", m.oldKey);
    }
    return true;
}

}  // namespace zul
