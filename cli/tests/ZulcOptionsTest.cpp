/*
 * Words are fed one by one to a ZulcOptionReader, and the tests compare the ZulcOptions it has
 * built up, or the first error it kept, with literal expectations. The table tests share
 * checkCases, which gives each row a fresh reader and compares the options as one text, so a word
 * that also changes an unrelated field fails its row. Files come from maps in Reader instead of
 * the disk, and a test fills those maps before it applies the words that look into them.
 * SplitOptionFileWords is also tested by itself, as it decides which words an option file yields.
 */
#include "ZulcOptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <sstream>

using namespace zul;

namespace {

// Every field of the options as one text, so that a case shows all that changed.
std::string describe(const ZulcOptions& o) {
    // The base of the stream is sticky: errorFormat, optionFlags and holdFlags are printed in hex,
    // and std::dec has to come back before the next decimal field. The five modes print as one
    // digit each, so listParts alone gives "modes=01000". A field added to ZulcOptions must be
    // added here too, or checkCases cannot see a change in it.
    std::ostringstream s;
    s << "source=" << o.sourceFile << (o.sourceGiven ? "(given)" : "") << " compiler=" << o.compiler
      << " debug=" << o.debugFormat << " error=0x" << std::hex << o.errorFormat << std::dec
      << " output=" << o.outputFormat << " listing=" << o.listingFormat << " optimization=" << o.optimization
      << " outext=" << o.outputExtension << " lstext=" << o.listingExtension << " flags=0x" << std::hex << o.optionFlags
      << " hold=0x" << o.holdFlags << std::dec << " include=" << o.includePath << " defines=" << o.defines
      << " modes=" << o.showVersions << o.listParts << o.openFile << o.runSetup << o.showHelp;
    return s.str();
}

// A reader over in-memory files; `existing` holds further paths that exist.
struct Reader {
    // Path to content; a path that is not in the map reads as a missing file.
    std::map<std::string, std::string> files;
    // Paths that exist but have no content to read; the keys of `files` count as existing without
    // being repeated here.
    std::set<std::string> existing;
    // The first callback returns the content of a file, the second tells whether a path exists.
    // Both capture `this`, so a Reader must not be copied or moved: the callbacks of the copy
    // would still look into the maps of the original. The member stands after the maps, so they
    // are built before it and destroyed after it.
    ZulcOptionReader reader{[this](const std::string& path) -> std::optional<std::string> {
                                auto it = files.find(path);
                                if (it == files.end()) return std::nullopt;
                                return it->second;
                            },
                            [this](const std::string& path) { return files.count(path) || existing.count(path); }};

    // Goes on after a word that fails, since the reader is expected to keep its first error by
    // itself.
    Reader& apply(std::initializer_list<std::string> words) {
        for (const auto& w : words) reader.applyParameter(w);
        return *this;
    }
};

// `expect` edits options that start from the defaults, so it sets just the fields the words
// change. An empty body states that the words leave, or put back, every default.
struct OptionCase {
    std::vector<std::string> words;
    std::function<void(ZulcOptions&)> expect;
};

// Compares whole options by their describe() text. It also requires that no error was raised, so a
// row for an ignored word such as "-K" proves that the word is accepted as well as without effect.
void checkCases(const std::vector<OptionCase>& cases) {
    for (const auto& c : cases) {
        Reader r;
        for (const auto& w : c.words) r.reader.applyParameter(w);
        ZulcOptions expected;
        c.expect(expected);
        std::string label;
        for (const auto& w : c.words) label += w + " ";
        EXPECT_EQ(r.reader.error(), std::nullopt) << label;
        EXPECT_EQ(describe(r.reader.options()), describe(expected)) << label;
    }
}

}  // namespace

// The tables below build their expected options from these same defaults, so this is the one place
// in the file where a changed default shows by itself.
TEST(ZulcOptions, StartsFromTheDefaults) {
    ZulcOptions o;
    EXPECT_EQ(describe(o),
              "source=NONAME.C compiler=QOE debug=3 error=0x1 output=0 listing=0 optimization=9 outext=HEX "
              "lstext=LST flags=0x0 hold=0x0 include= defines= modes=00000");
}

