/*
 * Looks for a fixed string line by line and records one result for each line that holds it.
 * SearchDirectory passes regular files to SearchFile, which takes the text from openText_ or from
 * disk and hands it to searchLines. Results and unreadable paths are added to those of earlier
 * calls.
 */
#include "FileSearch.h"

#include "SearchState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace zul {

void UpdateFindHistory(std::vector<std::string>& history, const std::string& text) {
    // A text already in the history keeps its place; only a new one goes to the front, and the
    // eleventh entry drops off.
    if (std::find(history.begin(), history.end(), text) != history.end()) return;
    history.insert(history.begin(), text);
    if (history.size() > 10) history.resize(10);
}

FileSearch::FileSearch(QString text, bool ignoreCase, OpenText openText)
    : text_(std::move(text)),
      case_(ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive),
      openText_(std::move(openText)) {}

void FileSearch::SearchFile(const QString& path) {
    if (openText_)
        if (const std::optional<QString> text = openText_(path)) {
            searchLines(path, *text);
            return;
        }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        unreadable_ << path;
        return;
    }
    const QByteArray bytes = file.readAll();
    // readAll has no error result of its own, so a read that broke off shows only here.
    if (file.error() != QFileDevice::NoError) {
        unreadable_ << path;
        return;
    }
    // Text that is not UTF-8 is read as Latin-1, as the editor reads it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString content = utf8.decode(bytes);
    if (utf8.hasError()) content = QString::fromLatin1(bytes);
    searchLines(path, content);
}

void FileSearch::searchLines(const QString& path, const QString& content) {
    if (text_.isEmpty()) return;
    QString text = content;
    // The pairs go first, otherwise each "\r\n" would count as two line ends and shift the line
    // numbers.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        // Text ending in a newline splits into one extra empty item, which is not a line.
        if (i == lines.size() - 1 && lines[i].isEmpty()) break;
        const qsizetype at = lines[i].indexOf(text_, 0, case_);
        if (at < 0) continue;
        results_.push_back({FindResultText(path, i + 1, int(at) + 1, int(text_.size()), lines[i]), path});
    }
}

bool FileSearch::SearchDirectory(QString folder, bool subfolders) {
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))) folder.chop(1);
    const QFileInfo info(folder.isEmpty() ? QStringLiteral("/") : folder);
    if (folder.isEmpty() || !info.isDir()) return false;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir()) {
            // Links to folders are not followed, so a link to a parent cannot make the recursion
            // endless.
            if (subfolders && !entry.isSymLink()) SearchDirectory(entry.filePath(), true);
        } else if (entry.isFile()) {
            SearchFile(entry.filePath());
        } else {
            unreadable_ << entry.filePath();  // a link to nothing, a pipe or a device: never opened
        }
    }
    return true;
}

}  // namespace zul
