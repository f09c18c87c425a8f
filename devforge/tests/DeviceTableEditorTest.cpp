// The main window's commands without widgets: the lists of the three modes, Delete, Copy and Edit
// with their names and failed look-ups, and the command line.
#include "DeviceTableEditor.h"
#include "DevforgeTestSupport.h"
#include "FakePresenter.h"

#include <gtest/gtest.h>

using namespace zul;
using namespace zul::testing;

namespace {

// Records which dialog was opened on which name; returns the name it was given (without "@" for
// debugger styles).
class FakeRecordDialogs : public RecordDialogs {
public:
    // Each override logs the kind and the exact record name it received, then returns a name as a
    // real dialog would, so a test can check both what the editor passed in and what it does with
    // the result.
    std::string EditPart(const std::string& name) override { return opened("part", name); }
    // The log keeps the full name and only the result loses its first character: "@ICDF" is logged
    // as "style @ICDF" and returned as "ICDF". The name must not be empty, because substr(1)
    // throws on an empty string.
    std::string EditDebuggerStyle(const std::string& name) override { return opened("style", name).substr(1); }
    std::string EditMemoryDevice(const std::string& name) override { return opened("memory", name); }
    // One entry for each opened dialog, in call order; an empty list proves that a command stopped
    // before opening one.
    std::vector<std::string> calls;

private:
    std::string opened(const std::string& kind, const std::string& name) {
        calls.push_back(kind + " " + name);
        return name;
    }
};

class DeviceTableEditorTest : public ::testing::Test {
protected:
    // The order is part of the tests. Records 0 and 1 come before these, so PIC16F84A is record 2,
    // @ICDC 3, 24LC256 4, PIC18F452 5 and @ICDF 8. Inserting or moving a record here shifts the
    // offsets and indexes written into the tests below.
    void SetUp() override {
        db.add(PartRecord("PIC16F84A", Family14Bit))
            .add(StyleRecord("@ICDC"))
            .add(PartRecord("24LC256", FamilyMemory))
            .add(PartRecord("PIC18F452", FamilyPic18))
            .add(PartRecord("ATMEGA8", FamilyAVR))
            .add(PartRecord("DSPIC30F2010", FamilyDsPIC))
            .add(StyleRecord("@ICDF"))
            .add(PartRecord("SX28AC", FamilySX))
            .add(PartRecord("PIC17C44", FamilyUC));
    }

    // The editor is declared last because members are constructed in declaration order and its
    // initializer uses the three above it.
    TestDatabase db;
    FakePresenter presenter;
    FakeRecordDialogs dialogs;
    DeviceTableEditor editor{db.path, presenter, dialogs};
};

// Record names in file order, from record 2 on.
std::vector<std::string> RecordNames(const std::string& bytes) {
    std::vector<std::string> names;
    // A name is stored as a length byte at offset 512 of its 1024-byte record, followed by its
    // characters. The cast to uint8_t keeps lengths above 127 from turning negative where char is
    // signed. The division ignores an incomplete record at the end.
    for (size_t k = 2; k < bytes.size() / 1024; ++k)
        names.push_back(bytes.substr(k * 1024 + 513, uint8_t(bytes[k * 1024 + 512])));
    return names;
}

}  // namespace

TEST_F(DeviceTableEditorTest, EachListModeListsItsRecords) {
    // ATMEGA8 and DSPIC30F2010 are in the file but not in this list: the parts list filters by
    // family as well as leaving out styles and memory devices.
    EXPECT_EQ(editor.List(ListMode::Parts), (std::vector<std::string>{"PIC16F84A", "PIC18F452", "SX28AC", "PIC17C44"}));
    EXPECT_EQ(editor.List(ListMode::DebuggerStyles), (std::vector<std::string>{"ICDC", "ICDF"}));
    EXPECT_EQ(editor.List(ListMode::MemoryDevices), (std::vector<std::string>{"24LC256"}));
}

TEST_F(DeviceTableEditorTest, AMissingOrDamagedFileIsReportedAndListsWhatCanBeRead) {
    std::string bytes = db.bytes();
    // Record 5 lies between listed parts, so the test can tell where reading stops: PIC16F84A in
    // record 2 is still listed, while SX28AC and PIC17C44 behind the damage are not.
    bytes[5 * 1024 + 512] = char(200);  // PIC18F452's name length, past the name's room
    db.folder.writeFile("devices.dat", bytes);
    EXPECT_EQ(editor.List(ListMode::Parts), (std::vector<std::string>{"PIC16F84A"}));
    ASSERT_EQ(presenter.messages.size(), 1u);
    EXPECT_EQ(presenter.messages[0], "Error: " + db.path +
                                         ": record 5 has a name of 200 characters, more than 15; "
                                         "the device database is damaged");

    // This second editor shares the presenter with the fixture's editor, so its error is looked up
    // as the last message.
    DeviceTableEditor missing(db.folder / "nothing.dat", presenter, dialogs);
    EXPECT_TRUE(missing.List(ListMode::DebuggerStyles).empty());
    EXPECT_EQ(presenter.messages.back(),
              "Error: " + (db.folder / "nothing.dat") + " cannot be found; there are no records to list.");
}

