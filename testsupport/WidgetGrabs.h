// Test helper of the window tests: grabs of widgets saved as PNG files for a person to look at.
//
// In: a widget and a name. Out: the grab as an image, saved as <test binary folder>/grabs/<name>.png
// (ZUL_TEST_BINARY_DIR is defined for every test).
#pragma once

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QWidget>

namespace zul::testing {

inline QString GrabFolder() {
    const QString folder = QStringLiteral(ZUL_TEST_BINARY_DIR "/grabs");
    QDir().mkpath(folder);
    return folder;
}

// Grabs a widget, saves it as grabs/<name>.png and returns the image.
inline QImage SaveGrab(QWidget& widget, const QString& name) {
    const QImage image = widget.grab().toImage();
    image.save(GrabFolder() + QLatin1Char('/') + name + QStringLiteral(".png"));
    return image;
}

// Grabs the whole screen (every window on it, as they lie on each other) as grabs/<name>.png.
inline QImage SaveScreenGrab(const QString& name) {
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    image.save(GrabFolder() + QLatin1Char('/') + name + QStringLiteral(".png"));
    return image;
}

}  // namespace zul::testing
