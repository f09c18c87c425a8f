// The interrupt sources: finding a source in a part family's list by name and the part's set, the
// #priority order, handler slots and options, and the bit tables.
#include "InterruptSources.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace zul::compiler {
namespace {

// Bit n of a set stands for position n of the list: {1, 2} gives 6. The shifted one is 64 bits
// wide because positions go beyond 31.
uint64_t sources(std::initializer_list<int> positions) {
    uint64_t set = 0;
    for (int p : positions) set |= uint64_t{1} << p;
    return set;
}

// The bit address form the tables use: register 0xFF2, bit 2 is 0xFF2 * 8 + 2 = 0x7F92.
constexpr uint16_t bit(uint16_t reg, int number) { return static_cast<uint16_t>(reg * 8 + number); }

// Each test gets a new fixture with the PIC18 list freshly loaded, so reordering or handlers set
// in one test do not reach another.
class Interrupts : public ::testing::Test {
protected:
    void SetUp() override { unit.LoadInterruptList(zul::FamilyPic18); }
    InterruptSources unit;
    const uint64_t everything = ~uint64_t{0};
};

TEST_F(Interrupts, NamesAreFoundOnlyWholeAndOnlyWhenThePartHasThem) {
    // A position of 255 means not found. TIMER1 sits at 3, so a set with only 4 misses it; TBE2
    // sits at 27 and 31, and the lowest position in the set wins. Longer, shorter and lower-case
    // spellings do not match.
    const struct {
        const char* name;
        uint64_t set;
        uint8_t position;
    } cases[] = {
        {"RTCC", sources({1, 2}), 1},  {"TIMER0", sources({1, 2}), 2}, {"TIMER1", sources({3}), 3},
        {"TIMER1", sources({4}), 255}, {"RB", sources({10}), 10},      {"RB0", everything, 255},
        {"EXT", sources({7}), 255},    {"EXT1", sources({7}), 7},      {"TBE2", sources({27, 31}), 27},
        {"TBE2", sources({31}), 31},   {"TIMER5", sources({47}), 47},  {"timer1", everything, 255},
        {"", everything, 255},
    };
    for (const auto& c : cases) EXPECT_EQ(unit.FindInterrupt(c.name, c.set), c.position) << c.name;
}

TEST_F(Interrupts, TheSameNameAtSeveralPositionsOfThe14BitList) {
    // Replaces the list that SetUp loaded.
    unit.LoadInterruptList(zul::Family14Bit);
    EXPECT_EQ(unit.FindInterrupt("AD", sources({7})), 7);
    // AD stands at 5, 6 and 7, and the part's set decides which of them is meant.
    EXPECT_EQ(unit.FindInterrupt("AD", sources({5, 7})), 5);
    EXPECT_EQ(unit.FindInterrupt("AD", sources({6})), 6);
    EXPECT_EQ(unit.InterruptFlagBit(7), bit(0x00C, 6));
    EXPECT_EQ(unit.InterruptEnableBit(26), bit(0x00B, 6));
    EXPECT_EQ(unit.FindInterrupt("RA", sources({31})), 31);
}

TEST_F(Interrupts, BitTablesOfTheLoadedList) {
    // Positions 1 and 2 are different names, RTCC and TIMER0, for the same flag bit.
    EXPECT_EQ(unit.InterruptFlagBit(1), bit(0xFF2, 2));
    EXPECT_EQ(unit.InterruptFlagBit(2), bit(0xFF2, 2));
    EXPECT_EQ(unit.InterruptFlagBit(3), bit(0xF9E, 0));
    EXPECT_EQ(unit.InterruptEnableBit(3), bit(0xF9D, 0));
    EXPECT_EQ(unit.InterruptPriorityBit(3), bit(0xF9F, 0));
    EXPECT_EQ(unit.InterruptPriorityBit(6), 0);  // EXT has none
    EXPECT_EQ(unit.InterruptFlagBit(47), bit(0xFA4, 0));
    // Positions without a bit and positions outside the table both answer 0.
    for (int position : {0, 48, 51, 52, -1}) {
        EXPECT_EQ(unit.InterruptFlagBit(position), 0) << position;
        EXPECT_EQ(unit.InterruptPriorityBit(position), 0) << position;
    }

    // The SX list has names and no bits; a family without a list keeps what was loaded.
    unit.LoadInterruptList(zul::FamilySX);
    EXPECT_EQ(unit.FindInterrupt("TIMER1", sources({11})), 11);
    // A 0 here shows that the new list replaced the PIC18 bits as well as the names.
    EXPECT_EQ(unit.InterruptFlagBit(11), 0);
    unit.LoadInterruptList(zul::Family12Bit);
    EXPECT_EQ(unit.FindInterrupt("TIMER1", sources({11})), 11);
    unit.LoadInterruptList(zul::FamilyUC);
    EXPECT_EQ(unit.FindInterrupt("UART", sources({15})), 15);
    EXPECT_EQ(unit.InterruptEnableBit(15), bit(0x009, 7));

    // With no list ever loaded, not even a full set finds a name.
    InterruptSources unloaded;
    unloaded.LoadInterruptList(zul::Family12Bit);
    EXPECT_EQ(unloaded.FindInterrupt("TIMER1", everything), 255);
}

TEST_F(Interrupts, PriorityListMovesTheNamedSourcesToTheFront) {
    // Blanks and tabs around names and commas must be skipped.
    std::string text = " \tTIMER1, RB\t,EXT ";
    // False means no error, and the text is consumed.
    EXPECT_FALSE(unit.ParsePriorityList(text, everything));
    EXPECT_TRUE(text.empty());
    // TIMER1, RB and EXT are positions 3, 10 and 6; the others follow in their old order, so from
    // 11 on nothing moves.
    const uint8_t order[] = {3, 10, 6, 1, 2, 4, 5, 7, 8, 9, 11, 12};
    for (int n = 1; n <= 12; ++n) EXPECT_EQ(unit.InterruptAtPriority(n), order[n - 1]) << n;
    EXPECT_EQ(unit.InterruptAtPriority(51), 51);

    // Loading the table again restores the plain order.
    unit.LoadInterruptList(zul::FamilyPic18);
    EXPECT_EQ(unit.InterruptAtPriority(1), 1);
}

TEST_F(Interrupts, PriorityListErrors) {
    // A repeated name, an empty or blank list, an unknown name and an empty item between commas
    // are all errors.
    for (const char* list : {"TIMER1,TIMER1", "", " \t", "TIMER1,NOSUCH", "TIMER1,,RB"}) {
        std::string text = list;
        // A new object for each list, so that what one failed parse may have moved cannot affect
        // the next.
        InterruptSources fresh;
        fresh.LoadInterruptList(zul::FamilyPic18);
        EXPECT_TRUE(fresh.ParsePriorityList(text, everything)) << list;
    }
    std::string text = "TIMER4";
    EXPECT_TRUE(unit.ParsePriorityList(text, sources({3})));  // a source the part lacks
}

TEST_F(Interrupts, HandlerSlotsAndOptions) {
    EXPECT_FALSE(unit.AnyInterruptHandler(true, true, true));
    // Handler 7 serves two sources; the lookup below is expected to answer 10, not 3. Slot -1 is
    // the default handler's.
    unit.SetInterruptHandler(3, 7);
    unit.SetInterruptHandler(10, 7);
    unit.SetInterruptHandler(-1, 9);
    EXPECT_EQ(unit.FindInterruptOfHandler(7), 10);
    EXPECT_EQ(unit.FindInterruptOfHandler(9), kDefaultHandlerSlot);
    EXPECT_EQ(unit.FindInterruptOfHandler(8), kNoHandlerSlot);
    // Handler 0 means an empty slot, so looking it up must not find one of the unused slots.
    EXPECT_EQ(unit.FindInterruptOfHandler(0), kNoHandlerSlot);
    EXPECT_EQ(unit.GetInterruptHandler(3), 7);
    EXPECT_FALSE(unit.HasInterruptHandler(0));
    // Slots 3, 10 and -1 are filled at this point; the second argument alone finds none of them.
    EXPECT_TRUE(unit.AnyInterruptHandler(true, false, false));
    EXPECT_FALSE(unit.AnyInterruptHandler(false, true, false));
    EXPECT_TRUE(unit.AnyInterruptHandler(false, false, true));

    EXPECT_FALSE(unit.AnyFastInterrupt());
    unit.SetInterruptOptions(4, interrupt_option::Fast);  // options without a handler
    EXPECT_FALSE(unit.AnyFastInterrupt());
    unit.SetInterruptOptions(3, interrupt_option::Fast | interrupt_option::NoClear);
    EXPECT_TRUE(unit.AnyFastInterrupt());
    // Both options are kept together as bits of one value.
    EXPECT_EQ(unit.InterruptOptions(3), 3);

    // Slots outside -1 to 51 hold nothing.
    unit.SetInterruptHandler(52, 5);
    unit.SetInterruptOptions(255, 1);
    EXPECT_EQ(unit.GetInterruptHandler(52), 0);
    EXPECT_EQ(unit.InterruptOptions(255), 0);

    // Clearing must empty the default slot too, or the third argument would still find it.
    unit.ClearInterruptHandlers();
    EXPECT_FALSE(unit.AnyInterruptHandler(true, true, true));
}

}  // namespace
}  // namespace zul::compiler
