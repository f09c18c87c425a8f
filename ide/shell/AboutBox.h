// The About box: the IDE's version and the version of every compiler of the compiler table.
//
// In: the IDE version text and a way to ask a compiler library's version by its base name ("DLL
// Error" when it cannot be loaded). Out: the title "QEVI Compiler" (with a purple copy two pixels
// to the right and above: its shadow), "IDE Version ...", one centred bold line per compiler
// ("QOI Version 3.190"), the notice lines and the OK button below them; 19 pixels more height per
// line, 369 pixels with the six lines.
#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QLabel;

namespace zul {

class AboutBox : public QDialog {
    Q_OBJECT

public:
    using VersionQuery = std::function<std::string(const std::string& baseName)>;

    AboutBox(const QString& ideVersion, const VersionQuery& compilerVersion, QWidget* parent = nullptr);

    QStringList compilerLines() const;
    QString title() const;

private:
    QLabel* shadow_;
    QLabel* title_;
    std::vector<QLabel*> rows_;
};

}  // namespace zul
