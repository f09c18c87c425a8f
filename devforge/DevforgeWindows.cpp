/*
 * Creates the main window, the three record dialogs and the selection tool, and connects them. The
 * editor behind the main window calls back through the Edit functions here, which pass the name on
 * to the matching dialog. All of them work on one device file, so a change of path has to reach
 * each one.
 */
#include "DevforgeWindows.h"

#include "DeviceTableWindow.h"
#include "EditDeviceDialog.h"
#include "IcdInformationDialog.h"
#include "MemoryDeviceDialog.h"
#include "SelectionToolWindow.h"

namespace zul {

DevforgeWindows::DevforgeWindows(const std::string& deviceFile, MessagePresenter& presenter, FileDialogs& files,
                                 DevforgeStart start)
    : start_(start), editor_(deviceFile, presenter, *this) {
    // The callback reads selectionTool_ only when it runs, since that window is created further
    // down.
    main_ = std::make_unique<DeviceTableWindow>(
        editor_, [this] { selectionTool_->exec(); }, start.mode);
    // The main window is the Qt parent of these windows and deletes them, hence the plain
    // pointers.
    editDevice_ = new EditDeviceDialog(deviceFile, presenter, files, main_.get());
    icdInformation_ = new IcdInformationDialog(deviceFile, presenter, files, main_.get());
    memoryDevice_ = new MemoryDeviceDialog(deviceFile, presenter, main_.get());
    selectionTool_ = new SelectionToolWindow(
        deviceFile, [this](const std::string& name) { EditPart(name); }, main_.get());
    // After "Save As..." every window edits the copy.
    editDevice_->deviceFileChanged = [this](const std::string& path) {
        editor_.setDeviceFile(path);
        icdInformation_->setDeviceFile(path);
        memoryDevice_->setDeviceFile(path);
        selectionTool_->setDeviceFile(path);
        // The file, then the program's name (which the desktop adds to a title not ending with it).
        main_->setWindowTitle(QStringLiteral("%1 - Device Table Editor").arg(QString::fromStdString(path)));
    };
}

// Defined here because unique_ptr needs the complete DeviceTableWindow type to delete it.
DevforgeWindows::~DevforgeWindows() = default;

void DevforgeWindows::Show() {
    if (start_.selectionToolOnly)
        selectionTool_->show();
    else
        main_->show();
}

std::string DevforgeWindows::EditPart(const std::string& name) { return editDevice_->Edit(name); }
std::string DevforgeWindows::EditDebuggerStyle(const std::string& name) { return icdInformation_->Edit(name); }
std::string DevforgeWindows::EditMemoryDevice(const std::string& name) { return memoryDevice_->Edit(name); }

}  // namespace zul
