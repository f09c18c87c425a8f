// qev, the IDE: reads its command line, creates its windows and runs until the main window closes.
//
// In: the arguments ("+DEBUGLOG", "+DEBUG", "-TOOLBAR", "PRINTLINES=nn", a .c or .pjt file, "--help"). Out:
// the IDE's windows; qev.ini written when the main window closes; with "+DEBUG" the trace file
// "qevdbg.txt" in the settings folder with the start-up checkpoints.
#include "CompileDriver.h"
#include "DebuggerFrontEnd.h"
#include "DisplayCheck.h"
#include "FileAssociations.h"
#include "FileDialogs.h"
#include "HelpTopics.h"
#include "InstallDirs.h"
#include "MainWindow.h"
#include "QtDebugger.h"
#include "ProgramVersion.h"
#include "QevWindows.h"
#include "QtMessagePresenter.h"
#include "SettingsFile.h"
#include "TraceLog.h"

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>

#include <iostream>

// The debugger driver calls this while it waits for the unit, so the IDE's windows stay live (and
// Halt or Disable Debugger can run) during a blocking driver call.
extern "C" __attribute__((visibility("default"))) void zul_host_idle(void) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

int main(int argc, char** argv) {
    using namespace zul;
    const QevCommandLine commandLine = ParseQevCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    for (const std::string& message : commandLine.messages) std::cerr << message << "\n";
    if (commandLine.help) {  // before Qt starts: no window and no display needed
        std::cout << kQevUsage;
        return 0;
    }
    if (!HasDisplayForWindows()) {
        std::cerr << NoDisplayText("qev") << "\n";
        return 1;
    }
    for (int level : commandLine.traceLevels) SetTraceLevel(level);
    TraceLine("A");
    QApplication application(argc, argv);
    TraceLine("B");
    QApplication::setApplicationName(QStringLiteral("qev"));
    QApplication::setApplicationDisplayName(QStringLiteral("ZUL C"));
    const QString version = QString::fromStdString(ProgramVersionText(std::string(ZUL_FILE_VERSION)));
    QApplication::setApplicationVersion(version);
    TraceLine("D");

    SettingsFile settings = ProcessSettingsFile();
    QtMessagePresenter presenter;
    QtFileDialogs dialogs;
    QtDebugger debugger;
    CompileDriver compileDriver(GetDllDir(), presenter);
    HelpTopics help(GetCompilerDir(), OpenUrlWithDesktop, &presenter);
    // File associations: the desktop file, our MIME types and mimeapps.list of this user; the MIME
    // database is rebuilt when update-mime-database is installed.
    const std::string dataHome = processInstallDirs().userDataDir();
    const std::string configHome = processInstallDirs().userSettingsDir();
    const auto rebuildMimeDatabase = [](const std::string& folder) {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
        if (!tool.isEmpty()) QProcess::execute(tool, {QString::fromStdString(folder)});
    };
    FileAssociations associations(dataHome, configHome, QCoreApplication::applicationFilePath().toStdString(),
                                  rebuildMimeDatabase);
    const bool userFolders = !dataHome.empty() && !configHome.empty();
    ShellEnvironment environment{GetInstallDir(), &settings, &presenter,
                                 &dialogs,        &debugger, processInstallDirs().deviceDatabasePath()};
    int status = 0;
    {
        QevWindows windows(environment, QevServices{compileDriver, help, userFolders ? &associations : nullptr},
                           version, commandLine);
        presenter.setParent(&windows.main());
        dialogs.setParent(&windows.main());
        windows.main().FormShow();
        status = QApplication::exec();
    }
    TraceLine("Z");
    return status;
}
