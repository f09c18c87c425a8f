/*
 * Checks that source files survive decoding, encoding and saving byte for byte. Decoding yields
 * the lines, an end for each line, the encoding and whether there was a byte-order mark, and
 * encoding needs all four to rebuild the bytes. Further tests cover text the target encoding
 * cannot hold, code page 437 against the C library's converter, and saving with a backup,
 * including a folder without write permission.
 */
#include "SourceFile.h"
#include "TempFolder.h"

#include <QStringDecoder>

#include <gtest/gtest.h>

#include <iconv.h>
#include <sys/stat.h>

using namespace zul;

namespace {

QByteArray roundTrip(const QByteArray& bytes) {
    const DecodedText text = DecodeSourceBytes(bytes);
    // A refused encoding becomes the text "<failed>", so it shows up as a normal mismatch in the
    // comparison.
    return EncodeSourceText(text.lines, text.lineEnds, text.encoding, text.byteOrderMark).value_or("<failed>");
}

QByteArray allControlBytes() {
    QByteArray bytes;
    // The bytes are appended one at a time because the first is zero, which would end a string
    // literal. CR and LF are among them, so this case also holds line ends.
    for (int c = 0; c < 32; ++c) bytes += char(c);
    return bytes + "\x7F end";
}

}  // namespace

TEST(SourceFile, DecodingAndEncodingKeepEveryByte) {
    // Text that is not valid UTF-8, such as a lone E9 or the overlong C0 AF, has to come back
    // through Latin-1, where each byte maps to one character.
    const QByteArray cases[] = {
        "int a;\r\nint b;\r\n",
        "int a;\nint b;",
        "int a;\rint b;\r",
        "mixed\r\nends\nand\rlone\r\n\r\n",
        "\ttabs\t\there\n",
        allControlBytes(),
        "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\n",  // UTF-8
        "caf\xE9 \xA0 nbsp \xFF\n",                     // Latin-1
        "\xEF\xBB\xBFwith a byte-order mark\n",
        "\xE2\x80\xA9 paragraph separator\n",  // a document cannot hold U+2029: Latin-1
        "\xC0\xAF overlong\n",
        "",
        "\n",
        "\r\n\r\n",
        "no line end",
    };
    for (const QByteArray& bytes : cases) EXPECT_EQ(roundTrip(bytes), bytes) << bytes.toHex().toStdString();
}

TEST(SourceFile, LinesLineEndsAndEncodingAreFound) {
    DecodedText text = DecodeSourceBytes("a\r\nb\nc\rd");
    EXPECT_EQ(text.lines, (QStringList{"a", "b", "c", "d"}));
    // There is one end for each line, and the last line, which has none, gets LineEnd::None.
    EXPECT_EQ(text.lineEnds, (std::vector<LineEnd>{LineEnd::CrLf, LineEnd::Lf, LineEnd::Cr, LineEnd::None}));
    // CR LF, LF and CR each occur once here, and the tie goes to CR LF, the first. A text without
    // line ends is given LF.
    EXPECT_EQ(text.usualLineEnd, LineEnd::CrLf);
    EXPECT_EQ(text.encoding, TextEncoding::Utf8);
    EXPECT_EQ(DecodeSourceBytes("x").usualLineEnd, LineEnd::Lf);
    text = DecodeSourceBytes("caf\xE9");
    EXPECT_EQ(text.encoding, TextEncoding::Latin1);
    EXPECT_EQ(text.lines.front(), QString::fromUtf8("caf\xC3\xA9"));
    text = DecodeSourceBytes("\xEF\xBB\xBFx");
    EXPECT_TRUE(text.byteOrderMark);
    EXPECT_EQ(text.lines.front(), "x");
}

TEST(SourceFile, ACharacterLatin1CannotStoreIsReportedNotReplaced) {
    QString error;
    // The euro sign is not in Latin-1. The call returns no bytes at all and names the line,
    // counted from 1.
    const auto bytes = EncodeSourceText({QString::fromUtf8("ok"), QString::fromUtf8("\xE2\x82\xAC")},
                                        {LineEnd::Lf, LineEnd::None}, TextEncoding::Latin1, false, &error);
    EXPECT_FALSE(bytes);
    EXPECT_NE(error.indexOf("Line 2"), -1) << error.toStdString();
}

