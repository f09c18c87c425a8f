/*
 * Checks the editor's text buffer, document, cursor and source file coding through their public
 * calls. The buffer tests make the same edits on a QString held beside the buffer and compare the
 * two after each step; the random generators have fixed seeds, so a failing step fails again on
 * the next run. The document and cursor tests use short texts whose offsets can be counted by
 * hand. The line end test and the last test go from bytes to a loaded text and back and expect the
 * same bytes.
 */
#include "SourceFile.h"
#include "TextCursor.h"
#include "TextDocument.h"

#include <gtest/gtest.h>

#include <random>

using namespace zul;

namespace {

// Lines, positions and ranges of a buffer against the same text held as one string.
void expectSameText(const TextBuffer& buffer, const QString& model, std::mt19937& random) {
    // An ASSERT leaves this function and not its caller, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE. Length and text come first because the probes below index the
    // model.
    ASSERT_EQ(buffer.length(), model.size());
    ASSERT_EQ(buffer.toString(), model);
    // Splitting gives at least one entry even for an empty text, so the modulus below cannot be
    // zero; "a\n" gives two, the last one empty.
    const QStringList lines = model.split(u'\n');
    ASSERT_EQ(buffer.lineCount(), lines.size());
    for (int probe = 0; probe < 20; ++probe) {
        const int n = 1 + int(random() % unsigned(lines.size()));
        ASSERT_EQ(buffer.line(n), lines[n - 1]) << "line " << n;
        const int start = int(model.left(buffer.lineStart(n)).count(u'\n'));
        ASSERT_EQ(start, n - 1) << "start of line " << n;
        // The + 1 lets the position behind the last character be drawn too; an empty text has no
        // other.
        const int position = int(random() % unsigned(model.size() + 1));
        const TextPosition at = buffer.positionOf(position);
        ASSERT_EQ(at.line, model.left(position).count(u'\n') + 1) << "position " << position;
        ASSERT_EQ(buffer.position(at), position);
        // This can lie up to 299 past the end. mid() cuts the range there, and text() has to do
        // the same.
        const int to = position + int(random() % 300);
        ASSERT_EQ(buffer.text(position, to), model.mid(position, to - position));
    }
}

QString randomText(std::mt19937& random, int length) {
    // Two of the 14 characters are line breaks, so lines average about six characters and a text
    // of 120000 has some 17000 lines.
    static const QString alphabet = QStringLiteral("abc \n\n\t/*xyz{}");
    QString s;
    for (int i = 0; i < length; ++i) s += alphabet[int(random() % unsigned(alphabet.size()))];
    return s;
}

}  // namespace

TEST(TextBuffer, ReplacementsOfEverySizeKeepLinesAndPositionsEqualToOneString) {
    // Big enough for many chunks; small and large replacements, also across chunk boundaries.
    std::mt19937 random(11);
    QString model = randomText(random, 120000);
    TextBuffer buffer(model);
    ASSERT_NO_FATAL_FAILURE(expectSameText(buffer, model, random));
    for (int step = 0; step < 400; ++step) {
        const int size = int(model.size());
        const int from = int(random() % unsigned(size + 1));
        // Steps 0, 50, 100 and so on may take out up to 40000 characters, the other multiples of
        // seven up to 3000, the rest up to 11. When from is the end of the text, the step is a
        // pure insertion.
        const int span = step % 50 == 0 ? 40000 : step % 7 == 0 ? 3000 : int(random() % 12);
        const int to = std::min(size, from + int(random() % unsigned(span + 1)));
        // Steps 0, 60, 120 and so on put in 30000 characters, the others 0 to 7, so plain
        // deletions occur as well.
        const QString text = randomText(random, step % 60 == 0 ? 30000 : int(random() % 8));
        const TextBuffer::Change change = buffer.replace(from, to, text);
        EXPECT_EQ(change.firstLine, model.left(from).count(u'\n') + 1);
        EXPECT_EQ(change.linesRemoved, model.mid(from, to - from).count(u'\n'));
        EXPECT_EQ(change.linesAdded, text.count(u'\n'));
        model.replace(from, to - from, text);
        ASSERT_NO_FATAL_FAILURE(expectSameText(buffer, model, random)) << "step " << step;
    }
    // Down to nothing and back.
    buffer.replace(0, buffer.length(), {});
    // An empty buffer still has one line, an empty one, so line(1) can be asked for.
    EXPECT_EQ(buffer.lineCount(), 1);
    EXPECT_EQ(buffer.line(1), QString());
    buffer.replace(0, 0, u"a\n");
    EXPECT_EQ(buffer.lineCount(), 2);
    EXPECT_EQ(buffer.line(2), QString());
}