// The ICD Styles list skips the keyword records, yet reports their damage as the other lists do.
TEST_F(DeviceTableEditorTest, EveryListModeReportsAFileCutShortInItsFirstRecord) {
    // 1000 bytes is less than one record, so even record 0 is incomplete and no mode has anything
    // to list.
    db.folder.writeFile("devices.dat", db.bytes().substr(0, 1000));
    for (ListMode mode : {ListMode::Parts, ListMode::DebuggerStyles, ListMode::MemoryDevices}) {
        // Clearing for each mode lets the comparison demand exactly one message from that mode's
        // own call.
        presenter.messages.clear();
        EXPECT_TRUE(editor.List(mode).empty());
        EXPECT_EQ(presenter.messages, (std::vector<std::string>{"Error: " + db.path +
                                                                ": record 0 is cut short (1000 of 1024 bytes); "
                                                                "the device database is damaged"}))
            << int(mode);
    }
}

// A record found before the damage is not freed: the file the list reported as damaged is not written.
TEST_F(DeviceTableEditorTest, DeleteInADamagedFileSaysWhyAndWritesNothing) {
    std::string bytes = db.bytes();
    bytes[5 * 1024 + 512] = char(40);  // PIC18F452's name length, past the name's room
    db.folder.writeFile("devices.dat", bytes);
    // Both items, in records 2 and 3, stand before the damaged record 5, so the search alone would
    // succeed. The refusal must come from checking the rest of the file before writing.
    for (auto [mode, item] : {std::pair{ListMode::Parts, "PIC16F84A"}, std::pair{ListMode::DebuggerStyles, "ICDC"}}) {
        presenter.messages.clear();
        // The answer is supplied anew for each Delete, so that both calls get past the
        // confirmation.
        presenter.answers = {MessageAnswer::Yes};
        EXPECT_FALSE(editor.Delete(mode, item));
        // The order matters: the question comes first, and the damage is reported only after Yes.
        EXPECT_EQ(presenter.messages, (std::vector<std::string>{"Confirm: Delete " + std::string(item) + "?",
                                                                "Error: " + db.path +
                                                                    ": record 5 has a name of 40 characters, more "
                                                                    "than 15; the device database is damaged and is "
                                                                    "not written"}));
        EXPECT_EQ(db.bytes(), bytes);
    }
}

TEST_F(DeviceTableEditorTest, EditOpensTheDialogOfTheModeOnTheRecordName) {
    EXPECT_EQ(editor.Edit(ListMode::Parts, "PIC18F452"), "PIC18F452");
    // The list name has no "@", but the log below shows that the dialog was opened on "@ICDF": the
    // editor adds the prefix for this mode.
    EXPECT_EQ(editor.Edit(ListMode::DebuggerStyles, "ICDF"), "ICDF");
    EXPECT_EQ(editor.Edit(ListMode::MemoryDevices, "24LC256"), "24LC256");
    EXPECT_EQ(dialogs.calls, (std::vector<std::string>{"part PIC18F452", "style @ICDF", "memory 24LC256"}));
}

TEST_F(DeviceTableEditorTest, DeleteAsksThenFreesExactlyTheSelectedRecord) {
    const std::string before = db.bytes();
    EXPECT_FALSE(editor.Delete(ListMode::DebuggerStyles, "ICDF"));  // answered No
    EXPECT_EQ(db.bytes(), before);
    presenter.answers = {MessageAnswer::Yes};
    EXPECT_TRUE(editor.Delete(ListMode::DebuggerStyles, "ICDF"));
    EXPECT_EQ(presenter.messages, (std::vector<std::string>{"Confirm: Delete ICDF?", "Confirm: Delete ICDF?"}));
    std::vector<std::string> names = RecordNames(before);
    // RecordNames starts at record 2, so index 6 is record 8, @ICDF. Deleting renames the record
    // to "@UNUSED" and leaves the others in place.
    names[6] = "@UNUSED";
    EXPECT_EQ(RecordNames(db.bytes()), names);
    // Records 0 to 7 and everything from record 9 on must match byte for byte, so the change is
    // confined to record 8 and the file keeps its length.
    EXPECT_EQ(db.bytes().substr(0, 8 * 1024), before.substr(0, 8 * 1024));
    EXPECT_EQ(db.bytes().substr(9 * 1024), before.substr(9 * 1024));
}

