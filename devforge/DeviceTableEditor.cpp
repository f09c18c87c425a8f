// The main window's commands on the record list.
#include "DeviceTableEditor.h"

#include "AsciiCase.h"
#include "DeviceDatabase.h"
#include "FormRules.h"
#include "Messages.h"

#include <algorithm>
#include <filesystem>

namespace zul {

namespace {

constexpr const char* kAlreadyDefined = "That device is already defined.";

}  // namespace

// The presenter and the dialogs are kept as references and must outlive the editor.
DeviceTableEditor::DeviceTableEditor(std::string deviceFile, MessagePresenter& presenter, RecordDialogs& dialogs)
    : deviceFile_(std::move(deviceFile)), presenter_(presenter), dialogs_(dialogs) {}

std::vector<std::string> DeviceTableEditor::List(ListMode mode) const {
    std::vector<std::string> items;
    std::error_code error;
    // Checked before the database is opened, so a missing file gets its own message. The
    // error_code form reports a failed check as false instead of throwing.
    if (!std::filesystem::is_regular_file(deviceFile_, error)) {
        ShowErrorMessage(presenter_, deviceFile_ + " cannot be found; there are no records to list.");
        return items;
    }
    try {
        DeviceDatabase database(deviceFile_);
        if (mode == ListMode::DebuggerStyles) {
            database.ForEachDebuggerRecord([&](const DEBUGGER_RECORD& r) {
                // Drops the "@"; recordName puts it back when a command needs the record.
                items.push_back(r.name().substr(1));
                return true;
            });
            return items;
        }
        const FamilySet families = mode == ListMode::Parts
                                       ? familyBit(Family12Bit) | familyBit(Family14Bit) | familyBit(FamilyUC) |
                                             familyBit(FamilyPic18) | familyBit(FamilySX)
                                       : familyBit(FamilyMemory);
        database.ForEachDeviceRecord(
            [&](const DEVICE_RECORD& r) {
                items.push_back(r.name());
                return true;
            },
            families);
    } catch (const DeviceDatabaseError& e) {
        // A damaged file: the records before the damage are listed, and the user is told why the rest is not.
        ShowErrorMessage(presenter_, e.what());
    }
    return items;
}

// "ICDA" becomes "@ICDA" in the styles list; names in the other two modes are the same in list and
// file.
std::string DeviceTableEditor::recordName(ListMode mode, const std::string& item) {
    return mode == ListMode::DebuggerStyles ? "@" + item : item;
}

std::string DeviceTableEditor::openDialog(ListMode mode, const std::string& name) {
    switch (mode) {
    case ListMode::Parts:
        return dialogs_.EditPart(name);
    case ListMode::DebuggerStyles:
        return dialogs_.EditDebuggerStyle(name);
    case ListMode::MemoryDevices:
        return dialogs_.EditMemoryDevice(name);
    }
    // Reached only for a value outside the enumeration; the name then comes back unchanged.
    return name;
}

std::string DeviceTableEditor::Edit(ListMode mode, const std::string& item) {
    return openDialog(mode, recordName(mode, item));
}

// The record is not cut out of the file: it is renamed to the free-slot name and written back in
// place. The look-up must come first on the same database object, because the rewrite goes to the
// record it found.
bool DeviceTableEditor::Delete(ListMode mode, const std::string& item) {
    if (presenter_.show("Delete " + item + "?", "Confirm", MessageKind::Confirmation, ButtonSet::YesNo) !=
        MessageAnswer::Yes)
        return false;
    try {
        DeviceDatabase database(deviceFile_);
        DeviceFileRecord record;
        if (!database.FindNamedRecord(recordName(mode, item), record)) {
            ShowErrorMessage(presenter_, RecordNotFoundText(recordName(mode, item), deviceFile_));
            return false;
        }
        record.setName(kFreeSlotName);
        database.RewriteFoundRecord(record);
    } catch (const DeviceDatabaseError& e) {
        ShowErrorMessage(presenter_, e.what());
        return false;
    }
    return true;
}

// For a style, "b", "icdb" and "@icdb" all give "@ICDB". The database opened here may throw
// DeviceDatabaseError, which is left to Copy to catch.
std::optional<std::string> DeviceTableEditor::newRecordName(ListMode mode, const std::string& answer) {
    std::string name = UpperCaseAscii(answer);
    if (mode == ListMode::DebuggerStyles) {
        // Removes a typed prefix so that the next line does not double it: "ICDB" becomes "B",
        // then "@ICDB". A bare "ICD" becomes "@ICD", four characters, and is refused below for
        // want of a letter.
        if (name.starts_with("ICD")) name.erase(0, 3);
        if (!name.starts_with("@ICD")) name = "@ICD" + name;
        if (name.size() < 5 || name[4] < 'A' || name[4] > 'Z') {
            // The message leaves out the "@", which the user does not see in the list.
            ShowErrorMessage(presenter_, "\"" + name.substr(1) + "\" is no debugger style: ICD and a letter name one.");
            return std::nullopt;
        }
    } else if (name.empty() || name.front() == '@') {
        ShowErrorMessage(presenter_, "A device name is not empty and does not begin with \"@\".");
        return std::nullopt;
    }
    // A style's name already includes its "@" here, so the whole length is compared with the
    // capacity.
    if (name.size() > kNameCapacity) {
        ShowErrorMessage(presenter_, "The name " + name + " is longer than 15 characters.");
        return std::nullopt;
    }
    DeviceDatabase database(deviceFile_);
    DeviceFileRecord existing;
    bool defined = database.FindNamedRecord(name, existing);
    // Debugger styles are found by their first five characters: "@ICD" and the letter.
    if (mode == ListMode::DebuggerStyles)
        database.ForEachDebuggerRecord([&](const DEBUGGER_RECORD& r) {
            // The exact look-up above misses a style whose name differs after the letter: "@ICDB2"
            // is refused when "@ICDB" exists.
            defined = defined || r.name().compare(0, 5, name, 0, 5) == 0;
            // Returning false ends the walk at the first clash.
            return !defined;
        });
    if (defined) {
        presenter_.show(kAlreadyDefined, "Make New Device", MessageKind::Information, ButtonSet::Ok);
        return std::nullopt;
    }
    return name;
}

// Cancelling the question returns nothing without a message; the other failures have been reported
// by the time nothing is returned.
std::optional<std::string> DeviceTableEditor::Copy(ListMode mode, const std::string& item) {
    const std::optional<std::string> answer = presenter_.askText("Make New Device", "New Device Name:");
    if (!answer) return std::nullopt;
    try {
        // Inside the try block because the check itself reads the device file.
        const std::optional<std::string> name = newRecordName(mode, *answer);
        if (!name) return std::nullopt;
        DeviceDatabase database(deviceFile_);
        DeviceFileRecord record;
        if (!database.FindNamedRecord(recordName(mode, item), record)) {
            ShowErrorMessage(presenter_, RecordNotFoundText(recordName(mode, item), deviceFile_));
            return std::nullopt;
        }
        // Only the name changes; the rest of the copy is the item's record as it was found.
        record.setName(*name);
        database.AddRecord(record);
        // The copy is already in the file when its dialog opens, so closing the dialog without
        // changes does not undo it. The dialog's result is returned because the user may rename
        // the copy there.
        return openDialog(mode, *name);
    } catch (const DeviceDatabaseError& e) {
        ShowErrorMessage(presenter_, e.what());
        return std::nullopt;
    }
}

const char* const kDevforgeUsage = "usage: devforge [+S | +ICD]\n"
                                   "  edits utils/devices.dat of the installation\n"
                                   "  +S      only the Device Selection Tool\n"
                                   "  +ICD    start in the ICD Styles list\n"
                                   "  --help  this text\n";

// "--help" is matched exactly and at any position. The mode words count only as the first
// argument, in either case, so "+s" works like "+S". Other words are ignored.
DevforgeStart ParseDevforgeCommandLine(const std::vector<std::string>& arguments) {
    DevforgeStart start;
    start.help = std::find(arguments.begin(), arguments.end(), "--help") != arguments.end();
    // front() below needs at least one argument.
    if (arguments.empty()) return start;
    const std::string first = UpperCaseAscii(arguments.front());
    if (first == "+S") start.selectionToolOnly = true;
    if (first == "+ICD") start.mode = ListMode::DebuggerStyles;
    return start;
}

}  // namespace zul
