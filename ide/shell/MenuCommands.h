// The Tools, Internet, Help and Debug menus: the programs and pages they start, help on the word at
// the caret, and the debugger's commands with the check that the build can be debugged.
//
// In: the main window (main file, active page, compile state, compiler box), a program launcher, a
// URL opener, the help, the debugger front end, the File Formats dialog, the message boxes and the
// folders of the utilities and of the serial monitor. Out: devforge, numconv and sermix started
// without waiting (a missing program named in an error box); web pages and the support mail opened;
// help pages; the debugger told to start, stop, run, step and show its windows; at most one
// recompile with the COFF format and the debug build when the user agrees to both.
#pragma once

#include "DebuggerFrontEnd.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <string>

namespace zul {

class FileFormatsDialog;
class HelpTopics;
class MainWindow;
class MessagePresenter;
class ProgramLauncher;

struct MenuServices {
    ProgramLauncher& launcher;
    std::function<bool(const QUrl&)> openUrl;
    HelpTopics& help;
    DebuggerFrontEnd& debugger;
    FileFormatsDialog& formats;
    MessagePresenter& presenter;
    std::string utilsDir, sermixDir;  // each ends with "/"
};

// The maker's web sites of the Internet menu, set when the program is built.
QUrl InternetPage(const char* command);

class MenuCommands : public QObject {
    Q_OBJECT

public:
    MenuCommands(MainWindow& main, MenuServices services);

    void DeviceEditor1Click();
    void DeviceSelector1Click();
    void NumericConverter1Click();
    void SerialPortMonitor1Click();
    // F1.
    void KeywordAtCursor();
    void LastError1Click();
    void compilertypeChange();
    // Reads the symbol file; asks for the COFF format and the debug build when they are missing and
    // recompiles once when both are granted. True when the build can be debugged.
    bool CheckDebugPrerequisites();
    void ActionDbgEnableExecute();

private:
    void start(const std::string& program, const std::vector<std::string>& arguments);
    void createMenus();

    MainWindow& main_;
    MenuServices services_;
};

}  // namespace zul
