// The main window of devforge without widgets: the record list of a list mode, and Edit, Delete
// and Copy on one of its items.
//
// In: the device database, the user's answers (through a message presenter) and the record
// dialogs. Out: the list items (record names, debugger styles without their "@"), freed records
// ("@UNUSED") and copied records added to the database.
//
// Every command looks its record up by the name the list shows; when the look-up fails it says so
// and writes nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zul {

class MessagePresenter;

// The radio group "list_mode": "PIC Parts", "ICD Styles", "Memory".
enum class ListMode { Parts, DebuggerStyles, MemoryDevices };

// The record dialogs the main window opens.
class RecordDialogs {
public:
    virtual ~RecordDialogs() = default;
    // Each runs its dialog on the record and returns the record's name afterwards.
    virtual std::string EditPart(const std::string& name) = 0;
    // "@ICD" and a letter in; the name without "@" out.
    virtual std::string EditDebuggerStyle(const std::string& name) = 0;
    virtual std::string EditMemoryDevice(const std::string& name) = 0;
};

class DeviceTableEditor {
public:
    DeviceTableEditor(std::string deviceFile, MessagePresenter& presenter, RecordDialogs& dialogs);

    const std::string& deviceFile() const { return deviceFile_; }
    void setDeviceFile(const std::string& path) { deviceFile_ = path; }

    // The items of a list mode: part records of the families 12-bit, 14-bit, UC, PIC18 and SX;
    // debugger records without "@"; memory devices. A missing or damaged file is reported, and the
    // records before the damage are listed.
    std::vector<std::string> List(ListMode mode) const;
    // Opens the item's dialog; the item's text afterwards.
    std::string Edit(ListMode mode, const std::string& item);
    // Asks "Delete <item>?"; on Yes frees the item's record. True when it was freed.
    bool Delete(ListMode mode, const std::string& item);
    // Asks for a new name, copies the item's record under it and opens the copy's dialog. The item
    // to add to the list, or nothing when no copy was made.
    std::optional<std::string> Copy(ListMode mode, const std::string& item);

private:
    // The record name of a list item ("@" put back for a debugger style).
    static std::string recordName(ListMode mode, const std::string& item);
    // The record name a Copy answer gives, or nothing (after saying why) when it cannot be used.
    std::optional<std::string> newRecordName(ListMode mode, const std::string& answer);
    std::string openDialog(ListMode mode, const std::string& name);

    std::string deviceFile_;
    MessagePresenter& presenter_;
    RecordDialogs& dialogs_;
};

// The first parameter of the command line, compared without regard to case: "+S" shows only the
// Device Selection Tool, "+ICD" starts in the "ICD Styles" list mode. "--help" anywhere asks for the
// usage.
struct DevforgeStart {
    bool selectionToolOnly = false;
    ListMode mode = ListMode::Parts;
    bool help = false;
};
DevforgeStart ParseDevforgeCommandLine(const std::vector<std::string>& arguments);

// What "devforge --help" prints.
extern const char* const kDevforgeUsage;

}  // namespace zul
