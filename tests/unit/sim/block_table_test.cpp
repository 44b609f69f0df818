/*
 * Checks how the block table ties address ranges to register models: a block's first and last
 * address lead to its own model, blocks without a model are listed by name, and a second model of
 * the same block is refused with a message. The expected addresses and power bits come from the
 * chip description, not from numbers repeated here.
 */
#include <gtest/gtest.h>

#include <deque>
#include <optional>

#include "sim/BlockTable.h"

namespace kestrevane::testing {
namespace {

using lpc1768::BlockId;

// A model of a block with no registers of its own.
class Stub : public sim::Peripheral {
public:
    explicit Stub(BlockId block) : Peripheral(block) {}
    bool read(uint32_t, uint32_t&) override { return false; }
    bool write(uint32_t, uint32_t, uint32_t) override { return false; }
};

// One stub for each block of the description, except `left_out`.
std::deque<Stub> stubs(std::optional<BlockId> left_out = std::nullopt) {
    // A deque builds its elements in place and does not relocate them as it grows, so Stub need
    // not be movable.
    std::deque<Stub> all;
    for (std::size_t i = 0; i < lpc1768::BLOCK_COUNT; ++i) {
        // Relies on the block ids running from 0 to BLOCK_COUNT - 1 without gaps.
        const auto id = static_cast<BlockId>(i);
        // An empty optional compares unequal to every id, so by default no block is skipped.
        if (id != left_out) all.emplace_back(id);
    }
    return all;
}

TEST(BlockTableTest, EachModelSitsWhereTheDescriptionPutsItsBlock) {
    std::deque<Stub> models = stubs();
    sim::BlockTable table;
    for (Stub& model : models) ASSERT_EQ(table.add(model), "");
    EXPECT_EQ(table.unmodelled(), "");
    for (Stub& model : models) {
        const lpc1768::Block& described = model.description();
        SCOPED_TRACE(described.name);
        for (uint32_t address : {described.base, described.base + described.size - 1}) {
            const sim::BlockTable::Block* found = table.at(address);
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->registers, &model);
            EXPECT_EQ(found->base, described.base);
            EXPECT_EQ(found->power_bit, described.pconp_bit);
        }
        // The address just outside may belong to a neighbouring block or to none, so the test only
        // asks for a different answer, not for null.
        EXPECT_NE(table.at(described.base - 1), table.at(described.base));
        EXPECT_NE(table.at(described.base + described.size), table.at(described.base));
    }
}

TEST(BlockTableTest, ABlockWithoutAModelIsNamed) {
    std::deque<Stub> models = stubs(BlockId::GPIO);
    sim::BlockTable table;
    for (Stub& model : models) table.add(model);
    EXPECT_EQ(table.unmodelled(), "GPIO");
    EXPECT_EQ(table.at(lpc1768::GPIO_BASE), nullptr);
}

TEST(BlockTableTest, ASecondModelOfABlockIsRefused) {
    Stub first(BlockId::UART2), second(BlockId::UART2);
    sim::BlockTable table;
    EXPECT_EQ(table.add(first), "");
    EXPECT_EQ(table.add(second), "a second model of the block UART2");
    // The refused model must not displace the first one.
    EXPECT_EQ(table.at(lpc1768::UART2_BASE)->registers, &first);
}

}  // namespace
}  // namespace kestrevane::testing
