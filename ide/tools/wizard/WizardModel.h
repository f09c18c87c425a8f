// The new-project wizard without its widgets: every choice of the dialog as data, the part record and
// the other data the pages share, the pages' code generators and the writing of a new project.
//
// In: the device database (part list and part record), the chosen source path, qev.ini (code style)
// and the compiler folder (project template). Out: the generated texts of each page for the header
// (section 1), before main (section 2) and inside main (section 3); name.c and name.h with CR LF line
// ends; a project file made from the template when none exists yet; error texts naming the file.
#pragma once

#include "DeviceDatabase.h"
#include "DeviceRecord.h"
#include "WizardHeaderFiles.h"
#include "WizardAnalog.h"
#include "WizardComms.h"
#include "WizardInterrupts.h"
#include "WizardOther.h"
#include "WizardPins.h"
#include "WizardSection.h"
#include "WizardSpiLcd.h"
#include "WizardTimers.h"

#include <optional>
#include <string>
#include <vector>

namespace zul {

class IniFile;

// The remaining configuration keywords of a part as the fuse frame offers them: keywords of one mask
// and configuration word form a group; a group of a keyword and its "NO" form, or of one keyword, is a
// check box, any other group a drop-down list. The watchdog and CCP pin keywords are left out (other
// pages set them). Only PIC18 and 14-bit parts have groups.
struct FuseControl {
    bool list = false;                  // drop-down list, else check box
    std::vector<std::string> entries;   // check box: keyword when checked, keyword when unchecked (may be
                                        // empty); list: one keyword per item
    std::vector<std::string> captions;  // check box: one, the checked keyword's description; list: one per
                                        // item (a keyword without a description shows itself)
    int choice = 0;                     // check box: 1 checked, 0 unchecked; list: the selected item
};

class FuseChoices {
public:
    // Rebuilds the groups for a part; `keywords` holds the keyword list of the database it came from,
    // `descriptions` the captions (fuses.txt).
    void Build(const DEVICE_RECORD& record, const DeviceDatabase& keywords, const KeywordDescriptions& descriptions);
    // Chooses the keywords of the erased configuration words (value equal to mask).
    void SelectDefaults(const DEVICE_RECORD& record, const DeviceDatabase& keywords);
    // Sets the one control carrying the keyword; nothing for a keyword no control carries.
    void Select(const std::string& keyword);
    // The chosen keywords joined by ", ".
    std::string Selected(bool includeUnchecked) const;

    std::vector<FuseControl> controls;
};

struct WizardModel {
    // --- shared data ---
    std::vector<std::string> partNames;         // the part list: 12-bit, 14-bit and PIC18 parts in file order
    std::optional<DEVICE_RECORD> record;        // the part loaded last
    std::vector<std::string> pinNames;          // A0 .. J7, one per pin of the part, in port and bit order
    PinModel pins;                              // the same pins with their types and identifiers
    std::vector<WizardDriver> drivers;          // drivers.dat
    bool sameLineBraces = false;                // a function's opening brace on its head's line
    KeywordDescriptions fuseDescriptions;       // fuses.txt: the fuse choices' captions
    KeywordDescriptions interruptDescriptions;  // ints.txt
    std::string adcDescriptions;                // QEV.HT

    // --- General page ---
    std::string part;                // the chosen part's name; empty when none is chosen
    long clock = 20000000;           // Hz, 1 .. 100000000
    bool enableIcd = false;          // "Enable Integrated Chip Debugging (ICD)"
    bool enable16 = false;           // "Use 16 bit pointers for Full RAM use"
    bool delayWdt = false;           // "Restart WDT during calls to DELAY"
    bool icdOffered = false;         // the part can be debugged in circuit
    bool sixteenBitOffered = false;  // a 14-bit part whose RAM at 0x120 is free
    FuseChoices fuses;

    // --- Timers page: the watchdog, read by the General generator ---
    bool noWdt = true;     // "Not used"
    int wdtButton = 0;     // "18 ms" .. "2304 ms"
    int t0Resolution = 1;  // index of res1 .. res256 (prescaler 1 .. 256); "2" at first, "1" after a part change
    TimerChoices timers;   // the rest of the Timers and QOITimers pages

    // --- Communications page ---
    CommsChoices comms;

    // --- SPI and LCD page ---
    SpiLcdChoices spiLcd;

    // --- Other page: what the part offers, and the choices ---
    bool ccpEnabled = false;
    std::vector<std::string> ccpList;  // "CCP1" .. at most "CCP5"
    bool vrefEnabled = false;
    bool comparatorEnabled = false;
    OtherChoices other;

