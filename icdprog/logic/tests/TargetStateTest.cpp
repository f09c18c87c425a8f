// The target state's notices to its listeners.
#include "TargetState.h"

#include <gtest/gtest.h>

using namespace zul;

namespace {
// Several recorders write into one shared log under their own names, so the order between
// listeners shows as well. The log is held by reference and must outlive them.
struct Recorder : ITargetStateListener {
    explicit Recorder(std::string n, std::vector<std::string>& l) : name(std::move(n)), log(l) {}
    void StateChanged(uint8_t s) override { log.push_back(name + " state " + std::to_string(s)); }
    void MessageChanged(const std::string& t) override { log.push_back(name + " message " + t); }
    void OptionsChanged() override { log.push_back(name + " options"); }
    void ModesChanged() override { log.push_back(name + " modes"); }
    void AppearanceChanged() override { log.push_back(name + " appearance"); }
    std::string name;
    std::vector<std::string>& log;
};
}  // namespace

TEST(TargetState, NoticesInRegistrationOrderAndOnlyOnChangeWhereSaid) {
    TTargetState state;
    std::vector<std::string> log;
    Recorder a("a", log), b("b", log);
    // Set before anyone listens, so the value reaches a and b only through the notice they get on
    // being added.
    state.SetRunState(1);
    state.AddListener(&a);  // told at once that the target runs
    state.AddListener(&b);
    EXPECT_EQ(log, (std::vector<std::string>{"a state 1", "b state 1"}));
    log.clear();
    // Repeating the run state or the status text is silent: the two "done" calls give one round of
    // messages. SetEraseMode differs and notifies both times, even with the same value.
    state.SetRunState(1);
    state.SetStatusText("done");
    state.SetStatusText("done");
    state.SetEraseMode(2);
    state.SetEraseMode(2);
    // These last five calls give two rounds of appearance and one of options, so not every call
    // raises a notice.
    state.SetMessagePosition(0, 0);
    state.SetMessagePosition(1, 0);
    state.SetImageFile("");
    state.SetMessageVisible(true);
    state.SetCpuFuseWarning(false);
    EXPECT_EQ(log, (std::vector<std::string>{"a message done", "b message done", "a modes", "b modes", "a modes",
                                             "b modes", "a appearance", "b appearance", "a appearance", "b appearance",
                                             "a options", "b options"}));
    state.ClearListeners();
    log.clear();
    // A real change from 1 to 0, which would be logged if a listener were still registered.
    state.SetRunState(0);
    EXPECT_TRUE(log.empty());
}
