/*
 * Splits the main file's path into the parts from which output names are built, and cuts the
 * include list into folders.
 */
#include "MainState.h"

namespace zul {

void MainState::setMainFile(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    folder_ = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string file = path.substr(folder_.size());
    // The dot is sought after the last slash only, so "/a.b/main" has the name "main" and no
    // extension.
    const size_t dot = file.find_last_of('.');
    name_ = dot == std::string::npos ? file : file.substr(0, dot);
    extension_ = dot == std::string::npos ? std::string() : file.substr(dot);
}

std::vector<std::string> IncludeFolders(const std::string& includeList) {
    std::vector<std::string> folders;
    size_t start = 0;
    while (start < includeList.size()) {
        size_t end = includeList.find(';', start);
        if (end == std::string::npos) end = includeList.size();
        // "a;;b" gives three entries, the middle one empty.
        folders.push_back(includeList.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

}  // namespace zul