    // --- Analog page: what the General page's "#device adc=" line reads ---
    AnalogChoices analog;                   // the part's A/D description (QEV.HT) and the choices
    std::vector<std::string> adcBitsItems;  // the result widths offered: "Units: 0-255", ...
    int adcBits = 0;                        // the selected width
    int adcBitWidth = 8;                    // the converter's width in bits

    // --- I/O Pins page ---
    bool pullups = false;  // "Enable Pullups on port B"

    // --- Interrupts and Header Files pages ---
    InterruptChoices interrupts;  // rebuilt when the part changes
    HeaderFileChoices headerFiles;
};

// Reads fuses.txt, ints.txt and QEV.HT of the compiler folder (ending with "/"). False, with a text
// naming the file, when one cannot be read; the captions then are the bare keywords, and without
// QEV.HT the Analog page offers nothing.
bool LoadWizardDescriptions(WizardModel& model, const std::string& compilerFolder, std::string* errorText);

// Fills the part list from the database and chooses "PIC16C74" (no part when the database lacks it).
// Throws DeviceDatabaseError for a damaged database.
void LoadWizardParts(WizardModel& model, DeviceDatabase& database);

// The width of an A/D converter kind (`ad_kind`) in bits, and the result widths offered for it.
int AdcBitWidth(uint8_t adKind);
std::vector<std::string> AdcBitsItems(int width);

// Reads the driver list of the utils folder (ending with "/"); none when drivers.dat is missing.
void LoadWizardDrivers(WizardModel& model, const std::string& utilsFolder);

// The I/O Pins page's refresh: every pin's marks and further identifiers are dropped, then the pins
// the checked drivers use are marked again. Returns the identifiers no free pin was left for.
std::vector<std::string> UpdateIoPinsPage(WizardModel& model);

// Loads the chosen part's record and resets what depends on the part (fuses, watchdog defaults, pins,
// the communications, CCP, voltage-reference and comparator choices; the interrupt list when the part
// is another than the one loaded before). False, with nothing changed,
// when no record of that name exists. Throws DeviceDatabaseError for a damaged database.
bool UpdateGeneralPage(WizardModel& model, DeviceDatabase& database);

// The General page's generator: the #device, #use delay and #fuses lines (section 1 only).
std::string GeneralSection(const WizardModel& model, WizardSection section);
// The generator of a page by its tab name; empty for a name that is no page of the wizard.
std::string PageSection(const WizardModel& model, const std::string& page, WizardSection section);
// Every page's generator in the order whose lines make the files (a page where nothing is chosen adds
// nothing).
std::string ProjectSection(const WizardModel& model, WizardSection section);

// The start of a wizard run: the texts kept between page visits (the RS-232 lines, the CCP units'
// lines and pin identifiers) are cleared.
void StartWizardRun(WizardModel& model);

// The text "View Code" shows for one generator: each non-empty section under its heading.
std::string ViewCodeText(const std::string& header, const std::string& beforeMain, const std::string& inMain);

// True when the file name of `path` ends in ".pjt" (in any case): a project file, never a C text.
bool IsProjectFileName(const std::string& path);
// `chosen` without the ".pjt" endings of its file name: a project name typed with its extension
// ("w18.pjt") is the project's base name ("w18").
std::string WithoutProjectExtension(std::string chosen);

// The names of a new project chosen as `chosen`. Only the file name counts, never its folder: a ".pjt"
// ending is dropped first (the name of the project); ".c" is added when the file name has no "."; the
// header replaces the file name's ".c" extension by ".h" (or adds ".h"); the project's base is the
// source without that extension.
struct WizardFileNames {
    std::string source, header, base, extension;
};
WizardFileNames WizardNames(const std::string& chosen);

// Writes the source and header (always) and the project file (only when none exists) of `source`
// (a name WizardNames gave). False, with the text naming the file, when no part is chosen or a file
// cannot be written; a file that fails is not left half-written, and the project file is then not made.
bool GenerateProject(const WizardModel& model, const std::string& source, const std::string& compilerFolder,
                     const std::string& includeList, std::string* errorText);

// The code style in qev.ini ([QEVWIZARD] CODESTYLE): "nextline" (the default) or "sameline"; any
// other value reads as same-line.
bool ReadSameLineBraces(const IniFile& settings);
void WriteSameLineBraces(IniFile& settings, bool sameLine);

}  // namespace zul