// The error words work on separate bits of errorFormat, which starts at 1. "+EW" adds 0x4000
// (0x4001), "+ES" clears everything (0), "+EO" and "+E" give 1, and "+EA" replaces the value with
// 0xC000. From there "-EW" takes away 0x4000 and leaves 0x8000, while "-E" with any other or no
// letter shown here takes away 0x8000 and leaves 0x4000. An unknown letter after "+F" is ignored,
// but one after "+D" is an error.
TEST(ZulcOptions, CompilerDebugAndErrorWords) {
    checkCases({
        {{"+FB"}, [](auto& o) { o.compiler = "QOA"; }},
        {{"+FD"}, [](auto& o) { o.compiler = "QOUXA"; }},
        {{"+FG"}, [](auto& o) { o.compiler = "QOY"; }},
        {{"+FH"}, [](auto& o) { o.compiler = "QOI"; }},
        {{"+FH", "+FM"}, [](auto& o) { o.compiler = "QOE"; }},
        {{"+FS"}, [](auto& o) { o.compiler = "QOW"; }},
        {{"+FU"}, [](auto& o) { o.compiler = "QOR"; }},
        {{"/fh"}, [](auto& o) { o.compiler = "QOI"; }},
        {{"+FX"}, [](auto&) {}},
        {{"+F"}, [](auto&) {}},
        {{"+DN"}, [](auto& o) { o.debugFormat = 0; }},
        {{"+DS"}, [](auto& o) { o.debugFormat = 1; }},
        {{"+DM"}, [](auto& o) { o.debugFormat = 2; }},
        {{"+DC"}, [](auto& o) { o.debugFormat = 3; }},
        {{"+DF"}, [](auto& o) { o.debugFormat = 4; }},
        {{"+D6"}, [](auto& o) { o.debugFormat = 5; }},
        {{"+DN", "+D"}, [](auto& o) { o.debugFormat = 3; }},
        {{"-D"}, [](auto& o) { o.debugFormat = 0; }},
        {{"+FH", "+DF", "+EA"},
         [](auto& o) {
             o.compiler = "QOI";
             o.debugFormat = 4;
             o.errorFormat = 0xC000;
         }},
        {{"+ES", "+EW"}, [](auto& o) { o.errorFormat = 0x4000; }},
        {{"+EW", "+ES"}, [](auto& o) { o.errorFormat = 0; }},
        {{"+EW"}, [](auto& o) { o.errorFormat = 0x4001; }},
        {{"+ES", "+EO"}, [](auto& o) { o.errorFormat = 1; }},
        {{"+ES", "+E"}, [](auto& o) { o.errorFormat = 1; }},
        {{"+EA", "-EW"}, [](auto& o) { o.errorFormat = 0x8000; }},
        {{"+EA", "-E"}, [](auto& o) { o.errorFormat = 0x4000; }},
        {{"+EA", "-EX"}, [](auto& o) { o.errorFormat = 0x4000; }},
    });
}

