// The windows of devforge, created at start-up (the main window first), and the record dialogs the
// main window and the selection tool open.
//
// In: the device file, the message presenter, the file dialogs and the command line's start mode.
// Out: the windows; Show() shows the main window, or only the Device Selection Tool ("+S").
#pragma once

#include "DeviceTableEditor.h"

#include <memory>
#include <string>

namespace zul {

class DeviceTableWindow;
class EditDeviceDialog;
class FileDialogs;
class IcdInformationDialog;
class MemoryDeviceDialog;
class MessagePresenter;
class SelectionToolWindow;

class DevforgeWindows : public RecordDialogs {
public:
    DevforgeWindows(const std::string& deviceFile, MessagePresenter& presenter, FileDialogs& files,
                    DevforgeStart start);
    ~DevforgeWindows() override;

    // The main window, or in selection-tool mode only the selection tool (the main window stays hidden).
    void Show();
    bool selectionToolOnly() const { return start_.selectionToolOnly; }

    DeviceTableWindow& main() const { return *main_; }
    EditDeviceDialog& editDevice() const { return *editDevice_; }
    IcdInformationDialog& icdInformation() const { return *icdInformation_; }
    MemoryDeviceDialog& memoryDevice() const { return *memoryDevice_; }
    SelectionToolWindow& selectionTool() const { return *selectionTool_; }

    std::string EditPart(const std::string& name) override;
    std::string EditDebuggerStyle(const std::string& name) override;
    std::string EditMemoryDevice(const std::string& name) override;

private:
    DevforgeStart start_;
    DeviceTableEditor editor_;
    std::unique_ptr<DeviceTableWindow> main_;
    EditDeviceDialog* editDevice_;
    IcdInformationDialog* icdInformation_;
    MemoryDeviceDialog* memoryDevice_;
    SelectionToolWindow* selectionTool_;
};

}  // namespace zul
