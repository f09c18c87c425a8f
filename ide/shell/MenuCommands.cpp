/*
 * Adds the Debug and Internet menus and further Tools and Help entries to the main window, and
 * carries out their commands. The constructor builds the actions and registers them with the
 * window; from then on a triggered action runs its handler, which passes the work to the services
 * given at construction. Context help is chosen from the caret, the error display and the last
 * compile status. Starting the debugger first goes through a check of the project's symbol file,
 * which can change the debug format and recompile. The compiler box decides which help file is in
 * use.
 */
#include "MenuCommands.h"

#include "ExternalTools.h"
#include "FileFormatsDialog.h"
#include "HelpTopics.h"
#include "MainWindow.h"
#include "MenuRules.h"
#include "Messages.h"
#include "OpenPolicy.h"
#include "QevNotebook.h"
#include "SupportDialog.h"
#include "SyntaxEditor.h"
#include "TextFileLines.h"
#include "WordAt.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QTextBlock>

namespace zul {

namespace {

const char kNotCompiled[] = "Project must be compiled first.";

// One web command: the action's name and the two parts of its address. The parts are joined as
// they stand, so the slash between them must be contained in one of them.
struct Page {
    const char* command;
    const char* site;
    const char* path;
};
// The captions in createMenus() are matched to these rows by position, so a row added, removed or
// moved here needs the same change there.
constexpr Page kPages[] = {
    {"ViewRecentChanges1", ZUL_WEB_SITE, "cgi-bin/update.cgi?software=VERSIONS"},
    {"DownloadUpdates1", ZUL_WEB_SITE, "download.shtml"},
    {"MaintanancePrices1", ZUL_WEB_SITE, "renewals"},
    {"Compilernews1", ZUL_WEB_SITE, "news.shtml"},
    {"PICwebresources1", ZUL_WEB_LINKS_SITE, "links"},
    {"DataSheets1", ZUL_WEB_SITE, "data.shtml"},
};

}  // namespace

// Compares the text of the names, not the pointers, so any equal string finds its row. An unknown
// command gives an empty URL.
QUrl InternetPage(const char* command) {
    for (const Page& page : kPages)
        if (std::string_view(page.command) == command) return QUrl(QLatin1String(page.site) + QLatin1String(page.path));
    return {};
}

MenuCommands::MenuCommands(MainWindow& main, MenuServices services) : main_(main), services_(std::move(services)) {
    createMenus();
    // Connecting does not call the slot; it runs at the next change of the index. The slot takes
    // no argument and Qt drops the index.
    connect(main.compilerBox(), &QComboBox::currentIndexChanged, this, &MenuCommands::compilertypeChange);
}

// clang-format off
void MenuCommands::createMenus() {
    MainWindow& main = main_;
    DebuggerFrontEnd& debugger = services_.debugger;
    HelpTopics& help = services_.help;
    // Creates an action owned by the main window and registers it there under its object name. The
    // handlers refer to this object and its services, so these must still exist whenever an action
    // can be triggered.
    const auto make = [&main](const char* name, const QString& caption, std::function<void()> handler,
                              QList<QKeySequence> keys = {}) {
        auto* action = new QAction(caption, &main);
        action->setObjectName(QLatin1String(name));
        action->setShortcuts(keys);
        QObject::connect(action, &QAction::triggered, &main, handler);
        main.registerAction(action);
        return action;
    };
    // Gives the entry to insert in front of, or null for a missing or empty menu. Qt appends when
    // the position is null, so the callers need no special case.
    const auto before = [](QMenu* menu) {
        return menu && !menu->actions().isEmpty() ? menu->actions().first() : nullptr;
    };

    // Tools: the programs of the utilities folder come first.
    if (QMenu* tools = main.menuNamed(QStringLiteral("Tools"))) {
        // Taken once, before anything is inserted. Each new entry goes directly in front of this
        // one, so they appear in the order of the calls, followed by the separator.
        QAction* first = before(tools);
        tools->insertAction(first, make("DeviceEditor1", QStringLiteral("&Device Editor"), [this] { DeviceEditor1Click(); }));
        tools->insertAction(first, make("DeviceSelector1", QStringLiteral("D&evice Selector"), [this] { DeviceSelector1Click(); }));
        tools->insertAction(first, make("NumericConverter1", QStringLiteral("&Numeric Converter"),
                                        [this] { NumericConverter1Click(); }));
        tools->insertAction(first, make("SerialPortMonitor1", QStringLiteral("&Serial Port Monitor"),
                                        [this] { SerialPortMonitor1Click(); }));
        tools->insertSeparator(first);
    }

    QMenu* helpMenu = main.menuNamed(QStringLiteral("Help"));
    // Without a Help menu this is null and the new menus go to the end of the menu bar.
    QAction* helpEntry = helpMenu ? helpMenu->menuAction() : nullptr;

    // Debug and its windows.
    auto* debug = new QMenu(QStringLiteral("&Debug"), &main);
    debug->setObjectName(QStringLiteral("Debug1"));
    main.menuBar()->insertMenu(helpEntry, debug);
    debug->addAction(make("ActionDbgEnable", QStringLiteral("Enable Debugger"), [this] { ActionDbgEnableExecute(); }));
    debug->addAction(make("ActionDbgDisable", QStringLiteral("Disable"), [&debugger] { debugger.StopSession(true, nullptr); }));
    debug->addSeparator();
    // An empty modifier set, needed so that a plain key such as F5 combines to the QKeyCombination
    // type of the table.
    const Qt::KeyboardModifiers none;
    const struct {
        const char* name;
        const char* caption;
        QKeyCombination key;
        // A pointer to the debugger method, which lets one loop create all the control commands.
        void (DebuggerFrontEnd::*call)();
    } controls[] = {
        {"ActionDbgReset", "Reset", Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_F5, &DebuggerFrontEnd::Reset},
        {"ActionDbgRun", "Run", none | Qt::Key_F5, &DebuggerFrontEnd::Run},
        {"ActionDbgHalt", "Halt Program", Qt::ShiftModifier | Qt::Key_F5, &DebuggerFrontEnd::Halt},
        {"ActionDbgStep", "Single Step", none | Qt::Key_F7, &DebuggerFrontEnd::Step},
        {"ActionDbgStepOver", "Step Over", none | Qt::Key_F8, &DebuggerFrontEnd::StepOver},
        {"ActionDbgRunTo", "Run to cursor", none | Qt::Key_F4, &DebuggerFrontEnd::RunToCursor},
        {"ActionDbgSnapshot", "Snapshot", QKeyCombination(), &DebuggerFrontEnd::Snapshot},
    };
    for (const auto& c : controls) {
        QList<QKeySequence> keys;
        // A default QKeyCombination holds Key_unknown, so Snapshot ends up with an empty list and
        // no shortcut.
        if (c.key.key() != Qt::Key_unknown && c.key.key() != Qt::Key(0)) keys << QKeySequence(c.key);
        // Copied so that the handler owns the pointer; the table is local and is gone when the
        // action is triggered.
        const auto call = c.call;
        debug->addAction(make(c.name, QLatin1String(c.caption), [&debugger, call] { (debugger.*call)(); }, keys));
    }
    QMenu* windows = debug->addMenu(QStringLiteral("Debug &Windows"));
    windows->setObjectName(QStringLiteral("DebugWindows1"));
    // A row's position is cast to DebugWindow when its action is triggered: row 0 opens
    // DebugWindow(0). The order of the rows must therefore follow the enumeration.
    const struct {
        const char* name;
        const char* caption;
    } debugWindows[] = {
        {"DbgWinBreaks", "&Breaks"}, {"DbgWinStack", "&Stack"},       {"DbgWinWatches", "&Watches"},
        {"DbgWinRam", "&RAM"},       {"DbgWinRom", "R&OM"},           {"DbgWinDataEe", "&Data EE"},
        {"DbgWinPeripherals", "&Peripherals"}, {"DbgWinEval", "E&val"}, {"DbgWinMonitor", "&Monitor"},
        {"DbgWinLog", "&Log"},       {"DbgWinConfigure", "&Configure"},
    };
    windows->addAction(make("DbgWinShowAll", QStringLiteral("Show &All"), [&debugger] {
        // Relies on the values from Breaks to Configure being consecutive.
        for (int w = int(DebugWindow::Breaks); w <= int(DebugWindow::Configure); ++w) debugger.ShowDebugWindow(DebugWindow(w));
    }));
    windows->addAction(make("DbgWinHideAll", QStringLiteral("&Hide All"), [&debugger] { debugger.HideAllWindows(); }));
    windows->addAction(make("DbgWinReset", QStringLiteral("R&eset Debug Windows"), [&debugger] { debugger.ResetWindows(); }));
    windows->addSeparator();
    for (int w = 0; w < int(std::size(debugWindows)); ++w)
        windows->addAction(make(debugWindows[w].name, QLatin1String(debugWindows[w].caption),
                                [&debugger, w] { debugger.ShowDebugWindow(DebugWindow(w)); }));

    // Internet.
    auto* internet = new QMenu(QStringLiteral("&Internet"), &main);
    internet->setObjectName(QStringLiteral("Internet1"));
    main.menuBar()->insertMenu(helpEntry, internet);
    // One caption for each row of kPages, in the same order.
    const char* const captions[] = {"Check for S/W updates", "Download S/W updates", "Maintenance prices",
                                    "Compiler news", "PIC web resources", "Data sheets for device drivers"};
    for (size_t i = 0; i < std::size(kPages); ++i) {
        // The address is worked out here and captured by value, so the handler does not depend on
        // the table lookup later.
        const QUrl url = InternetPage(kPages[i].command);
        internet->addAction(make(kPages[i].command, QLatin1String(captions[i]), [this, url] { OpenOrSay(services_.openUrl, services_.presenter, url); }));
    }
    // Shared by the e-mail entry of Internet and the Technical Support entry of Help.
    const auto support = [this] { ShowSupportDialog(&main_, services_.openUrl, &services_.presenter); };
    internet->addAction(make("emailTechSupport1", QStringLiteral("e-mail tech support"), support));

    // Help.
    if (helpMenu) {
        // The first entry already in the menu; as under Tools, the new ones are placed in front of
        // it in the order of the calls.
        QAction* about = before(helpMenu);
        const auto add = [&](QAction* a) { helpMenu->insertAction(about, a); };
        add(make("Contents1", QStringLiteral("&Contents"), [&help] { help.ShowHelpContents(); }));
        add(make("Index1", QStringLiteral("&Index"), [&help] { help.ShowHelpIndex(); }, {QKeySequence(Qt::Key_F12)}));
        add(make("Keywordatcursor1", QStringLiteral("&Keyword at cursor"), [this] { KeywordAtCursor(); },
                 {QKeySequence(Qt::Key_F1)}));
        add(make("LastError1", QStringLiteral("&Last Error"), [this] { LastError1Click(); }));
        const struct {
            const char* name;
            const char* caption;
            const char* topic;
        } topics[] = {{"HelpEditor1", "&Editor", "Editor"},
                      {"Builtinfunctions1", "&Built in functions", "BuiltInFunctions"},
                      {"Preprocessorcmds1", "&Preprocessor cmds", "PreProcessor"},
                      {"Datatypes1", "&Data types", "DataDefinition"},
                      {"Operators1", "&Operators", "Operators"},
                      {"Statements1", "&Statements", "Statements"}};
        for (const auto& t : topics) {
            // As a std::string the topic can be compared by its text below, and the handler keeps
            // its own copy.
            const std::string topic = t.topic;
            QList<QKeySequence> keys;
            if (topic == "Editor") keys << QKeySequence(Qt::ShiftModifier | Qt::Key_F12);
            add(make(t.name, QLatin1String(t.caption), [&help, topic] { help.ShowHelpTopic(topic); }, keys));
        }
        add(make("TechnicalSupport1", QStringLiteral("&Technical Support"), support));
        helpMenu->insertSeparator(about);
    }
}
// clang-format on

void MenuCommands::start(const std::string& program, const std::vector<std::string>& arguments) {
    // Checked separately so that the user can tell a program that is absent from one that exists
    // but fails to start.
    if (!FileExists(program)) {
        services_.presenter.show("Cannot find program: " + program, "Error", MessageKind::Error, ButtonSet::Ok);
        return;
    }
    if (!services_.launcher.startDetached(program, arguments))
        services_.presenter.show("Cannot start program: " + program, "Error", MessageKind::Error, ButtonSet::Ok);
}

// The folder and the program name are joined without a separator, so the folder settings must end
// with one. The same holds for the three commands below.
void MenuCommands::DeviceEditor1Click() { start(services_.utilsDir + "devforge", {}); }
// The selector is the device editor program started with an extra argument.
void MenuCommands::DeviceSelector1Click() { start(services_.utilsDir + "devforge", {"+S"}); }
void MenuCommands::NumericConverter1Click() { start(services_.utilsDir + "numconv", {}); }
void MenuCommands::SerialPortMonitor1Click() { start(services_.sermixDir + "sermix", {}); }

// Gathers the word at the caret and the state of the last compile, and lets KeywordHelp() choose
// between the index, a message and a topic. Without an active editor the word stays empty, but
// help is still shown.
void MenuCommands::KeywordAtCursor() {
    SyntaxEditor* editor = main_.notebook()->count() > 0 ? main_.notebook()->ActiveEditor() : nullptr;
    QString word;
    if (editor) {
        const TextCursor caret = editor->textCursor();
        // Qt counts positions in a line from 0 and GetWordAtCaret is given them from 1: a caret
        // before the first character is passed as 1.
        const WordAtCaret at = GetWordAtCaret(caret.block().text(), caret.positionInBlock() + 1);
        if (at.word) word = HelpWordAt(at.lineText, at.word->word, at.word->first);
    }
    const MainState& state = main_.state();
    const HelpRequest request = KeywordHelp(editor != nullptr, state.errorShown, state.compileStatus, word);
    switch (request.kind) {
    case HelpRequest::Index:
        services_.help.ShowHelpIndex();
        break;
    case HelpRequest::Message:
        services_.help.ShowMessageHelp(request.message);
        break;
    case HelpRequest::Topic:
        services_.help.ShowHelpTopic(request.topic.toStdString());
        break;
    }
}

void MenuCommands::LastError1Click() {
    // A status of -1 means there is no message to show. Other values are moved up by 1000 to get
    // the help number, so status 12 asks for message 1012.
    if (main_.state().compileStatus != -1) services_.help.ShowMessageHelp(main_.state().compileStatus + 1000);
}

void MenuCommands::compilertypeChange() {
    services_.help.SetHelpFile(HelpFileForCompiler(main_.compilerBox()->currentText()));
}

// Returns true when the session may start. It reads the .sym file beside the project, asks about
// each setting the debugger needs and does not find, and recompiles if the user agrees.
bool MenuCommands::CheckDebugPrerequisites() {
    MainState& state = main_.state();
    // No main file and a symbol file that cannot be read both give an empty optional and so end in
    // the same message.
    const auto lines = state.hasMainFile() ? ReadTextFileLines(state.basePath() + ".sym") : std::nullopt;
    if (!lines) {
        services_.presenter.show(kNotCompiled, "Error", MessageKind::Error, ButtonSet::Ok);
        return false;
    }
    const DebugFacts facts = ReadDebugFacts(*lines);
    // Without compiler settings in the file there is nothing to judge the build by, so it is
    // accepted without questions.
    if (!facts.compilerSettings) return true;
    bool coff = false, debugBuild = false, refused = false;
    const auto ask = [this](const std::string& question) {
        return services_.presenter.show(question, "Qev", MessageKind::Confirmation, ButtonSet::YesNo) ==
               MessageAnswer::Yes;
    };
    if (!facts.debugFormat) {
        coff =
            ask("The debugger only supports the Expanded COD format or COFF. To automatically set the COFF format and "
                "recompile click YES, otherwise you have to select it from Options/File Formats.");
        // A No is recorded rather than acted on at once, so the second question is still asked if
        // it applies.
        refused |= !coff;
    }
    if (!facts.icdProvisions) {
        debugBuild =
            ask("Your code does not have ICD mode enable. To recompile with this mode click YES, otherwise you "
                "have to add \"#device icd=true\" to your code.");
        refused |= !debugBuild;
    }
    // Has to come before the compile below, so that the new format is already selected when it
    // runs. It takes effect even if the other question was answered with No.
    if (coff) services_.formats.combo("debug_format")->setCurrentIndex(FileFormats::kDebugCoff);
    // A No to either question: nothing is recompiled and the build is not debugged.
    if (refused) return false;
    // Reached with both flags false when neither question was needed; the existing build is used
    // as it is.
    if (!coff && !debugBuild) return true;
    // Set for this one compile and cleared right after it, so later compiles are not forced into a
    // debug build. The result is read immediately, so the compile hook must not return before the
    // compile is finished.
    state.forceDebugBuild = debugBuild;
    if (main_.hooks().compile) main_.hooks().compile();
    state.forceDebugBuild = false;
    return !state.lastCompileFailed;
}

void MenuCommands::ActionDbgEnableExecute() {
    // The running session is tested first, so the questions and a possible recompile do not occur
    // while debugging.
    if (!services_.debugger.IsDebugging() && CheckDebugPrerequisites()) services_.debugger.StartSession();
}

}  // namespace zul
