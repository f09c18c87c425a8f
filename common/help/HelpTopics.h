// The product's help: a folder of HTML pages per help file, shown in the browser.
//
// In: the compiler folder, the help file's name ("zulc", "qow"), and requests for a named topic, the
// page of a compiler message (its error-table number + 1000), the contents or the index. Out: one file
// URL per request handed to the UrlOpener:
//   topic          <folder><topic>.htm
//   error n        <folder>Error_Messages/Errors.htm#E<n>      (n = number mod 1000, below 200)
//   warning n      <folder>Warnings/Warnings.htm#W<n>          (n of 200 and above)
//   contents       <folder>index.htm
//   index          <folder>keywords.htm
// where <folder> is <compiler folder><name>/. When that folder does not exist the request is reported
// to the presenter (when one is given) and nothing is opened; when the opener cannot start a program
// for the page (no web browser), the presenter is told the path of the help file. Paths and topics
// have no length limit.
#pragma once

#include "UrlOpener.h"

#include <string>

namespace zul {

class MessagePresenter;

class HelpTopics {
public:
    // `compilerDir` ends with "/"; `presenter` may be null (then a missing help folder is not reported).
    HelpTopics(std::string compilerDir, UrlOpener opener, MessagePresenter* presenter = nullptr);

    // Selects the help file `name`: its folder <compiler folder><name>/; HtmlHelpOn when it exists.
    void SetHelpFile(const std::string& name);
    bool HtmlHelpOn() const { return htmlHelpOn_; }
    const std::string& helpFolder() const { return folder_; }

    void ShowHelpTopic(const std::string& topic);
    // `number` is the error-table number plus 1000.
    void ShowMessageHelp(int number);
    void ShowHelpContents();
    void ShowHelpIndex();

    // The file URL of a page of the help folder, with a fragment when one is given.
    QUrl PageUrl(const std::string& page, const std::string& fragment = {}) const;

private:
    void open(const std::string& page, const std::string& fragment = {});

    std::string compilerDir_;
    UrlOpener opener_;
    MessagePresenter* presenter_;
    std::string folder_;
    bool htmlHelpOn_ = false;
};

}  // namespace zul