TEST(TextBuffer, ABuilderTakesPiecesThatEndInsideLines) {
    std::mt19937 random(5);
    // The run of 70000 is longer than three of the largest pieces, so this one line passes through
    // at least four append calls.
    QString model = randomText(random, 200000) + QString(70000, u'L') + u'\n';
    TextBuffer::Builder builder;
    for (qsizetype k = 0; k < model.size();) {
        const qsizetype piece = 1 + qsizetype(random() % 20000);
        builder.append(QStringView(model).mid(k, piece));
        k += piece;
    }
    const TextBuffer buffer = builder.finish();
    ASSERT_NO_FATAL_FAILURE(expectSameText(buffer, model, random));
    // The run continues whatever follows the last break of the random part, so the widest line is
    // that rest plus 70000, its break not counted.
    EXPECT_EQ(buffer.widestLineAtLoad(), 70000 + int(model.left(200000).split(u'\n').last().size()));
}

TEST(TextDocument, UndoRedoAndTheSavedStateFollowEveryStep) {
    TextDocument document;
    document.setPlainText(u"int a;\nint b;");
    // 6 is the end of "int a;". The three typed characters take the cursor to 9, the line break to
    // 10 and "y" to 11.
    TextCursor cursor(&document, 6);
    for (QChar c : QStringLiteral(" x;")) cursor.insertText(QString(c), TextDocument::EditKind::Typing);
    cursor.insertText(u"\n");
    for (QChar c : QStringLiteral("y")) cursor.insertText(QString(c), TextDocument::EditKind::Typing);
    EXPECT_EQ(document.toPlainText(), QStringLiteral("int a; x;\ny\nint b;"));
    EXPECT_TRUE(document.isModified());
    // Typed characters are one step; the line break is one of its own.
    EXPECT_EQ(document.undo(), 10);  // before the text that was taken out
    EXPECT_EQ(document.toPlainText(), QStringLiteral("int a; x;\n\nint b;"));
    EXPECT_EQ(document.undo(), 9);
    EXPECT_EQ(document.undo(), 6);
    EXPECT_EQ(document.toPlainText(), QStringLiteral("int a;\nint b;"));
    // The text is again the one given to setPlainText, which counts as unmodified and is not
    // itself a step to undo.
    EXPECT_FALSE(document.isModified());
    EXPECT_FALSE(document.isUndoAvailable());
    // Redo gives the position behind the text it puts back: 6 plus the three characters of " x;".
    EXPECT_EQ(document.redo(), 9);
    EXPECT_EQ(document.toPlainText(), QStringLiteral("int a; x;\nint b;"));

    // Saving ends the step: typing goes on in a new one; undoing to the saved text is unmodified.
    document.setModified(false);
    cursor.setPosition(9);
    cursor.insertText(u"!", TextDocument::EditKind::Typing);
    EXPECT_TRUE(document.isModified());
    document.undo();
    EXPECT_FALSE(document.isModified());
    EXPECT_EQ(document.toPlainText(), QStringLiteral("int a; x;\nint b;"));

    // Backspaces on one line are one step; an edit block is one step.
    cursor.setPosition(9);
    cursor.deletePreviousChar();
    cursor.deletePreviousChar();
    EXPECT_EQ(document.toPlainText(), QStringLiteral("int a; \nint b;"));
    // The inserts at 7 and at 0 do not touch each other; the block is what makes one undo take out
    // both.
    cursor.beginEditBlock();
    cursor.insertText(u"p");
    cursor.setPosition(0);
    cursor.insertText(u"// ");
    cursor.endEditBlock();
    document.undo();
    EXPECT_EQ(document.toPlainText(), QStringLiteral("int a; \nint b;"));
    document.undo();
    EXPECT_EQ(document.toPlainText(), QStringLiteral("int a; x;\nint b;"));

    // A new edit after an undo drops the redo steps.
    cursor.setPosition(0);
    cursor.insertText(u"#");
    EXPECT_FALSE(document.isRedoAvailable());
}

TEST(TextDocument, LineEndsStayWithTheirLinesAndComeBackWithUndo) {
    LoadedText loaded = LoadSourceText("a\r\nb\nc\rd\r\ne");
    ASSERT_EQ(loaded.usualLineEnd, LineEnd::CrLf);
    TextDocument document;
    // Only the text is moved from; the line end members are still read in the same call.
    document.setText(std::move(loaded.text), loaded.usualLineEnd, loaded.otherLineEnds);
    // Captures by reference, so each call encodes the document as it is then. A failed encoding
    // gives "<failed>", which equals none of the expected bytes.
    auto bytes = [&] {
        return EncodeSourceBuffer(document.buffer(), document.usualLineEnd(), document.otherLineEnds(),
                                  TextEncoding::Utf8, false)
            .value_or("<failed>");
    };
    EXPECT_EQ(bytes(), "a\r\nb\nc\rd\r\ne");
    TextCursor cursor(&document, 0);
    cursor.insertText(u"new\n");  // a new line takes the usual end
    EXPECT_EQ(bytes(), "new\r\na\r\nb\nc\rd\r\ne");
    cursor.setPosition(document.buffer().lineStart(3) + 1);  // behind "b": join "b" and "c"
    cursor.deleteChar();
    EXPECT_EQ(bytes(), "new\r\na\r\nbc\rd\r\ne");
    document.undo();
    EXPECT_EQ(bytes(), "new\r\na\r\nb\nc\rd\r\ne");
    document.undo();
    EXPECT_EQ(bytes(), "a\r\nb\nc\rd\r\ne");
    document.redo();
    document.redo();
    EXPECT_EQ(bytes(), "new\r\na\r\nbc\rd\r\ne");
}

