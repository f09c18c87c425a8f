/*
 * Turns help requests into file URLs below one folder and hands them to the opener. SetHelpFile
 * comes first: it picks the folder and records whether it exists, and open(), which the Show
 * methods go through, checks that record before calling the opener.
 */
#include "HelpTopics.h"

#include "Messages.h"

#include <filesystem>

namespace zul {

HelpTopics::HelpTopics(std::string compilerDir, UrlOpener opener, MessagePresenter* presenter)
    : compilerDir_(std::move(compilerDir)), opener_(std::move(opener)), presenter_(presenter) {}

void HelpTopics::SetHelpFile(const std::string& name) {
    folder_ = compilerDir_ + name + "/";
    std::error_code ec;
    // Checked once per call, so a folder created later is noticed at the next SetHelpFile. With ec
    // a failed check gives false instead of throwing.
    htmlHelpOn_ = std::filesystem::is_directory(folder_, ec);
}

QUrl HelpTopics::PageUrl(const std::string& page, const std::string& fragment) const {
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(folder_ + page));
    if (!fragment.empty()) url.setFragment(QString::fromStdString(fragment));
    return url;
}

void HelpTopics::open(const std::string& page, const std::string& fragment) {
    if (!htmlHelpOn_) {
        if (presenter_) ShowErrorMessage(*presenter_, "The help files are not installed: " + folder_);
        return;
    }
    if (!opener_(PageUrl(page, fragment)) && presenter_)
        ShowErrorMessage(*presenter_,
                         "No web browser could be started to show the help.\nThe help file is " + folder_ + page);
}

void HelpTopics::ShowHelpTopic(const std::string& topic) { open(topic + ".htm"); }

void HelpTopics::ShowMessageHelp(int number) {
    // 1023 gives 23 and so #E23; 1203 gives 203 and so #W203.
    const int n = number % 1000;
    if (n >= 200)
        open("Warnings/Warnings.htm", "W" + std::to_string(n));
    else
        open("Error_Messages/Errors.htm", "E" + std::to_string(n));
}

void HelpTopics::ShowHelpContents() { open("index.htm"); }

void HelpTopics::ShowHelpIndex() { open("keywords.htm"); }

}  // namespace zul
