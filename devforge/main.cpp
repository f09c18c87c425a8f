// devforge, the device-database editor: edits utils/devices.dat of the install folder, or the copy
// that Edit Device's "Save As..." made.
//
// In: the first argument "+S" (only the Device Selection Tool; closing it ends the program) or
// "+ICD" (start in the "ICD Styles" list), or "--help" (the usage on standard output). Out: the edited
// devices.dat (or its copy).
#include "DevforgeWindows.h"
#include "DisplayCheck.h"
#include "FileDialogs.h"
#include "InstallDirs.h"
#include "QtMessagePresenter.h"
#include "SelectionToolWindow.h"
#include "DeviceTableWindow.h"

#include <QApplication>

#include <iostream>

int main(int argc, char** argv) {
    using namespace zul;
    if (ParseDevforgeCommandLine(std::vector<std::string>(argv + 1, argv + argc)).help) {
        std::cout << kDevforgeUsage;  // before Qt starts: no window and no display needed
        return 0;
    }
    if (!HasDisplayForWindows()) {
        std::cerr << NoDisplayText("devforge") << "\n";
        return 1;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("devforge"));
    QApplication::setApplicationDisplayName(QStringLiteral("Device Table Editor"));
    const DevforgeStart start = ParseDevforgeCommandLine(std::vector<std::string>(argv + 1, argv + argc));

    QtMessagePresenter presenter;
    QtFileDialogs files;
    DevforgeWindows windows(GetUtilsDir() + "devices.dat", presenter, files, start);
    QWidget* shown = start.selectionToolOnly ? static_cast<QWidget*>(&windows.selectionTool())
                                             : static_cast<QWidget*>(&windows.main());
    presenter.setParent(shown);
    files.setParent(shown);
    QObject::connect(static_cast<QDialog*>(shown), &QDialog::finished, &application, &QApplication::quit);
    windows.Show();
    return QApplication::exec();
}