TEST(TextCursor, MovesAndSelectedTextAsQtTextCursorsGiveThem) {
    TextDocument document;
    document.setPlainText(u"L40 alpha beta, gamma\nnext line");
    TextCursor cursor(&document, 6);  // "L40 al|pha"
    // Offsets are counted from the start at 6. Up stays there because no line is above; Down keeps
    // column 6 on the line that starts at 22, which gives 28.
    const struct {
        TextCursor::MoveOperation operation;
        int expected;
    } moves[] = {
        {TextCursor::WordLeft, 4},   {TextCursor::WordRight, 10}, {TextCursor::StartOfLine, 0},
        {TextCursor::EndOfLine, 21}, {TextCursor::NextBlock, 22}, {TextCursor::End, 31},
        {TextCursor::Left, 5},       {TextCursor::Right, 7},      {TextCursor::Up, 6},
        {TextCursor::Down, 28},
    };
    for (const auto& m : moves) {
        // Each move works on a copy, so the moves do not build on one another.
        TextCursor c = cursor;
        c.movePosition(m.operation);
        EXPECT_EQ(c.position(), m.expected) << m.operation;
    }
    TextCursor word(&document, 14);  // "beta|, gamma": punctuation is a word of its own
    word.movePosition(TextCursor::WordRight);
    EXPECT_EQ(word.position(), 16);
    word.movePosition(TextCursor::WordLeft);
    EXPECT_EQ(word.position(), 14);
    cursor.setPosition(18);
    cursor.setPosition(25, TextCursor::KeepAnchor);
    // The selection covers 18 to 24, and its line break comes out as U+2029, as in Qt's own
    // cursors.
    EXPECT_EQ(cursor.selectedText(), QStringLiteral("mma\u2029nex"));
    cursor.movePosition(TextCursor::Left);  // collapses to the selection's start
    EXPECT_EQ(cursor.position(), 18);
    EXPECT_FALSE(cursor.hasSelection());
}

TEST(SourceFile, ABigFileLoadsPieceByPieceWithTheRulesOfASmallOne) {
    // Many decoding pieces: line ends of every kind, a CR LF and a multi-byte character near each
    // piece boundary, a byte-order mark starting a line, and one byte that is not UTF-8 far on.
    QByteArray bytes;
    // Multiples of three end in CR LF, other multiples of seven in CR, the rest in LF. The literal
    // is split behind \xBF because a hex escape takes in the hex digits that follow it, and "c",
    // "a" and "f" are such digits.
    for (int i = 0; bytes.size() < 300000; ++i)
        bytes += QByteArray("line ") + QByteArray::number(i) +
                 (i % 3 == 0   ? "\r\n"
                  : i % 7 == 0 ? "\r"
                               : "\n") +
                 (i % 1000 == 0 ? "\xEF\xBB\xBF"
                                  "caf\xC3\xA9 \xE2\x82\xAC\n"
                                : "");
    const LoadedText utf8 = LoadSourceText(bytes);
    EXPECT_EQ(utf8.encoding, TextEncoding::Utf8);
    // LF is more frequent among the numbered lines, 12 of 21 against 7 with CR LF, yet CR LF is
    // expected; the first line ends in it.
    EXPECT_EQ(utf8.usualLineEnd, LineEnd::CrLf);
    const auto back = EncodeSourceBuffer(utf8.text, utf8.usualLineEnd, utf8.otherLineEnds, utf8.encoding, false);
    EXPECT_TRUE(back == bytes);
    const DecodedText small = DecodeSourceBytes(bytes);
    ASSERT_EQ(small.lines.size(), utf8.text.lineCount());
    EXPECT_EQ(small.lines[1], QStringLiteral("\uFEFFcaf\u00E9 \u20AC"));

    QByteArray latin = bytes;
    // In UTF-8 0xE9 opens a three-byte sequence, which the bytes here do not continue. The pieces
    // before it are valid UTF-8, and still the whole file has to come out as Latin-1.
    latin[250000] = char(0xE9);
    const LoadedText latin1 = LoadSourceText(latin);
    EXPECT_EQ(latin1.encoding, TextEncoding::Latin1);
    EXPECT_TRUE(EncodeSourceBuffer(latin1.text, latin1.usualLineEnd, latin1.otherLineEnds, latin1.encoding, false) ==
                latin);
}