TEST_F(DeviceTableEditorTest, ACommandOnARecordThatIsGoneSaysSoAndWritesNothing) {
    const std::string before = db.bytes();
    presenter.answers = {MessageAnswer::Yes};
    EXPECT_FALSE(editor.Delete(ListMode::Parts, "PIC16F877A"));
    presenter.texts = {"PIC16F877B"};
    EXPECT_FALSE(editor.Copy(ListMode::Parts, "PIC16F877A"));
    EXPECT_EQ(db.bytes(), before);
    // Delete adds its question and an error, and Copy adds one message before its own error. The
    // missing record is thus noticed only after the user has answered.
    EXPECT_EQ(presenter.messages.size(), 4u);
    EXPECT_EQ(presenter.messages[1], "Error: PIC16F877A is not in " + db.path +
                                         " (the file changed since the list was read); nothing was changed.");
    EXPECT_EQ(presenter.messages[3], presenter.messages[1]);
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(DeviceTableEditorTest, CopyInIcdStylesNamesTheNewStyleIcdAndTheLetter) {
    struct Case {
        // The simulated user's input, and the name Copy returns for it, without "@"; nullopt means
        // that no style was made.
        const char* answer;
        std::optional<std::string> added;
    };
    const Case cases[] = {
        {"d", "ICDD"}, {"icde", "ICDE"}, {"@ICDG", "ICDG"}, {"c", std::nullopt}, {"icdfx", std::nullopt}};
    // The cases share one database and build on each other: each new style stays for the next
    // case. "c" is refused because it leads to ICDC, which the fixture already holds.
    for (const Case& c : cases) {
        presenter.texts = {std::string(c.answer)};
        EXPECT_EQ(editor.Copy(ListMode::DebuggerStyles, "ICDC"), c.added) << c.answer;
    }
    EXPECT_EQ(editor.List(ListMode::DebuggerStyles),
              (std::vector<std::string>{"ICDC", "ICDF", "ICDD", "ICDE", "ICDG"}));
    // Three entries for five attempts: a refused copy opens no dialog.
    EXPECT_EQ(dialogs.calls, (std::vector<std::string>{"style @ICDD", "style @ICDE", "style @ICDG"}));
    EXPECT_EQ(presenter.messages.back(), "Make New Device: That device is already defined.");
    // Giving the copy its source's name again makes a whole-record comparison possible, which
    // proves that the name is all that differs.
    DEBUGGER_RECORD copy = db.style("@ICDD");
    copy.setName("@ICDC");
    EXPECT_EQ(copy, db.style("@ICDC"));
}

TEST_F(DeviceTableEditorTest, CopyOfAPartTakesAFreeSlotAndRefusesNamesItCannotStore) {
    presenter.answers = {MessageAnswer::Yes};
    // Frees record 2, the first one RecordNames returns, so the copy below has a slot to reuse.
    // ASSERT stops the test here if that fails, since the later checks rely on the free slot.
    ASSERT_TRUE(editor.Delete(ListMode::Parts, "PIC16F84A"));
    presenter.texts = {"pic18f4520"};
    EXPECT_EQ(editor.Copy(ListMode::Parts, "PIC18F452"), "PIC18F4520");
    EXPECT_EQ(RecordNames(db.bytes())[0], "PIC18F4520");  // the freed slot
    EXPECT_EQ(dialogs.calls, (std::vector<std::string>{"part PIC18F4520"}));

    const std::string before = db.bytes();
    // The names are, in order: the source itself, the copy just made in lower case, a memory
    // device's name (names are unique across modes), one that is too long, an empty one, and a
    // style name given for a part.
    for (const char* answer : {"PIC18F452", "pic18f4520", "24LC256", "PIC18F45200000000", "", "@ICDZ"}) {
        presenter.texts = {std::string(answer)};
        EXPECT_EQ(editor.Copy(ListMode::Parts, "PIC18F452"), std::nullopt) << answer;
    }
    // Cancel is an absent answer, distinct from the empty text tried above.
    presenter.texts = {std::nullopt};  // Cancel
    EXPECT_EQ(editor.Copy(ListMode::Parts, "PIC18F452"), std::nullopt);
    EXPECT_EQ(db.bytes(), before);
    // Several refusals have left messages by now, so the length error is searched for, not
    // expected at a fixed position.
    EXPECT_NE(std::find(presenter.messages.begin(), presenter.messages.end(),
                        "Error: The name PIC18F45200000000 is longer than 15 characters."),
              presenter.messages.end());

    presenter.texts = {"25lc640"};
    EXPECT_EQ(editor.Copy(ListMode::MemoryDevices, "24LC256"), "25LC640");
    EXPECT_EQ(editor.List(ListMode::MemoryDevices), (std::vector<std::string>{"24LC256", "25LC640"}));
}

TEST(DevforgeCommandLine, TheFirstParameterChoosesTheStart) {
    EXPECT_TRUE(ParseDevforgeCommandLine({"+s"}).selectionToolOnly);
    EXPECT_EQ(ParseDevforgeCommandLine({"+Icd"}).mode, ListMode::DebuggerStyles);
    // Only the first parameter counts, so "+ICD" in second place leaves the mode at Parts. The
    // "+Icd" above shows that case is ignored.
    EXPECT_EQ(ParseDevforgeCommandLine({"x", "+ICD"}).mode, ListMode::Parts);
    EXPECT_FALSE(ParseDevforgeCommandLine({}).selectionToolOnly);
}
