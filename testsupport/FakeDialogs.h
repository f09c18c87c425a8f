// Test helper: open and save dialogs that answer from queues.
#pragma once

#include "FileDialogs.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace zul::testing {

// Answers the open and save dialogs from queues and records which filter entry each started on.
class FakeDialogs : public FileDialogs {
public:
    std::optional<OpenChoice> askOpenFile(const std::string&, int filterIndex, const std::string&) override {
        openFilters.push_back(filterIndex);
        if (opens.empty()) return std::nullopt;
        const std::optional<OpenChoice> c = opens.front();
        opens.pop_front();
        return c;
    }
    std::optional<std::string> askSaveFile(const std::string&, int, const std::string&, const std::string&) override {
        ++saveAsked;
        if (saves.empty()) return std::nullopt;
        const std::optional<std::string> s = saves.front();
        saves.pop_front();
        return s;
    }
    std::deque<std::optional<OpenChoice>> opens;
    std::deque<std::optional<std::string>> saves;
    std::vector<int> openFilters;
    int saveAsked = 0;
};

}  // namespace zul::testing
