/*
 * Runs one zulc command from its arguments to an exit status. The option file and then the
 * arguments are gathered into one set of options, from which run() picks a single action. For a
 * compile, the source name is resolved to an existing file, made absolute and split, and put with
 * the options into a request for the driver; the status view prints progress meanwhile, and the
 * result is mapped to an exit status. Streams, presenter, part enumerator and viewer all come from
 * the environment, which is held by reference and must outlive the run.
 */
#include "Zulc.h"

#include "CompileDriver.h"
#include "ConsoleStatusView.h"
#include "FileViewer.h"
#include "ZulcOptions.h"
#include "ZulcSetup.h"

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

namespace zul {

namespace {

namespace fs = std::filesystem;

const char* const kVersionProducts[] = {"QOA", "QOE", "QOI", "QOR", "QOW", "QOUXA"};

// An empty file gives an empty string, while nullopt means there is no regular file or it cannot
// be opened. The type is tested first because opening a folder as a stream can succeed on Linux.
std::optional<std::string> readWholeFile(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A path that cannot be examined counts as absent, since the error_code overload returns false
// instead of throwing.
bool pathExists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

std::string withSlashes(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

const char* const kNoSourceMessage = "No file to compile.\n"
                                     "Type: zulc [options] [@optionfile] file.c   (zulc --help lists the options)";

void printHelp(std::ostream& out) {
    out << "Invoking the command-line compiler: zulc [options] [@optionfile] file.c\n"
           "  +FB +FM +FH +FU +FS +FD +FG  compiler: QOA, QOE, QOI, QOR, QOW, QOUXA, QOY\n"
           "  +DN +DS +DM +DC +DF +D6 -D   debug file: none, .cod, .map, expanded .cod, .cof\n"
           "  +EA +EW +ES +EO -EW -E      error file: all and warnings, warnings, one-line, MPLAB\n"
           "  +L[NSOY][ext] -L            listing format and extension, or none\n"
           "  +O[8WB][ext] -O             HEX format (INHX32/INHX8, INHX16, binary) and extension, or none\n"
           "  +Y<digit> +Y=<nn>           optimization level\n"
           "  +T +A +Z -J -M +ICD         call tree, statistics, keep .$$$, no .pjt, no .sym, debugger\n"
           "  +ST                         copy the error file to standard error\n"
           "  +P +PN +PE +P<n> -P         hold the status display\n"
           "  I=\"dirs\" I+=\"dirs\"          include folders separated by \";\"\n"
           "  #NAME=value +GNAME=value    define a name\n"
           "  +Q +V +X +SETUP             parts list, versions, open a file, set-up\n"
           "  -? --help --version         this help and the parts list; versions (as +V)\n";
}

// The source file split at its last "." or "/": base and extension (the whole extension, never cut).
struct SourceName {
    std::string base, extension;
};
SourceName splitSourceName(const std::string& name) {
    const size_t cut = name.find_last_of("./");
    // Searching for "." and "/" together keeps a dot in a folder name from being taken for the
    // extension: "/a.b/main" stops at the slash and has no extension, while "/a.b/main.c" gives
    // "/a.b/main" and "c".
    if (cut == std::string::npos || name[cut] != '.') return {name, ""};
    return {name.substr(0, cut), name.substr(cut + 1)};
}

// The file the compiler opens for a source name: the name itself when its file name ends in an
// extension of at most three characters, else the name + ".c".
std::string compiledFileName(const std::string& name) {
    if (!name.empty() && name.back() == '/') return name;  // a folder: no file to look for
    const size_t dot = name.rfind('.');
    const size_t slash = name.rfind('/');
    // The length counted from the dot includes the dot, hence 4 for three characters. "main.c"
    // gives 6 - 4 = 2 and is kept; "main.text" gives 9 - 4 = 5 and becomes "main.text.c". A dot
    // before the last slash does not count.
    const bool extension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash) && name.size() - dot <= 4;
    return extension ? name : name + ".c";
}

// The source file as it exists: exact name first, then a case-insensitive match in its folder.
std::optional<std::string> resolveSource(const std::string& given) {
    const std::string name = compiledFileName(given);
    std::error_code ec;
    if (fs::is_regular_file(name, ec)) return name;
    const std::string folder = cutToFolder(name);
    // The rest of the name is cut off by the folder's length, so this relies on cutToFolder
    // returning an unchanged leading part of the name.
    auto actual = findEntryNoCase(folder, name.substr(folder.size()));
    if (actual && fs::is_regular_file(folder + *actual, ec)) return folder + *actual;
    return std::nullopt;
}

// Carries the state of a single run: the options read so far and the driver with its compiler
// library.
class Zulc {
public:
    explicit Zulc(ZulcEnvironment& env)
        : env_(env), reader_(readWholeFile, pathExists), driver_(env.dirs.dllDir(), env.presenter) {
        // The callback captures this, so the object must stay where it was built for as long as
        // the driver may write.
        driver_.setStdErrWriter([this](const std::string& line) { env_.err << line << "\n"; });
    }

    int run(const std::vector<std::string>& arguments) {
        // zulc.ini is applied before the arguments, so the command line is read on top of the
        // installed defaults. Errors are tested once, after both, and stop the run before any
        // action starts.
        reader_.applyOptionFileIfPresent(env_.dirs.installDir() + "zulc.ini");
        for (const auto& argument : arguments) reader_.applyParameter(argument);
        if (reader_.error()) {
            ShowErrorMessage(env_.presenter, *reader_.error());
            return kExitUsage;
        }
        const ZulcOptions& o = reader_.options();
        // The order of these tests is the precedence when several actions are asked for: versions,
        // then opening a file, then help or the parts list, then set-up. Help goes on into the
        // parts list, so its exit status is that of listParts() and a missing database makes it
        // fail.
        if (o.showVersions) return showVersions();
        if (o.openFile) return openFile();
        if (o.showHelp) printHelp(env_.out);
        if (o.listParts || o.showHelp) return listParts();
        if (o.runSetup) return runSetup();
        return compile();
    }

private:
    // One row per compiler: its version when its library is installed, "not installed" when the dll
    // folder has no library of that name. An installed library that cannot be loaded or tells no
    // version keeps the row "DLL Error", says why on the error stream and ends with the environment
    // status.
    int showVersions() {
        bool failed = false;
        for (const char* product : kVersionProducts) {
            const std::string path = driver_.library().pathOf(product);
            if (!pathExists(path)) {
                env_.out << product << " not installed\n";
                continue;
            }
            const std::string version = driver_.getCompilerDllVersion(product);
            // These tests follow the version call because they ask about the library it has just
            // tried to load. The message here covers a library that loaded but lacks the entry.
            if (driver_.library().isLoaded() && !driver_.library().versionEntry())
                ShowErrorMessage(env_.presenter, "No GET_VERSION32 entry in " + path);
            // The flag accumulates, so one bad library decides the exit status while the remaining
            // products still get their rows.
            failed |= !driver_.library().isLoaded() || !driver_.library().versionEntry();
            env_.out << product << " version " << version << "\n";
        }
        return failed ? kExitEnvironment : kExitSuccess;
    }

    int openFile() {
        const std::string& name = reader_.options().sourceFile;
        // The lookup uses forward slashes, but the message below shows the name as it was given.
        auto file = FindViewerFile(env_.dirs.installDir(), withSlashes(name));
        if (!file) {
            ShowErrorMessage(env_.presenter, "File not found: " + name);
            return kExitEnvironment;
        }
        // The viewer callback returns an error text, so an empty optional means the file was
        // opened.
        if (auto error = env_.openInViewer(*file)) {
            ShowErrorMessage(env_.presenter, *error);
            return kExitEnvironment;
        }
        return kExitSuccess;
    }

    int listParts() {
        const std::string database = env_.dirs.deviceDatabasePath();
        if (!pathExists(database)) {
            ShowErrorMessage(env_.presenter, "Device database not found: " + database);
            return kExitEnvironment;
        }
        // The list is built completely before anything is printed, so a read error leaves no
        // heading or partial list on the output.
        PartListResult list = BuildPartList(database, env_.parts);
        if (list.error) {
            ShowErrorMessage(env_.presenter, *list.error);
            return kExitEnvironment;
        }
        env_.out << "List of all chips\n";
        for (const auto& line : list.lines) env_.out << line << "\n";
        return kExitSuccess;
    }

    int runSetup() {
        SetupContext context{env_.dirs.installDir(), env_.dirs.iniFilePath(), env_.dirs.cmdCompilerDir() + "zulc",
                             env_.presenter, [this](const std::string& line) { env_.out << line << "\n"; }};
        env_.out << "ZULC Installation\n";
        return RunSetup(context) ? kExitSuccess : kExitEnvironment;
    }

    // Asks for the source file when none was given; false when the user cancels.
    bool askForSourceFile() {
        auto name = env_.presenter.askText("Enter filename", "Enter file to compile: ");
        if (!name || name->empty()) return false;
        ZulcOptions& o = reader_.options();
        o.sourceFile = *name;
        o.sourceGiven = true;
        // Adds two bits to whatever hold flags the options set, for a prompted name alone: 0x01
        // would become 0xC1. compile() passes them on in the request.
        o.holdFlags |= 0xC0;
        return true;
    }

    int compile() {
        // canAsk is tested first, so no prompt appears where nobody can answer. Cancelling or
        // entering an empty name ends like a missing argument, with the usage status.
        if (!reader_.options().sourceGiven && !(env_.canAsk && askForSourceFile())) {
            ShowErrorMessage(env_.presenter, kNoSourceMessage);
            return kExitUsage;
        }
        const ZulcOptions& o = reader_.options();
        // The source, the compiler library and the device database are checked in this order
        // before the request is built, and the first one missing ends the run with the environment
        // status.
        auto source = resolveSource(withSlashes(o.sourceFile));
        if (!source) {
            ShowErrorMessage(env_.presenter, "File not found: " + compiledFileName(withSlashes(o.sourceFile)));
            return kExitEnvironment;
        }
        if (!driver_.loadCompilerDll(o.compiler)) return kExitEnvironment;
        const std::string database = env_.dirs.deviceDatabasePath();
        if (!pathExists(database)) {
            ShowErrorMessage(env_.presenter, "Device database not found: " + database);
            return kExitEnvironment;
        }

        ConsoleStatusView view(env_.out);
        // The driver outlives this local view, so the view has to be removed again after the
        // compile or the driver would keep a dangling pointer.
        driver_.status().addObserver(&view);
        // The request takes an absolute path without "." or ".." steps: "src/../main.c" given in
        // /work becomes base "/work/main" and extension "c".
        const SourceName name = splitSourceName(fs::absolute(*source).lexically_normal().string());
        CompileRequest request;
        request.compilerName = o.compiler;
        request.basePath = name.base;
        request.extension = name.extension;
        request.includeList = withSlashes(o.includePath);
        request.compilerDir = env_.dirs.installDir();
        request.outputExtension = o.outputExtension;
        request.listingExtension = o.listingExtension;
        request.defines = o.defines;
        request.debugKind = o.debugFormat;
        request.hexKind = o.outputFormat;
        request.listingFormat = o.listingFormat;
        request.errorFormat = o.errorFormat;
        request.optimization = o.optimization;
        request.optionFlags = o.optionFlags;
        request.holdFlags = o.holdFlags;
        CompileResult result = driver_.compileFile(request);
        driver_.status().removeObserver(&view);
        return exitStatusOf(result);
    }

    int exitStatusOf(const CompileResult& result) {
        switch (result.outcome) {
        case CompileOutcome::Clean:
            return kExitSuccess;
        case CompileOutcome::SourceErrors:
            // Written as file:line:column: error: text, the form that editors and build tools
            // commonly recognise.
            env_.err << result.firstErrorFile << ":" << result.line << ":" << result.column
                     << ": error: " << result.firstErrorText << "\n";
            // A file that cannot be read or written is a fault of the environment, not of the source.
            if (result.status == ZUL_STATUS_CANNOT_OPEN || result.status == ZUL_STATUS_CANNOT_WRITE)
                return kExitEnvironment;
            return kExitSourceErrors;
        case CompileOutcome::BadRequest:
            return kExitUsage;
        case CompileOutcome::LibraryMissing:
        case CompileOutcome::EntryMissing:
        case CompileOutcome::ErrorFileProblem:
            return kExitEnvironment;
        }
        // Reached just for a value outside the enumerators handled above.
        return kExitEnvironment;
    }

    ZulcEnvironment& env_;
    ZulcOptionReader reader_;
    CompileDriver driver_;
};

}  // namespace

int RunZulc(const std::vector<std::string>& arguments, ZulcEnvironment& environment) {
    // A new object for each call means no options or loaded library state carry over in it from
    // one run to the next.
    return Zulc(environment).run(arguments);
}

}  // namespace zul