// The call tree's code page, checked byte for byte against the C library's own table of it.
TEST(SourceFile, CodePage437IsReadAsTheCLibraryReadsItAndWrittenBackByteForByte) {
    iconv_t convert = iconv_open("UTF-16LE", "CP437");
    ASSERT_NE(convert, iconv_t(-1)) << "the C library has no CP437";
    QByteArray every;
    for (int b = 0; b < 256; ++b) every += char(b);
    // Each of the 256 bytes becomes one UTF-16 unit of two bytes, so 512 bytes hold the whole
    // result.
    QByteArray wide(512, '\0');
    // iconv moves both pointers and lowers both counts as it goes, so it gets copies and not the
    // arrays' own pointers.
    char* in = every.data();
    char* out = wide.data();
    size_t inLeft = size_t(every.size()), outLeft = size_t(wide.size());
    ASSERT_NE(iconv(convert, &in, &inLeft, &out, &outLeft), size_t(-1));
    iconv_close(convert);
    const QString expected = QStringDecoder(QStringDecoder::Utf16LE).decode(wide);
    EXPECT_EQ(CodePage437Text(every), expected);
    // The way back works on all 256 characters, which also shows that no two bytes decode to the
    // same character.
    EXPECT_EQ(CodePage437Bytes(expected).value_or("<failed>"), every);

    // A call tree as the compiler writes it: box lines C0 C4, C3 C4 and B3, LF line ends.
    const QByteArray tree = "\xC0\xC4p452\n   \xC0\xC4main  0/22\n   \xB3  \xC3\xC4led\n";
    const DecodedText text = DecodeCodePage437(tree);
    EXPECT_EQ(text.encoding, TextEncoding::CodePage437);
    // The text ends with a line feed, so an empty fourth line follows; it is what makes the last
    // line end come back.
    EXPECT_EQ(text.lines,
              (QStringList{QString::fromUtf16(u"\u2514\u2500p452"), QString::fromUtf16(u"   \u2514\u2500main  0/22"),
                           QString::fromUtf16(u"   \u2502  \u251C\u2500led"), QString()}));
    EXPECT_EQ(EncodeSourceText(text.lines, text.lineEnds, text.encoding, text.byteOrderMark).value_or("<failed>"),
              tree);
    QString error;
    EXPECT_FALSE(EncodeSourceText({QString::fromUtf8("\xE2\x82\xAC")}, {LineEnd::None}, TextEncoding::CodePage437,
                                  false, &error));
    EXPECT_NE(error.indexOf("Line 1"), -1) << error.toStdString();
}

TEST(SourceFile, SavingKeepsThePreviousContentsAsBak) {
    zul::testing::TempFolder folder;
    const QString path = QString::fromStdString(folder.writeFile("main.c", "old\r\n"));
    // The mode is set to one the test can recognise, because a save that creates a new file must
    // carry the old file's permissions over.
    chmod(path.toLocal8Bit().constData(), 0640);
    QString error;
    ASSERT_TRUE(SaveSourceFile(path, "new\r\n", true, &error)) << error.toStdString();
    EXPECT_EQ(zul::testing::readFile(path.toStdString()), "new\r\n");
    EXPECT_EQ(zul::testing::readFile(path.toStdString() + ".bak"), "old\r\n");
    struct stat info {};
    stat(path.toLocal8Bit().constData(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // With the backup flag off, the .bak file still holds "old" and not the "new" that was just
    // replaced.
    ASSERT_TRUE(SaveSourceFile(path, "newer", false, &error));
    EXPECT_EQ(zul::testing::readFile(path.toStdString() + ".bak"), "old\r\n");

    // A folder that cannot be written: the save fails with a message and changes nothing.
    const std::string locked = folder.makeFolder("locked");
    const QString inLocked = QString::fromStdString(folder.writeFile("locked/x.c", "keep"));
    chmod(locked.c_str(), 0500);
    // A user such as root can write despite mode 0500, and then the save would succeed, so the
    // check runs only where the folder is really locked.
    if (access(locked.c_str(), W_OK) != 0) {
        EXPECT_FALSE(SaveSourceFile(inLocked, "lost", true, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(zul::testing::readFile(inLocked.toStdString()), "keep");
    }
    // Write permission is given back because files in a locked folder cannot be deleted.
    chmod(locked.c_str(), 0700);
    EXPECT_FALSE(ReadSourceFile(QString::fromStdString(folder / "missing.c"), &error));
}