// clang-format off
TEST(ZulcOptions, ListingOutputAndOptimizationWords) {
    // The letter after L or O picks the format, and up to three characters behind it become the
    // extension in upper case: "+OBbin" is format 2 with "BIN". The minus form stores 255 and
    // leaves the extension alone; the bare plus form goes back to 0. A level directly after "+Y"
    // has one digit, two digits need "=", and "+Y" alone keeps the default 9.
    checkCases({
        {{"+LS"}, [](auto& o) { o.listingFormat = 1; }},
        {{"+LO"}, [](auto& o) { o.listingFormat = 2; }},
        {{"+LY"}, [](auto& o) { o.listingFormat = 3; }},
        {{"+LY", "+LN"}, [](auto& o) { o.listingFormat = 0; }},
        {{"+LYSYM"}, [](auto& o) { o.listingFormat = 3; o.listingExtension = "SYM"; }},
        {{"+lysym"}, [](auto& o) { o.listingFormat = 3; o.listingExtension = "SYM"; }},
        {{"+LSL"}, [](auto& o) { o.listingFormat = 1; o.listingExtension = "L"; }},
        {{"-L"}, [](auto& o) { o.listingFormat = 255; }},
        {{"-L", "+L"}, [](auto& o) { o.listingFormat = 0; }},
        {{"+OW"}, [](auto& o) { o.outputFormat = 1; }},
        {{"+OB"}, [](auto& o) { o.outputFormat = 2; }},
        {{"+OB", "+O8"}, [](auto& o) { o.outputFormat = 0; }},
        {{"+OBbin"}, [](auto& o) { o.outputFormat = 2; o.outputExtension = "BIN"; }},
        {{"-O"}, [](auto& o) { o.outputFormat = 255; }},
        {{"-O", "+O"}, [](auto& o) { o.outputFormat = 0; }},
        {{"+Y5"}, [](auto& o) { o.optimization = 5; }},
        {{"+Y0"}, [](auto& o) { o.optimization = 0; }},
        {{"+Y=12"}, [](auto& o) { o.optimization = 12; }},
        {{"+Y=7"}, [](auto& o) { o.optimization = 7; }},
        {{"+Y"}, [](auto&) {}},
    });
}
// clang-format on

TEST(ZulcOptions, FlagHoldAndModeWords) {
    // J and M work the other way round from T, A and Z: minus sets their bit and plus clears it.
    // In holdFlags N is 0x80, E is 0x40, and a number sets 0x20 with its value in the next byte:
    // 300 modulo 256 is 44, or 0x2C, hence 0x2C20. The words add up, so "+PN" and "+P7" give 0x80
    // + 0x0720 = 0x07A0. "-P" clears the two letter bits and the number but leaves 0x20 standing.
    checkCases({
        {{"+T"}, [](auto& o) { o.optionFlags = 0x01; }},
        {{"+T", "-T"}, [](auto&) {}},
        {{"/T"}, [](auto& o) { o.optionFlags = 0x01; }},
        {{"+A"}, [](auto& o) { o.optionFlags = 0x02; }},
        {{"+A", "-A"}, [](auto&) {}},
        {{"+Z"}, [](auto& o) { o.optionFlags = 0x08; }},
        {{"+Z", "-Z"}, [](auto&) {}},
        {{"-J"}, [](auto& o) { o.optionFlags = 0x10; }},
        {{"-J", "+J"}, [](auto&) {}},
        {{"-M"}, [](auto& o) { o.optionFlags = 0x20; }},
        {{"-M", "+M"}, [](auto&) {}},
        {{"+ICD"}, [](auto& o) { o.optionFlags = 0x40; }},
        {{"+ST"}, [](auto& o) { o.optionFlags = 0x80; }},
        {{"+STDERR"}, [](auto& o) { o.optionFlags = 0x80; }},
        {{"+P"}, [](auto& o) { o.holdFlags = 0xC0; }},
        {{"+PN"}, [](auto& o) { o.holdFlags = 0x80; }},
        {{"+PE"}, [](auto& o) { o.holdFlags = 0x40; }},
        {{"+P5"}, [](auto& o) { o.holdFlags = 0x0520; }},
        {{"+P255"}, [](auto& o) { o.holdFlags = 0xFF20; }},
        {{"+P300"}, [](auto& o) { o.holdFlags = 0x2C20; }},  // the number modulo 256
        {{"+P00000000000000000000257"}, [](auto& o) { o.holdFlags = 0x0120; }},
        {{"+PN", "+P7"}, [](auto& o) { o.holdFlags = 0x07A0; }},
        {{"+P5", "-P"}, [](auto& o) { o.holdFlags = 0x20; }},
        {{"+P", "-P"}, [](auto&) {}},
        {{"+Q"}, [](auto& o) { o.listParts = true; }},
        {{"+V"}, [](auto& o) { o.showVersions = true; }},
        {{"+X"}, [](auto& o) { o.openFile = true; }},
        {{"+SETUP"}, [](auto& o) { o.runSetup = true; }},
        {{"/setup"}, [](auto& o) { o.runSetup = true; }},
        {{"+S"}, [](auto& o) { o.runSetup = true; }},
        {{"+?"}, [](auto& o) { o.showHelp = true; }},
        {{"-?"}, [](auto& o) { o.showHelp = true; }},
        {{"--help"}, [](auto& o) { o.showHelp = true; }},
        {{"--version"}, [](auto& o) { o.showVersions = true; }},
        {{"-Q"}, [](auto&) {}},  // a "-" word with another letter is ignored
        {{"-K"}, [](auto&) {}},
    });
}

