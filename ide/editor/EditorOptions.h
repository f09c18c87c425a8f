// Every editor option of the IDE and the editor colour set, as kept in qev.ini.
//
// In: the settings file (sections "editoptions", "editoroptions", "font" and "colors"). Out: the
// options with their defaults for missing keys, the twelve colours of the colour set, the colour
// pairs resolved for drawing, the five preset schemes, and the move of an older settings layout's
// colour keys to the current ones.
//
// A colour value is blue * 65536 + green * 256 + red, written as a decimal integer; 536870911 means
// none ("Automatic"): the element then takes the Font colour, and without one black on white.
#pragma once

#include "Indenter.h"
#include "LineSpans.h"

#include <array>
#include <cstdint>
#include <string>

namespace zul {

class IniFile;

constexpr uint32_t kColorNone = 536870911;  // 0x1FFFFFFF, "Automatic"

constexpr uint32_t ColorValue(int red, int green, int blue) {
    return uint32_t(blue) << 16 | uint32_t(green) << 8 | uint32_t(red);
}

struct ColorPair {
    uint32_t foreground = 0;
    uint32_t background = 0;
    bool operator==(const ColorPair&) const = default;
};

using ColorPairs = std::array<ColorPair, kColorElementCount>;

// The names of the colour elements as the "Element" list shows them.
const char* ColorElementName(int element);

// A preset colour scheme; kColorSchemeCount of them, "Default" first.
constexpr int kColorSchemeCount = 5;
const char* ColorSchemeName(int scheme);

// Foreground and background of the six colour elements; a new set holds scheme "Default".
class ColorSet {
public:
    ColorSet() { LoadScheme(0); }

    void LoadScheme(int scheme);
    void LoadFromIni(const IniFile& ini);  // a missing key reads as scheme "Default"'s value
    void SaveToIni(IniFile& ini) const;

    uint32_t color(int element, bool foreground) const { return values_[size_t(element * 2 + (foreground ? 0 : 1))]; }
    void setColor(int element, bool foreground, uint32_t value) {
        values_[size_t(element * 2 + (foreground ? 0 : 1))] = value;
    }

    // One element's pair with "Automatic" resolved through the Font pair, then black on white.
    ColorPair ElementColors(int element) const;
    ColorPairs GetColorPairs() const;

    // "fg" or "bg" followed by the element name with blanks as "_": "bgBrace_matching".
    static std::string ColorKey(int element, bool foreground);

    bool operator==(const ColorSet&) const = default;

private:
    std::array<uint32_t, 2 * kColorElementCount> values_{};
};

struct EditorFontSetting {
    std::string name = "Fixedsys";
    int size = 9;
    bool italic = false;
    bool bold = false;
    bool underline = false;
    bool operator==(const EditorFontSetting&) const = default;
};

struct EditorOptions {
    bool verticalScrollBar = true;      // editoptions/vscroll
    bool horizontalScrollBar = true;    // editoptions/hscroll
    bool syntaxHighlighting = true;     // editoptions/syntaxhighlighting
    bool autoHighlightBrackets = true;  // editoptions/autohighlightbrackets
    bool autoIndent = true;             // editoptions/autoindent
    bool wordStarKeys = false;          // editoptions/wordstar
    bool autoPositionBrace = true;      // editoptions/autoposcruely
    int tabSize = 3;                    // editoroptions/tabsize
    bool keepTabs = false;              // editoptions/realtabs
    bool leftMarginVisible = true;      // editoptions/lmarginvisible
    bool rightMarginVisible = true;     // editoptions/rmarginvisible
    int leftMarginWidth = 25;           // editoptions/lmarginwidth
    int rightMargin = 80;               // editoptions/rmarginwidth
    bool lineNumbers = false;           // editoptions/linenumvisible
    EditorFontSetting font;             // font/name, size, italic, bold, underline
    int colorScheme = 0;                // editoptions/clrspeed: only the scheme the box shows
    ColorSet colors;                    // colors/fgFont ... bgBrace_matching

    void Load(const IniFile& ini);
    void Save(IniFile& ini) const;

    TabSettings tabs() const { return {tabSize, keepTabs ? TabType::Tabs : TabType::Spaces}; }

    bool operator==(const EditorOptions&) const = default;
};

// An older settings layout kept the Font colour as "font"/"color" and one colour per element in
// "colors": when "font"/"color" exists, the old keys move to the twelve keys and are deleted.
// Returns true when the file changed.
bool MigrateOldColorKeys(IniFile& ini);

}  // namespace zul
