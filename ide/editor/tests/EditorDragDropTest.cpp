/*
 * Tests dragging text within one editor and between two without a real platform drag. A mouse
 * press on the selection makes the editor build its mime data and call the drag runner; the runner
 * set here hands the data to deliver(), which sends the enter, move and drop events to the
 * target's viewport at once. The action it returns tells the source whether its text was moved or
 * copied, so both sides of a drag finish before the press returns.
 */
#include "EditorTestSupport.h"

#include <QDropEvent>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace zul;
using namespace zul::testing;

namespace {

// An editor already shown, with fixed size and options, so that positions in the text can be
// turned into pixels for mouse and drop events.
struct EditorWindow {
    SyntaxEditor editor;
    explicit EditorWindow(const QString& text) {
        editor.resize(500, 200);
        editor.ApplyEditorOptions(TestEditorOptions(14));
        editor.setPlainText(text);
        ShowEditor(editor);
    }
    QPoint pointAt(int line, int column) const {
        const QRect caret = editor.cursorRect(editor.cursorAt({line, column}));
        // One pixel right of the caret's edge, so the point falls to the boundary before this
        // column.
        return QPoint(caret.left() + 1, caret.center().y());
    }
    // Half a character further on, over the character itself: a press meant to start a drag has to
    // hit selected text, not its edge.
    QPoint inside(int line, int column) const { return pointAt(line, column) + QPoint(editor.characterWidth() / 2, 0); }
};

// Delivers a drag to `target` as the platform would: enter, move and drop at `pos` with the keys
// held, when the target's window accepts drops at all. Returns the action the target took.
Qt::DropAction deliver(SyntaxEditor& target, QMimeData* data, QPoint pos, Qt::KeyboardModifiers keys) {
    // No QDrag owns the data here, so it is freed on whichever return is taken; callers must read
    // what they need from it beforehand.
    std::unique_ptr<QMimeData> owned(data);
    QWidget* viewport = target.viewport();
    // sendEvent would reach a viewport that takes no drops, so the check the platform makes is
    // done by hand.
    if (!viewport->acceptDrops()) return Qt::IgnoreAction;
    // Both actions are offered each time; the keys held let the target choose between them.
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(pos, offered, data, Qt::LeftButton, keys);
    QApplication::sendEvent(viewport, &enter);
    if (!enter.isAccepted()) return Qt::IgnoreAction;
    QDragMoveEvent move(pos, offered, data, Qt::LeftButton, keys);
    QApplication::sendEvent(viewport, &move);
    QDropEvent drop(QPointF(pos), offered, data, Qt::LeftButton, keys);
    QApplication::sendEvent(viewport, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

// Presses on `from` in `source` (which starts the drag) and drops at `to` in `target`.
QString dragAndDrop(EditorWindow& source, QPoint from, SyntaxEditor& target, QPoint to,
                    Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QString offered;
    source.editor.setDragRunner([&](QMimeData* data) {
        // Copied before deliver() frees the data. If the press starts no drag, the result stays
        // empty.
        offered = data->text();
        return deliver(target, data, to, keys);
    });
    QTest::mousePress(source.editor.viewport(), Qt::LeftButton, keys, from);
    QTest::mouseRelease(source.editor.viewport(), Qt::LeftButton, keys, from);
    return offered;
}

}  // namespace

TEST(EditorDragDrop, AWordDraggedLaterInItsLineMovesOrWithCtrlCopiesAndOneUndoRestores) {
    const QString line = QStringLiteral("alpha beta gamma");
    EditorWindow w(line);
    w.editor.setSelection({1, 1}, {1, 6});
    EXPECT_EQ(dragAndDrop(w, w.inside(1, 2), w.editor, w.pointAt(1, 12)), QStringLiteral("alpha"));
    // Column 12 is the "g" of "gamma". Taking out "alpha" first shifts that place five to the
    // left, to column 7, so the word must land behind " beta " and not five characters too far.
    EXPECT_EQ(w.editor.toPlainText(), QStringLiteral(" beta alphagamma"));
    EXPECT_EQ(w.editor.textCursor().selectedText(), QStringLiteral("alpha"));
    // A single undo has to take back both the insertion and the removal.
    w.editor.undo();
    EXPECT_EQ(w.editor.toPlainText(), line);

    w.editor.setSelection({1, 1}, {1, 6});
    dragAndDrop(w, w.inside(1, 2), w.editor, w.pointAt(1, 12), Qt::ControlModifier);
    // With Ctrl nothing is removed, so the target column needs no shift.
    EXPECT_EQ(w.editor.toPlainText(), QStringLiteral("alpha beta alphagamma"));
    w.editor.undo();
    EXPECT_EQ(w.editor.toPlainText(), line);

    // Before the selection.
    w.editor.setSelection({1, 12}, {1, 17});
    dragAndDrop(w, w.inside(1, 13), w.editor, w.pointAt(1, 1));
    // The target lies before the dragged word, so removing the word does not move it; the space
    // that stood before "gamma" is left at the end.
    EXPECT_EQ(w.editor.toPlainText(), QStringLiteral("gammaalpha beta "));
    EXPECT_EQ(w.editor.textCursor().selectedText(), QStringLiteral("gamma"));
    w.editor.undo();
    EXPECT_EQ(w.editor.toPlainText(), line);
    SaveGrab(w.editor, QStringLiteral("editor-after-drop"));
}

TEST(EditorDragDrop, ReleasingOnTheSelectionCancelsAndPlacesTheCaret) {
    EditorWindow w(QStringLiteral("alpha beta gamma"));
    w.editor.setSelection({1, 7}, {1, 11});
    // Column 9 is inside the selected "beta" (7 to 11, the end not included), so a drop there must
    // change no text.
    dragAndDrop(w, w.inside(1, 8), w.editor, w.pointAt(1, 9));
    EXPECT_EQ(w.editor.toPlainText(), QStringLiteral("alpha beta gamma"));
    EXPECT_FALSE(w.editor.textCursor().hasSelection());
    EXPECT_EQ(w.editor.caretPosition(), (TextPosition{1, 9}));
}

TEST(EditorDragDrop, WholeLinesGoToAnotherEditorWithoutTheirLastLineBreak) {
    EditorWindow source(QStringLiteral("one\ntwo\nthree"));
    EditorWindow target(QStringLiteral("first second"));
    target.editor.setSelection({1, 1}, {1, 6});  // a selection in the target keeps its text
    source.editor.setSelection({1, 1}, {3, 1});
    EXPECT_EQ(dragAndDrop(source, source.inside(2, 1), target.editor, target.pointAt(1, 7)),
              QStringLiteral("one\ntwo"));
    EXPECT_EQ(target.editor.toPlainText(), QStringLiteral("first one\ntwosecond"));
    // Like QTextCursor, the selected text has U+2029 where the document has a line break.
    EXPECT_EQ(target.editor.textCursor().selectedText(), QStringLiteral("one\u2029two"));
    // The move removes the break too, although it was not delivered; otherwise an empty line would
    // remain above "three".
    EXPECT_EQ(source.editor.toPlainText(), QStringLiteral("three"));  // moved out
    source.editor.undo();
    EXPECT_EQ(source.editor.toPlainText(), QStringLiteral("one\ntwo\nthree"));
}

TEST(EditorDragDrop, OnlySyntaxColouringEditorsTakeDropsButAnyEditorGivesText) {
    EditorWindow source(QStringLiteral("text"));
    EditorWindow plain(QStringLiteral("plain"));
    EditorOptions noSyntax = TestEditorOptions(14);
    noSyntax.syntaxHighlighting = false;
    plain.editor.ApplyEditorOptions(noSyntax);
    EXPECT_EQ(plain.editor.editorType(), EditorType::NormalEditor);
    source.editor.setSelection({1, 1}, {1, 5});
    dragAndDrop(source, source.inside(1, 2), plain.editor, plain.pointAt(1, 1));
    EXPECT_EQ(plain.editor.toPlainText(), QStringLiteral("plain"));
    // The refused drop comes back as IgnoreAction, and the source must then keep its text even
    // though no Ctrl was held.
    EXPECT_EQ(source.editor.toPlainText(), QStringLiteral("text"));

    plain.editor.setSelection({1, 1}, {1, 3});
    dragAndDrop(plain, plain.inside(1, 1), source.editor, source.pointAt(1, 5), Qt::ControlModifier);
    // Column 5 is the end of "text", so the copied "pl" is appended.
    EXPECT_EQ(source.editor.toPlainText(), QStringLiteral("textpl"));

    EditorWindow viewer(QStringLiteral("D deleted\nI inserted"));
    viewer.editor.SetEditorType(EditorType::DiffFileViewer);
    EXPECT_FALSE(viewer.editor.viewport()->acceptDrops());

    // A drag without text is refused on entry.
    auto* picture = new QMimeData;
    picture->setImageData(QImage(4, 4, QImage::Format_RGB32));
    // This editor took a text drop just before, so the refusal comes from the data and not from
    // the editor's type. deliver() frees `picture`.
    EXPECT_EQ(deliver(source.editor, picture, source.pointAt(1, 1), Qt::NoModifier), Qt::IgnoreAction);
}