// clang-format off
TEST(ZulcOptions, SourceIncludeAndDefineWords) {
    // A source name and a "#" define keep their case, while the "+#" and "+g" forms turn the
    // define to upper case. Each define ends with a tab, the last one too. Quotes around an
    // include path are removed, but those in the value of a define stay. "I=" replaces the path
    // and "I+=" appends with ";", which is left out when the path was empty.
    checkCases({
        {{"blink.c"}, [](auto& o) { o.sourceFile = "blink.c"; o.sourceGiven = true; }},
        {{"Blink.C"}, [](auto& o) { o.sourceFile = "Blink.C"; o.sourceGiven = true; }},
        {{"/nonexistent/Blink.c"}, [](auto& o) { o.sourceFile = "/nonexistent/Blink.c"; o.sourceGiven = true; }},
        {{"/blink.c"}, [](auto& o) { o.sourceFile = "/blink.c"; o.sourceGiven = true; }},  // missing, in "/"
        {{"I=\"/a;/b\""}, [](auto& o) { o.includePath = "/a;/b"; }},
        {{"i=/c"}, [](auto& o) { o.includePath = "/c"; }},
        {{"I=/a", "I+=/b"}, [](auto& o) { o.includePath = "/a;/b"; }},
        {{"I+=\"/b\""}, [](auto& o) { o.includePath = "/b"; }},
        {{"I=/a", "i=/c"}, [](auto& o) { o.includePath = "/c"; }},
        {{"#Debug=1"}, [](auto& o) { o.defines = "Debug=1\t"; }},
        {{"+#Debug=1"}, [](auto& o) { o.defines = "DEBUG=1\t"; }},
        {{"+gx=2", "#y=\"a b\""}, [](auto& o) { o.defines = "X=2\ty=\"a b\"\t"; }},
    });
}
// clang-format on

TEST(ZulcOptions, AWordStartingWithSlashThatIsAPathIsTheSourceFile) {
    // A word such as "/T" can be an option or an absolute path, and the existence callback
    // decides: with the file there, the T flag stays clear.
    Reader r;
    r.existing = {"/T"};  // an existing file called "T" in the root folder
    r.apply({"/T"});
    EXPECT_EQ(r.reader.options().sourceFile, "/T");
    EXPECT_EQ(r.reader.options().optionFlags, 0);

    // With no such file the same word is an option, and "/" works like "+" for the flag and for
    // the optimization level.
    Reader option;
    option.apply({"/T", "/Y=3"});
    EXPECT_EQ(option.reader.options().optionFlags, 1);
    EXPECT_EQ(option.reader.options().optimization, 3);
    EXPECT_FALSE(option.reader.options().sourceGiven);
}

