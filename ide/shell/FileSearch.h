// Finding a text in files on disk: one file, a folder (with or without its subfolders), and the
// search history of the Find dialog.
//
// In: the text, whether case is ignored, the files and folders to search, and the text of every file
// open in an editor (searched instead of the file, so nothing is written). Out: one result per line
// holding the text (the column of its first occurrence), in the order searched; the files that could
// not be read and the folders that do not exist. Links to folders are not followed, so a link loop
// cannot keep a search running; hidden files are searched, whatever their extension.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zul {

// The history after a search for `text`: a new text goes to the top, the list keeps ten entries; a
// text already listed stays where it is.
void UpdateFindHistory(std::vector<std::string>& history, const std::string& text);

struct FileSearchResult {
    QString text;  // the find list's line
    QString file;
};

class FileSearch {
public:
    // The text of the editor page showing the file, when one does.
    using OpenText = std::function<std::optional<QString>(const QString& path)>;

    FileSearch(QString text, bool ignoreCase, OpenText openText);

    void SearchFile(const QString& path);
    // False (the folder noted) when it does not exist.
    bool SearchDirectory(QString folder, bool subfolders);

    const std::vector<FileSearchResult>& results() const { return results_; }
    const QStringList& unreadableFiles() const { return unreadable_; }

private:
    void searchLines(const QString& path, const QString& content);

    QString text_;
    Qt::CaseSensitivity case_;
    OpenText openText_;
    std::vector<FileSearchResult> results_;
    QStringList unreadable_;
};

}  // namespace zul
