#include "core/DeviceRoutes.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

struct RouteCase {
    std::string name;
    std::vector<ViaLink> links;
    ViaLink added;
    std::string conflict;   // empty: added
    std::string chainAfter; // the added child's chain, joined by " "
};

const std::vector<RouteCase> kRouteCases = {
    {"FirstLink", {}, {"PC", "Router"}, "", "Router"},
    {"ChainOfThree",
     {{"Switch", "Router"}, {"Router", "Modem"}},
     {"PC", "Switch"},
     "",
     "Switch Router Modem"},
    {"TwoChildrenShareAParent", {{"PC1", "Router"}}, {"PC2", "Router"}, "", "Router"},
    {"SecondParentRefused",
     {{"PC", "Router"}},
     {"PC", "Switch"},
     "PC is already reached through Router",
     "Router"},
    {"LoopOfTwo", {{"A", "B"}}, {"B", "A"}, "a loop: B -> A -> B", ""},
    {"LoopOfThree", {{"A", "B"}, {"B", "C"}}, {"C", "A"}, "a loop: C -> A -> B -> C", ""},
    {"ParentAboveTheChainIsNoLoop", {{"A", "B"}, {"B", "C"}}, {"D", "A"}, "", "A B C"},
};

class DeviceRoutesTest : public testing::TestWithParam<RouteCase> {};

TEST_P(DeviceRoutesTest, AddsALinkUnlessItContradictsTheOthers) {
    DeviceRoutes routes(GetParam().links);
    EXPECT_EQ(routes.conflictWith(GetParam().added), GetParam().conflict);
    EXPECT_EQ(routes.add(GetParam().added), GetParam().conflict.empty());
    std::string chain;
    for (const std::string& up : routes.chainOf(GetParam().added.child))
        chain += (chain.empty() ? "" : " ") + up;
    EXPECT_EQ(chain, GetParam().chainAfter);
}

INSTANTIATE_TEST_SUITE_P(Routes, DeviceRoutesTest, testing::ValuesIn(kRouteCases),
                         [](const auto& test) { return test.param.name; });

TEST(DeviceRoutesLineTest, ReadsTwoNamesAndRefusesTheRest) {
    const std::vector<std::pair<std::string, bool>> values = {{"PC,Router", true},
                                                              {"Print server,Core switch", true},
                                                              {"PC", false},
                                                              {"PC,", false},
                                                              {",Router", false},
                                                              {"A,B,C", false},
                                                              {"Router,Router", false},
                                                              {"PC\r1,Router", false}};
    for (const auto& [value, taken] : values) {
        std::string problem;
        const auto link = DeviceRoutes::parse(value, problem);
        EXPECT_EQ(link.has_value(), taken) << value;
        EXPECT_EQ(problem.empty(), taken) << value;
        if (link) {
            EXPECT_EQ(DeviceRoutes::text(*link), value);
        }
    }
}

} // namespace
} // namespace tally