// The wording is part of the expectation: some words are "Invalid" and others "Unknown", as with
// "+K" and "+IX". The ICD word is known in its plus form alone, so "/ICD" is refused although "/T"
// is accepted. A lone sign is an error too, whereas "-" with an unused letter is ignored.
TEST(ZulcOptions, MessagesOfBadWords) {
    struct Case {
        std::vector<std::string> words;
        const char* message;
    };
    const Case cases[] = {
        {{"a.c", "b.c"}, "Duplicate filename on command line. \"a.c\" and \"b.c\""},
        {{"+K"}, "Invalid option: +K"},
        {{"/k"}, "Invalid option: /k"},
        {{"+"}, "Invalid option: +"},
        {{"-"}, "Invalid option: -"},
        {{"foo=bar"}, "Invalid option: foo=bar"},
        {{"+DX"}, "Invalid option: +DX"},
        {{"+EX"}, "Invalid option: +EX"},
        {{"+LX"}, "Invalid option: +LX"},
        {{"+OX"}, "Invalid option: +OX"},
        {{"+LYSYMX"}, "Invalid option: +LYSYMX"},  // more than three extension characters: never cut
        {{"+TX"}, "Invalid option: +TX"},
        {{"+FHX"}, "Invalid option: +FHX"},
        {{"+YA"}, "Invalid option: +YA"},  // +Y followed by a non-digit is refused
        {{"+Y12"}, "Invalid option: +Y12"},
        {{"+Y=AB"}, "Invalid option: +Y=AB"},
        {{"+Y=123"}, "Invalid option: +Y=123"},
        {{"+IX"}, "Unknown option: +IX"},
        {{"/ICD"}, "Unknown option: /ICD"},
        {{"/icd"}, "Unknown option: /icd"},
        {{"+P1X"}, "Invalid pause number"},
        {{"+PNX"}, "Invalid pause number"},
        {{"+PX"}, "Invalid pause setting."},
        {{"@missing.opt"}, "File not found: missing.opt"},
        {{"--verbose"}, "Unknown option: --verbose"},  // a long word is never a source file nor ignored
        {{"--HELP"}, "Unknown option: --HELP"},
        {{"--help=all"}, "Unknown option: --help=all"},
        {{"--"}, "Unknown option: --"},
        {{"--output", "blink.c"}, "Unknown option: --output"},
        {{"+K", "+IX", "a.c", "b.c"}, "Invalid option: +K"},  // only the first error is reported
    };
    // Every word is applied even after one has failed, which is what lets the last row show that
    // later errors do not replace the first.
    for (const auto& c : cases) {
        Reader r;
        for (const auto& w : c.words) r.reader.applyParameter(w);
        EXPECT_EQ(r.reader.error(), std::optional<std::string>(c.message)) << c.words[0];
    }
}

// The splitter just separates words: the quotes stay in them, and removing those around an include
// path is left to the option reader. Runs of blanks and line ends yield no empty words.
TEST(ZulcOptions, OptionFileWords) {
    struct Case {
        const char* text;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"+FH +T", {"+FH", "+T"}},
        {"I=/inc\n+T", {"I=/inc", "+T"}},  // a line end ends a word
        {"I=/inc\r\n+T\r\n", {"I=/inc", "+T"}},
        {"I=/inc\r+T", {"I=/inc", "+T"}},
        {"+FH\t+T", {"+FH", "+T"}},  // so does a tab
        {"I=\"/my folder/inc\" +T", {"I=\"/my folder/inc\"", "+T"}},
        {"#S=\"a\tb\"", {"#S=\"a\tb\""}},        // inside quotes a tab belongs to the word
        {"I=\"/open\n+T", {"I=\"/open", "+T"}},  // a line end closes an open quote
        {"+\x01T \x7f", {"+T"}},                 // other control characters are dropped
        {"  \n\n  ", {}},
        {"caf\xc3\xa9.c", {"caf\xc3\xa9.c"}},  // bytes of UTF-8 names are kept
    };
    // The "\x01T" text in the table is two characters, since T is no hex digit and ends the
    // escape.
    for (const auto& c : cases) EXPECT_EQ(SplitOptionFileWords(c.text), c.words) << c.text;
}

// The words of a file take effect where the "@" word stands, and a file may name another. The
// flags of both sources add up: 0x02 from "+A" on the command line and 0x01 from "+T" in the file
// make 0x03.
TEST(ZulcOptions, OptionFilesAreReadLikeTheCommandLine) {
    Reader r;
    r.files["opts.txt"] = "+FH I=/inc\n+T\n@more.txt\n";
    r.files["more.txt"] = "#A=1 blink.c\n";
    r.apply({"+A", "@opts.txt"});
    EXPECT_EQ(r.reader.error(), std::nullopt);
    EXPECT_EQ(r.reader.options().compiler, "QOI");
    EXPECT_EQ(r.reader.options().includePath, "/inc");
    EXPECT_EQ(r.reader.options().optionFlags, 0x03);
    EXPECT_EQ(r.reader.options().defines, "A=1\t");
    EXPECT_EQ(r.reader.options().sourceFile, "blink.c");
}

