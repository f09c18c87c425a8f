// Test helpers for the editor's windows: a shown SyntaxEditor with a known font, grabs saved as PNG
// for a person to look at, and the colour of the ink inside a run of characters.
#pragma once

#include "SyntaxEditor.h"
#include "WidgetGrabs.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace zul::testing {

inline EditorOptions TestEditorOptions(int fontSize = 20) {
    EditorOptions options;
    options.font = {"DejaVu Sans Mono", fontSize, false, false, false};
    options.rightMarginVisible = false;
    return options;
}

// Shows the editor and waits until Qt has drawn and coloured it.
inline void ShowEditor(QWidget& widget) {
    widget.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
    widget.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&widget));
    QTest::qWait(20);
}

// The rectangle, in the editor's own coordinates, of the characters from..to of a line.
inline QRect CharacterRect(const SyntaxEditor& editor, int line, int from, int to) {
    const QRect first = editor.cursorRect(editor.cursorAt({line, from}));
    const QRect last = editor.cursorRect(editor.cursorAt({line, to + 1}));
    const QPoint offset = editor.viewport()->mapTo(&editor, QPoint(0, 0));
    return QRect(first.left() + 1, first.top(), last.left() - first.left() - 1, first.height()).translated(offset);
}

inline int ColorDistance(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// The pixel of the rectangle that differs most from the background: the full colour of the glyphs.
inline QColor Ink(const QImage& image, const QRect& rect, const QColor& background) {
    QRgb best = background.rgb();
    int bestDistance = -1;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (const int d = ColorDistance(pixel, background.rgb()); d > bestDistance) {
                bestDistance = d;
                best = pixel;
            }
        }
    return QColor(best);
}

// The share of the rectangle's pixels that have (about) the colour.
inline double Share(const QImage& image, const QRect& rect, const QColor& color) {
    int hits = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (ColorDistance(image.pixel(x, y), color.rgb()) < 30) ++hits;
    return rect.isEmpty() ? 0.0 : double(hits) / (rect.width() * rect.height());
}

inline bool Near(const QColor& a, const QColor& b, int tolerance = 40) {
    return ColorDistance(a.rgb(), b.rgb()) <= tolerance;
}

inline std::string Describe(const QColor& c) {
    return "(" + std::to_string(c.red()) + "," + std::to_string(c.green()) + "," + std::to_string(c.blue()) + ")";
}

}  // namespace zul::testing
