/*
 * Holds the steps of the wizard that need no window: filling the model for a part, then turning it
 * into text and files. LoadWizardDescriptions has to run before UpdateGeneralPage, which copies
 * captions and analog data out of the loaded texts. UpdateIoPinsPage then marks the pins taken by
 * the other pages. The generators read the model without changing it: PageSection picks one page's
 * generator, ProjectSection joins them for one place in the output, and GenerateProject writes
 * source, header and project file from the result.
 */
#include "WizardModel.h"

#include "DeviceList.h"
#include "IniFile.h"
#include "ProjectFiles.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

namespace zul {
namespace {

constexpr const char* kCrLf = "\r\n";

// Keywords the fuse choices leave to the Timers and Other pages.
const char* const kPageKeywords[] = {"WDT",     "NOWDT",   "WDT1",    "WDT2",    "WDT4",     "WDT8",
                                     "WDT16",   "WDT32",   "WDT64",   "WDT128",  "WDT256",   "WDT512",
                                     "WDT1024", "WDT2048", "WDT4096", "WDT8192", "WDT16384", "WDT32768",
                                     "WDTLD",   "CCPB0",   "CCPB2",   "CCPB3",   "CCP2B3",   "CCP2C1"};

// Case is ignored here, unlike in FuseChoices::Select, which compares keywords exactly.
bool setByOtherPage(const std::string& keyword) {
    return std::any_of(std::begin(kPageKeywords), std::end(kPageKeywords),
                       [&](const char* k) { return equalsNoCase(keyword, k); });
}

// A text of blanks and tabs alone has no first character to start from, so it returns empty before
// substr could be given npos and throw.
std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// rfind with position 0 tests the start of the keyword and nothing else: NOPROTECT is negative,
// PROTECT is not. The test is on the two capitals, so it also holds for a word that merely begins
// with them.
bool negative(const std::string& keyword) { return keyword.rfind("NO", 0) == 0; }

// The part's keyword slots in order, up to the first slot without a keyword.
template <typename Visit>
void forNamedSlots(const DEVICE_RECORD& record, Visit visit) {
    // Slots are numbered from 1, and the count itself is a valid index.
    for (int i = 1; i <= record.slotCount(); ++i) {
        const KEYWORD_SLOT slot = record.keywordSlot(i);
        if (slot.keyword == 0) break;
        visit(slot);
    }
}

size_t fileNameStart(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace

// Ends each line with CR LF, adding the pair to a last line that lacks it: "a\r\nb" becomes
// "a\r\nb\r\n", and empty text stays empty. Page texts can so be joined in a file without two
// lines running together.
std::string WizardTextLines(const std::string& text) {
    std::string lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t cr = text.find('\r', at);
        lines += text.substr(at, cr == std::string::npos ? std::string::npos : cr - at) + kCrLf;
        if (cr == std::string::npos) break;
        // Skips the CR and the character after it, so the input must use CR LF pairs; a CR alone
        // would cost the next line its first character.
        at = cr + 2;
    }
    return lines;
}

// Makes one control for each set of slots that share a fuse word and mask, since such keywords are
// rival values of the same bits. The old controls are dropped first, so a part of another family
// ends up with none. SelectDefaults must follow to set the choices.
void FuseChoices::Build(const DEVICE_RECORD& record, const DeviceDatabase& keywords,
                        const KeywordDescriptions& descriptions) {
    controls.clear();
    const bool pic18 = record.isPic18();
    if (!pic18 && record.family() != Family14Bit) return;
    struct Item {
        std::string name;
        uint16_t mask;
        uint8_t word;
    };
    std::vector<std::vector<Item>> groups;
    for (int i = 1; i <= record.slotCount(); ++i) {
        const KEYWORD_SLOT slot = record.keywordSlot(i);
        if (slot.mask == 0) continue;
        const std::string name = keywords.GetKeywordName(slot.keyword);
        if (setByOtherPage(name)) continue;
        const Item item{name, slot.mask, slot.fuseWord};
        // Slots of one group need not be neighbours; the group keeps the place of its first slot,
        // which fixes the order of the controls and of the keywords in the #fuses line.
        const auto group = std::find_if(groups.begin(), groups.end(), [&](const std::vector<Item>& g) {
            return g.front().mask == item.mask && g.front().word == item.word;
        });
        if (group == groups.end())
            groups.push_back({item});
        else
            group->push_back(item);
    }
    for (const std::vector<Item>& group : groups) {
        FuseControl control;
        // A pair with a "NO" keyword becomes a check box with the positive keyword first:
        // NOPROTECT and PROTECT are stored as PROTECT, NOPROTECT whichever slot came first. Select
        // and Selected rely on entry 0 being the ticked state. A pair without a "NO" becomes a
        // list.
        if (group.size() == 2 && (negative(group[0].name) || negative(group[1].name))) {
            const bool firstNegative = negative(group[0].name);
            control.entries = {group[firstNegative ? 1 : 0].name, group[firstNegative ? 0 : 1].name};
        } else if (group.size() == 1) {
            // The empty second entry keeps entries[1] valid for Select and makes an unticked box
            // add nothing in Selected.
            control.entries = {group[0].name, std::string()};
        } else {
            control.list = true;
            for (const Item& item : group) control.entries.push_back(item.name);
        }
        // A keyword with no description, or a blank one, is shown as itself, so a caption is empty
        // only if the keyword is.
        const auto caption = [&](const std::string& keyword) {
            const std::string text = trim(descriptions.describe(keyword));
            return text.empty() ? keyword : text;
        };
        if (control.list)
            for (const std::string& keyword : control.entries) control.captions.push_back(caption(keyword));
        else
            control.captions.push_back(caption(control.entries[0]));
        controls.push_back(std::move(control));
    }
}

// Chooses the keywords whose value has the whole mask set. On a PIC18 the slots are walked once
// per fuse word, up to the highest word in use; on other parts one pass takes them regardless of
// word. Where two keywords of one control qualify, the later one wins.
void FuseChoices::SelectDefaults(const DEVICE_RECORD& record, const DeviceDatabase& keywords) {
    const bool pic18 = record.isPic18();
    int words = 1;
    if (pic18) forNamedSlots(record, [&](const KEYWORD_SLOT& slot) { words = std::max<int>(words, slot.fuseWord); });
    std::vector<std::string> defaults;
    for (int word = 1; word <= words; ++word)
        forNamedSlots(record, [&](const KEYWORD_SLOT& slot) {
            if (slot.mask != 0 && (!pic18 || slot.fuseWord == word) && slot.value == slot.mask)
                defaults.push_back(keywords.GetKeywordName(slot.keyword));
        });
    for (const std::string& keyword : defaults) Select(keyword);
}

// Sets the first control that knows the keyword and stops. A list stores the item's index, a check
// box 1 for its first entry and 0 for its second. A keyword without a control, such as one left to
// the Timers page, changes nothing.
void FuseChoices::Select(const std::string& keyword) {
    for (FuseControl& control : controls) {
        if (control.list) {
            const auto item = std::find(control.entries.begin(), control.entries.end(), keyword);
            if (item == control.entries.end()) continue;
            control.choice = static_cast<int>(item - control.entries.begin());
            return;
        }
        if (control.entries[0] == keyword || control.entries[1] == keyword) {
            control.choice = control.entries[0] == keyword ? 1 : 0;
            return;
        }
    }
}

// Joins the chosen keywords with ", ". With PROTECT/NOPROTECT unticked and a list standing on XT,
// the result is "NOPROTECT, XT" when unchecked boxes are included and "XT" when not. A list's
// choice must be a valid index, as at() throws otherwise.
std::string FuseChoices::Selected(bool includeUnchecked) const {
    std::string text;
    for (const FuseControl& control : controls) {
        std::string keyword;
        if (control.list)
            keyword = control.entries.at(static_cast<size_t>(control.choice));
        else if (control.choice == 1)
            keyword = control.entries[0];
        else if (includeUnchecked)
            keyword = control.entries[1];
        if (keyword.find_first_not_of(' ') != std::string::npos) text += keyword + ", ";
    }
    // Takes off the last ", "; the test for empty text keeps the size from wrapping below zero.
    if (!text.empty()) text.resize(text.size() - 2);
    return text;
}

void LoadWizardParts(WizardModel& model, DeviceDatabase& database) {
    model.partNames.clear();
    FillDeviceList(database, model.partNames, familyBit(Family12Bit) | familyBit(Family14Bit) | familyBit(FamilyPic18),
                   0);
    const bool hasDefault =
        std::find(model.partNames.begin(), model.partNames.end(), "PIC16C74") != model.partNames.end();
    // Without the default part in the list the name stays empty, and UpdateGeneralPage then
    // returns false until a part is chosen.
    model.part = hasDefault ? "PIC16C74" : std::string();
    model.clock = 20000000;
}

// Refills what depends on the part. When no part is set or the database lacks it, the model is
// left as it was and the result is false. Apart from the interrupt ticks, the part's choices
// return to their defaults even when the same part is refreshed.
bool UpdateGeneralPage(WizardModel& model, DeviceDatabase& database) {
    DEVICE_RECORD record;
    if (model.part.empty() || !database.FindDeviceRecord(model.part, record)) return false;
    // Has to be worked out before model.record is overwritten, or the names would always agree.
    const bool otherPart = !model.record || model.record->name() != record.name();
    model.record = record;

    model.fuses.Build(record, database, model.fuseDescriptions);
    model.fuses.SelectDefaults(record, database);

    // Build leaves the watchdog keywords out of the fuse controls, so their state is reset
    // separately here.
    model.noWdt = true;
    model.wdtButton = 0;
    model.t0Resolution = 0;  // "1": no prescaler

    // A fresh pin model drops the old part's pins. The names taken from it go to
    // ResetCommunications below, so the ports must be added first.
    model.pins = PinModel();
    for (const char port : std::string("ABCDEFGHJ")) model.pins.AddPortPins(port, record.portMask(port));
    model.pinNames = model.pins.names();

    model.icdOffered = record.get(device_field::HAS_ROM_ACCESS) != 0;
    // Pointers of 16 bits pay only where RAM goes past the first 256 bytes; the RAM map covers the
    // data addresses of the 12- and 14-bit parts only.
    model.sixteenBitOffered = record.family() == Family14Bit && record.ramMap(0x120) == 0;

    ResetCommunications(model.comms, model.pinNames);

    // The list stops at five units. A count of 2 gives CCP1 and CCP2 with the first selected; a
    // count of 0 gives an empty list and the index -1, meaning no selection.
    const int ccps = std::min<int>(record.get(device_field::CCP_COUNT), 5);
    model.ccpEnabled = ccps > 0;
    model.ccpList.clear();
    for (int i = 1; i <= ccps; ++i) model.ccpList.push_back("CCP" + std::to_string(i));
    model.other.ccp = ccps > 0 ? 0 : -1;
    model.vrefEnabled = record.get(device_field::has_vref) != 0;
    model.other.vref = 0;  // "Off"
    model.other.vrefToRa2 = false;
    model.comparatorEnabled = record.get(device_field::has_cmcon) != 0;

    LoadAdcDescription(model.analog, model.adcDescriptions, record);
    model.adcBitsItems.clear();
    model.adcBits = 0;
    const uint8_t adKind = record.get(device_field::ad_kind);
    model.adcBitWidth = AdcBitWidth(adKind);
    // With kind 0 the list stays empty, which also keeps GeneralSection from writing a "#device
    // adc" line.
    if (adKind != 0) model.adcBitsItems = AdcBitsItems(model.adcBitWidth);

    // The list is rebuilt only for a different part, so a refresh of the same one keeps the user's
    // ticks.
    if (otherPart) model.interrupts = PartInterrupts(record, model.interruptDescriptions);
    return true;
}

// clang-format off
int AdcBitWidth(uint8_t adKind) {
    // Kinds not named here, 0 among them, give 8, so the width alone cannot tell whether a
    // converter is present; UpdateGeneralPage tests the kind itself.
    switch (adKind) {
    case 4: case 9: case 11: case 12: case 13: case 14: case 15: return 10;
    case 5: return 16;
    case 6: case 8: return 12;
    case 7: return 11;
    default: return 8;
    }
}
// clang-format on

std::vector<std::string> AdcBitsItems(int width) {
    // For width 10, full is 1023 and the items end at 255, 1023 and 65472, the last being 1023
    // shifted left by 6 to fill 16 bits. For width 8 the middle item would repeat the first and is
    // left out. GeneralSection depends on this order: first, optional middle, last.
    const long full = (1L << width) - 1;
    std::vector<std::string> items = {"Units: 0-255"};
    if (width > 8) items.push_back("Units: 0-" + std::to_string(full));
    items.push_back("Units: 0-" + std::to_string(full << (16 - width)));
    return items;
}

void LoadWizardDrivers(WizardModel& model, const std::string& utilsFolder) {
    // The folder is joined to the name as it stands, so it must end with its separator.
    model.drivers = ReadDrivers(utilsFolder + "drivers.dat");
}

// Marks are rebuilt from nothing on each call, so pins freed on another page become free here too.
// The drivers are placed once the communications, timer, other and analog pins are marked. Returns
// what AssignDriverPins could not place, for the caller to report.
std::vector<std::string> UpdateIoPinsPage(WizardModel& model) {
    model.pins.ResetMarks();
    const DEVICE_RECORD* record = model.record ? &*model.record : nullptr;
    MarkI2cPspPins(model.pins, model.comms, record);
    MarkTimerPins(model.pins, model.timers, record);
    MarkOtherPins(model.pins, model.other, record);
    MarkAnalogPins(model.pins, model.analog, record);
    std::vector<std::string> unplaced = AssignDriverPins(model.pins, model.drivers, model.comms.sda, model.comms.scl);
    MarkSpiPins(model.pins, model.spiLcd, record);
    return unplaced;
}

// Tries all three files even after a failure, so one message can list each problem, joined by line
// feeds. The result is true only if all were read; errorText may be null and is emptied on
// success.
bool LoadWizardDescriptions(WizardModel& model, const std::string& compilerFolder, std::string* errorText) {
    std::vector<std::string> errors(3);
    bool loaded = model.fuseDescriptions.load(compilerFolder + "fuses.txt", &errors[0]);
    // load stands before "&& loaded" so that a failure of the first file does not short-circuit
    // this call.
    loaded = model.interruptDescriptions.load(compilerFolder + "ints.txt", &errors[1]) && loaded;
    // Cleared first, so a failed open leaves no text from an earlier run.
    model.adcDescriptions.clear();
    const std::string adc = compilerFolder + "QEV.HT";
    if (std::ifstream in{adc, std::ios::binary}) {
        model.adcDescriptions.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
        errors[2] = "Cannot open file " + adc;
        loaded = false;
    }
    if (errorText) {
        errorText->clear();
        for (const std::string& error : errors)
            if (!error.empty()) *errorText += (errorText->empty() ? "" : "\n") + error;
    }
    return loaded;
}

std::string GeneralSection(const WizardModel& model, WizardSection section) {
    if (section != WizardSection::Header) return {};
    std::string text;
    if (model.enable16 && model.sixteenBitOffered) text += std::string("#device *=16") + kCrLf;
    if (model.enableIcd && model.icdOffered) text += std::string("#device ICD=TRUE") + kCrLf;
    if (!model.analog.description.ports.empty() && !model.adcBitsItems.empty()) {
        const int last = static_cast<int>(model.adcBitsItems.size()) - 1;
        // With width 10 the three items give 8, 10 and 16 for adcBits 0, 1 and 2. With width 8
        // there are two items, and index 1 is already the last, giving 16.
        const std::string bits = model.adcBits == 0      ? std::string("8")
                                 : model.adcBits == last ? std::string("16")
                                                         : std::to_string(model.adcBitWidth);
        text += "#device adc=" + bits + kCrLf;
    }
    text += "#use delay(clock=" + std::to_string(model.clock) + (model.delayWdt ? ",RESTART_WDT)" : ")") + kCrLf;
    std::string watchdog;
    if (model.record && model.record->isPic18()) {
        static const char* const kPostscalers[] = {"WDT1, ",  "WDT2, ",  "WDT4, ",  "WDT8, ",
                                                   "WDT16, ", "WDT32, ", "WDT64, ", "WDT128, "};
        // On a PIC18 the postscaler is a fuse too: button 7 gives "WDT,WDT128, ". The clamp keeps
        // a button number outside 0 to 7 from reading past the table.
        watchdog =
            model.noWdt ? "NOWDT,WDT128," : std::string("WDT,") + kPostscalers[std::clamp(model.wdtButton, 0, 7)];
    } else {
        watchdog = model.noWdt ? "NOWDT," : "WDT,";
    }
    // The watchdog text ends in a comma because the fuse keywords follow it directly, as in
    // "#fuses NOWDT,NOPROTECT, XT".
    text += "#fuses " + watchdog + model.fuses.Selected(true) + kCrLf;
    return text;
}

// The page name selects the generator by exact spelling; an unknown name gives empty text, not an
// error. The record pointer is null until a part has been loaded.
std::string PageSection(const WizardModel& model, const std::string& page, WizardSection section) {
    if (page == "General") return GeneralSection(model, section);
    const DEVICE_RECORD* record = model.record ? &*model.record : nullptr;
    if (page == "Communications") return CommunicationsSection(model.comms, model.pins, record, section);
    if (page == "SPI and LCD") return SpiLcdSection(model.spiLcd, I2cInUse(model.comms, record), record, section);
    if (page == "Timers")
        return TimersSection(model.timers, model.noWdt, model.wdtButton, model.t0Resolution, record, section);
    if (page == "QOITimers") return Timer34Section(model.timers, record, section);
    if (page == "Other") return OtherSection(model.other, record, section);
    if (page == "Analog") return AnalogSection(model.analog, record, section);
    if (page == "Interrupts") return InterruptsSection(model.interrupts, model.sameLineBraces, section);
    if (page == "Header Files") return HeaderFilesSection(model.headerFiles, section);
    if (page == "I/O Pins") return IoPinsSection(model.pins, model.pullups, section);
    if (page == "Drivers") return DriversSection(model.drivers, section);
    return {};
}

std::string ProjectSection(const WizardModel& model, WizardSection section) {
    // These names must match those in PageSection, or a page silently drops out of the project.
    // General comes first, so its #device and #use delay lines lead the header's generated text.
    static const char* const kGenerationOrder[] = {"General",     "I/O Pins",     "Analog",    "Communications",
                                                   "SPI and LCD", "Timers",       "QOITimers", "Other",
                                                   "Drivers",     "Header Files", "Interrupts"};
    std::string text;
    for (const char* page : kGenerationOrder) text += PageSection(model, page, section);
    return text;
}

// The model outlives a run, so these generated or typed texts are emptied before the next one; the
// other choices are kept.
void StartWizardRun(WizardModel& model) {
    model.comms.lines = {};
    model.other.ccpTexts = {};
    model.other.ccp1Pin.clear();
    model.other.ccp2Pin.clear();
}

// An empty part is left out together with its heading, so a page that generates nothing gives
// empty text.
std::string ViewCodeText(const std::string& header, const std::string& beforeMain, const std::string& inMain) {
    std::string text;
    const std::pair<const char*, const std::string*> parts[] = {{"Inserted into .h file:", &header},
                                                                {"Inserted into .c file before main():", &beforeMain},
                                                                {"Inserted into .c file in main():", &inMain}};
    for (const auto& [heading, part] : parts)
        if (!part->empty()) text += std::string(kCrLf) + heading + kCrLf + kCrLf + *part;
    return text;
}

bool IsProjectFileName(const std::string& path) {
    const size_t name = fileNameStart(path);
    // The file name itself must have room for the four characters, so a bare ".pjt" in a folder
    // still counts. It also keeps the substr below from starting before the text.
    if (path.size() < name + 4) return false;
    std::string ending = path.substr(path.size() - 4);
    for (char& c : ending) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ending == ".pjt";
}

// Repeats until no such ending is left, in either case: "demo.pjt.PJT" becomes "demo".
std::string WithoutProjectExtension(std::string chosen) {
    while (IsProjectFileName(chosen)) chosen.resize(chosen.size() - 4);
    return chosen;
}

// "proj/demo" gives the source proj/demo.c, base proj/demo, extension c and header proj/demo.h.
WizardFileNames WizardNames(const std::string& typed) {
    const std::string chosen = WithoutProjectExtension(typed);
    WizardFileNames names;
    const size_t name = fileNameStart(chosen);
    names.source = chosen;
    // The search starts at the file name, so a dot in a folder name does not pass for an
    // extension.
    if (chosen.find('.', name) == std::string::npos) names.source += ".c";
    const size_t dot = names.source.rfind('.');
    // Compares just the dot and the letter c: "demo.cpp" has the header demo.h and extension cpp,
    // while "demo.txt" falls to the other branch with the header demo.txt.h and no extension.
    if (dot != std::string::npos && dot >= name && names.source.compare(dot, 2, ".c") == 0) {
        names.base = names.source.substr(0, dot);
        names.extension = names.source.substr(dot + 1, 3);
        names.header = names.base + ".h";
    } else {
        names.base = names.source;
        names.header = names.source + ".h";
    }
    return names;
}

// Checks the part and the names before touching the disk, then writes source, header and project
// file in that order. The first failure ends the run with false, and files already written stay.
bool GenerateProject(const WizardModel& model, const std::string& source, const std::string& compilerFolder,
                     const std::string& includeList, std::string* errorText) {
    if (!model.record || model.part.empty()) {
        if (errorText) *errorText = "Choose a part for the new project";
        return false;
    }
    const WizardFileNames names = WizardNames(source);
    for (const std::string* file : {&names.source, &names.header})
        if (IsProjectFileName(*file)) {
            if (errorText) *errorText = *file + " is a project file name: choose the name of a C source";
            return false;
        }

    std::string code = "#include \"" + names.header + "\"" + kCrLf;
    code += WizardTextLines(ProjectSection(model, WizardSection::BeforeMain));
    code += std::string(kCrLf) + kCrLf;
    code += model.sameLineBraces ? std::string("void main() {") + kCrLf + kCrLf
                                 : std::string("void main()") + kCrLf + "{" + kCrLf + kCrLf;
    code += WizardTextLines(ProjectSection(model, WizardSection::InMain));
    code += std::string(kCrLf) + "}" + kCrLf;
    if (!writeFileAtomically(names.source, code, errorText)) return false;

    // The part's header is named as the part headers are: a PIC part without its leading capitals
    // (PIC16C74 gives 16C74.h); a part whose name has no "PIC" in front (MCV08A) keeps its name whole,
    // since its digits alone name no header.
    const size_t capitals = model.part.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const std::string partHeader = model.part.rfind("PIC", 0) != 0 ? model.part
                                   : capitals == std::string::npos ? std::string()
                                                                   : model.part.substr(capitals);
    // The part's own header is included ahead of the generated lines.
    std::string header = "#include <" + partHeader + ".h>" + kCrLf;
    header += WizardTextLines(ProjectSection(model, WizardSection::Header));
    header += kCrLf;
    if (!writeFileAtomically(names.header, header, errorText)) return false;

    // The template gets the base without extension and the extension without its dot, as
    // WizardNames split them.
    const ProjectTemplateValues values{names.base, names.extension, model.record->get(device_field::mplabn),
                                       includeList, model.record->family()};
    return ExpandProjectTemplate(compilerFolder, ProjectTemplate::Project, values, errorText);
}

bool ReadSameLineBraces(const IniFile& settings) {
    // A missing entry reads as "nextline"; any text other than exactly that word means braces on
    // the same line.
    return settings.readString("QEVWIZARD", "CODESTYLE", "nextline") != "nextline";
}

void WriteSameLineBraces(IniFile& settings, bool sameLine) {
    settings.writeString("QEVWIZARD", "CODESTYLE", sameLine ? "sameline" : "nextline");
}

}  // namespace zul