// Reading has to end with an error instead of recursing without limit. The "(in loop.txt)" suffix
// appears once, not once for each level that was open.
TEST(ZulcOptions, AnOptionFileThatNamesItselfIsRefused) {
    Reader r;
    r.files["loop.txt"] = "+T @loop.txt";
    r.apply({"@loop.txt"});
    EXPECT_EQ(r.reader.error(), std::optional<std::string>("Option files nested too deeply: loop.txt (in loop.txt)"));
}

// The error outlives the valid words that follow it, and its suffix is the path exactly as it was
// passed in.
TEST(ZulcOptions, AWrongWordInAnOptionFileNamesTheFile) {
    Reader r;
    r.files["/install/zulc.ini"] = "+FH\n+K\n";
    r.reader.applyOptionFileIfPresent("/install/zulc.ini");
    r.apply({"+T", "blink.c"});
    EXPECT_EQ(r.reader.error(), std::optional<std::string>("Invalid option: +K (in /install/zulc.ini)"));
}

// A missing file is no error here, unlike one named with "@", which gives "File not found".
TEST(ZulcOptions, DefaultOptionFileIsOptionalAndCountsForDuplicates) {
    Reader absent;
    absent.reader.applyOptionFileIfPresent("/install/zulc.ini");
    EXPECT_EQ(absent.reader.error(), std::nullopt);

    // The source name from the file is remembered across the call, so the one on the command line
    // is the second. The message has no "(in ...)" suffix because the word that failed came from
    // the command line.
    Reader r;
    r.files["/install/zulc.ini"] = "other.c\n";
    r.reader.applyOptionFileIfPresent("/install/zulc.ini");
    r.apply({"blink.c"});
    EXPECT_EQ(r.reader.error(),
              std::optional<std::string>("Duplicate filename on command line. \"other.c\" and \"blink.c\""));
}

// The install's own option file names its include folders from the install it is in; an option
// file named with "@" and the command line leave relative folders to the compiler (the source's).
TEST(ZulcOptions, RelativeIncludeFoldersOfTheDefaultOptionFileAreTheInstallFolders) {
    // In the install's own file each relative folder gets the prefix "/copy/", and the blank after
    // a ";" is dropped, so "devices/; drivers\" becomes "/copy/devices/;/copy/drivers\". Absolute
    // folders stay as they are. The file it names with "@" is not treated this way: "local/" stays
    // relative although the install file led to it.
    Reader r;
    r.files["/copy/zulc.ini"] = "I=\"devices/; drivers\\;/abs/inc\" I+=more/ @/other/opts.txt\n";
    r.files["/other/opts.txt"] = "I+=\"local/;/abs/two\"\n";
    r.reader.applyOptionFileIfPresent("/copy/zulc.ini");
    EXPECT_EQ(r.reader.options().includePath, "/copy/devices/;/copy/drivers\\;/abs/inc;/copy/more/;local/;/abs/two");
    // A folder from the command line is appended as typed, behind those already there.
    r.apply({"I+=cmd/"});
    EXPECT_EQ(r.reader.options().includePath,
              "/copy/devices/;/copy/drivers\\;/abs/inc;/copy/more/;local/;/abs/two;cmd/");
    // The "I=" in the file replaces the whole path, so "cmd/" is gone. This time nothing gets a
    // prefix and even the blank before "drivers\" stays.
    r.apply({"@/copy/zulc.ini"});  // named again by hand: no longer the install's own reading
    EXPECT_EQ(r.reader.options().includePath, "devices/; drivers\\;/abs/inc;more/;local/;/abs/two");
}
